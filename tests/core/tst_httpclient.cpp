// The HTTP layer against the simulated fleet over loopback: what goes on the wire, time-outs,
// bounds, and the "delivered" verdict.
#include "Fleet.h"
#include "SimServer.h"
#include "protocol/HttpClient.h"
#include "protocol/UrlEscape.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QSet>
#include <QSignalSpy>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <memory>
#include <vector>

using namespace ksbcc;

Q_DECLARE_METATYPE(fleetsim::Delivery)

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
        // A valid escape goes as typed: not decoded, not escaped again, its case kept.
        QTest::newRow("valid escape stays") << QStringLiteral("/%41%e4") << QByteArray("/%41%e4");
        QTest::newRow("escape in a password") << QStringLiteral("/$openlogin/admin/ab%41/kws_sorbelin$reboot")
                                              << QByteArray("/$openlogin/admin/ab%41/kws_sorbelin$reboot");
        QTest::newRow("escaped slash") << QStringLiteral("/a%2Fb%2fc") << QByteArray("/a%2Fb%2fc");
        QTest::newRow("dot segments") << QStringLiteral("/$openlogin/./../kws_sorbelin$x")
                                      << QByteArray("/$openlogin/./../kws_sorbelin$x");
        QTest::newRow("escaped dots") << QStringLiteral("/a/%2E%2e/b") << QByteArray("/a/%2E%2e/b");
        QTest::newRow("lone percent") << QStringLiteral("/100%") << QByteArray("/100%25");
        QTest::newRow("bad escape") << QStringLiteral("/%4G%") << QByteArray("/%254G%25");
        QTest::newRow("mixed valid and bad") << QStringLiteral("/%42%zz") << QByteArray("/%42%25zz");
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

    // Servers write headers in the same single-byte code page as their bodies.
    void headersReadInTheBodysCodePage()
    {
        const QByteArray bytes("Caf\xe9 \x80\x8a\x93x\x94\x9f");
        m_fleet->registry().addPath("/cp", [bytes](fleetsim::CommandContext &) {
            fleetsim::SimReply r = fleetsim::SimReply::text(200, bytes);
            r.addHeader("Server", bytes);
            r.addHeader("GPS-Lat", "45\xb0 12\x92");
            return r;
        });
        HttpClient client;
        HttpRequest request;
        request.url = QStringLiteral("http://") + m_server->address() + QStringLiteral("/cp");
        const HttpResponse r = client.getAndWait(request);
        QVERIFY(r.isOk());
        const QString expected = QStringLiteral("Caf\u00e9 \u20ac\u0160\u201cx\u201d\u0178");
        QCOMPARE(r.text(), expected);
        QCOMPARE(r.header(QStringLiteral("Server")), expected);
        QCOMPARE(r.header(QStringLiteral("GPS-Lat")), QStringLiteral("45\u00b0 12\u2019"));
        QVERIFY(r.headerBlock.contains(QStringLiteral("Server: ") + expected + QStringLiteral("\r\n")));
    }

    void failures_data()
    {
        QTest::addColumn<int>("failure");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("delivered");
        QTest::addColumn<QNetworkReply::NetworkError>("error");
        QTest::newRow("refused") << int(fleetsim::Failure::Refuse) << 0 << false << QNetworkReply::ConnectionRefusedError;
        QTest::newRow("never answers") << int(fleetsim::Failure::Hang) << 0 << false << QNetworkReply::TimeoutError;
        QTest::newRow("401") << int(fleetsim::Failure::Unauthorized) << 401 << false
                             << QNetworkReply::AuthenticationRequiredError;
        QTest::newRow("cut") << int(fleetsim::Failure::Cut) << 200 << true << QNetworkReply::RemoteHostClosedError;
        QTest::newRow("garbage") << int(fleetsim::Failure::Garbage) << 0 << true << QNetworkReply::ProtocolFailure;
        QTest::newRow("body past the bound") << int(fleetsim::Failure::HugeBody) << 200 << true
                                             << QNetworkReply::UnknownContentError;
        // An endless header block ends at the bound, long before it could fill memory; the status
        // line came first, so the server did get the request.
        QTest::newRow("endless header block") << int(fleetsim::Failure::HugeHeaders) << 200 << true
                                              << QNetworkReply::UnknownContentError;
        QTest::newRow("redirect loop") << int(fleetsim::Failure::RedirectLoop) << 302 << true
                                       << QNetworkReply::TooManyRedirectsError;
        QTest::newRow("drips slower than the time-out") << int(fleetsim::Failure::Drip) << 0 << false
                                                        << QNetworkReply::TimeoutError;
    }

    void failures()
    {
        QFETCH(int, failure);
        QFETCH(int, status);
        QFETCH(bool, delivered);
        QFETCH(QNetworkReply::NetworkError, error);
        fleetsim::SimServer *bad = serverWith(fleetsim::Failure(failure));
        bad->state().dripIntervalMs = failure == int(fleetsim::Failure::Drip) ? 1000 : 30;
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
        QCOMPARE(r.error, error);
        QVERIFY(!r.errorText.isEmpty());
        QCOMPARE(r.status, status);
        QCOMPARE(r.delivered, delivered);
        QVERIFY(r.body.size() <= request.maxBytes);
        QCOMPARE(r.tooLarge, failure == int(fleetsim::Failure::HugeBody) || failure == int(fleetsim::Failure::HugeHeaders));
        // Whatever went wrong, nothing was sent twice (a redirect is a new request each time).
        const qsizetype sent = m_fleet->requests().size();
        if (failure == int(fleetsim::Failure::Refuse))
            QCOMPARE(sent, 0);
        else if (failure == int(fleetsim::Failure::RedirectLoop))
            QCOMPARE(sent, 6);
        else
            QCOMPARE(sent, 1);
    }

    void onlyAReplyPastItsBoundIsTooLarge_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("bodyBytes");
        QTest::addColumn<int>("trailerBytes"); // > 0: a chunked body with trailer lines after it
        QTest::addColumn<bool>("tooLarge");
        // Statuses without a code of their own share the one a reply past its bound gets.
        QTest::newRow("unmapped 4xx") << 422 << 40 << 0 << false;
        QTest::newRow("unmapped 5xx") << 599 << 40 << 0 << false;
        QTest::newRow("404") << 404 << 40 << 0 << false;
        QTest::newRow("200 inside the bound") << 200 << 2000 << 0 << false;
        QTest::newRow("200 past the bound") << 200 << 5000 << 0 << true;
        QTest::newRow("4xx past the bound") << 422 << 5000 << 0 << true;
        QTest::newRow("trailers inside the bound") << 200 << 1000 << 2000 << false;
        // Trailers are bytes of the reply like any: a server must not stream them past the bound.
        QTest::newRow("trailers past the bound") << 200 << 1000 << 64000 << true;
    }

    void onlyAReplyPastItsBoundIsTooLarge()
    {
        QFETCH(int, status);
        QFETCH(int, bodyBytes);
        QFETCH(int, trailerBytes);
        QFETCH(bool, tooLarge);
        m_fleet->registry().addPath("/sized", [status, bodyBytes, trailerBytes](fleetsim::CommandContext &) {
            fleetsim::SimReply r = fleetsim::SimReply::text(status, QByteArray(bodyBytes, 'x'));
            if (trailerBytes > 0) {
                r.delivery = fleetsim::Delivery::HugeTrailers;
                r.hugeBytes = trailerBytes;
            }
            return r;
        });
        HttpClient client;
        HttpRequest request;
        request.url = QStringLiteral("http://") + m_server->address() + QStringLiteral("/sized");
        request.timeoutMs = 5000;
        request.maxBytes = 4096;
        const HttpResponse r = client.getAndWait(request);
        QCOMPARE(r.status, status);
        QCOMPARE(r.tooLarge, tooLarge);
        QVERIFY(r.delivered);
        if (!tooLarge)
            QCOMPARE(r.body.size(), bodyBytes); // a reply inside the bound comes whole, whatever its status
    }

    void brokenReplyOnAReusedConnectionIsNotSentAgain_data()
    {
        QTest::addColumn<fleetsim::Delivery>("delivery");
        QTest::addColumn<QNetworkReply::NetworkError>("error");
        QTest::newRow("closed without a word") << fleetsim::Delivery::Close << QNetworkReply::RemoteHostClosedError;
        QTest::newRow("cut") << fleetsim::Delivery::Cut << QNetworkReply::RemoteHostClosedError;
        QTest::newRow("garbage") << fleetsim::Delivery::Garbage << QNetworkReply::ProtocolFailure;
    }

    // A command answered badly on a kept-alive connection: the server has it (it may reboot
    // on it), so it must not get it a second time on a fresh connection.
    void brokenReplyOnAReusedConnectionIsNotSentAgain()
    {
        QFETCH(fleetsim::Delivery, delivery);
        QFETCH(QNetworkReply::NetworkError, error);
        m_fleet->registry().addCommand("reboot", [delivery](fleetsim::CommandContext &) {
            fleetsim::SimReply r = fleetsim::SimReply::text(200, "rebooting now");
            r.delivery = delivery;
            return r;
        });
        HttpClient client;
        HttpRequest request;
        request.url = QStringLiteral("http://") + m_server->address() + QStringLiteral("/x");
        request.timeoutMs = 2000;
        QVERIFY(client.getAndWait(request).isOk()); // leaves a kept-alive connection
        request.url = QStringLiteral("http://") + m_server->address() + QStringLiteral("/$openlogin/a/b/kws_sorbelin$reboot");
        const HttpResponse r = client.getAndWait(request);
        QCOMPARE(r.error, error);
        QVERIFY(r.delivered);
        const QList<fleetsim::RecordedRequest> seen = m_fleet->requests();
        QCOMPARE(seen.size(), 2);
        QCOMPARE(seen.at(1).target, QByteArray("/$openlogin/a/b/kws_sorbelin$reboot"));
        QCOMPARE(seen.at(1).clientPort, seen.at(0).clientPort); // it did go over the reused connection

        // The next request finds the connection gone and opens a new one.
        request.url = QStringLiteral("http://") + m_server->address() + QStringLiteral("/y");
        QVERIFY(client.getAndWait(request).isOk());
        QCOMPARE(m_fleet->requests().size(), 3);
    }

    void aRequestMayCloseItsConnection_data()
    {
        QTest::addColumn<bool>("keepFirst");
        QTest::addColumn<bool>("sameConnection");
        QTest::newRow("kept") << true << true;
        QTest::newRow("closed after the reply") << false << false;
    }

    void aRequestMayCloseItsConnection()
    {
        QFETCH(bool, keepFirst);
        QFETCH(bool, sameConnection);
        HttpClient client;
        HttpRequest request;
        request.url = QStringLiteral("http://") + m_server->address() + QStringLiteral("/x");
        request.keepConnection = keepFirst;
        QVERIFY(client.getAndWait(request).isOk());
        request.keepConnection = true;
        QVERIFY(client.getAndWait(request).isOk());
        const QList<fleetsim::RecordedRequest> seen = m_fleet->requests();
        QCOMPARE(seen.size(), 2);
        QCOMPARE(seen.at(1).clientPort == seen.at(0).clientPort, sameConnection);
    }

    void connectionsAreKeptAlive()
    {
        HttpClient client;
        HttpRequest request;
        request.url = QStringLiteral("http://") + m_server->address() + QStringLiteral("/x");
        for (int i = 0; i < 5; ++i)
            QVERIFY(client.getAndWait(request).isOk());
        // Many at once: at most six connections to one server, the rest wait for a free one.
        m_server->state().latencyMs = 100;
        QList<HttpReply *> replies;
        for (int i = 0; i < 20; ++i)
            replies.append(client.get(request));
        for (HttpReply *reply : std::as_const(replies)) {
            if (!reply->isFinished())
                QVERIFY(QSignalSpy(reply, &HttpReply::finished).wait(5000));
            QVERIFY(reply->response().isOk());
        }
        qDeleteAll(replies);
        QSet<quint16> connections;
        const QList<fleetsim::RecordedRequest> seen = m_fleet->requests();
        QCOMPARE(seen.size(), 25);
        for (qsizetype i = 0; i < seen.size(); ++i) {
            connections.insert(seen.at(i).clientPort);
            if (i == 4)
                QCOMPARE(connections.size(), 1);
        }
        QVERIFY2(connections.size() <= 6, qPrintable(QString::number(connections.size())));
    }

    // What callers do from their finished() handlers, and a client that goes away with
    // requests in flight: nothing crashes (the sanitizer build checks), every finished()
    // that is due comes once.
    void repliesEndedFromTheirHandlers()
    {
        fleetsim::SimServer *hang = serverWith(fleetsim::Failure::Hang);
        auto *client = new HttpClient;
        HttpRequest quick;
        quick.url = QStringLiteral("http://") + m_server->address() + QStringLiteral("/x");
        HttpRequest slow;
        slow.url = QStringLiteral("http://") + hang->address() + QStringLiteral("/x");
        slow.timeoutMs = 10000;

        // Deleted inside its own finished(), aborting itself and another reply on the way.
        HttpReply *other = client->get(slow);
        QSignalSpy otherDone(other, &HttpReply::finished);
        HttpReply *first = client->get(quick);
        int firstDone = 0;
        connect(first, &HttpReply::finished, this, [&] {
            ++firstDone;
            first->abort();
            other->abort();
            delete first;
        });
        QTRY_COMPARE_WITH_TIMEOUT(firstDone, 1, 5000);
        QCOMPARE(otherDone.size(), 1);
        QCOMPARE(other->response().error, QNetworkReply::OperationCanceledError);
        delete other;

        // A new request and a waiting one started from a handler.
        HttpReply *outer = client->get(quick);
        HttpResponse nested;
        connect(outer, &HttpReply::finished, this, [&] {
            nested = client->getAndWait(quick);
            outer->deleteLater();
        });
        QTRY_VERIFY_WITH_TIMEOUT(nested.isOk(), 5000);

        // The client itself deleted from a handler while other requests run.
        QList<QPointer<HttpReply>> running;
        for (int i = 0; i < 3; ++i)
            running.append(client->get(slow));
        HttpReply *last = client->get(quick);
        connect(last, &HttpReply::finished, this, [&] { delete client; });
        QTRY_VERIFY_WITH_TIMEOUT(running.constFirst().isNull(), 5000);
        for (const QPointer<HttpReply> &r : std::as_const(running))
            QVERIFY(r.isNull());

        // And simply deleted with requests in flight.
        auto *again = new HttpClient;
        for (int i = 0; i < 3; ++i) {
            again->get(slow);
            again->get(quick);
        }
        QTest::qWait(50);
        delete again;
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

    void minimumRate_data()
    {
        QTest::addColumn<int>("dripMs");
        QTest::addColumn<int>("bodyBytes");
        QTest::addColumn<int>("totalMs"); // the request's total time-out, 0: none
        QTest::addColumn<bool>("ok");
        // 150 bytes at 20 ms each: at least 3 s, longer than the time-out (0.6 s) allowed a
        // whole exchange before (connect + 3 x idle), yet about 30 bytes in every window.
        QTest::newRow("slow but steady") << 20 << 150 << 0 << true;
        // Inside the idle time-out byte by byte, but about 2 bytes a window: cut off long before
        // its 10 s are over.
        QTest::newRow("drip below the rate") << 250 << 40 << 0 << false;
        // Meets the rate in every window, but would take 8 s: the total time-out ends it.
        QTest::newRow("steady drip past the total") << 20 << 400 << 1500 << false;
        QTest::newRow("steady drip within the total") << 20 << 5 << 6000 << true;
    }

    void minimumRate()
    {
        QFETCH(int, dripMs);
        QFETCH(int, bodyBytes);
        QFETCH(int, totalMs);
        QFETCH(bool, ok);
        const QByteArray body(bodyBytes, 'x');
        m_fleet->registry().addPath("/slow", [body, dripMs](fleetsim::CommandContext &) {
            fleetsim::SimReply r = fleetsim::SimReply::text(200, body);
            r.delivery = fleetsim::Delivery::DripBody;
            r.dripIntervalMs = dripMs;
            return r;
        });
        HttpClient client;
        client.setMinimumRate({8, 600});
        HttpRequest request;
        request.url = QStringLiteral("http://") + m_server->address() + QStringLiteral("/slow");
        request.timeoutMs = 600;
        request.totalTimeoutMs = totalMs;
        const HttpResponse r = client.getAndWait(request);
        if (ok) {
            QVERIFY2(r.isOk(), qPrintable(r.errorText));
            QCOMPARE(r.body, body);
        } else {
            QCOMPARE(r.error, QNetworkReply::TimeoutError);
            QCOMPARE(r.timeout, HttpTimeout::TooSlow);
            QCOMPARE(r.errorText, QStringLiteral("timed out: the reply came too slowly"));
            QVERIFY(r.body.size() < bodyBytes);
            QVERIFY(r.delivered);
        }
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

    // Ten servers that answer only once all ten requests have reached them: requests sent one
    // after another would never see an answer and fail at their time-out. The ten connections
    // are watched through one notifier, so a turn of the event loop costs what is ready, not
    // every connection open.
    void asynchronousRepliesRunTogether()
    {
        constexpr int count = 10;
        std::vector<std::unique_ptr<QTcpServer>> servers;
        QList<QTcpSocket *> waiting;
        HttpClient client;
        qsizetype notifiersWithAllOpen = -1;
        auto answerWhenAllArrived = [&waiting, &client, &notifiersWithAllOpen](QTcpSocket *socket) {
            const QByteArray seen = socket->property("seen").toByteArray() + socket->readAll();
            socket->setProperty("seen", seen);
            if (!seen.contains("\r\n\r\n") || waiting.contains(socket))
                return;
            waiting.append(socket);
            if (waiting.size() < count)
                return;
            notifiersWithAllOpen = client.findChildren<QSocketNotifier *>().size();
            for (QTcpSocket *s : std::as_const(waiting))
                s->write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
        };
        QList<HttpReply *> replies;
        for (int i = 0; i < count; ++i) {
            auto server = std::make_unique<QTcpServer>();
            QVERIFY(server->listen(QHostAddress::LocalHost));
            QTcpServer *raw = server.get();
            connect(raw, &QTcpServer::newConnection, this, [raw, answerWhenAllArrived] {
                while (QTcpSocket *socket = raw->nextPendingConnection()) {
                    connect(socket, &QTcpSocket::readyRead, socket,
                            [socket, answerWhenAllArrived] { answerWhenAllArrived(socket); });
                }
            });
            HttpRequest request;
            request.url = QStringLiteral("http://127.0.0.1:%1/n%2").arg(raw->serverPort()).arg(i);
            request.timeoutMs = 60000;
            replies.append(client.get(request));
            servers.push_back(std::move(server));
        }
        for (HttpReply *reply : replies) {
            if (!reply->isFinished())
                QVERIFY(QSignalSpy(reply, &HttpReply::finished).wait(60000));
            QVERIFY2(reply->response().isOk(), qPrintable(reply->response().errorText));
            QCOMPARE(reply->response().body, QByteArray("ok"));
            delete reply;
        }
        QCOMPARE(waiting.size(), count);
        QCOMPARE(notifiersWithAllOpen, 1);
    }

    // A host takes six requests at a time; the rest wait their turn. That wait is no part of
    // their connect phase: twice as many slow replies as connections all get through, though
    // the second six wait longer than a whole time-out.
    void waitingForAHostsConnectionIsNoTimeOut()
    {
        const QByteArray body(40, 'x');
        m_fleet->registry().addPath("/slow", [body](fleetsim::CommandContext &) {
            fleetsim::SimReply r = fleetsim::SimReply::text(200, body);
            r.delivery = fleetsim::Delivery::DripBody;
            r.dripIntervalMs = 50; // 2 s a reply, never 600 ms without a byte
            return r;
        });
        HttpClient client;
        client.setMinimumRate({0, 0});
        HttpRequest request;
        request.url = QStringLiteral("http://") + m_server->address() + QStringLiteral("/slow");
        request.timeoutMs = 600;
        std::vector<std::unique_ptr<HttpReply>> replies;
        for (int i = 0; i < 12; ++i)
            replies.emplace_back(client.get(request));
        for (const auto &reply : replies) {
            if (!reply->isFinished())
                QVERIFY(QSignalSpy(reply.get(), &HttpReply::finished).wait(60000));
            QVERIFY2(reply->response().isOk(), qPrintable(reply->response().errorText));
            QCOMPARE(reply->response().body, body);
        }
        QCOMPARE(m_fleet->requests().size(), 12);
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
