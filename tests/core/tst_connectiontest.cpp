// The line under "Test failed" in the server editor: why the connection test failed.
#include "protocol/HttpTypes.h"
#include "servers/ConnectionTest.h"

#include <QtTest>

using namespace ksbcc;

class tst_ConnectionTest : public QObject
{
    Q_OBJECT
private slots:
    void failureReason_data();
    void failureReason();
};

// Each row feeds one HttpResponse plus the look-up flag and states the expected reason. A failed
// look-up wins over every other field. 401 and 403 share the credentials text. A time-out reads
// the same with or without a 200 head. errorText is passed through for HostNotFoundError and
// UnknownNetworkError, but not for UnknownContentError, where "reply too large" still becomes "Not
// a status report". 404 and 500 add their status, and an empty response gives "No reply".
void tst_ConnectionTest::failureReason_data()
{
    QTest::addColumn<bool>("lookupFailed");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("errorText");
    QTest::addColumn<QString>("reason");
    // NoError is held as int because the error column is int, which keeps every row's types the
    // same.
    const int none = QNetworkReply::NoError;
    const QString credentials = QStringLiteral("Wrong user name or password");
    QTest::newRow("look-up found nothing") << true << 0 << none << QString()
                                           << QStringLiteral("The dynamic address could not be looked up");
    QTest::newRow("401") << false << 401 << int(QNetworkReply::AuthenticationRequiredError) << QString() << credentials;
    QTest::newRow("403") << false << 403 << int(QNetworkReply::ContentAccessDenied) << QString() << credentials;
    QTest::newRow("host not found") << false << 0 << int(QNetworkReply::HostNotFoundError) << QStringLiteral("Host not found")
                                    << QStringLiteral("Host not found");
    QTest::newRow("refused") << false << 0 << int(QNetworkReply::ConnectionRefusedError) << QString()
                             << QStringLiteral("Connection refused: nothing answers at this address and port");
    QTest::newRow("time-out") << false << 0 << int(QNetworkReply::TimeoutError) << QString()
                              << QStringLiteral("No answer in time");
    QTest::newRow("time-out after the head") << false << 200 << int(QNetworkReply::TimeoutError) << QString()
                                             << QStringLiteral("No answer in time");
    QTest::newRow("cut off") << false << 200 << int(QNetworkReply::RemoteHostClosedError) << QString()
                             << QStringLiteral("The server closed the connection before its reply was complete");
    QTest::newRow("not HTTP") << false << 0 << int(QNetworkReply::ProtocolFailure) << QString()
                              << QStringLiteral("Not a status report");
    QTest::newRow("past its bound") << false << 200 << int(QNetworkReply::UnknownContentError)
                                    << QStringLiteral("reply too large") << QStringLiteral("Not a status report");
    QTest::newRow("404") << false << 404 << int(QNetworkReply::ContentNotFoundError) << QString()
                         << QStringLiteral("Not a status report (HTTP 404)");
    QTest::newRow("500") << false << 500 << int(QNetworkReply::InternalServerError) << QString()
                         << QStringLiteral("Not a status report (HTTP 500)");
    QTest::newRow("anything else says what it was") << false << 0 << int(QNetworkReply::UnknownNetworkError)
                                                    << QStringLiteral("Network is unreachable")
                                                    << QStringLiteral("Network is unreachable");
    QTest::newRow("nothing known") << false << 0 << none << QString() << QStringLiteral("No reply");
}

void tst_ConnectionTest::failureReason()
{
    QFETCH(bool, lookupFailed);
    QFETCH(int, status);
    QFETCH(int, error);
    QFETCH(QString, errorText);
    QFETCH(QString, reason);
    HttpResponse response;
    response.status = status;
    // The int from the data row is cast back to QNetworkReply::NetworkError.
    response.error = QNetworkReply::NetworkError(error);
    response.errorText = errorText;
    // connectionTestFailure reads only status, error and errorText from the response, plus whether
    // the look-up failed.
    QCOMPARE(connectionTestFailure(response, lookupFailed), reason);
}

QTEST_GUILESS_MAIN(tst_ConnectionTest)
#include "tst_connectiontest.moc"
