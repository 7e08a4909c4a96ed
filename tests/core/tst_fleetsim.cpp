// The simulator is the ground truth of every network test: check it on its own,
// with Qt's plain network classes and no client code.
#include "Chaos.h"
#include "DelayRelay.h"
#include "Fleet.h"
#include "FleetSpec.h"
#include "HttpConnection.h"
#include "SimServer.h"
#include "StateChanges.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

using namespace fleetsim;

// Each test builds its own Fleet and servers, so logs, registries and failures start fresh every
// time.
class TestFleetSim : public QObject
{
    Q_OBJECT

private:
    // Header names are stored in lower case, and header() lowers the name asked for, so lookups
    // ignore case.
    struct Got {
        int status = 0;
        QNetworkReply::NetworkError error = QNetworkReply::NoError;
        QByteArray body;
        QByteArray header(const QByteArray &n) const { return headers.value(n.toLower()); }
        QHash<QByteArray, QByteArray> headers;
    };

    // The spy waits 2 s longer than the transfer timeout, so a reply that never completes still
    // ends through its own timeout with an error set.
    Got get(const QString &url, const QList<QPair<QByteArray, QByteArray>> &headers = {}, int timeoutMs = 3000)
    {
        QNetworkAccessManager nam;
        nam.setProxy(QNetworkProxy::NoProxy);
        QNetworkRequest request{QUrl(url, QUrl::StrictMode)};
        request.setTransferTimeout(timeoutMs);
        // Headers are set raw, exactly as given, so odd spacing such as a leading blank reaches
        // the server unchanged.
        for (const auto &h : headers)
            request.setRawHeader(h.first, h.second);
        QNetworkReply *reply = nam.get(request);
        QSignalSpy done(reply, &QNetworkReply::finished);
        done.wait(timeoutMs + 2000);
        Got got;
        got.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        got.error = reply->error();
        got.body = reply->readAll();
        for (const auto &p : reply->rawHeaderPairs())
            got.headers.insert(p.first.toLower(), p.second);
        delete reply;
        return got;
    }

    // The server is armed, has cameras 1 and 7, has input 1 on and has GPS. The account "acct1" is
    // what lookupService resolves to this server.
    static ServerState office()
    {
        ServerState s;
        s.name = QStringLiteral("office");
        s.user = QStringLiteral("admin");
        s.password = QStringLiteral("pw");
        s.systemName = QStringLiteral("Office");
        s.version = QStringLiteral("5.3.0.1854");
        s.armed = true;
        s.cameras = {{1, QStringLiteral("Front"), QString()}, {7, QStringLiteral("Yard"), QString()}};
        s.inputs = {{QStringLiteral("1"), QStringLiteral("Door"), QStringLiteral("1")}};
        s.hasGps = true;
        s.gpsLat = QStringLiteral("47.5");
        s.rcQuery = QStringLiteral("2");
        s.account = QStringLiteral("acct1");
        return s;
    }

private slots:
    void statusReportNeedsBasicAuth()
    {
        Fleet fleet;
        SimServer *s = fleet.addServer(office());
        const QString url = QStringLiteral("http://") + s->address() + QStringLiteral("/secure/kws_sorbelin$ksbviewer");

        // No Authorization header gives 401, and a wrong password gives 401 as well.
        QCOMPARE(get(url).status, 401);
        QCOMPARE(get(url, {{"Authorization", "Basic " + QByteArray("admin:wrong").toBase64()}}).status, 401);

        // The value starts with a space, and the server still accepts it.
        const Got ok = get(url, {{"Authorization", " Basic " + QByteArray("admin:pw").toBase64()},
                                 {"User-Agent", "test"}});
        QCOMPARE(ok.status, 200);
        // The body starts with the leading marker line, then the name line.
        QVERIFY(ok.body.startsWith("ROZIDOZID\r\nSYN:Office\r\n"));
        QVERIFY(ok.body.contains("\r\nAES:1\r\n"));
        // A camera without its own stream gets one on the simulator's own port, under the live
        // path with its number.
        QVERIFY(ok.body.contains(QByteArray("\r\nCAM:7\tYard\thttp://127.0.0.1:" + QByteArray::number(s->port()) + "/live/7\r\n")));
        QVERIFY(ok.body.contains("\r\nHWI:1\tDoor\t1\r\n"));
        // The report closes with an empty line.
        QVERIFY(ok.body.endsWith("\r\n\r\n"));
        // GPS and RC values arrive as response headers, not as body lines.
        QCOMPARE(ok.header("GPS-Lat"), QByteArray("47.5"));
        QCOMPARE(ok.header("RC_QUERY"), QByteArray("2"));
        QVERIFY(!ok.header("Date").isEmpty());

        // Exactly what was sent is on record, the raw target unparsed.
        const QList<RecordedRequest> log = fleet.requestsTo(QStringLiteral("office"));
        // All three requests are logged, including the two refused ones. The first carried no
        // Authorization header at all.
        QCOMPARE(log.size(), 3);
        QCOMPARE(log.last().method, QByteArray("GET"));
        QCOMPARE(log.last().target, QByteArray("/secure/kws_sorbelin$ksbviewer"));
        // The lower-case name finds the header sent as "User-Agent".
        QCOMPARE(log.last().header("user-agent"), QByteArray("test"));
        QCOMPARE(log.first().hasHeader("Authorization"), false);
    }

    void loginInPathAndCustomHandlers()
    {
        Fleet fleet;
        SimServer *s = fleet.addServer(office());
        // Registered on this fleet only. A prefix handler receives any command that starts with
        // "disarm", here "disarm=1", and may change the server's state.
        fleet.registry().addCommandPrefix("disarm", [](CommandContext &c) {
            c.state.armed = false;
            return SimReply::text(200, c.command + " by " + c.user.toLatin1());
        });
        fleet.registry().addPath("/hello/", [](CommandContext &c) { return SimReply::text(200, c.command); });
        const QString base = QStringLiteral("http://") + s->address();

        const Got cmd = get(base + QStringLiteral("/$openlogin/admin/pw/kws_sorbelin$disarm=1"));
        QCOMPARE(cmd.status, 200);
        // The handler gets the full command text with "=1" and the user taken from the path.
        QCOMPARE(cmd.body, QByteArray("disarm=1 by admin"));
        QVERIFY(!s->state().armed);
        // The state change shows in the next report.
        QVERIFY(!s->statusBody().contains("AES:1"));

        QCOMPARE(get(base + QStringLiteral("/$openlogin/admin/bad/kws_sorbelin$disarm")).status, 401);
        // A command that no handler claims gives 404 once the login is accepted.
        QCOMPARE(get(base + QStringLiteral("/$openlogin/admin/pw/kws_sorbelin$nosuch")).status, 404);
        // The standard command returns camera 7's stream address.
        QCOMPARE(get(base + QStringLiteral("/$openlogin/admin/pw/kws_sorbelin$livecam=7")).body,
                 QByteArray("http://127.0.0.1:" + QByteArray::number(s->port()) + "/live/7"));
        // A path handler receives the raw path, still percent-encoded.
        QCOMPARE(get(base + QStringLiteral("/hello/x%20y")).body, QByteArray("/hello/x%20y"));
        // The standard registry is left untouched, so handlers added to one fleet do not reach
        // other fleets.
        QVERIFY(!CommandRegistry::standard().findCommand("disarm=1"));
    }

    void lookupService()
    {
        Fleet fleet;
        SimServer *s = fleet.addServer(office());
        // The "{port:office}" placeholder in a fixed answer is filled in with the office server's
        // port, as the comparison below shows.
        fleet.setLookupAnswer(QStringLiteral("fixed"), 200, QStringLiteral("127.0.0.1:{port:office}"));
        const QString lookup = fleet.lookupUrl() + QStringLiteral("?op=ksbviewer&account=");

        const Got own = get(lookup + QStringLiteral("acct1"));
        QCOMPARE(own.status, 200);
        // An account taken from a server's own state is answered with a full address that has a
        // scheme, a closing slash and a CRLF.
        QCOMPARE(own.body, QByteArray("http://" + s->address().toLatin1() + "/\r\n"));
        QCOMPARE(get(lookup + QStringLiteral("fixed")).body, s->address().toLatin1());
        // An unknown account gives 404, and all three queries are logged under "lookup".
        QCOMPARE(get(lookup + QStringLiteral("nobody")).status, 404);
        QCOMPARE(fleet.requestsTo(QStringLiteral("lookup")).size(), 3);
    }

    // status 0 means no HTTP status arrived, and networkError says whether Qt reported any error.
    void failureModes_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("networkError");
        QTest::newRow("refuse") << "refuse" << 0 << true;
        QTest::newRow("hang") << "hang" << 0 << true;
        QTest::newRow("401") << "401" << 401 << true;
        QTest::newRow("garbage") << "garbage" << 0 << true;
        // The status line arrives, but the body breaks off, so the reply still ends in an error.
        QTest::newRow("cut") << "cut" << 200 << true;
        // The body trickles in, yet it completes without an error.
        QTest::newRow("drip") << "drip" << 200 << false;
        // 302 is the last status seen, and the request still ends in an error.
        QTest::newRow("redirect-loop") << "redirect-loop" << 302 << true;
        QTest::newRow("huge-body") << "huge-body" << 200 << false;
    }

    void failureModes()
    {
        QFETCH(QString, mode);
        QFETCH(int, status);
        QFETCH(bool, networkError);
        ServerState state = office();
        // Each row's name must parse into a failure mode.
        QVERIFY(failureFromName(mode, &state.failure));
        // A 1 ms drip interval lets the drip row finish within the short timeout. The huge body is
        // 3 MiB so that its size can be checked exactly.
        state.dripIntervalMs = 1;
        state.hugeBytes = 3 * 1024 * 1024;
        Fleet fleet;
        SimServer *s = fleet.addServer(state);
        // The 1.5 s timeout keeps the hang row short.
        const Got got = get(QStringLiteral("http://") + s->address() + QStringLiteral("/secure/kws_sorbelin$ksbviewer"),
                            {{"Authorization", "Basic " + QByteArray("admin:pw").toBase64()}}, 1500);
        QCOMPARE(got.status, status);
        QCOMPARE(got.error != QNetworkReply::NoError, networkError);
        if (mode == QLatin1String("drip"))
            QVERIFY(got.body.startsWith("ROZIDOZID"));
        if (mode == QLatin1String("huge-body"))
            QCOMPARE(got.body.size(), 3 * 1024 * 1024);
    }

    void latencyDelaysTheReply()
    {
        ServerState state = office();
        state.latencyMs = 300;
        Fleet fleet;
        SimServer *s = fleet.addServer(state);
        QElapsedTimer t;
        t.start();
        QCOMPARE(get(QStringLiteral("http://") + s->address() + QStringLiteral("/nothing")).status, 404);
        // An unknown path still waits out the latency, and 290 allows some slack below the 300 ms.
        QVERIFY(t.elapsed() >= 290);
    }

    void fleetFiles()
    {
        // ";" starts a comment. Repeated camera and input keys add entries, and a camera may leave
        // out its stream. An "extra." key fills the extra map, and "[lookup]" holds answers by
        // account.
        const QByteArray ini =
            "; two servers\n[a]\nuser = u\npassword = p\nSYN = Alpha\nAES = 1\ncamera = 3, Gate, http://x/y\n"
            "camera = 4, Hall\ninput = 1, Door, 1\noutput = 2, Siren\nalert = 9, Panic\nGPS-Lat = 1.5\n"
            "latency_ms = 20\nextra.mapVersion = 2\n[b]\nfailure = hang\n[lookup]\nacc = 200, 10.0.0.5\n";
        FleetSpec fromIni;
        QString error;
        QVERIFY2(FleetSpec::fromIni(ini, &fromIni, &error), qPrintable(error));

        // Single quotes keep the text readable; they become JSON's double quotes.
        const QByteArray json = QByteArray(
            "{'servers':[{'name':'a','user':'u','password':'p','SYN':'Alpha','AES':true,"
            "'cameras':[{'device':3,'name':'Gate','stream':'http://x/y'},{'device':4,'name':'Hall'}],"
            "'inputs':[{'id':'1','name':'Door','state':'1'}],'outputs':[{'id':'2','name':'Siren'}],"
            "'alerts':[{'id':'9','name':'Panic'}],'GPS-Lat':'1.5','latency_ms':20,'extra':{'mapVersion':'2'}},"
            "{'name':'b','failure':'hang'}],'lookup':{'acc':{'status':200,'reply':'10.0.0.5'}}}").replace('\'', '"');
        FleetSpec fromJson;
        QVERIFY2(FleetSpec::fromJson(json, &fromJson, &error), qPrintable(error));

        // The same checks run over both files, so the two formats must describe the same fleet.
        for (const FleetSpec &description : {fromIni, fromJson}) {
            QCOMPARE(description.servers.size(), 2);
            const ServerState &a = description.servers.at(0);
            QCOMPARE(a.name, QStringLiteral("a"));
            QCOMPARE(a.systemName, QStringLiteral("Alpha"));
            QVERIFY(a.armed);
            QCOMPARE(a.cameras.size(), 2);
            QCOMPARE(a.cameras.at(0).streamBase, QStringLiteral("http://x/y"));
            QCOMPARE(a.cameras.at(1).name, QStringLiteral("Hall"));
            QCOMPARE(a.inputs.at(0).state, QStringLiteral("1"));
            // The output had no state in either file and reads as "0".
            QCOMPARE(a.outputs.at(0).state, QStringLiteral("0"));
            QCOMPARE(a.alerts.at(0).name, QStringLiteral("Panic"));
            // hasGps comes from the GPS-Lat key alone.
            QVERIFY(a.hasGps);
            QCOMPARE(a.latencyMs, 20);
            QCOMPARE(a.extra.value(QStringLiteral("mapVersion")), QStringLiteral("2"));
            QCOMPARE(description.servers.at(1).failure, Failure::Hang);
            QCOMPARE(description.lookup.value(QStringLiteral("acc")).reply, QStringLiteral("10.0.0.5"));
        }

        // These inputs must be rejected: an unknown failure (with the value named in the error), a
        // camera number that is not a number, an unknown JSON key, broken JSON and a repeated
        // section.
        FleetSpec bad;
        QVERIFY(!FleetSpec::fromIni("[a]\nfailure = sometimes\n", &bad, &error));
        QVERIFY(error.contains(QStringLiteral("sometimes")));
        QVERIFY(!FleetSpec::fromIni("[a]\ncamera = x, Hall\n", &bad, &error));
        QVERIFY(!FleetSpec::fromJson("{\"servers\":[{\"nosuchkey\":1}]}", &bad, &error));
        QVERIFY(!FleetSpec::fromJson("[1,2", &bad, &error));
        QVERIFY(!FleetSpec::fromIni("[a]\n[a]\n", &bad, &error));
    }

    void scheduledChanges_data()
    {
        QTest::addColumn<QString>("change");
        // For example, the engine row expects the engine line to disappear with nothing in its
        // place.
        QTest::addColumn<QString>("reportBefore"); // a line of the report before, "" for none
        QTest::addColumn<QString>("reportAfter");

        QTest::newRow("input off") << "input 1 off" << "HWI:1\tDoor\t1" << "HWI:1\tDoor\t0";
        QTest::newRow("output switched") << "output 2 on" << "HWO:2\tSiren\t0" << "HWO:2\tSiren\t1";
        QTest::newRow("engine disarmed") << "engine disarmed" << "AES:1" << "";
        QTest::newRow("on battery") << "power battery" << "UPS:1" << "UPS:0";
        // "CAM:1\tFront" matches the start of the camera line whatever stream follows.
        QTest::newRow("camera removed") << "camera 1 removed" << "CAM:1\tFront" << "";
    }

    // What a schedule does to the report, and a camera that comes back to its place.
    void scheduledChanges()
    {
        QFETCH(QString, change);
        QFETCH(QString, reportBefore);
        QFETCH(QString, reportAfter);
        Fleet fleet;
        ServerState st = office();
        // office() has no outputs, so one is added for the output row to switch.
        st.outputs = {{QStringLiteral("2"), QStringLiteral("Siren"), QStringLiteral("0")}};
        SimServer *s = fleet.addServer(st);
        const QString before = QString::fromLatin1(s->statusBody());
        QVERIFY(before.contains(reportBefore));
        // applyChange returns true when it understood the change and applied it.
        QVERIFY(applyChange(*s, change));
        const QString after = QString::fromLatin1(s->statusBody());
        if (!reportAfter.isEmpty())
            QVERIFY2(after.contains(reportAfter), qPrintable(after));
        // In every row the old line is gone, including rows where a new line replaces it.
        QVERIFY2(!after.contains(reportBefore), qPrintable(after));
        // "camera 1 back" succeeds only after the camera was removed. In the other rows camera 1
        // is still there and the call returns false.
        QVERIFY(applyChange(*s, QStringLiteral("camera 1 back")) == change.startsWith(u"camera"));
        if (change.startsWith(u"camera"))
            QCOMPARE(QString::fromLatin1(s->statusBody()), before);
    }

    void scheduleFromTheFleetFile()
    {
        // The cycle length is 0.2, and the three changes sit at offsets 0.05, 0.1 and 0.15 within
        // each cycle.
        const QByteArray ini = "[a]\nSYN = A\ninput = 1, Door, 0\nschedule_every = 0.2\n"
                               "change = 0.05, input 1 on\nchange = 0.1, server down\nchange = 0.15, server up\n";
        FleetSpec description;
        QString error;
        QVERIFY2(FleetSpec::fromIni(ini, &description, &error), qPrintable(error));
        const QByteArray json = R"({"servers":[{"name":"a","SYN":"A","inputs":[{"id":"1","name":"Door"}],
            "schedule_every":0.2,"schedule":[{"at":0.05,"change":"input 1 on"},{"at":0.1,"change":"server down"},
            {"at":0.15,"change":"server up"}]}]})";
        FleetSpec fromJson;
        QVERIFY2(FleetSpec::fromJson(json, &fromJson, &error), qPrintable(error));
        QCOMPARE(fromJson.servers.at(0).schedule.size(), 3);
        QCOMPARE(fromJson.servers.at(0).schedule.at(1).action, QStringLiteral("server down"));

        Fleet fleet;
        // The spy is attached before start(), so the first changes are not missed.
        QSignalSpy changed(&fleet, &Fleet::changed);
        QVERIFY(fleet.start(description, &error));
        SimServer *s = fleet.server(QStringLiteral("a"));
        // In order, and again every cycle.
        QTRY_VERIFY_WITH_TIMEOUT(changed.size() >= 6, 10000);
        QStringList actions;
        for (int i = 0; i < 6; ++i)
            actions << changed.at(i).at(1).toString();
        QCOMPARE(actions, (QStringList{"input 1 on", "server down", "server up", "input 1 on", "server down", "server up"}));
        // No scheduled change turns the input off, so it stays on.
        QCOMPARE(s->state().inputs.at(0).state, QStringLiteral("1"));

        FleetSpec bad;
        // These lines must be rejected: an unknown state "maybe", a time that is not a number, and
        // an input without its number.
        for (const QByteArray &wrong : {QByteArray("[a]\nchange = 5, input 1 maybe\n"), QByteArray("[a]\nchange = soon, power battery\n"),
                                        QByteArray("[a]\nchange = 5, input on\n")})
            QVERIFY2(!FleetSpec::fromIni(wrong, &bad, &error), wrong.constData());
    }

    void serverGoesDownAndComesBackOnItsPort()
    {
        Fleet fleet;
        SimServer *s = fleet.addServer(office());
        const quint16 port = s->port();
        QTcpSocket held;
        held.connectToHost(QHostAddress::LocalHost, port);
        QVERIFY(held.waitForConnected(3000));
        // Waits until the server has taken the connection (an HttpConnection child exists), so the
        // switch below acts on a live connection.
        QTRY_VERIFY(!s->findChildren<HttpConnection *>().isEmpty());

        QVERIFY(s->setFailure(Failure::Refuse));
        // Down means down: the open connection ends too, and new ones are refused.
        QTRY_COMPARE_WITH_TIMEOUT(held.state(), QAbstractSocket::UnconnectedState, 5000);
        QTcpSocket refused;
        refused.connectToHost(QHostAddress::LocalHost, port);
        QVERIFY(!refused.waitForConnected(3000));
        QCOMPARE(refused.error(), QAbstractSocket::ConnectionRefusedError);

        // Clearing the failure reopens the server on the same port, and it answers normally again.
        QVERIFY(s->setFailure(Failure::None));
        QCOMPARE(s->port(), port);
        QCOMPARE(get(QStringLiteral("http://") + s->address() + QStringLiteral("/secure/kws_sorbelin$ksbviewer"),
                     {{"Authorization", "Basic " + QByteArray("admin:pw").toBase64()}}).status, 200);
    }

    // Requests as a client sends them, one at a time on a kept-alive connection: the log holds
    // what they are, not the blocks the socket read them in, and stays within its budget.
    void requestLogStaysWithinItsBudget()
    {
        // The first 50 requests fit the budget, and 350 more push the total far past it.
        constexpr int kept = 50, more = 350;
        constexpr qint64 budget = 64 * 1024;
        Fleet fleet;
        fleet.setRecordBudget(budget);
        SimServer *s = fleet.addServer(office());
        QTcpSocket client;
        client.connectToHost(QHostAddress::LocalHost, s->port());
        QVERIFY(client.waitForConnected(3000));
        // Writes one complete request and waits until it is logged as the latest entry before
        // returning, so the server reads one request at a time. readAll() discards the reply.
        auto send = [&](int n) {
            client.write("GET /live/1/admin:pw?live-special" + QByteArray::number(n)
                         + " HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: test\r\nAccept: */*\r\n\r\n");
            // One request per read on the server's side, as between two pictures.
            const QByteArray token = "?live-special" + QByteArray::number(n);
            const bool arrived = QTest::qWaitFor([&] { return !fleet.requests().isEmpty() && fleet.requests().last().target.endsWith(token); }, 5000);
            client.readAll();
            return arrived;
        };
        for (int n = 0; n < kept; ++n)
            QVERIFY(send(n));
        // Under the budget, every request is kept.
        QCOMPARE(fleet.requests().size(), kept);
        // A request line and a few headers take well under a kilobyte each.
        QVERIFY2(fleet.recordedBytes() < kept * 1024, QByteArray::number(fleet.recordedBytes()).constData());

        for (int n = kept; n < kept + more; ++n)
            QVERIFY(send(n));
        const QList<RecordedRequest> log = fleet.requests();
        // Older entries are dropped to stay within the byte budget, and the newest request is
        // always kept.
        QVERIFY(log.size() < kept + more);
        QVERIFY(fleet.recordedBytes() <= budget);
        QVERIFY(log.last().target.endsWith(QByteArray("?live-special" + QByteArray::number(kept + more - 1))));

        // A budget of 0 empties the log and resets its byte count.
        fleet.setRecordBudget(0);
        QVERIFY(fleet.requests().isEmpty());
        QCOMPARE(fleet.recordedBytes(), 0);
    }

    void chaosIsSeededAndLeavesUnmarkedServersAlone()
    {
        // Each run makes a fresh fleet with one unmarked server and two marked with extra "chaos",
        // steps 40 times and collects "name failure" for each switch.
        auto run = [this](quint32 seed) {
            Fleet fleet;
            for (const QString &name : {QStringLiteral("calm"), QStringLiteral("wild1"), QStringLiteral("wild2")}) {
                ServerState st = office();
                st.name = name;
                if (name.startsWith(QLatin1String("wild")))
                    st.extra.insert(QStringLiteral("chaos"), QStringLiteral("1"));
                fleet.addServer(st);
            }
            Chaos chaos(fleet, seed);
            QStringList switches;
            // The check inside runs at each switch, so it tests the server's state at that moment,
            // not after all steps.
            QObject::connect(&chaos, &Chaos::switched, &chaos, [&switches, &fleet](const QString &name, const QString &failure) {
                switches << name + u' ' + failure;
                // What the switch says is what the server now does.
                QCOMPARE(failureName(fleet.server(name)->state().failure), failure);
            });
            for (int i = 0; i < 40; ++i)
                chaos.step();
            return switches;
        };
        const QStringList first = run(7);
        // The same seed repeats the same switches, and another seed gives a different list.
        QCOMPARE(run(7), first);
        QVERIFY(run(8) != first);
        // At least five switches happen, the unmarked server never appears, and each of the four
        // modes shows up, "none" included, so servers are also switched back.
        QVERIFY(first.size() >= 5);
        QVERIFY(first.filter(QStringLiteral("calm")).isEmpty());
        for (const char *kind : {" refuse", " garbage", " hang", " none"})
            QVERIFY2(!first.filter(QLatin1String(kind)).isEmpty(), kind);
    }

    // Pieces sent a few milliseconds apart through a relay with a jitter as large as its
    // delay: each is held in both directions, none overtakes another.
    void delayRelayHoldsChunksInOrder()
    {
        constexpr int delayMs = 60, jitterMs = 60;
        QTcpServer echo;
        QVERIFY(echo.listen(QHostAddress::LocalHost, 0));
        // The echo server writes back everything it reads.
        QObject::connect(&echo, &QTcpServer::pendingConnectionAvailable, &echo, [&echo] {
            QTcpSocket *socket = echo.nextPendingConnection();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] { socket->write(socket->readAll()); });
        });
        DelayRelay relay(delayMs, jitterMs, 42);
        // The relay listens on a free port and forwards to the echo server.
        QVERIFY(relay.listen(QHostAddress::LocalHost, 0, QHostAddress::LocalHost, echo.serverPort()));

        QTcpSocket client;
        client.connectToHost(QHostAddress::LocalHost, relay.port());
        QVERIFY(client.waitForConnected(3000));
        QByteArray sent, received;
        QObject::connect(&client, &QTcpSocket::readyRead, &client, [&] { received += client.readAll(); });
        QTimer pace;
        int piece = 0;
        QObject::connect(&pace, &QTimer::timeout, &client, [&] {
            // Each piece is a four-digit number followed by 500 copies of a letter, 504 bytes in
            // all. Piece 27, for example, is "0027" and 500 letters "b", since 27 % 26 is 1.
            const QByteArray bytes = QByteArray::number(piece).rightJustified(4, '0') + QByteArray(500, char('a' + piece % 26));
            ++piece;
            client.write(bytes);
            client.flush();
            sent += bytes;
            if (piece == 40)
                pace.stop();
        });
        // A piece goes out every 3 ms until 40 are sent.
        pace.start(3);
        // 40 pieces of 504 bytes make 20160 bytes.
        QTRY_VERIFY_WITH_TIMEOUT(received.size() == 40 * 504, 20000);
        // Equal bytes prove that no piece overtook another.
        QCOMPARE(received, sent);
        QVERIFY(relay.chunks() >= 4);
        // The relay counts both directions, out to the echo server and back, so twice what was
        // sent.
        QCOMPARE(relay.bytes(), 2 * sent.size());
        // At least one hold lasted the full delay.
        QVERIFY(relay.longestHoldMs() >= delayMs);
    }

    // The network check's relay: 300 +- 50 ms each way in front of a server. The report comes
    // back whole, and not before two holds of at least 250 ms.
    void delayRelayDelaysAServersReplies()
    {
        Fleet fleet;
        SimServer *s = fleet.addServer(office());
        DelayRelay relay(300, 50, 1);
        QVERIFY(relay.listen(QHostAddress::LocalHost, 0, QHostAddress::LocalHost, s->port()));
        const QList<QPair<QByteArray, QByteArray>> auth{{"Authorization", "Basic " + QByteArray("admin:pw").toBase64()}};
        // A direct request first gives the reference body.
        const Got direct = get(QStringLiteral("http://") + s->address() + QStringLiteral("/secure/kws_sorbelin$ksbviewer"), auth);
        QElapsedTimer t;
        t.start();
        // The longer 10 s timeout leaves room for the holds in both directions.
        const Got relayed = get(QStringLiteral("http://127.0.0.1:%1/secure/kws_sorbelin$ksbviewer").arg(relay.port()), auth, 10000);
        // The request and the reply are each held at least 250 ms, 300 minus the 50 ms jitter, so
        // at least 500 ms pass.
        QVERIFY(t.elapsed() >= 2 * 250);
        QCOMPARE(relayed.status, 200);
        QCOMPARE(relayed.body, direct.body);
        // No single hold was shorter than the delay minus the jitter.
        QVERIFY(relay.shortestHoldMs() >= 250);
        QVERIFY(relay.longestHoldMs() >= relay.shortestHoldMs());
    }
};

QTEST_GUILESS_MAIN(TestFleetSim)
#include "tst_fleetsim.moc"
