// Status query, address look-up and live-camera request against the simulated fleet.
#include "../RequestLog.h"
#include "Fleet.h"
#include "SimServer.h"
#include "protocol/HttpClient.h"
#include "protocol/ServerRequests.h"
#include "protocol/StatusQuery.h"
#include "protocol/UrlForms.h"

#include <QSignalSpy>
#include <QTest>

using namespace ksbcc;

// init() builds a fresh fleet before every test and cleanup() deletes it, so each test starts from
// the office state below and sees only the requests it made itself.
class TestServerRequests : public QObject
{
    Q_OBJECT

    fleetsim::Fleet *m_fleet = nullptr;
    // The one server every test talks to, added by init(); its address() and port() go into the
    // URLs and the look-up answers the tests build.
    fleetsim::SimServer *m_office = nullptr;

    // The values the office server starts with. The tests compare results against them (system
    // name, GPS values, the two cameras, the credentials), so a change here must be matched in the
    // expected values further down.
    static fleetsim::ServerState officeState()
    {
        fleetsim::ServerState s;
        s.name = QStringLiteral("office");
        s.user = QStringLiteral("admin");
        // A password with a non-ASCII character: queryServerSendsTheSecureForm expects it in the
        // Basic credentials as one Latin-1 byte, not as UTF-8.
        s.password = QStringLiteral("p\u00e4ss");
        s.account = QStringLiteral("office1");
        s.systemName = QStringLiteral("Office");
        s.version = QStringLiteral("5.3.0.1854");
        s.cameras = {{1, QStringLiteral("Front"), QString()}, {2, QStringLiteral("Yard"), QString()}};
        s.hasGps = true;
        s.gpsLat = QStringLiteral("47.5");
        s.gpsLon = QStringLiteral("8.25");
        s.gpsAlt = QStringLiteral("410");
        s.rcQuery = QStringLiteral("2");
        return s;
    }

    QString url(const QString &tail) const { return QStringLiteral("http://") + m_office->address() + tail; }
    // The newest request the named server recorded. constLast() needs a non-empty list, so call
    // this only once a request is known to have reached that server.
    fleetsim::RecordedRequest lastTo(const QString &name) const { return m_fleet->requestsTo(name).constLast(); }

private slots:
    void init()
    {
        m_fleet = new fleetsim::Fleet;
        m_office = m_fleet->addServer(officeState());
        // The look-up address is read from this variable, so it is set before any query runs;
        // requests sent there are then recorded under the name "lookup".
        qputenv("KSBCC_LOOKUP_URL", m_fleet->lookupUrl().toLatin1());
    }
    void cleanup() { delete m_fleet; }

    // Three spellings of one address (bare, with scheme and trailing slash, scheme in capitals);
    // each must end in the same single GET.
    void queryServerSendsTheSecureForm_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("bare") << QString() << QString();
        QTest::newRow("http and slash") << QStringLiteral("http://") << QStringLiteral("/");
        QTest::newRow("HTTP in capitals") << QStringLiteral("HTTP://") << QString();
    }

    void queryServerSendsTheSecureForm()
    {
        QFETCH(QString, prefix);
        QFETCH(QString, suffix);
        const StatusReport r = QueryServer(prefix + m_office->address() + suffix, QStringLiteral("admin"),
                                           QStringLiteral("p\u00e4ss"), 10000, ParseAll);
        QCOMPARE(r.status, 200);
        const fleetsim::RecordedRequest sent = lastTo(QStringLiteral("office"));
        QCOMPARE(sent.method, QByteArray("GET"));
        QCOMPARE(sent.target, QByteArray("/secure/kws_sorbelin$ksbviewer"));
        // Expected header: "admin:p" plus the byte 0xE4 plus "ss", base64-encoded after "Basic ".
        QCOMPARE(sent.header("Authorization"), QByteArray("Basic " + QByteArray("admin:p\xe4ss").toBase64()));
        // Also checks the raw head for the exact bytes sent, with two spaces after the colon.
        QVERIFY(sent.rawHead.contains(QByteArray("\r\nAuthorization:  Basic ")));
        QCOMPARE(sent.header("User-Agent"), QByteArray("KELVAROK SOFTWARE"));
        // Exactly one request: the query makes no second call or retry.
        QCOMPARE(m_fleet->requestsTo(QStringLiteral("office")).size(), 1);

        QCOMPARE(r.systemName, QStringLiteral("Office"));
        QCOMPARE(r.latitude, QStringLiteral("47.5"));
        QCOMPARE(r.altitude, QStringLiteral("410"));
        QCOMPARE(r.directFileCommand, QStringLiteral("getdirectfile2="));
        QVERIFY(r.allHeaders.contains(QStringLiteral("GPS-Lat: 47.5\r\n")));
        QVERIFY(!r.date.isEmpty());
        // The address was given directly, so no look-up took place.
        QVERIFY(!r.lookedUp);
        // In ParseAll mode camera lines start with "CAM:" and carry the live URL built from the
        // server's own address; modeOneCollectsCameras checks the same lines without that prefix.
        QVERIFY(r.collectedText.contains(QStringLiteral("\r\nCAM:2\tYard\thttp://") + m_office->address() + QStringLiteral("/live/2\r\n")));
    }

    void modeOneCollectsCameras()
    {
        const StatusReport r = QueryServer(m_office->address(), QStringLiteral("admin"), QStringLiteral("p\u00e4ss"), 10000, ParseCameras);
        const QString base = QStringLiteral("http://") + m_office->address() + QStringLiteral("/live/");
        QCOMPARE(r.collectedText, QStringLiteral("1\tFront\t") + base + QStringLiteral("1\r\n2\tYard\t") + base + QStringLiteral("2\r\n"));
    }

    // A status many times the size of curl's receive buffer for it comes whole.
    void largeStatusComesWhole()
    {
        QList<fleetsim::Camera> cameras;
        for (int n = 1; n <= 400; ++n)
            cameras.append({n, QStringLiteral("Camera %1 on the long north fence").arg(n), QString()});
        // Changed on the running server; the next query is answered with the 400 cameras.
        m_office->state().cameras = cameras;
        const StatusReport r = QueryServer(m_office->address(), QStringLiteral("admin"), QStringLiteral("p\u00e4ss"), 10000, ParseCameras);
        QCOMPARE(r.status, 200);
        // More than 5 * 4096 = 20480 characters, each line being over 50 characters long.
        QVERIFY(r.collectedText.size() > 5 * 4096);
        // Exactly 400 line ends, and an intact final line, mean no piece was lost or repeated
        // where the data arrived in parts.
        QCOMPARE(r.collectedText.count(QStringLiteral("\r\n")), 400);
        QVERIFY(r.collectedText.endsWith(QStringLiteral("400\tCamera 400 on the long north fence\thttp://") + m_office->address()
                                         + QStringLiteral("/live/400\r\n")));
    }

    // The server's own credentials are cleared so it accepts the request; with empty credentials
    // the client must leave out the Authorization header entirely while still sending User-Agent.
    void emptyCredentialsSendNoAuthorization()
    {
        m_office->state().user.clear();
        m_office->state().password.clear();
        QCOMPARE(QueryServer(m_office->address(), QString(), QString(), 10000, ParseAll).status, 200);
        QVERIFY(!lastTo(QStringLiteral("office")).hasHeader("Authorization"));
        QCOMPARE(lastTo(QStringLiteral("office")).header("User-Agent"), QByteArray("KELVAROK SOFTWARE"));
    }

    // A 401 comes back as the status; the parsed fields stay empty, but the reply headers are
    // still collected.
    void wrongPasswordGives401()
    {
        const StatusReport r = QueryServer(m_office->address(), QStringLiteral("admin"), QStringLiteral("nope"), 10000, ParseAll);
        QCOMPARE(r.status, 401);
        QVERIFY(r.systemName.isEmpty());
        QVERIFY(r.collectedText.isEmpty());
        QVERIFY(r.allHeaders.contains(QStringLiteral("WWW-Authenticate")));
    }

    // A refused connection is reported as status 404 with no headers; the look-up and
    // broken-server tests below get the same 404 when there is no usable answer.
    void unreachableStays404()
    {
        fleetsim::ServerState dead;
        dead.failure = fleetsim::Failure::Refuse;
        const fleetsim::SimServer *s = m_fleet->addServer(dead);
        const StatusReport r = QueryServer(s->address(), QStringLiteral("a"), QStringLiteral("b"), 10000, ParseAll);
        QCOMPARE(r.status, 404);
        QVERIFY(r.allHeaders.isEmpty());
    }

    void dynamicAccount_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("port");
        // "{p}" stands for the office's port.
        QTest::newRow("url with CR LF") << "http://127.0.0.1:{p}/\r\n" << "127.0.0.1" << "{p}";
        QTest::newRow("bare host:port") << "127.0.0.1:{p}" << "127.0.0.1" << "{p}";
        QTest::newRow("host alone") << "localhost" << "localhost" << "1001"; // then port 80, no port in the URL
    }

    // The office's port is known only once init() has run, so the "{p}" placeholders are filled in
    // here.
    void dynamicAccount()
    {
        QFETCH(QString, reply);
        QFETCH(QString, host);
        QFETCH(QString, port);
        const QString p = QString::number(m_office->port());
        reply.replace(QStringLiteral("{p}"), p);
        port.replace(QStringLiteral("{p}"), p);
        // The look-up server answers the account "acct" with status 200 and this reply.
        m_fleet->setLookupAnswer(QStringLiteral("acct"), 200, reply);
        HttpClient client;
        // Only the first path segment names the account: the trailing "/extra" does not appear in
        // the look-up request.
        const StatusReport r = QueryServer(client, QStringLiteral("http://kelvarok-ip.net/acct/extra"),
                                           QStringLiteral("admin"), QStringLiteral("p\u00e4ss"), 10000, ParseAll);
        const fleetsim::RecordedRequest lookup = lastTo(QStringLiteral("lookup"));
        QCOMPARE(lookup.target, QByteArray("/lookup?op=ksbviewer&account=acct"));
        // The credentials go only to the resolved server, never to the look-up service.
        QVERIFY(!lookup.hasHeader("Authorization"));
        QVERIFY(r.lookedUp);
        // The reported address is the reply with CR and LF removed.
        QCOMPARE(r.lookedUpAddress, QString(reply).remove(u'\r').remove(u'\n'));
        QCOMPARE(r.host, host);
        QCOMPARE(r.port, port);
        // The row whose expected port is "1001" gets no status check; the other rows must reach
        // the office with the usual secure request.
        if (port != QLatin1String("1001")) {
            QCOMPARE(r.status, 200);
            QCOMPARE(lastTo(QStringLiteral("office")).target, QByteArray("/secure/kws_sorbelin$ksbviewer"));
        }
    }

    void spoofedLookupAnswerGetsNothing_data()
    {
        QTest::addColumn<QString>("reply"); // "{l}" stands for the listener's port
        QTest::newRow("path") << "127.0.0.1:{l}/x";
        QTest::newRow("user info") << "admin@127.0.0.1:{l}";
        QTest::newRow("https scheme") << "https://127.0.0.1:{l}/";
        QTest::newRow("other scheme") << "ftp://127.0.0.1:{l}";
        QTest::newRow("query") << "127.0.0.1:{l}?x=1";
        QTest::newRow("two addresses") << "127.0.0.1:{l} 10.0.0.1";
        QTest::newRow("backslash") << "127.0.0.1:{l}\\x";
        QTest::newRow("port out of range") << "127.0.0.1:99999";
        QTest::newRow("empty port") << "127.0.0.1:";
    }

    void spoofedLookupAnswerGetsNothing()
    {
        QFETCH(QString, reply);
        // Counts every connection and byte it receives, so any leak of the credentials to a
        // rejected address would show.
        RequestLog listener;
        QVERIFY(listener.isListening());
        const QString port = QString::number(listener.port());
        // The "{l}" placeholder becomes the listener's port, and CR LF is appended as in a real
        // answer.
        m_fleet->setLookupAnswer(QStringLiteral("acct"), 200, QString(reply).replace(QStringLiteral("{l}"), port) + "\r\n");
        HttpClient client;
        StatusQuery query(client, QStringLiteral("kelvarok-ip.net/acct"), QStringLiteral("admin"), QStringLiteral("s3cret"),
                          10000, ParseAll);
        QSignalSpy done(&query, &StatusQuery::finished);
        query.start();
        // The query may finish before the spy waits; wait() would then block until it times out,
        // so a signal already caught counts as done.
        QVERIFY(done.count() == 1 || done.wait());
        QCOMPARE(query.report().status, 404);
        QCOMPARE(query.reason().kind, NoAnswerReason::BadLookupAnswer);
        // The reason text names the rejected address, so the operator can see what the look-up
        // returned.
        QVERIFY(query.reason().text().contains(QStringLiteral("127.0.0.1:")));
        const QString command = loginUrl(QStringLiteral("kelvarok-ip.net/acct"), QStringLiteral("admin"),
                                         QStringLiteral("s3cret"), QStringLiteral("reboot"));
        // Resolving a login command and a plain look-up reject the same answer and return an empty
        // string.
        QCOMPARE(ResolveServerAddress(client, command, 0), QString());
        QCOMPARE(LookupDynamicAddress(client, QStringLiteral("kelvarok-ip.net/acct"), 0), QString());
        // The listener was never contacted by any of the three calls.
        QCOMPARE(listener.connections, 0);
        QCOMPARE(listener.received, QByteArray());

        // The same listener as a proper answer: the query goes there, credentials and all.
        m_fleet->setLookupAnswer(QStringLiteral("acct"), 200, QStringLiteral("127.0.0.1:") + port);
        QueryServer(client, QStringLiteral("kelvarok-ip.net/acct"), QStringLiteral("admin"), QStringLiteral("s3cret"), 10000,
                    ParseAll);
        QVERIFY(listener.received.contains("Authorization"));
    }

    // The look-up host in capitals is still recognised (one look-up request); the unknown account
    // gives 404 and the office is never contacted.
    void failedLookupContactsNoServer()
    {
        const StatusReport r = QueryServer(QStringLiteral("KELVAROK-IP.NET/unknown"), QStringLiteral("admin"),
                                           QStringLiteral("x"), 10000, ParseAll);
        QCOMPARE(r.status, 404);
        QVERIFY(!r.lookedUp);
        QCOMPARE(m_fleet->requestsTo(QStringLiteral("lookup")).size(), 1);
        QVERIFY(m_fleet->requestsTo(QStringLiteral("office")).isEmpty());
    }

    void lookupAndResolve()
    {
        const QString own = QStringLiteral("127.0.0.1:") + QString::number(m_office->port());
        QCOMPARE(LookupDynamicAddress(QStringLiteral("kelvarok-ip.net/office1"), 0), QStringLiteral("http://") + own + u'/');
        QCOMPARE(LookupDynamicAddress(QStringLiteral("10.1.1.1:80"), 0), QStringLiteral("10.1.1.1:80"));
        QCOMPARE(LookupDynamicAddress(QStringLiteral("kelvarok-ip.net/nobody"), 0), QString());

        const QString command = loginUrl(QStringLiteral("kelvarok-ip.net/office1"), QStringLiteral("admin"),
                                         QStringLiteral("pw"), QStringLiteral("reboot"));
        // Only the look-up part of the command is replaced; the path from loginUrl() is kept as it
        // is.
        QCOMPARE(ResolveServerAddress(command, 0),
                 QStringLiteral("http://") + own + QStringLiteral("/$openlogin/admin/pw/kws_sorbelin$reboot"));
        QCOMPARE(ResolveServerAddress(QStringLiteral("http://10.0.0.1/x"), 0), QStringLiteral("http://10.0.0.1/x"));
        QCOMPARE(ResolveServerAddress(QStringLiteral("http://kelvarok-ip.net/nobody/$openlogin/a/b/kws_sorbelin$x"), 0), QString());
        // Resolving talks only to the look-up server, never to the office.
        QCOMPARE(m_fleet->requestsTo(QStringLiteral("office")).size(), 0);
    }

    void liveCamera()
    {
        const QString base = QStringLiteral("http://") + m_office->address() + QStringLiteral("/live/2");
        // On success the live URL of the camera is returned; the address may be given with a
        // scheme, with a trailing slash, or bare.
        QCOMPARE(RequestLiveCamera(url(QString()), QStringLiteral("2"), QStringLiteral("admin"), QStringLiteral("p\u00e4ss"), 10000), base);
        QCOMPARE(lastTo(QStringLiteral("office")).target, QByteArray("/secure/kws_sorbelin$livecam=2"));
        QCOMPARE(RequestLiveCamera(m_office->address() + u'/', QStringLiteral("1"), QStringLiteral("admin"), QStringLiteral("p\u00e4ss"), 10000),
                 QStringLiteral("http://") + m_office->address() + QStringLiteral("/live/1"));
        // An unknown camera and a wrong password both give an empty string.
        QCOMPARE(RequestLiveCamera(m_office->address(), QStringLiteral("9"), QStringLiteral("admin"), QStringLiteral("p\u00e4ss"), 10000), QString());
        QCOMPARE(RequestLiveCamera(m_office->address(), QStringLiteral("1"), QStringLiteral("admin"), QStringLiteral("bad"), 10000), QString());
    }

    // Each failure mode must give the same empty 404 report as an unreachable server.
    void brokenServersGiveNoReport_data()
    {
        QTest::addColumn<int>("failure");
        QTest::newRow("garbage") << int(fleetsim::Failure::Garbage);
        QTest::newRow("cut") << int(fleetsim::Failure::Cut);
        QTest::newRow("body past the bound") << int(fleetsim::Failure::HugeBody);
        QTest::newRow("never answers") << int(fleetsim::Failure::Hang);
    }

    void brokenServersGiveNoReport()
    {
        QFETCH(int, failure);
        m_office->state().failure = fleetsim::Failure(failure);
        // 3 * 1024 * 1024 = 3,145,728 bytes of body for the row named as past the bound.
        m_office->state().hugeBytes = 3 * 1024 * 1024;
        // With 500 in place of the 10000 used elsewhere, the row whose server never answers must
        // still end in a 404.
        const StatusReport r = QueryServer(m_office->address(), QStringLiteral("admin"), QStringLiteral("p\u00e4ss"), 500, ParseAll);
        QCOMPARE(r.status, 404);
        QVERIFY(r.systemName.isEmpty());
        QVERIFY(r.collectedText.isEmpty());
    }
};

// Runs the tests under a QCoreApplication, whose event loop QSignalSpy::wait() and the servers
// need.
QTEST_GUILESS_MAIN(TestServerRequests)
#include "tst_serverrequests.moc"
