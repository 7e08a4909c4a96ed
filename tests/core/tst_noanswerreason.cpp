// Why a server gave no status report: the reason from what the HTTP layer came back with, the
// words the tool tip and the connection test use, and the reason a real query to each of the
// simulator's failure modes ends with.
#include "Fleet.h"
#include "SimServer.h"
#include "protocol/HttpClient.h"
#include "protocol/NoAnswerReason.h"
#include "protocol/StatusQuery.h"
#include "servers/ConnectionTest.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QtTest>

using namespace ksbcc;

// Each test is data-driven in the Qt way: the _data slot adds named rows and the slot of the same
// name runs once per row, reading its columns with QFETCH.
class tst_NoAnswerReason : public QObject
{
    Q_OBJECT
private slots:
    void fromResponse_data();
    void fromResponse();
    void lookup_data();
    void lookup();
    void connectionTestSentence();
    void sinceText();
    void simulatedFailures_data();
    void simulatedFailures();
};

// Each row sets the fields of an HttpResponse and gives the code and text noAnswerReason must
// derive from them; an empty code marks a server that answered.
void tst_NoAnswerReason::fromResponse_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("error");
    QTest::addColumn<int>("timeout");
    QTest::addColumn<bool>("tooLarge");
    QTest::addColumn<QString>("errorText");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("text");
    // The columns are plain ints, so the enum values are stored as ints here and cast back to
    // their enum types in fromResponse.
    const int none = QNetworkReply::NoError;
    const int timedOut = QNetworkReply::TimeoutError;
    const int noTimeout = int(HttpTimeout::None);
    // A 200 with no error and no time-out yields no reason: empty code and empty text.
    QTest::newRow("answered") << 200 << none << noTimeout << false << QString() << QString() << QString();
    QTest::newRow("401") << 401 << int(QNetworkReply::AuthenticationRequiredError) << noTimeout << false << QString()
                         << "status-401" << "wrong user name or password (401)";
    QTest::newRow("403") << 403 << int(QNetworkReply::ContentAccessDenied) << noTimeout << false << QString()
                         << "status-403" << "access denied for this user (403)";
    QTest::newRow("500") << 500 << int(QNetworkReply::InternalServerError) << noTimeout << false << QString()
                         << "status-500" << "not a status report (HTTP 500)";
    QTest::newRow("host not found") << 0 << int(QNetworkReply::HostNotFoundError) << noTimeout << false << "Host not found"
                                    << "host-not-found" << "host not found";
    QTest::newRow("refused") << 0 << int(QNetworkReply::ConnectionRefusedError) << noTimeout << false << QString()
                             << "refused" << "connection refused: nothing answers at this address and port";
    QTest::newRow("time-out connecting") << 0 << timedOut << int(HttpTimeout::Connect) << false << QString()
                                         << "timeout-connect" << "time-out while connecting";
    QTest::newRow("time-out waiting") << 0 << timedOut << int(HttpTimeout::Reply) << false << QString()
                                      << "timeout-reply" << "time-out waiting for the reply";
    // The status is 200 here, so the head had arrived; the time-out kind Stalled, not the status,
    // decides the code timeout-stalled.
    QTest::newRow("time-out after the head") << 200 << timedOut << int(HttpTimeout::Stalled) << false << QString()
                                             << "timeout-stalled" << "time-out: the reply stopped coming";
    QTest::newRow("too slow") << 0 << timedOut << int(HttpTimeout::TooSlow) << false << QString()
                              << "timeout-slow" << "time-out: the reply came too slowly";
    // A 200 status does not count as an answer when the error says the server closed the
    // connection; the code is closed.
    QTest::newRow("cut off") << 200 << int(QNetworkReply::RemoteHostClosedError) << noTimeout << false << QString()
                             << "closed" << "the server closed the connection before its reply was complete";
    QTest::newRow("not HTTP") << 0 << int(QNetworkReply::ProtocolFailure) << noTimeout << false << QString()
                              << "not-a-report" << "not a status report";
    // With tooLarge set, the row expects too-large even though the status is 200 and the error is
    // only UnknownContentError.
    QTest::newRow("past its bound") << 200 << int(QNetworkReply::UnknownContentError) << noTimeout << true
                                    << "reply too large" << "too-large" << "reply too large";
    QTest::newRow("redirect loop") << 302 << int(QNetworkReply::TooManyRedirectsError) << noTimeout << false
                                   << "too many redirects" << "redirect-loop" << "redirect loop";
    // An error with no row of its own falls under the code other, and its text is the errorText
    // given, word for word.
    QTest::newRow("anything else says what it was") << 0 << int(QNetworkReply::UnknownNetworkError) << noTimeout << false
                                                    << "Network is unreachable" << "other" << "Network is unreachable";
    // With no status, no error and no text, the reason is still not none: code other with the text
    // "no reply".
    QTest::newRow("nothing known") << 0 << none << noTimeout << false << QString() << "other" << "no reply";
}

// The row's fields go into one HttpResponse; isNone must hold exactly when the expected code is
// empty, so the "answered" row is the only one where it is true.
void tst_NoAnswerReason::fromResponse()
{
    QFETCH(int, status);
    QFETCH(int, error);
    QFETCH(int, timeout);
    QFETCH(bool, tooLarge);
    QFETCH(QString, errorText);
    QFETCH(QString, code);
    QFETCH(QString, text);
    HttpResponse response;
    response.status = status;
    response.error = QNetworkReply::NetworkError(error);
    response.timeout = HttpTimeout(timeout);
    response.tooLarge = tooLarge;
    response.errorText = errorText;
    // Only the server's response is passed: no look-up response takes part here.
    const NoAnswerReason reason = noAnswerReason(response);
    QCOMPARE(reason.code(), code);
    QCOMPARE(reason.text(), text);
    QCOMPARE(reason.isNone(), code.isEmpty());
}

// Rows for a server reached through the dynamic-address look-up: the look-up's own response
// decides the reason.
void tst_NoAnswerReason::lookup_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("error");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("unknown account") << 404 << int(QNetworkReply::ContentNotFoundError) << QByteArray("no such account")
                                     << "account-not-found" << "the dynamic-address service does not know this account";
    // A 200 whose body is only a line break is treated like the 404: the service does not know the
    // account.
    QTest::newRow("empty answer") << 200 << int(QNetworkReply::NoError) << QByteArray("\r\n") << "account-not-found"
                                  << "the dynamic-address service does not know this account";
    // When the look-up itself fails, the text is the look-up prefix followed by the text the same
    // failure gets in fromResponse, here the refused sentence.
    QTest::newRow("service refuses")
        << 0 << int(QNetworkReply::ConnectionRefusedError) << QByteArray() << "lookup-failed"
        << "the dynamic address could not be looked up: connection refused: nothing answers at this address and port";
    QTest::newRow("service fails") << 500 << int(QNetworkReply::InternalServerError) << QByteArray() << "lookup-failed"
                                   << "the dynamic address could not be looked up: not a status report (HTTP 500)";
}

void tst_NoAnswerReason::lookup()
{
    QFETCH(int, status);
    QFETCH(int, error);
    QFETCH(QByteArray, body);
    QFETCH(QString, code);
    QFETCH(QString, text);
    HttpResponse look;
    look.status = status;
    look.error = QNetworkReply::NetworkError(error);
    look.body = body;
    // An empty HttpResponse stands for the server query, and the look-up's response goes as the
    // pointer argument; the reason then comes from the look-up alone.
    const NoAnswerReason reason = noAnswerReason(HttpResponse(), &look);
    QCOMPARE(reason.code(), code);
    QCOMPARE(reason.text(), text);
}

void tst_NoAnswerReason::connectionTestSentence()
{
    // The line under "Test failed" is the same reason, as a sentence.
    HttpResponse response;
    response.status = 401;
    response.error = QNetworkReply::AuthenticationRequiredError;
    // The sentence is the reason's text with its first letter raised: "wrong user name…" becomes
    // "Wrong user name…".
    QCOMPARE(connectionTestFailure(noAnswerReason(response)), QStringLiteral("Wrong user name or password (401)"));
    // A default NoAnswerReason yields an empty string rather than a sentence.
    QCOMPARE(connectionTestFailure(NoAnswerReason()), QString());
}

void tst_NoAnswerReason::sinceText()
{
    NoAnswerReason reason;
    // Only the kind is set; the refused text follows from the kind alone.
    reason.kind = NoAnswerReason::Refused;
    const QDateTime since(QDate(2026, 3, 4), QTime(14, 2, 30));
    // An hour later on the same day only the time is shown, in hours and minutes: 14:02:30 shows
    // as 14:02.
    QCOMPARE(notAnsweringText(reason, since, since.addSecs(3600)),
             QStringLiteral("Not answering since 14:02: connection refused: nothing answers at this address and port"));
    // Since yesterday: the date says so.
    QCOMPARE(notAnsweringText(reason, since, since.addDays(1)),
             QStringLiteral("Not answering since 2026-03-04 14:02: connection refused: nothing answers at this address and port"));
}

// Each row names a failure mode for the simulated server and the password the query sends; the
// expected code is empty only where the query must succeed.
void tst_NoAnswerReason::simulatedFailures_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("code");
    QTest::newRow("answers") << "none" << "pw" << QString();
    // With no failure set, a wrong password alone gives status-401, the same code as the simulated
    // 401 row.
    QTest::newRow("wrong password") << "none" << "nope" << "status-401";
    QTest::newRow("refuse") << "refuse" << "pw" << "refused";
    QTest::newRow("hang") << "hang" << "pw" << "timeout-reply";
    QTest::newRow("401") << "401" << "pw" << "status-401";
    QTest::newRow("garbage") << "garbage" << "pw" << "not-a-report";
    QTest::newRow("cut") << "cut" << "pw" << "closed";
    QTest::newRow("drip") << "drip" << "pw" << "timeout-slow";
    // drip sends slowly from the start and ends in timeout-slow; drip-body sends the head at once
    // and then stalls, ending in timeout-stalled.
    QTest::newRow("head, then silence") << "drip-body" << "pw" << "timeout-stalled";
    QTest::newRow("huge body") << "huge-body" << "pw" << "too-large";
    // Both an oversized body and oversized headers end in the same code, too-large.
    QTest::newRow("huge headers") << "huge-headers" << "pw" << "too-large";
    QTest::newRow("redirect loop") << "redirect-loop" << "pw" << "redirect-loop";
    // These two rows go through the dynamic-address look-up instead of the simulated server's own
    // address.
    QTest::newRow("unknown account") << "account" << "pw" << "account-not-found";
    QTest::newRow("look-up service down") << "lookup-down" << "pw" << "lookup-failed";
}

void tst_NoAnswerReason::simulatedFailures()
{
    QFETCH(QString, failure);
    QFETCH(QString, password);
    QFETCH(QString, code);
    fleetsim::Fleet fleet;
    fleetsim::ServerState st = fleetsim::answeringServer(QStringLiteral("s"), QStringLiteral("S"), {QStringLiteral("Front")});
    // "known" is the account the look-up row for lookup-down asks for; the account row asks for
    // "nobody", which is not this one.
    st.account = QStringLiteral("known");
    fleetsim::failureFromName(failure, &st.failure);
    // A head at once, then a byte only long after the time-out.
    st.dripIntervalMs = failure == u"drip-body" ? 5000 : 20;
    // 2 MiB, that is 2 × 1024 × 1024 = 2097152 bytes, the size at which the huge-body and
    // huge-headers rows expect too-large.
    st.hugeBytes = 2 * 1024 * 1024;
    fleetsim::SimServer *server = fleet.addServer(st);
    QString address = server->address();
    // The URL goes into an environment variable, so it is kept as Latin-1 bytes.
    QByteArray lookupUrl = fleet.lookupUrl().toLatin1();
    if (failure == u"account") {
        address = QStringLiteral("kelvarok-ip.net/nobody");
    } else if (failure == u"lookup-down") {
        // A port that was free a moment ago: nothing listens there now.
        QTcpServer gone;
        QVERIFY(gone.listen(QHostAddress::LocalHost));
        const quint16 port = gone.serverPort();
        gone.close();
        // Nothing listens on the freed port, so the look-up gets a refused connection and the row
        // expects lookup-failed.
        lookupUrl = "http://127.0.0.1:" + QByteArray::number(port) + "/lookup";
        address = QStringLiteral("kelvarok-ip.net/known");
    }
    // Set before the query starts, so the look-up made during the query reads this URL; it is
    // unset again once the row's checks pass.
    qputenv("KSBCC_LOOKUP_URL", lookupUrl);

    HttpClient client;
    // A drip of 50 bytes a second is too slow for this window (the layer sees whole header
    // lines, so the time-out must outlast the longest of them); a reply's head is not, and a
    // reply that stops after it runs into the time-out before the next window ends.
    client.setMinimumRate({100, 1000});
    StatusQuery query(client, address, QStringLiteral("admin"), password, 1500, ParseAll);
    // The spy exists before start(), so a finished signal sent during start() is not missed.
    QSignalSpy done(&query, &StatusQuery::finished);
    query.start();
    // Waits up to 20 s for finished; a query that never ends fails the row here instead of
    // blocking the run.
    QVERIFY(done.wait(20000));
    QCOMPARE(query.reason().code(), code);
    // A report with status 200 must come exactly when no reason code is expected.
    QCOMPARE(query.report().status == 200, code.isEmpty());
    qunsetenv("KSBCC_LOOKUP_URL");
}

QTEST_GUILESS_MAIN(tst_NoAnswerReason)
#include "tst_noanswerreason.moc"
