/*
 * Tests how a camera's stream and viewer addresses come out of the server tree. It covers parsing
 * a coded camera key into device, name and stream base, building stream addresses with a format
 * token, and finding the camera's server record and current server text from the tree. It also
 * covers matching camera keys across an edit of a server. init() rebuilds one branch before every
 * test: the root, the server node keyed by the record, its GCA camera group and one Gate camera
 * node.
 */
#include "protocol/Encodings.h"
#include "servers/ServerRecord.h"
#include "servers/ServerTreeModel.h"
#include "video/CameraMoves.h"
#include "video/CameraSource.h"

#include <QtTest>

using namespace ksbcc;

// A server branch as the refresh builds it: server node, "Cameras" group, camera nodes keyed
// by the codes of their whole report line.
class tst_CameraAddress : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cameraLine_data();
    void cameraLine();
    void streamAddress_data();
    void streamAddress();
    void fromTree();
    void viewerAddresses();
    void missingNodes();
    void movesAfterAnEdit_data();
    void movesAfterAnEdit();

private:
    // Builds the same form the tree holds: CAM plus the codes of the whole report line.
    static QString cameraKey(const QString &line) { return QStringLiteral("CAM") + TextToCodes(line); }

    ServerTreeModel m_tree;
    // The % in the password shows that credentials reach the addresses unescaped.
    ServerRecord m_server{QStringLiteral("127.0.0.1:8001"), QStringLiteral("op"), QStringLiteral("s3cr%t")};
    QString m_serverKey;
    QString m_gate;
};

void tst_CameraAddress::init()
{
    // Cleared first, because the test object and its tree last across test functions. The server
    // node's text, Harbour, is what the captions show.
    m_tree.clear();
    m_serverKey = serverKey(m_server);
    m_tree.addNode(QString(), QStringLiteral("root"), QStringLiteral("Servers"));
    m_tree.addNode(QStringLiteral("root"), m_serverKey, QStringLiteral("Harbour"));
    m_tree.addNode(m_serverKey, QStringLiteral("GCA") + m_serverKey, QStringLiteral("Cameras"));
    m_gate = cameraKey(QStringLiteral("CAM:3\tGate\thttp://127.0.0.1:8001/live/3"));
    m_tree.addNode(QStringLiteral("GCA") + m_serverKey, m_gate, QStringLiteral("Gate"));
}

void tst_CameraAddress::cameraLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("base");
    QTest::newRow("full") << "CAM:3\tGate\thttp://h:1/live/3" << "3" << "Gate" << "http://h:1/live/3";
    QTest::newRow("extra fields") << "CAM:12\tDock ä\thttp://h/c\tx" << "12" << "Dock ä" << "http://h/c";
    // A line holding only the device still parses, with the name and base left empty.
    QTest::newRow("short line") << "CAM:5" << "5" << "" << "";
}

void tst_CameraAddress::cameraLine()
{
    QFETCH(QString, line);
    QFETCH(QString, device);
    QFETCH(QString, name);
    QFETCH(QString, base);
    const std::optional<CameraLine> parsed = cameraLineFromKey(cameraKey(line));
    QVERIFY(parsed);
    QCOMPARE(parsed->device, device);
    QCOMPARE(parsed->name, name);
    QCOMPARE(parsed->streamBase, base);
    // The same line under ALT does not parse, so a camera key needs the CAM prefix.
    QVERIFY(!cameraLineFromKey(QStringLiteral("ALT") + TextToCodes(line)));
}

void tst_CameraAddress::streamAddress_data()
{
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("address");
    // The address is the stream base, /user:password, ?live-special, then the token as given;
    // %AUTOFORMAT% is left unexpanded.
    QTest::newRow("custom") << "0320x0200040" << "http://h:1/live/3/op:s3cr%t?live-special0320x0200040";
    QTest::newRow("automatic") << "%AUTOFORMAT%" << "http://h:1/live/3/op:s3cr%t?live-special%AUTOFORMAT%";
}

void tst_CameraAddress::streamAddress()
{
    QFETCH(QString, token);
    QFETCH(QString, address);
    const CameraLine camera{QStringLiteral("3"), QStringLiteral("Gate"), QStringLiteral("http://h:1/live/3")};
    // Credentials go in unescaped; the HTTP layer escapes them on the way out.
    QCOMPARE(ksbcc::streamAddress(camera, m_server, token), address);
    // Cell captions put the server text in square brackets after the camera name.
    QCOMPARE(cellCaption(QStringLiteral("Gate"), QStringLiteral("Harbour")), QStringLiteral("Gate [Harbour]"));
}

void tst_CameraAddress::fromTree()
{
    const std::optional<CameraSource> source = cameraSourceFromTree(m_tree, m_gate);
    QVERIFY(source);
    QCOMPARE(source->key, m_gate);
    // The record comes back equal to the one whose key names the server node, password included.
    QCOMPARE(source->server, m_server);
    QCOMPARE(source->serverText, QStringLiteral("Harbour"));
    QCOMPARE(source->camera.name, QStringLiteral("Gate"));
    // The server's text is whatever the tree shows now, e.g. after a refresh renamed it.
    m_tree.setText(m_serverKey, QStringLiteral("Harbour West"));
    QCOMPARE(cellCaption(source->camera.name, cameraSourceFromTree(m_tree, m_gate)->serverText),
             QStringLiteral("Gate [Harbour West]"));
}

void tst_CameraAddress::viewerAddresses()
{
    const CameraSource source = *cameraSourceFromTree(m_tree, m_gate);
    // Viewer captions use round brackets, unlike cell captions.
    QCOMPARE(viewerCaption(source), QStringLiteral("Gate (Harbour)"));
    // The camera address is the stream base plus /user:password, with no format token. The picture
    // address is built on the server address, with the camera's device number as Device=.
    QCOMPARE(viewerCameraAddress(source), QStringLiteral("http://127.0.0.1:8001/live/3/op:s3cr%t"));
    QCOMPARE(viewerPictureAddress(source),
             QStringLiteral("http://127.0.0.1:8001/$openlogin/op/s3cr%t/kws_sorbelin$img?Device=3"));
}

void tst_CameraAddress::missingNodes()
{
    // A key not in the tree, a server key and an empty key all give no source.
    QVERIFY(!cameraSourceFromTree(m_tree, cameraKey(QStringLiteral("CAM:9\tGone\thttp://x"))));
    QVERIFY(!cameraSourceFromTree(m_tree, m_serverKey));
    QVERIFY(!cameraSourceFromTree(m_tree, QString()));
}

void tst_CameraAddress::movesAfterAnEdit_data()
{
    // Camera lines before and after the server's edit, and the moves as "old line > new line".
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<QStringList>("moves");
    const QString gate1 = QStringLiteral("CAM:1\tGate\thttp://h:1/live/1");
    const QString dock1 = QStringLiteral("CAM:2\tDock\thttp://h:1/live/2");
    const QString gate2 = QStringLiteral("CAM:1\tGate\thttp://h:2/live/1");
    const QString dock2 = QStringLiteral("CAM:2\tDock\thttp://h:2/live/2");
    const QString yard2 = QStringLiteral("CAM:3\tYard\thttp://h:2/live/3");
    // In these rows, moves pair lines by device number whatever their order, base or name. Dock2
    // pairs with Dock1 though listed first, and a renamed camera still moves. A removed camera
    // (Dock) and an added one (Yard) get no entry, and an unchanged line maps to itself.
    QTest::newRow("new port: same devices") << QStringList{gate1, dock1} << QStringList{dock2, gate2}
                                            << QStringList{gate1 + u'>' + gate2, dock1 + u'>' + dock2};
    QTest::newRow("new password: same keys") << QStringList{gate1} << QStringList{gate1}
                                             << QStringList{gate1 + u'>' + gate1};
    QTest::newRow("a camera gone, one added") << QStringList{gate1, dock1} << QStringList{gate2, yard2}
                                              << QStringList{gate1 + u'>' + gate2};
    QTest::newRow("renamed camera, same device")
        << QStringList{dock1} << QStringList{QStringLiteral("CAM:2\tPier\thttp://h:2/live/2")}
        << QStringList{dock1 + QStringLiteral(">CAM:2\tPier\thttp://h:2/live/2")};
    QTest::newRow("no cameras yet") << QStringList{gate1} << QStringList{} << QStringList{};
}

void tst_CameraAddress::movesAfterAnEdit()
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    QFETCH(QStringList, moves);
    QStringList oldKeys{QStringLiteral("GCA") + m_serverKey}; // not a camera: left out
    for (const QString &line : before)
        oldKeys << cameraKey(line);
    QStringList newKeys{QStringLiteral("GCA") + m_serverKey};
    for (const QString &line : after)
        newKeys << cameraKey(line);
    QHash<QString, QString> expected;
    for (const QString &move : moves)
        expected.insert(cameraKey(move.section(u'>', 0, 0)), cameraKey(move.section(u'>', 1)));
    QCOMPARE(cameraMoves(oldKeys, newKeys), expected);
}

QTEST_GUILESS_MAIN(tst_CameraAddress)
#include "tst_cameraaddress.moc"
