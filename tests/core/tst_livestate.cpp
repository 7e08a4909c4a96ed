// Live state over the simulated fleet: each health check's report is compared with the last one,
// the branch follows in place exactly as a new refresh would build it, and the change comes out
// as an event.
#include "RefreshFixture.h"

#include "StateChanges.h"
#include "events/LiveFeed.h"
#include "fleet/ServerHealth.h"

#include "../OwnSettings.h"

#include <QSignalSpy>
#include <QTest>

using namespace ksbcc;

namespace {

fleetsim::ServerState site()
{
    fleetsim::ServerState s = fleetsim::answeringServer(QStringLiteral("site"), QStringLiteral("Office"),
                                                        {QStringLiteral("Front"), QStringLiteral("Yard"), QStringLiteral("Back")});
    s.version = QStringLiteral("5.3.0.1800");
    s.armed = true;
    s.alerts = {{QStringLiteral("1"), QStringLiteral("Intrusion"), QString()}};
    s.inputs = {{QStringLiteral("1"), QStringLiteral("Door"), QStringLiteral("0")},
                {QStringLiteral("2"), QStringLiteral("Window"), QStringLiteral("0")}};
    s.outputs = {{QStringLiteral("1"), QStringLiteral("Siren"), QStringLiteral("0")}};
    return s;
}

// Changes the test makes to the server besides those a schedule can make.
void makeChange(fleetsim::SimServer *server, const QString &what)
{
    fleetsim::ServerState &s = server->state();
    if (what == u"rename") {
        s.systemName = QStringLiteral("Head Office");
    } else if (what == u"new version") {
        s.version = QStringLiteral("5.3.0.1900"); // now with a map
    } else if (what == u"admin") {
        s.admin = true;
    } else if (what == u"gps") {
        s.hasGps = true;
        s.gpsLat = QStringLiteral("47.1");
        s.gpsLon = QStringLiteral("8.5");
        s.gpsAlt = QStringLiteral("400");
    } else if (what == u"alert added") {
        s.alerts.append({QStringLiteral("2"), QStringLiteral("Fire"), QString()});
    } else if (what == u"memory") {
        s.ram = QStringLiteral("16 GB");
    } else {
        QVERIFY2(fleetsim::applyChange(*server, what), qPrintable(what));
    }
}

} // namespace

class TestLiveState : public RefreshFixture
{
    Q_OBJECT

    ServerHealth *m_health = nullptr;
    LiveFeed *m_feed = nullptr;
    QList<Event> m_events;
    QTemporaryDir m_settings;

    void refreshWith(const QList<fleetsim::SimServer *> &servers)
    {
        listServers(servers);
        QSignalSpy done(m_refresh, &ServerRefresh::finished);
        m_refresh->RefreshServers();
        if (done.isEmpty())
            QVERIFY(done.wait(15000));
    }

    // One health round, and what it brings back taken in.
    void check()
    {
        QSignalSpy round(m_health, &ServerHealth::roundFinished);
        m_health->pollNow();
        QVERIFY(round.wait(15000));
        QTRY_VERIFY_WITH_TIMEOUT(m_feed->state().isIdle(), 15000);
    }

    QStringList dump(const ServerTreeModel &tree, const QString &key) const
    {
        QStringList out;
        const QStringList children = tree.childKeys(key);
        for (const QString &child : children) {
            if (!child.startsWith(u"SET_CLOCK"))
                out << child + u'|' + tree.text(child) + u'|' + (tree.expanded(child) ? u'+' : u'-');
            out << dump(tree, child);
        }
        return out;
    }

    // What a refresh of its own would build for these servers now.
    QStringList rebuilt(const QList<fleetsim::SimServer *> &servers, QStringList *cameraItems)
    {
        ServerTreeModel tree;
        CameraListModel cameras;
        AppState state;
        ServerRefresh refresh(tree, cameras, state, *m_client);
        refresh.setServersIniPath(m_dir->filePath(QStringLiteral("other.ini")));
        QStringList fields;
        for (const fleetsim::SimServer *s : servers)
            fields << codedRecord(recordOf(s));
        buildServerTree(tree, fields);
        QSignalSpy done(&refresh, &ServerRefresh::finished);
        refresh.RefreshServers();
        if (done.isEmpty())
            done.wait(15000);
        for (const QString &key : cameras.keys())
            *cameraItems << cameras.text(key);
        QStringList out{tree.text(keyOf(servers.at(0)))};
        return out + dump(tree, keyOf(servers.at(0)));
    }

    QStringList events() const
    {
        QStringList out;
        for (const Event &e : m_events)
            out << kindName(e.kind) + u' ' + e.subject + u' ' + e.from + QStringLiteral(" > ") + e.to;
        return out;
    }

private slots:
    void initTestCase() { useOwnSettings(m_settings); }

    void init()
    {
        setUpRefresh();
        m_health = new ServerHealth(*m_tree, *m_client);
        m_health->setTimeoutMs(3000);
        m_health->setIntervalMs(3600 * 1000); // rounds are started by hand
        m_health->follow(*m_refresh);
        m_feed = new LiveFeed(*m_tree, *m_cameras, *m_health, *m_refresh);
        m_events.clear();
        connect(m_feed, &LiveFeed::eventsHappened, this, [this](const QList<Event> &e) { m_events << e; });
    }

    void cleanup()
    {
        delete m_feed;
        delete m_health;
        tearDownRefresh();
    }

    void branchFollowsInPlace_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("input on") << "input 1 on" << QStringList{"input Door off > on"};
        QTest::newRow("output on") << "output 1 on" << QStringList{"output Siren off > on"};
        QTest::newRow("engine disarmed") << "engine disarmed" << QStringList{"engine  armed > disarmed"};
        QTest::newRow("on battery") << "power battery" << QStringList{"power  mains > battery"};
        QTest::newRow("camera removed") << "camera 2 removed" << QStringList{"camera Yard present > absent"};
        QTest::newRow("alert added") << "alert added" << QStringList{"alert Fire absent > present"};
        QTest::newRow("renamed") << "rename" << QStringList{"name  Office > Head Office"};
        QTest::newRow("version with a map") << "new version" << QStringList{"version  5.3.0.1800 > 5.3.0.1900"};
        QTest::newRow("administrator") << "admin" << QStringList{"admin  no > yes"};
        QTest::newRow("a GPS receiver appears, no event") << "gps" << QStringList();
        QTest::newRow("a figure, no event") << "memory" << QStringList();
    }

    void branchFollowsInPlace()
    {
        QFETCH(QString, change);
        QFETCH(QStringList, expected);
        fleetsim::SimServer *s = m_fleet->addServer(site());
        const QString k = keyOf(s);
        refreshWith({s});
        QVERIFY(m_events.isEmpty()); // the first report is the baseline
        // The operator looks at the inputs, the door selected.
        const QString door = m_tree->childKeys(QStringLiteral("HWI") + k).value(0);
        m_tree->setExpanded(QStringLiteral("HWI") + k, true);
        m_tree->setSelectedKey(door);
        QSignalSpy resets(m_tree, &QAbstractItemModel::modelReset);

        makeChange(s, change);
        check();
        QCOMPARE(events(), expected);
        for (const Event &e : std::as_const(m_events)) {
            QCOMPARE(e.address, s->address());
            QCOMPARE(e.server, s->state().systemName);
        }
        QCOMPARE(resets.size(), 0);
        // The door's node is the same one, under its new key when it switched.
        QCOMPARE(m_tree->parentKey(m_tree->selectedKey()), QStringLiteral("HWI") + k);
        QCOMPARE(m_tree->text(m_tree->selectedKey()).startsWith(u"Door ["), true);
        QVERIFY(m_tree->expanded(QStringLiteral("HWI") + k));

        QStringList cameraItems;
        const QStringList wanted = rebuilt({s}, &cameraItems);
        QStringList now{m_tree->text(k)};
        now << dump(*m_tree, k);
        // The fresh tree has the inputs folded and nothing selected; everything else is alike.
        now.replaceInStrings(QRegularExpression(QStringLiteral("^(HWI.*)\\+$")), QStringLiteral("\\1-"));
        QCOMPARE(now, wanted);
        QStringList listed;
        for (const QString &key : m_cameras->keys())
            listed << m_cameras->text(key);
        QCOMPARE(QSet<QString>(listed.cbegin(), listed.cend()), QSet<QString>(cameraItems.cbegin(), cameraItems.cend()));
        QCOMPARE(m_refresh->cameraCount(), int(cameraItems.size()));
    }

    void cameraBackTakesItsPlace()
    {
        fleetsim::SimServer *s = m_fleet->addServer(site());
        const QString k = keyOf(s);
        refreshWith({s});
        const QStringList before = m_tree->childKeys(QStringLiteral("GCA") + k);
        makeChange(s, "camera 2 removed");
        check();
        QCOMPARE(m_tree->childCount(QStringLiteral("GCA") + k), 2);
        makeChange(s, "camera 2 back");
        check();
        QCOMPARE(m_tree->childKeys(QStringLiteral("GCA") + k), before);
        QCOMPARE(events(), (QStringList{"camera Yard present > absent", "camera Yard absent > present"}));
    }

    // A report like the last one moves nothing in the tree but, at most, the clock line.
    void unchangedReportTouchesOnlyTheClock()
    {
        fleetsim::SimServer *s = m_fleet->addServer(site());
        fleetsim::SimServer *t = m_fleet->addServer(fleetsim::answeringServer(QStringLiteral("t"), QStringLiteral("T"), {}));
        refreshWith({s, t});
        check(); // the health poll's first report after the refresh's
        QSignalSpy inserted(m_tree, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(m_tree, &QAbstractItemModel::rowsRemoved);
        QSignalSpy changed(m_tree, &QAbstractItemModel::dataChanged);
        check();
        check();
        QCOMPARE(inserted.size(), 0);
        QCOMPARE(removed.size(), 0);
        for (const QList<QVariant> &args : std::as_const(changed)) {
            const QString key = m_tree->keyForIndex(args.at(0).toModelIndex());
            QVERIFY2(key.startsWith(u"SET_CLOCK") && args.at(0) == args.at(1), qPrintable(key));
        }
        QVERIFY(m_events.isEmpty());
    }

    void serverStopsAndReturns()
    {
        fleetsim::SimServer *s = m_fleet->addServer(site());
        refreshWith({s});
        QVERIFY(fleetsim::applyChange(*s, "server down"));
        check();
        // Back with its input switched while it was away.
        QVERIFY(fleetsim::applyChange(*s, "server up"));
        QVERIFY(fleetsim::applyChange(*s, "input 2 on"));
        check();
        QCOMPARE(events(), (QStringList{"server  online > offline", "server  offline > online", "input Window off > on"}));
        QVERIFY(!m_events.at(0).detail.isEmpty()); // why it stopped answering
        QVERIFY(m_events.at(1).detail.isEmpty());
    }

    // The refresh's answers tell what changed too; their branches are the refresh's own.
    void refreshAnswersAreComparedToo()
    {
        fleetsim::SimServer *s = m_fleet->addServer(site());
        refreshWith({s});
        QVERIFY(fleetsim::applyChange(*s, "output 1 on"));
        refreshWith({s});
        QTRY_VERIFY_WITH_TIMEOUT(m_feed->state().isIdle(), 15000);
        QCOMPARE(events(), QStringList{"output Siren off > on"});
        QCOMPARE(m_tree->childCount(QStringLiteral("HWO") + keyOf(s)), 1);
    }

    // A server taken off the list is forgotten: put back, its first answer is a new baseline,
    // not a change against what it said before it went.
    void serverTakenOffIsForgotten()
    {
        fleetsim::SimServer *s = m_fleet->addServer(site());
        refreshWith({s});
        QTRY_VERIFY_WITH_TIMEOUT(m_feed->state().isIdle(), 15000); // its answer taken in
        refreshWith({});
        QVERIFY(fleetsim::applyChange(*s, "output 1 on"));
        refreshWith({s});
        QTRY_VERIFY_WITH_TIMEOUT(m_feed->state().isIdle(), 15000);
        QCOMPARE(events(), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestLiveState)
#include "tst_livestate.moc"
