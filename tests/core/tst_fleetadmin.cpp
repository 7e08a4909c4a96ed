// The simulated servers' administration commands, checked with Qt's plain network
// classes and no client code: each command must show in the next status report.
#include "Fleet.h"
#include "SimServer.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>

using namespace fleetsim;

// Each test makes its own Fleet, so servers, states and request logs never carry over from one
// test to the next.
class tst_FleetAdmin : public QObject
{
    Q_OBJECT

private:
    // Holds what one request produced. status stays 0 when no HTTP answer arrived, and error tells
    // a refused connection from other failures.
    struct Got {
        int status = 0;
        QNetworkReply::NetworkError error = QNetworkReply::NoError;
        QByteArray body;
        QByteArray date;
    };

    // Blocks on the spy's event loop. The 5 s wait outlasts the 3 s transfer timeout, so a silent
    // server ends in a timeout error rather than in a wait that gives up while the reply still
    // runs.
    static Got get(const QString &url)
    {
        QNetworkAccessManager nam;
        // Without a proxy, requests to the local simulator go to it directly whatever proxy the
        // system sets.
        nam.setProxy(QNetworkProxy::NoProxy);
        // StrictMode parses the text without tolerant fix-ups, so escapes such as "%20" reach the
        // server as written, which the recorded targets below compare byte for byte.
        QNetworkRequest request{QUrl(url, QUrl::StrictMode)};
        request.setTransferTimeout(3000);
        // Asks the server to close after answering, so no connection outlives the call.
        request.setRawHeader("Connection", "close");
        QNetworkReply *reply = nam.get(request);
        QSignalSpy done(reply, &QNetworkReply::finished);
        done.wait(5000);
        Got got;
        got.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        got.error = reply->error();
        got.body = reply->readAll();
        got.date = reply->rawHeader("Date");
        delete reply;
        return got;
    }

    // The one camera is number 2, the one alert is 7 and the one output is 2, which starts off.
    // The commands below rely on other numbers, such as 8 or 9, being unknown.
    static ServerState office()
    {
        ServerState s;
        s.name = QStringLiteral("office");
        s.user = QStringLiteral("admin");
        s.password = QStringLiteral("pw");
        s.systemName = QStringLiteral("Office");
        s.cameras = {{2, QStringLiteral("Gate"), QString()}};
        s.alerts = {{QStringLiteral("7"), QStringLiteral("Fire"), QString()}};
        s.outputs = {{QStringLiteral("2"), QStringLiteral("Siren"), QStringLiteral("0")}};
        return s;
    }

    // The user, the password and the command are placed in the path as given. Callers therefore
    // pass the password already percent-encoded, as in passwordAndClock.
    static QString command(SimServer *s, const QString &password, const QString &cmd)
    {
        return QLatin1String("http://") + s->address() + QLatin1String("/$openlogin/admin/") + password
            + QLatin1String("/kws_sorbelin$") + cmd;
    }

private slots:
    void stateChangesShowInTheReport()
    {
        Fleet fleet;
        SimServer *s = fleet.addServer(office());

        QCOMPARE(get(command(s, QStringLiteral("pw"), QStringLiteral("arm"))).status, 200);
        // The CRLFs on both sides make sure a whole engine line appeared, not just a fragment
        // inside another line.
        QVERIFY(s->statusBody().contains("\r\nAES:1\r\n"));
        QCOMPARE(get(command(s, QStringLiteral("pw"), QStringLiteral("disarm"))).status, 200);
        QVERIFY(!s->statusBody().contains("AES:1"));

        QCOMPARE(get(command(s, QStringLiteral("pw"), QStringLiteral("output=2+1"))).status, 200);
        QVERIFY(s->statusBody().contains("HWO:2\tSiren\t1\r\n"));
        // An unknown output number gives 404, and a state that is not a number gives 400.
        QCOMPARE(get(command(s, QStringLiteral("pw"), QStringLiteral("output=9+1"))).status, 404);
        QCOMPARE(get(command(s, QStringLiteral("pw"), QStringLiteral("output=2+x"))).status, 400);

        QCOMPARE(get(command(s, QStringLiteral("pw"), QStringLiteral("activatealert=7"))).status, 200);
        QCOMPARE(get(command(s, QStringLiteral("pw"), QStringLiteral("activatealert=8"))).status, 404);
        // The failed request for alert 8 leaves the record at "7".
        QCOMPARE(s->state().extra.value(QStringLiteral("activatedAlerts")), QStringLiteral("7"));

        // The query is decoded: "%20" becomes a space and "%25" a percent sign, so the stored
        // message is "a b%".
        QCOMPARE(get(command(s, QStringLiteral("pw"), QStringLiteral("message?msg=a%20b%25&Send=Send+Message"))).status,
                 200);
        QCOMPARE(s->state().extra.value(QStringLiteral("message")), QStringLiteral("a b%"));

        QCOMPARE(get(command(s, QStringLiteral("pw"), QStringLiteral("startdevice=2"))).status, 200);
        QCOMPARE(s->state().extra.value(QStringLiteral("startedDevices")), QStringLiteral("2"));

        // Every command is on record, target byte for byte.
        const QList<RecordedRequest> log = fleet.requestsTo(QStringLiteral("office"));
        // All nine commands above are logged, the failed ones too. Index 2 is the first output
        // command, and its raw target is kept with "+" undecoded.
        QCOMPARE(log.size(), 9);
        QCOMPARE(log.at(2).target, QByteArray("/$openlogin/admin/pw/kws_sorbelin$output=2+1"));
    }

    void passwordAndClock()
    {
        Fleet fleet;
        SimServer *s = fleet.addServer(office());

        // The new password is sent percent-encoded and must be stored decoded, with a real space.
        const Got changed = get(command(s, QStringLiteral("pw"), QStringLiteral("chgadmp=n%20w")));
        QCOMPARE(changed.status, 200);
        QCOMPARE(changed.body, QByteArray("OK\r\n"));
        QCOMPARE(s->state().password, QStringLiteral("n w"));
        // Once changed, the old password gets 401, and the new one must be sent encoded in the
        // path like any other.
        QCOMPARE(get(command(s, QStringLiteral("pw"), QStringLiteral("arm"))).status, 401);
        QCOMPARE(get(command(s, QStringLiteral("n%20w"), QStringLiteral("arm"))).status, 200);

        // settime takes fourteen digits, read as year, month, day, hour, minute and second. The
        // Date header of the next report shows exactly that moment.
        QCOMPARE(get(command(s, QStringLiteral("n%20w"), QStringLiteral("settime=20240305070809"))).status, 200);
        QCOMPARE(get(command(s, QStringLiteral("n%20w"), QStringLiteral("ksbviewer"))).date,
                 QByteArray("Tue, 05 Mar 2024 07:08:09 GMT"));
        // Thirteen digits are refused, and so is a month of 13.
        QCOMPARE(get(command(s, QStringLiteral("n%20w"), QStringLiteral("settime=2024030507080"))).status, 400);
        QCOMPARE(get(command(s, QStringLiteral("n%20w"), QStringLiteral("settime=20241305070809"))).status, 400);
    }

    void startLogHasLines()
    {
        Fleet fleet;
        SimServer *s = fleet.addServer(office());
        const Got log = get(command(s, QStringLiteral("pw"), QStringLiteral("startlog.txt")));
        QCOMPARE(log.status, 200);
        // Without a configured log, the answer still has at least three CRLF-ended lines.
        QVERIFY(log.body.count("\r\n") >= 3);
        // A "startlog" entry in extra replaces the default log and is returned byte for byte.
        s->state().extra[QStringLiteral("startlog")] = QStringLiteral("one\r\ntwo\r\n");
        QCOMPARE(get(command(s, QStringLiteral("pw"), QStringLiteral("startlog.txt"))).body, QByteArray("one\r\ntwo\r\n"));
    }

    void reconnectGoesToTheCameraAddress()
    {
        Fleet fleet;
        SimServer *s = fleet.addServer(office());
        // On the live path, the camera number comes first and the login follows as user:password.
        const QString base = QLatin1String("http://") + s->address() + QLatin1String("/live/2/");
        QCOMPARE(get(base + QLatin1String("admin:pw?reconnect")).body, QByteArray("OK\r\n"));
        // A wrong password gives 401 and an unknown camera gives 404.
        QCOMPARE(get(base + QLatin1String("admin:wrong?reconnect")).status, 401);
        QCOMPARE(get(QLatin1String("http://") + s->address() + QLatin1String("/live/5/admin:pw?reconnect")).status, 404);
        QCOMPARE(s->state().extra.value(QStringLiteral("reconnects")), QStringLiteral("2"));
    }

    void rebootDropsOffForAWhile_data()
    {
        QTest::addColumn<QString>("cmd");
        QTest::newRow("reboot") << QStringLiteral("reboot");
        QTest::newRow("shutdown") << QStringLiteral("shutdown");
        QTest::newRow("exitapp") << QStringLiteral("exitapp");
    }

    void rebootDropsOffForAWhile()
    {
        QFETCH(QString, cmd);
        Fleet fleet;
        ServerState state = office();
        // Long enough that a loaded machine still finds it gone right after the command.
        state.extra[QStringLiteral("dropOffMs")] = QStringLiteral("3000");
        SimServer *s = fleet.addServer(state);
        // The port is kept to check that the server comes back on the same one.
        const quint16 port = s->port();

        const Got answer = get(command(s, QStringLiteral("pw"), cmd));
        QCOMPARE(answer.status, 200);
        QCOMPARE(s->state().extra.value(QStringLiteral("lastPowerCommand")), cmd);
        // A short wait lets the drop-off start before the next request.
        QTest::qWait(50);
        // A refused connection, not a timeout, shows that the server stopped listening.
        QCOMPARE(get(command(s, QStringLiteral("pw"), QStringLiteral("ksbviewer"))).error,
                 QNetworkReply::ConnectionRefusedError);
        // Back on the same port after the configured time.
        QTRY_COMPARE_WITH_TIMEOUT(get(command(s, QStringLiteral("pw"), QStringLiteral("ksbviewer"))).status, 200, 30000);
        QCOMPARE(s->port(), port);
    }
};

QTEST_GUILESS_MAIN(tst_FleetAdmin)
#include "tst_fleetadmin.moc"
