// Which stream addresses from a server's report may get that server's credentials.
#include "protocol/Encodings.h"
#include "protocol/ServerOrigin.h"
#include "servers/ServerRecord.h"
#include "servers/ServerTreeModel.h"
#include "servers/StreamHosts.h"

#include <QtTest>

using namespace ksbcc;

class tst_StreamHosts : public QObject
{
    Q_OBJECT
private slots:
    void origins_data();
    void origins();
    void streamBases_data();
    void streamBases();
    void dynamicServerUsesItsLookedUpAddress();
    void otherHostsOptionIsStoredAsAFourthField();
};

void tst_StreamHosts::origins_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("origin");
    QTest::newRow("host and port") << "192.168.12.1:1001" << "192.168.12.1:1001";
    QTest::newRow("host alone: port 80") << "example.host" << "example.host:80";
    QTest::newRow("http URL") << "http://Example.Host:8001/live/3" << "example.host:8001";
    QTest::newRow("https, default port") << "https://cam.site/live" << "https://cam.site:443";
    QTest::newRow("https with port") << "HTTPS://10.0.0.5:1443/" << "https://10.0.0.5:1443";
    QTest::newRow("user info is not the host") << "http://127.0.0.1:8001@evil.host:9/a" << "evil.host:9";
    QTest::newRow("other scheme") << "ftp://h:21/x" << "";
}

void tst_StreamHosts::origins()
{
    QFETCH(QString, address);
    QFETCH(QString, origin);
    const ServerOrigin o = originOf(address);
    QCOMPARE(o.isValid() ? o.text() : QString(), origin);
}

void tst_StreamHosts::streamBases_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("base");
    QTest::addColumn<bool>("allowed"); // other hosts allowed for the server
    QTest::addColumn<bool>("refused");
    QTest::newRow("own host and port") << "127.0.0.1:8001" << "http://127.0.0.1:8001/live/3" << false << false;
    QTest::newRow("default port written out") << "cam.site" << "http://cam.site:80/live/1" << false << false;
    QTest::newRow("host name in other case") << "cam.site:81" << "http://CAM.site:81/a" << false << false;
    QTest::newRow("other port") << "127.0.0.1:8001" << "http://127.0.0.1:18082/a:" << false << true;
    QTest::newRow("other host") << "127.0.0.1:8001" << "http://10.9.9.9:8001/live/3" << false << true;
    QTest::newRow("own host as user info") << "127.0.0.1:8001" << "http://127.0.0.1:8001@10.9.9.9:8001/x" << false << true;
    QTest::newRow("other host, allowed") << "127.0.0.1:8001" << "http://10.9.9.9:8001/live/3" << true << false;
    QTest::newRow("https server, same host over http") << "https://cam.site:1443" << "http://cam.site:1443/live" << false << true;
    QTest::newRow("https server, http elsewhere, allowed") << "https://cam.site" << "http://other.site/live" << true << true;
    QTest::newRow("https server, https stream") << "https://cam.site:1443" << "https://cam.site:1443/live/2" << false << false;
    QTest::newRow("http server, https stream on its port") << "cam.site:1443" << "https://cam.site:1443/live" << false << true;
    QTest::newRow("no stream address") << "127.0.0.1:8001" << "" << true << true;
    QTest::newRow("not a location") << "127.0.0.1:8001" << "ftp://127.0.0.1:8001/x" << true << true;
}

void tst_StreamHosts::streamBases()
{
    QFETCH(QString, server);
    QFETCH(QString, base);
    QFETCH(bool, allowed);
    QFETCH(bool, refused);
    QCOMPARE(!foreignStreamReason(base, originOf(server), allowed).isEmpty(), refused);
}

void tst_StreamHosts::dynamicServerUsesItsLookedUpAddress()
{
    ServerTreeModel tree;
    const QString server = serverKey({QStringLiteral("kelvarok-ip.net/yard1"), QStringLiteral("op"), QStringLiteral("pw")});
    QVERIFY(tree.addNode(QString(), server, QStringLiteral("Yard")));
    QVERIFY(tree.addNode(server, QStringLiteral("GCA") + server, QStringLiteral("Cameras")));
    const QString own = QStringLiteral("CAM") + TextToCodes(QStringLiteral("CAM:1\tGate\thttp://10.0.0.5:1001/live/1"));
    const QString other = QStringLiteral("CAM") + TextToCodes(QStringLiteral("CAM:2\tDock\thttp://10.0.0.6:1001/live/2"));
    QVERIFY(tree.addNode(QStringLiteral("GCA") + server, own, QStringLiteral("Gate")));
    QVERIFY(tree.addNode(QStringLiteral("GCA") + server, other, QStringLiteral("Dock")));
    // Before a look-up there is no address to compare with: nothing goes anywhere.
    QVERIFY(!serverOrigin(tree, server).isValid());
    QVERIFY(!streamRefusal(tree, own).isEmpty());

    QVERIFY(tree.addNode(server, QStringLiteral("NET") + server, QStringLiteral("KELVAROK-IP.NET (Dynamic IP)")));
    QVERIFY(tree.addNode(QStringLiteral("NET") + server, QStringLiteral("NET_IP") + server, QStringLiteral("IP: 10.0.0.5")));
    QVERIFY(tree.addNode(QStringLiteral("NET") + server, QStringLiteral("NET_PORT") + server, QStringLiteral("Port: 1001")));
    QCOMPARE(serverOrigin(tree, server).text(), QStringLiteral("10.0.0.5:1001"));
    QCOMPARE(streamRefusal(tree, own), QString());
    QVERIFY(streamRefusal(tree, other).contains(QStringLiteral("10.0.0.6:1001")));
    QCOMPARE(refusedCameras(tree, server).size(), 1);
    QVERIFY(refusedCameras(tree, server).at(0).startsWith(QStringLiteral("Dock: ")));
}

void tst_StreamHosts::otherHostsOptionIsStoredAsAFourthField()
{
    ServerRecord plain{QStringLiteral("127.0.0.1:8001"), QStringLiteral("op"), QStringLiteral("pw")};
    // Without the option the line is what it always was.
    QCOMPARE(recordText(plain), QStringLiteral("127.0.0.1:8001\top\tpw"));
    ServerRecord open = plain;
    open.otherStreamHosts = true;
    QCOMPARE(recordText(open), QStringLiteral("127.0.0.1:8001\top\tpw\tstreams=any"));
    QCOMPARE(decodeServerKey(serverKey(open)), open);
    QCOMPARE(decodeCodedRecord(codedRecord(plain)), plain);
    // Another later field is ignored as before.
    QVERIFY(!decodeCodedRecord(TextToCodes(QStringLiteral("h\tu\tp\tsomething"))).otherStreamHosts);
}

QTEST_GUILESS_MAIN(tst_StreamHosts)
#include "tst_streamhosts.moc"
