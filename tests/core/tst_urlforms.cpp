// Address forms: the two command URLs, the secure headers and dynamic-address accounts.
#include "protocol/DynamicAddress.h"
#include "protocol/ServerRequests.h"
#include "protocol/UrlForms.h"

#include <QTest>

using namespace ksbcc;

// Each test compares a hand-written expected string with what the address functions return, so a
// change in how addresses are normalised shows up as a plain string mismatch.
class TestUrlForms : public QObject
{
    Q_OBJECT

private slots:
    void secureForm_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("url");
        // Every secure form ends in this path, with the command after the dollar sign; the rows
        // vary only the address in front of it.
        const QString tail = QStringLiteral("secure/kws_sorbelin$ksbviewer");
        QTest::newRow("host and port") << "192.168.12.1:1001" << "http://192.168.12.1:1001/" + tail;
        QTest::newRow("http and slash") << "http://192.168.12.1:1001/" << "http://192.168.12.1:1001/" + tail;
        QTest::newRow("HTTP in capitals") << "HTTP://cam.example" << "http://cam.example/" + tail;
        QTest::newRow("host alone") << "10.0.0.5" << "http://10.0.0.5/" + tail;
    }

    void secureForm()
    {
        QFETCH(QString, address);
        QFETCH(QString, url);
        // The second argument is the command that ends the tail, here the same "ksbviewer" the
        // tail already holds.
        QCOMPARE(secureUrl(address, QStringLiteral("ksbviewer")), url);
    }

    void loginForm()
    {
        // Credentials go in as they are; the HTTP layer escapes what a URL cannot hold.
        QCOMPARE(loginUrl(QStringLiteral("10.0.0.5:1001"), QStringLiteral("ad min"), QStringLiteral("p/w%"), QStringLiteral("reboot")),
                 QStringLiteral("http://10.0.0.5:1001/$openlogin/ad min/p/w%/kws_sorbelin$reboot"));
    }

    void secureHeadersInOrder()
    {
        const auto headers = secureHeaders(QStringLiteral("admin"), QStringLiteral("p\u00e4ss"));
        QCOMPARE(headers.size(), 2);
        QCOMPARE(headers.at(0).first, QByteArray("Authorization"));
        // The value starts with a blank before "Basic", and the password's ä is expected as the
        // single byte 0xE4 inside "admin:p\xe4ss" before Base64.
        QCOMPARE(headers.at(0).second, QByteArray(" Basic " + QByteArray("admin:p\xe4ss").toBase64()));
        QCOMPARE(headers.at(1), qMakePair(QByteArray("User-Agent"), QByteArray("KELVAROK SOFTWARE")));
        // An empty user with a password still gives both headers; with both empty only one comes
        // back, though which one is not checked.
        QCOMPARE(secureHeaders(QString(), QStringLiteral("x")).size(), 2);
        QCOMPARE(secureHeaders(QString(), QString()).size(), 1);
    }

    void accounts_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("account");
        QTest::newRow("plain") << "kelvarok-ip.net/shop" << "shop";
        QTest::newRow("http and capitals") << "HTTP://Kelvarok-IP.net/Shop" << "Shop";
        QTest::newRow("path behind") << "http://kelvarok-ip.net/shop/$openlogin/a/b/kws_sorbelin$x" << "shop";
        // An account needs a path after the host, and the host must match exactly: a longer name
        // that merely starts with it yields nothing.
        QTest::newRow("no slash") << "kelvarok-ip.net" << "";
        QTest::newRow("other host") << "kelvarok-ip.net.example/shop" << "";
        QTest::newRow("ip") << "10.0.0.5:1001" << "";
    }

    void accounts()
    {
        QFETCH(QString, address);
        QFETCH(QString, account);
        QCOMPARE(dynamicAccount(address), account);
        // isDynamicAccount is true exactly when dynamicAccount returns a non-empty name.
        QCOMPARE(isDynamicAccount(address), !account.isEmpty());
    }

    void resolveReplacesOnlyTheAccount_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("lookedUp");
        QTest::addColumn<QString>("result");
        QTest::newRow("command url") << "http://kelvarok-ip.net/shop/$openlogin/u/p/kws_sorbelin$reboot"
                                     << "http://10.0.0.5:1001/"
                                     << "http://10.0.0.5:1001/$openlogin/u/p/kws_sorbelin$reboot";
        QTest::newRow("bare address") << "kelvarok-ip.net/shop" << "10.0.0.5" << "10.0.0.5";
        // Typed in capitals it must still not go to the service's own host.
        QTest::newRow("capitals") << "http://KELVAROK-IP.NET/shop/x" << "10.0.0.5" << "http://10.0.0.5/x";
    }

    void resolveReplacesOnlyTheAccount()
    {
        QFETCH(QString, text);
        QFETCH(QString, lookedUp);
        QFETCH(QString, result);
        QCOMPARE(resolveWith(text, lookedUp), result);
    }

    void lookupEndpointCanBeMoved()
    {
        // The lookup request takes its base from this variable and appends op=ksbviewer and the
        // account taken from the address.
        qputenv("KSBCC_LOOKUP_URL", "http://127.0.0.1:9/lookup");
        QCOMPARE(lookupRequest(QStringLiteral("kelvarok-ip.net/shop"), 0).url,
                 QStringLiteral("http://127.0.0.1:9/lookup?op=ksbviewer&account=shop"));
        // Unsetting returns to the built-in endpoint, so no later test sees the local address;
        // only its http scheme is checked.
        qunsetenv("KSBCC_LOOKUP_URL");
        QVERIFY(lookupEndpoint().startsWith(QStringLiteral("http://")));
    }
};

QTEST_GUILESS_MAIN(TestUrlForms)
#include "tst_urlforms.moc"
