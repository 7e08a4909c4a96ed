// The refresh cycle against the simulated fleet: the branch each answer builds, the camera list,
// the counts, and that concurrent answers leave what one-after-another querying would.
#include "RefreshFixture.h"

#include "Fleet.h"
#include "SimServer.h"
#include "protocol/Encodings.h"
#include "protocol/HttpClient.h"
#include "fleet/ServerRefresh.h"
#include "servers/CameraListModel.h"
#include "servers/ServerList.h"
#include "servers/ServerRecord.h"
#include "servers/ServerTreeModel.h"
#include "support/AppState.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using namespace ksbcc;

namespace {

// A server with every optional part filled in, so the full branch gets cameras, an alert, inputs,
// outputs, GPS, administrator rights, the exit node and a UPS value of 1, which shows as AC power.
fleetsim::ServerState fullServer(const QString &name)
{
    fleetsim::ServerState s;
    s.name = name;
    s.user = QStringLiteral("admin");
    s.password = QStringLiteral("pw");
    s.systemName = QStringLiteral("Office");
    s.model = QStringLiteral("KSB 16");
    s.version = QStringLiteral("5.3.0.1854");
    s.cpu = QStringLiteral("12%");
    s.ram = QStringLiteral("4096 MB");
    s.availableMemory = QStringLiteral("1024 MB");
    s.processor = QStringLiteral("Quad");
    s.processorSpeed = QStringLiteral("2400 MHz");
    s.ups = QStringLiteral("1");
    s.armed = true;
    s.exitAllowed = true;
    s.admin = true;
    s.date = QStringLiteral("Sat, 12 Dec 2026 15:00:00 GMT");
    s.cameras = {{1, QStringLiteral("Front"), QStringLiteral("http://cam/1")},
                 {2, QStringLiteral("Yard"), QStringLiteral("http://cam/2")}};
    s.alerts = {{QStringLiteral("7"), QStringLiteral("Panic"), QString()}};
    s.inputs = {{QStringLiteral("1"), QStringLiteral("Door"), QStringLiteral("1")},
                {QStringLiteral("2"), QStringLiteral("Window"), QStringLiteral("0")}};
    s.outputs = {{QStringLiteral("3"), QStringLiteral("Siren"), QStringLiteral("1")}};
    s.hasGps = true;
    s.gpsLat = QStringLiteral("47.5");
    s.gpsLon = QStringLiteral("8.25");
    s.gpsAlt = QStringLiteral("410");
    return s;
}

// Item nodes are keyed by their prefix plus the coded answer line, so expected keys are built from
// the same line the simulated server sends.
QString codesOf(const QString &line)
{
    return TextToCodes(line);
}

// A minimal server: only name, login, system name, version and date are set, and every other field
// keeps its ServerState default, which the tests for left-out nodes depend on.
fleetsim::ServerState plainServer(const QString &name, const QString &system)
{
    fleetsim::ServerState s;
    s.name = name;
    s.user = QStringLiteral("u");
    s.password = QStringLiteral("p");
    s.systemName = system;
    s.version = QStringLiteral("5.3.0.1000");
    s.date = QStringLiteral("Sat, 12 Dec 2026 15:00:00 GMT"); // a fixed clock: runs compared with each other must match
    return s;
}

} // namespace

// Uses the fixture's m_fleet, m_refresh, m_tree and m_cameras, which init prepares anew before
// each test.
class TestServerRefresh : public RefreshFixture
{
    Q_OBJECT

    void refreshAndWait()
    {
        // The spy is made before the call because a refresh with nothing to ask can emit finished
        // inside RefreshServers; in that case the wait is skipped, since waiting would need a
        // second emission and would fail after 15 seconds.
        QSignalSpy done(m_refresh, &ServerRefresh::finished);
        m_refresh->RefreshServers();
        if (done.isEmpty())
            QVERIFY(done.wait(15000));
        // Exactly one finished per refresh, and the refresh is idle once it has come.
        QCOMPARE(done.size(), 1);
        QVERIFY(!m_refresh->isRunning());
    }

    // Every node below `key`, depth first: key | text | image | expanded.
    QStringList dump(const QString &key) const
    {
        // Recurses into each child right after the child's own line, so the list reads in display
        // order and two branches compare as plain string lists; '+' marks an expanded node, '-' a
        // collapsed one.
        QStringList out;
        const QStringList children = m_tree->childKeys(key);
        for (const QString &child : children) {
            out << child + u'|' + m_tree->text(child) + u'|' + m_tree->imageKey(child) + u'|'
                    + (m_tree->expanded(child) ? u'+' : u'-');
            out << dump(child);
        }
        return out;
    }

    // Texts in the camera model's key order, which is the order the tests expect the list to
    // follow.
    QStringList cameraTexts() const
    {
        QStringList out;
        for (const QString &key : m_cameras->keys())
            out << m_cameras->text(key);
        return out;
    }

private slots:
    void init() { setUpRefresh(); }

    void cleanup() { tearDownRefresh(); }

    void noServers()
    {
        refreshAndWait();
        // Even with no servers the two top nodes are made, the multi-view node gets its six
        // children, and both panels show zero counts.
        QCOMPARE(m_tree->childKeys(QString()), QStringList({QStringLiteral("root"), QStringLiteral("multi_view")}));
        QVERIFY(m_tree->childKeys(QStringLiteral("root")).isEmpty());
        QCOMPARE(m_tree->childCount(QStringLiteral("multi_view")), 6);
        QCOMPARE(m_refresh->camerasPanelText(), QStringLiteral("Monitoring 0 cameras"));
        QCOMPARE(m_refresh->serversPanelText(), QStringLiteral("0 servers"));
        QCOMPARE(m_cameras->count(), 0);
    }

    void fullBranch()
    {
        fleetsim::SimServer *s = m_fleet->addServer(fullServer(QStringLiteral("office")));
        listServers({s});
        refreshAndWait();
        const QString k = keyOf(s);
        QCOMPARE(m_tree->text(k), QStringLiteral("Office"));
        // Expected nodes in build order: the map first, then cameras (the only group opened),
        // alerts, settings, inputs, outputs, GPS, users, software and hardware, and the message
        // node. Cameras, alerts, inputs and outputs take their key from the coded answer line
        // rather than the server key, and an input or output state of 1 shows as On, 0 as Off.
        const QStringList expected = {
            QStringLiteral("MAP") + k + QStringLiteral("|Map|map|-"),
            QStringLiteral("GCA") + k + QStringLiteral("|Cameras|camera|+"),
            QStringLiteral("CAM") + codesOf(QStringLiteral("CAM:1\tFront\thttp://cam/1")) + QStringLiteral("|Front|camera|-"),
            QStringLiteral("CAM") + codesOf(QStringLiteral("CAM:2\tYard\thttp://cam/2")) + QStringLiteral("|Yard|camera|-"),
            QStringLiteral("ALR") + k + QStringLiteral("|Alerts|alert|-"),
            QStringLiteral("ALE") + k + QStringLiteral("|Status: Armed|alert|-"),
            QStringLiteral("ALT") + codesOf(QStringLiteral("ALT:7\tPanic")) + QStringLiteral("|Panic|alert|-"),
            QStringLiteral("SET") + k + QStringLiteral("|Settings|settings|-"),
            QStringLiteral("SET_CLOCK") + k + QStringLiteral("|System Time: Sat, 12 Dec 2026 15:00:00 GMT|clock|-"),
            QStringLiteral("SET_REBOOT") + k + QStringLiteral("|Reboot|button|-"),
            QStringLiteral("SET_POWEROFF") + k + QStringLiteral("|Power Off|button|-"),
            QStringLiteral("SET_EXIT") + k + QStringLiteral("|Exit Application|button|-"),
            QStringLiteral("HWI") + k + QStringLiteral("|Inputs|input|-"),
            QStringLiteral("INP") + codesOf(QStringLiteral("HWI:1\tDoor\t1")) + QStringLiteral("|Door [On]|input|-"),
            QStringLiteral("INP") + codesOf(QStringLiteral("HWI:2\tWindow\t0")) + QStringLiteral("|Window [Off]|input|-"),
            QStringLiteral("HWO") + k + QStringLiteral("|Outputs|output|-"),
            QStringLiteral("OUT") + codesOf(QStringLiteral("HWO:3\tSiren\t1")) + QStringLiteral("|Siren [On]|output|-"),
            QStringLiteral("GPS") + k + QStringLiteral("|GPS Receiver|internet|-"),
            QStringLiteral("GPS_LAT") + k + QStringLiteral("|Latitude: 47.5|internet|-"),
            QStringLiteral("GPS_LON") + k + QStringLiteral("|Longitude: 8.25|internet|-"),
            QStringLiteral("GPS_ALT") + k + QStringLiteral("|Altitude: 410|internet|-"),
            QStringLiteral("USERS") + k + QStringLiteral("|Users|users|-"),
            QStringLiteral("ADM") + k + QStringLiteral("|Administrator permissions: Yes|users|-"),
            QStringLiteral("ADP") + k + QStringLiteral("|Change Administrator password|users|-"),
            QStringLiteral("SOFT") + k + QStringLiteral("|Software & Hardware|license|-"),
            QStringLiteral("SOFT_NAME") + k + QStringLiteral("|Model: KSB 16|info|-"),
            QStringLiteral("SOFT_VERSION") + k + QStringLiteral("|Version: 5.3.0.1854|info|-"),
            QStringLiteral("HARD_RAM") + k + QStringLiteral("|Memory (RAM): 4096 MB|info|-"),
            QStringLiteral("HARD_AME") + k + QStringLiteral("|Available Memory (RAM): 1024 MB|info|-"),
            QStringLiteral("HARD_CPU") + k + QStringLiteral("|System Resources: 12%|info|-"),
            QStringLiteral("HARD_CPN") + k + QStringLiteral("|Processor: Quad|info|-"),
            QStringLiteral("HARD_CPS") + k + QStringLiteral("|Processor Speed: 2400 MHz|info|-"),
            QStringLiteral("HARD_UPS") + k + QStringLiteral("|Power: AC|plug|-"),
            QStringLiteral("SOFT_STL") + k + QStringLiteral("|Start-Up Log|boot|-"),
            QStringLiteral("MSG") + k + QStringLiteral("|Send Message|msg|-"),
        };
        QCOMPARE(dump(k), expected);
        // A camera list entry is the camera name, two spaces and the system name in brackets.
        QCOMPARE(cameraTexts(), QStringList({QStringLiteral("Front  [ Office ]"), QStringLiteral("Yard  [ Office ]")}));
        // The list reuses the tree node's key for the same camera.
        QCOMPARE(m_cameras->keys().first(), expected.at(2).section(u'|', 0, 0));
        QCOMPARE(m_refresh->camerasPanelText(), QStringLiteral("Monitoring 2 cameras"));
        QCOMPARE(m_refresh->serversPanelText(), QStringLiteral("1 servers"));
        QCOMPARE(m_state->srvNo, 1);
    }

    void twoServersFirstUnreachable()
    {
        fleetsim::ServerState dead = fullServer(QStringLiteral("dead"));
        dead.failure = fleetsim::Failure::Refuse;
        fleetsim::SimServer *first = m_fleet->addServer(dead);
        fleetsim::ServerState second = plainServer(QStringLiteral("second"), QStringLiteral("Depot"));
        second.cameras = {{4, QStringLiteral("Gate"), QString()}};
        fleetsim::SimServer *other = m_fleet->addServer(second);
        listServers({first, other});
        refreshAndWait();
        // A refused server still gets its node, in list order, kept as "Connecting..." with no
        // children.
        QCOMPARE(m_tree->childKeys(QStringLiteral("root")), QStringList({keyOf(first), keyOf(other)}));
        QCOMPARE(m_tree->text(keyOf(first)), QStringLiteral("Connecting..."));
        QCOMPARE(m_tree->childCount(keyOf(first)), 0);
        QCOMPARE(m_tree->text(keyOf(other)), QStringLiteral("Depot"));
        QCOMPARE(cameraTexts(), QStringList({QStringLiteral("Gate  [ Depot ]")}));
        QCOMPARE(m_refresh->camerasPanelText(), QStringLiteral("Monitoring 1 cameras"));
        // The server count includes the unreachable server, while the camera count holds only
        // Depot's one camera.
        QCOMPARE(m_refresh->serversPanelText(), QStringLiteral("2 servers"));
    }

    void mapNode_data()
    {
        // The rows bracket the version at which the map node appears: 5.3.0.1853 has none,
        // 5.3.0.1854 and 6.0.0.2001 have it, and an empty or non-numeric version gives none.
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("map");
        QTest::newRow("1853") << "5.3.0.1853" << false;
        QTest::newRow("1854") << "5.3.0.1854" << true;
        QTest::newRow("2001") << "6.0.0.2001" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("not a number") << "beta" << false;
    }

    void mapNode()
    {
        QFETCH(QString, version);
        QFETCH(bool, map);
        fleetsim::ServerState st = plainServer(QStringLiteral("s"), QStringLiteral("S"));
        st.version = version;
        fleetsim::SimServer *s = m_fleet->addServer(st);
        listServers({s});
        refreshAndWait();
        // value(0) gives an empty string when the server node has no children, so the check still
        // runs; the map node must both come first and exist at all.
        const QString first = m_tree->childKeys(keyOf(s)).value(0);
        QCOMPARE(first == QStringLiteral("MAP") + keyOf(s), map);
        QCOMPARE(m_tree->contains(QStringLiteral("MAP") + keyOf(s)), map);
    }

    void plainServerLeavesOptionalNodesOut()
    {
        fleetsim::ServerState st = plainServer(QStringLiteral("s"), QString());
        // A UPS value of 0 gives the battery text checked below, and the empty system name leaves
        // the server node's text empty.
        st.ups = QStringLiteral("0");
        fleetsim::SimServer *s = m_fleet->addServer(st);
        listServers({s});
        refreshAndWait();
        const QString k = keyOf(s);
        QCOMPARE(m_tree->text(k), QString()); // no "SYN:" line
        // Without exit permission, administrator rights, GPS or a dynamic address, and with a
        // version below the map threshold, these nodes are left out; the prefix is the failure
        // message.
        for (const char *prefix : {"SET_EXIT", "ADP", "GPS", "NET", "MAP"})
            QVERIFY2(!m_tree->contains(QLatin1String(prefix) + k), prefix);
        QCOMPARE(m_tree->text(QStringLiteral("ADM") + k), QStringLiteral("Administrator permissions: No"));
        QCOMPARE(m_tree->text(QStringLiteral("ALE") + k), QStringLiteral("Status: Disarmed"));
        QCOMPARE(m_tree->text(QStringLiteral("HARD_UPS") + k), QStringLiteral("Power: Batery/UPS"));
        // Only the cameras group is opened; the tree roots and server nodes come open from the list.
        QStringList open;
        // keysInIndexOrder walks every node, so this collects the full set of expanded nodes in
        // one pass.
        for (const QString &key : m_tree->keysInIndexOrder()) {
            if (m_tree->expanded(key))
                open << key;
        }
        QCOMPARE(open, QStringList({QStringLiteral("root"), QStringLiteral("multi_view"), k, QStringLiteral("GCA") + k}));
    }

    void dynamicAddressAccount()
    {
        fleetsim::ServerState st = plainServer(QStringLiteral("dyn"), QStringLiteral("Remote"));
        // The server is reached through an account name: the record holds a host name with the
        // account after a slash, not an address and port.
        st.account = QStringLiteral("remote7");
        fleetsim::SimServer *s = m_fleet->addServer(st);
        const ServerRecord record{QStringLiteral("kelvarok-ip.net/remote7"), QStringLiteral("u"), QStringLiteral("p")};
        listRecords({record});
        refreshAndWait();
        // The node is keyed by the record as listed, while NET_IP and NET_PORT show the address
        // and port the lookup returned, here the simulated server's local one.
        const QString k = serverKey(record);
        QCOMPARE(m_tree->text(k), QStringLiteral("Remote"));
        QCOMPARE(m_tree->text(QStringLiteral("NET") + k), QStringLiteral("KELVAROK-IP.NET (Dynamic IP)"));
        QCOMPARE(m_tree->text(QStringLiteral("NET_IP") + k), QStringLiteral("IP: 127.0.0.1"));
        QCOMPARE(m_tree->text(QStringLiteral("NET_PORT") + k), QStringLiteral("Port: ") + QString::number(s->port()));
        // The NET node hangs straight under the server node, and the fleet saw exactly one lookup
        // request for the refresh.
        QCOMPARE(m_tree->parentKey(QStringLiteral("NET") + k), k);
        QCOMPARE(m_fleet->requestsTo(QStringLiteral("lookup")).size(), 1);
    }

    void brokenServersStayConnecting_data()
    {
        // Each way a server can fail mid-answer: bad content, a dropped connection, silence, a
        // refused login, bounds on body and header size, endless redirects and a slow trickle.
        QTest::addColumn<int>("failure");
        QTest::newRow("garbage") << int(fleetsim::Failure::Garbage);
        QTest::newRow("cut") << int(fleetsim::Failure::Cut);
        QTest::newRow("never answers") << int(fleetsim::Failure::Hang);
        QTest::newRow("401") << int(fleetsim::Failure::Unauthorized);
        QTest::newRow("body past the bound") << int(fleetsim::Failure::HugeBody);
        QTest::newRow("endless header block") << int(fleetsim::Failure::HugeHeaders);
        QTest::newRow("redirect loop") << int(fleetsim::Failure::RedirectLoop);
        // 40 bytes a second meets the minimum rate: only the query's total time-out ends it.
        QTest::newRow("steady drip") << int(fleetsim::Failure::DripBody);
    }

    void brokenServersStayConnecting()
    {
        QFETCH(int, failure);
        fleetsim::ServerState bad = fullServer(QStringLiteral("bad"));
        bad.failure = fleetsim::Failure(failure);
        // Just past the 1 MiB bound: the network stack reads header blocks slowly, on one thread
        // for all requests, so a flood of many megabytes would hold the others up as well.
        bad.hugeBytes = 1200 * 1024;
        // 25 ms between drips gives the 40 a second named in the row comment above.
        bad.dripIntervalMs = 25;
        fleetsim::SimServer *b = m_fleet->addServer(bad);
        // A healthy server beside the broken one shows that one bad answer holds up no other.
        fleetsim::SimServer *good = m_fleet->addServer(plainServer(QStringLiteral("good"), QStringLiteral("Good")));
        listServers({b, good});
        // The header flood gets 5000 ms because its header block is read slowly; the other rows
        // use 500 ms, so the hanging and dripping servers end quickly.
        m_refresh->setTimeoutMs(bad.failure == fleetsim::Failure::HugeHeaders ? 5000 : 500);
        refreshAndWait();
        // The broken server keeps its placeholder text and no children, and none of its two
        // cameras are counted.
        QCOMPARE(m_tree->text(keyOf(b)), QStringLiteral("Connecting..."));
        QCOMPARE(m_tree->childCount(keyOf(b)), 0);
        QCOMPARE(m_tree->text(keyOf(good)), QStringLiteral("Good"));
        QCOMPARE(m_refresh->cameraCount(), 0);
    }

    // Two servers report a byte-identical camera line; answers come in the opposite order of
    // the list. The line belongs to the first server, the second keeps its other camera, and
    // the camera list follows the server order.
    void answersInAnyOrderGiveTheSequentialResult()
    {
        // Each run builds a new fleet with the two latencies, so the earlier run's servers and
        // requests do not carry over; new ports mean new keys.
        auto build = [this](int firstLatency, int secondLatency) {
            delete m_fleet;
            m_fleet = new fleetsim::Fleet;
            fleetsim::ServerState a = plainServer(QStringLiteral("a"), QStringLiteral("A"));
            a.latencyMs = firstLatency;
            a.cameras = {{1, QStringLiteral("Shared"), QStringLiteral("http://same/1")},
                         {2, QStringLiteral("OnlyA"), QStringLiteral("http://a/2")}};
            fleetsim::ServerState b = plainServer(QStringLiteral("b"), QStringLiteral("B"));
            b.latencyMs = secondLatency;
            b.cameras = {{3, QStringLiteral("OnlyB"), QStringLiteral("http://b/3")},
                         {1, QStringLiteral("Shared"), QStringLiteral("http://same/1")}};
            fleetsim::SimServer *sa = m_fleet->addServer(a, 0);
            fleetsim::SimServer *sb = m_fleet->addServer(b, 0);
            // Same ports across both runs would be ideal; keys differ by port, so compare shapes.
            listServers({sa, sb});
            refreshAndWait();
            QStringList shape;
            for (const QString &line : dump(QStringLiteral("root")))
                shape << QString(line).replace(keyOf(sa), QStringLiteral("<A>")).replace(keyOf(sb), QStringLiteral("<B>"));
            return qMakePair(shape, cameraTexts());
        };
        // With latencies 0 and 300 the answers come in list order; 300 and 0 reverses them, and
        // both runs must give the same tree and list.
        const auto inOrder = build(0, 300);
        const auto reversed = build(300, 0);
        QCOMPARE(reversed.first, inOrder.first);
        QCOMPARE(reversed.second, inOrder.second);
        // B's copy of Shared is skipped, so the list holds A's two cameras and then only OnlyB.
        QCOMPARE(inOrder.second, QStringList({QStringLiteral("Shared  [ A ]"), QStringLiteral("OnlyA  [ A ]"),
                                              QStringLiteral("OnlyB  [ B ]")}));
        const QString shared = QStringLiteral("CAM") + codesOf(QStringLiteral("CAM:1	Shared	http://same/1"));
        QVERIFY(inOrder.first.contains(shared + QStringLiteral("|Shared|camera|-")));
        const qsizetype at = inOrder.first.indexOf(shared + QStringLiteral("|Shared|camera|-"));
        // The line just before the Shared node is A's camera group, so the node sits under server
        // A.
        QVERIFY(inOrder.first.at(at - 1).startsWith(QStringLiteral("GCA<A>")));
        QCOMPARE(m_refresh->cameraCount(), 4); // the skipped line still counts
    }

    void camerasAreListedAsAnswersArrive()
    {
        fleetsim::ServerState slow = plainServer(QStringLiteral("slow"), QStringLiteral("Slow"));
        slow.latencyMs = 800;
        slow.cameras = {{1, QStringLiteral("Late"), QString()}};
        fleetsim::ServerState quick = plainServer(QStringLiteral("quick"), QStringLiteral("Quick"));
        quick.cameras = {{1, QStringLiteral("Early"), QString()}};
        fleetsim::SimServer *s = m_fleet->addServer(slow);
        fleetsim::SimServer *q = m_fleet->addServer(quick);
        listServers({s, q});
        QSignalSpy done(m_refresh, &ServerRefresh::finished);
        m_refresh->RefreshServers();
        // QTRY_COMPARE spins the event loop until the quick server's branch is hung, while the
        // slow one, 800 ms behind, keeps the refresh running.
        QTRY_COMPARE(m_tree->text(keyOf(q)), QStringLiteral("Quick"));
        QVERIFY(m_refresh->isRunning());
        QCOMPARE(cameraTexts(), QStringList({QStringLiteral("Early  [ Quick ]")}));
        QVERIFY(done.wait(5000));
        // When the late answer arrives its camera goes ahead of Early, because the list follows
        // server order, not answer order.
        QCOMPARE(cameraTexts(), QStringList({QStringLiteral("Late  [ Slow ]"), QStringLiteral("Early  [ Quick ]")}));
    }

    // A fleet asked once per refresh keeps no idle connection to each of its servers.
    void queriesLeaveNoConnectionOpen()
    {
        fleetsim::SimServer *s = m_fleet->addServer(plainServer(QStringLiteral("one"), QStringLiteral("One")));
        listServers({s});
        refreshAndWait();
        refreshAndWait();
        const QList<fleetsim::RecordedRequest> seen = m_fleet->requestsTo(QStringLiteral("one"));
        QCOMPARE(seen.size(), 2);
        // Two refreshes give two requests from different client ports, so the second refresh
        // opened a connection of its own.
        QVERIFY(seen.at(1).clientPort != seen.at(0).clientPort);
    }

    void askingAgainStartsOver()
    {
        fleetsim::ServerState st = plainServer(QStringLiteral("slow"), QStringLiteral("Slow"));
        st.latencyMs = 400;
        fleetsim::SimServer *s = m_fleet->addServer(st);
        listServers({s});
        QSignalSpy done(m_refresh, &ServerRefresh::finished);
        QSignalSpy progress(m_refresh, &ServerRefresh::progress);
        m_refresh->RefreshServers();
        // After 100 ms the first query is still waiting on its 400 ms answer when the refresh is
        // asked again.
        QTest::qWait(100);
        QVERIFY(m_refresh->isRunning());
        m_refresh->RefreshServers();
        QVERIFY(done.wait(5000));
        QTest::qWait(600); // the first run's answer arrives now and must change nothing
        // Only the second run reports finished, the server saw both requests, and the late answer
        // added no second server node.
        QCOMPARE(done.size(), 1);
        QCOMPARE(m_fleet->requestsTo(QStringLiteral("slow")).size(), 2);
        QCOMPARE(m_tree->text(keyOf(s)), QStringLiteral("Slow"));
        QCOMPARE(m_tree->childCount(QStringLiteral("root")), 1);
        // Progress goes from 0/1 at the start to 1/1 at the end for the one listed server.
        QCOMPARE(progress.first().first().toString(), QStringLiteral("Connecting... 0/1"));
        QCOMPARE(progress.last().first().toString(), QStringLiteral("Connecting... 1/1"));
    }

    // Servers that end their queries at once (nothing listens there) wait to be hung in until
    // every query has gone out: a query not sent holds back its whole answer.
    void everyQueryGoesOutBeforeAnswersAreHung()
    {
        // Listening and then closing yields a local port with nothing behind it, so each
        // connection there is refused at once.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const QString address = QStringLiteral("127.0.0.1:") + QString::number(closed.serverPort());
        closed.close();
        // All 1500 records share that address; differing user names keep their keys apart.
        constexpr int kServers = 1500;
        QList<ServerRecord> records;
        for (int i = 0; i < kServers; ++i)
            records.append({address, QStringLiteral("u") + QString::number(i), QStringLiteral("p")});
        listRecords(records);
        QList<int> sentWhenHung;
        // Records how many queries had gone out each time a server's branch was hung.
        connect(m_refresh, &ServerRefresh::serverFinished, this,
                [&sentWhenHung, this] { sentWhenHung << m_refresh->queriesSent(); });
        refreshAndWait();
        QCOMPARE(sentWhenHung.size(), kServers);
        // The first hang already sees all 1500 queries sent, and every refused query still counts
        // as answered.
        QCOMPARE(sentWhenHung.first(), kServers);
        QCOMPARE(m_refresh->answered(), kServers);
    }

    // Thousands of branches repeat "Cameras", "Settings", the same model and their pictures: the
    // tree holds one copy of each, and a text changed later is the node's own.
    void repeatedTextsKeptOnce()
    {
        QList<fleetsim::SimServer *> servers;
        for (int i = 0; i < 3; ++i) {
            fleetsim::ServerState st = plainServer(QStringLiteral("s") + QString::number(i), QStringLiteral("Site"));
            st.model = QStringLiteral("KSB 16");
            servers.append(m_fleet->addServer(st));
        }
        listServers(servers);
        refreshAndWait();
        // Comparing constData pointers checks whether two nodes share one string buffer rather
        // than merely holding equal texts.
        const auto storage = [this](const char *prefix, int server) {
            return m_tree->text(QLatin1String(prefix) + keyOf(m_fleet->servers().at(server))).constData();
        };
        const auto imageStorage = [this](const char *prefix, int server) {
            return m_tree->imageKey(QLatin1String(prefix) + keyOf(m_fleet->servers().at(server))).constData();
        };
        for (const char *prefix : {"GCA", "SET_REBOOT", "SOFT_NAME", "SET_CLOCK"}) {
            QCOMPARE(storage(prefix, 1), storage(prefix, 0));
            QCOMPARE(storage(prefix, 2), storage(prefix, 0));
        }
        // Picture keys are shared as well, across different nodes and servers: Reboot on one
        // server and Power Off on another use the same buffer.
        QCOMPARE(imageStorage("SET_REBOOT", 2), imageStorage("SET_POWEROFF", 0));
        // Different texts keep different buffers.
        QVERIFY(storage("GCA", 0) != storage("SET", 0));

        const QString cameras1 = QStringLiteral("GCA") + keyOf(servers.at(1));
        // Changing one node's text leaves the other servers' equal texts as they were.
        m_tree->setText(cameras1, QStringLiteral("Cameras (2)"));
        QCOMPARE(m_tree->text(QStringLiteral("GCA") + keyOf(servers.at(0))), QStringLiteral("Cameras"));
        QCOMPARE(m_tree->text(cameras1), QStringLiteral("Cameras (2)"));
    }

    // Branches are built away from the GUI thread as answers come in. A refresh started over, or
    // ended by the refresh going away, while some are still being built must leave nothing of
    // them behind: the second run's tree and list are those of one clean run.
    void startingOverWhileBranchesAreBuilt_data()
    {
        QTest::addColumn<bool>("destroy");
        QTest::newRow("refresh again") << false;
        QTest::newRow("refresh deleted") << true;
    }

    void startingOverWhileBranchesAreBuilt()
    {
        QFETCH(bool, destroy);
        constexpr int kServers = 40;
        QList<fleetsim::SimServer *> servers;
        for (int i = 0; i < kServers; ++i) {
            fleetsim::ServerState st = plainServer(QStringLiteral("s") + QString::number(i), QStringLiteral("S") + QString::number(i));
            // Every server reports the same Same camera line plus its own, so all but the first
            // server's Same are skipped.
            st.cameras = {{1, QStringLiteral("Same"), QStringLiteral("http://same/1")},
                          {2, QStringLiteral("Own") + QString::number(i), QString()}};
            servers.append(m_fleet->addServer(st));
        }
        listServers(servers);
        refreshAndWait();
        // A clean run's tree and list are kept to compare against after the interrupted run.
        const QStringList clean = dump(QStringLiteral("root"));
        const QStringList cleanCameras = cameraTexts();

        QSignalSpy ended(m_refresh, &ServerRefresh::queryEnded);
        m_refresh->RefreshServers();
        // queryEnded means answers have begun arriving, so branches may be under construction when
        // the refresh is restarted or deleted.
        QVERIFY(ended.wait(5000));
        if (destroy) {
            // Waits for the branch being built; whatever it posted goes with the refresh.
            delete m_refresh;
            // Clearing the pointer keeps later code from reaching the deleted refresh.
            m_refresh = nullptr;
            QCoreApplication::processEvents();
            // The tree outlives the refresh and still holds the 40 server nodes of the listed
            // servers.
            QCOMPARE(m_tree->childCount(QStringLiteral("root")), kServers);
            return;
        }
        refreshAndWait();
        QCOMPARE(dump(QStringLiteral("root")), clean);
        QCOMPARE(cameraTexts(), cleanCameras);
        // Counts cover only the restarted run: two camera lines from each of the 40 servers,
        // skipped ones included, give 80, and there are 40 answers.
        QCOMPARE(m_refresh->cameraCount(), 2 * kServers);
        QCOMPARE(m_refresh->answered(), kServers);
    }

    void listIsStoredBeforeTheQueries()
    {
        fleetsim::SimServer *s = m_fleet->addServer(plainServer(QStringLiteral("s"), QStringLiteral("S")));
        listServers({s});
        refreshAndWait();
        QFile file(m_dir->filePath(QStringLiteral("servers.ini")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The servers file holds one line per record, the coded digits followed by CR LF; the
        // coded form is digits only, so Latin-1 bytes compare exactly.
        QCOMPARE(file.readAll(), codedRecord({s->address(), QStringLiteral("u"), QStringLiteral("p")}).toLatin1() + "\r\n");
    }
};

// Runs the tests under QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestServerRefresh)
#include "tst_serverrefresh.moc"
