// The HTTP layer against the simulated fleet over loopback: what goes on the wire, time-outs,
// bounds, and the "delivered" verdict.
#include "Fleet.h"
#include "SimServer.h"
#include "protocol/HttpClient.h"
#include "protocol/UrlEscape.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

using namespace ksbcc;

class TestHttpClient : public QObject
{
    Q_OBJECT

    fleetsim::Fleet *m_fleet = nullptr;
    fleetsim::SimServer *m_server = nullptr;

    fleetsim::SimServer *serverWith(fleetsim::Failure failure)
    {
        fleetsim::ServerState s;
        s.failure = failure;
        s.hugeBytes = 2 * 1024 * 1024;
        s.dripIntervalMs = 30;
        return m_fleet->addServer(s);
    }

private slots:
    void init()
    {
        m_fleet = new fleetsim::Fleet;
        fleetsim::ServerState s;
        s.name = QStringLiteral("plain");
        m_server = m_fleet->addServer(s);
        m_fleet->registry().addPath("/", [](fleetsim::CommandContext &) {
            fleetsim::SimReply r = fleetsim::SimReply::text(200, "hello");
            r.addHeader("X-One", "1");
            return r;
        });
    }
    void cleanup() { delete m_fleet; }

    void escapesWhatCannotStandInAUrl_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("onTheWire");
        QTest::newRow("plain") << QStringLiteral("/a/b") << QByteArray("/a/b");
        QTest::newRow("command chars stay") << QStringLiteral("/x$cmd=1&b=2+3:4?q=5")
                                            << QByteArray("/x$cmd=1&b=2+3:4?q=5");
        QTest::newRow("blank") << QStringLiteral("/hello world") << QByteArray("/hello%20world");
        QTest::newRow("hash is no fragment") << QStringLiteral("/a#b") << QByteArray("/a%23b");
        // A valid escape is not escaped again; the URL parser writes the equivalent normal form.
        QTest::newRow("valid escape stays") << QStringLiteral("/%41%e4") << QByteArray("/A%E4");
        QTest::newRow("lone percent") << QStringLiteral("/100%") << QByteArray("/100%25");
        QTest::newRow("bad escape") << QStringLiteral("/%4G%") << QByteArray("/%254G%25");
        QTest::newRow("mixed valid and bad") << QStringLiteral("/%42%zz") << QByteArray("/B%25zz");
        QTest::newRow("single byte above 127") << QStringLiteral("/M\u00e4rz\u20ac") << QByteArray("/M%E4rz%80");
        QTest::newRow("outside the code page") << QStringLiteral("/\u4e2d") << QByteArray("/%3F");
        QTest::newRow("control and tab") << QStringLiteral("/a\tb\x01") << QByteArray("/a%09b%01");
        QTest::newRow("never in urls") << QStringLiteral("/\"<>\\^`{|}") << QByteArray("/%22%3C%3E%5C%5E%60%7B%7C%7D");
        QTest::newRow("login path") << QStringLiteral("/$openlogin/us er/p%ss/kws_sorbelin$msg=Hi there")
                                    << QByteArray("/$openlogin/us%20er/p%25ss/kws_sorbelin$msg=Hi%20there");
    }

    void escapesWhatCannotStandInAUrl()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, onTheWire);
        HttpClient client;
        HttpRequest request;
        request.url = QStringLiteral("http://") + m_server->address() + path;
        request.timeoutMs = 5000;
        const HttpResponse r = client.getAndWait(request);
        QVERIFY(r.delivered);
        QCOMPARE(m_fleet->requests().size(), 1);
        QCOMPARE(m_fleet->requests().constFirst().target, onTheWire);
    }

    void replyParts()
    {
        HttpClient client;
        HttpRequest request;
        request.url = QStringLiteral("http://") + m_server->address() + QStringLiteral("/x");
        request.headers = {{"Authorization", " Basic YTpi"}, {"User-Agent", "Agent 1"}};
        const HttpResponse r = client.getAndWait(request);
        QVERIFY(r.isOk());
        QVERIFY(r.delivered);
        QCOMPARE(r.body, QByteArray("hello"));
        QVERIFY(r.headerBlock.startsWith(QStringLiteral("Content-Type: text/plain\r\nX-One: 1\r\n")));
        QVERIFY(r.headerBlock.endsWith(QStringLiteral("\r\n")));
        QCOMPARE(r.header(QStringLiteral("x-one")), QStringLiteral("1"));
        const fleetsim::RecordedRequest sent = m_fleet->requests().constFirst();
        QCOMPARE(sent.header("User-Agent"), QByteArray("Agent 1"));
        QVERIFY(sent.rawHead.contains("\r\nAuthorization:  Basic YTpi\r\n")); // the blank stays
    }

    void failures_data()
    {
        QTest::addColumn<int>("failure");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("delivered");
        QTest::newRow("refused") << int(fleetsim::Failure::Refuse) << 0 << false;
        QTest::newRow("never answers") << int(fleetsim::Failure::Hang) << 0 << false;
        QTest::newRow("401") << int(fleetsim::Failure::Unauthorized) << 401 << false;
        QTest::newRow("cut") << int(fleetsim::Failure::Cut) << 200 << true;
        QTest::newRow("garbage") << int(fleetsim::Failure::Garbage) << 0 << true;
        QTest::newRow("body past the bound") << int(fleetsim::Failure::HugeBody) << 200 << true;
        // The network stack takes header lines slowly and shows none before the last: an endless
        // header block ends at the phase time-out, long before it could fill memory.
        QTest::newRow("endless header block") << int(fleetsim::Failure::HugeHeaders) << 0 << false;
        QTest::newRow("redirect loop") << int(fleetsim::Failure::RedirectLoop) << 302 << true;
    }

    void failures()
    {
        QFETCH(int, failure);
        QFETCH(int, status);
        QFETCH(bool, delivered);
        fleetsim::SimServer *bad = serverWith(fleetsim::Failure(failure));
        HttpClient client;
        HttpRequest request;
        request.url = QStringLiteral("http://") + bad->address() + QStringLiteral("/secure/kws_sorbelin$ksbviewer");
        request.timeoutMs = 400;
        request.maxBytes = 1024 * 1024;
        QElapsedTimer t;
        t.start();
        const HttpResponse r = client.getAndWait(request);
        QVERIFY2(t.elapsed() < 5000, "a failing server must not hold the caller");
        QVERIFY(!r.isOk());
        QVERIFY(r.error != QNetworkReply::NoError);
        QVERIFY(!r.errorText.isEmpty());
        QCOMPARE(r.status, status);
        QCOMPARE(r.delivered, delivered);
        QVERIFY(r.body.size() <= request.maxBytes);
    }

    void timeoutIsPerPhaseNotPerReply()
    {
        // A reply that drips slower than a single phase allows fails; one inside the phase
        // time-out gets through even though the whole reply takes much longer.
        fleetsim::SimServer *slow = serverWith(fleetsim::Failure::DripBody);
        slow->state().dripIntervalMs = 150;
        HttpClient client;
        HttpRequest request;
        request.url = QStringLiteral("http://") + slow->address() + QStringLiteral("/x"); // 5 bytes
        request.timeoutMs = 300;
        QElapsedTimer t;
        t.start();
        const HttpResponse r = client.getAndWait(request);
        QVERIFY2(r.isOk(), qPrintable(r.errorText));
        QVERIFY(t.elapsed() > 600);

        slow->state().dripIntervalMs = 500;
        const HttpResponse late = client.getAndWait(request);
        QCOMPARE(late.error, QNetworkReply::TimeoutError);
    }

    void invalidUrlFailsWithoutARequest()
    {
        HttpClient client;
        HttpRequest request;
        request.url = QStringLiteral("http://");
        const HttpResponse r = client.getAndWait(request);
        QVERIFY(r.error != QNetworkReply::NoError);
        QCOMPARE(r.status, 0);
        QVERIFY(!r.delivered);
        request.url = QStringLiteral("ftp://127.0.0.1/x");
        QVERIFY(client.getAndWait(request).error != QNetworkReply::NoError);
        QVERIFY(m_fleet->requests().isEmpty());
    }

    void asynchronousRepliesRunTogether()
    {
        m_server->state().latencyMs = 300;
        HttpClient client;
        QList<HttpReply *> replies;
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < 10; ++i) {
            fleetsim::ServerState s;
            s.latencyMs = 300;
            const fleetsim::SimServer *srv = m_fleet->addServer(s);
            HttpRequest request;
            request.url = QStringLiteral("http://") + srv->address() + QStringLiteral("/n") + QString::number(i);
            replies.append(client.get(request));
        }
        for (HttpReply *reply : replies) {
            if (!reply->isFinished())
                QVERIFY(QSignalSpy(reply, &HttpReply::finished).wait(5000));
            QVERIFY(reply->response().isOk());
            delete reply;
        }
        QVERIFY2(t.elapsed() < 1500, "ten 300 ms replies must overlap");
    }

    void abortEndsAtOnce()
    {
        fleetsim::SimServer *hang = serverWith(fleetsim::Failure::Hang);
        HttpClient client;
        HttpRequest request;
        request.url = QStringLiteral("http://") + hang->address() + QStringLiteral("/x");
        request.timeoutMs = 10000;
        HttpReply *reply = client.get(request);
        QSignalSpy finished(reply, &HttpReply::finished);
        QTimer::singleShot(100, reply, &HttpReply::abort);
        QVERIFY(finished.wait(2000));
        QCOMPARE(finished.size(), 1);
        QCOMPARE(reply->response().error, QNetworkReply::OperationCanceledError);
        delete reply;
    }
};

QTEST_GUILESS_MAIN(TestHttpClient)
#include "tst_httpclient.moc"
