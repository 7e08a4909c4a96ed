/*
 * Checks the admin layer's pure functions against data tables. It covers which action a tree key
 * starts and the level each action has under a server. It also checks which keys count as server
 * or camera nodes or open on a drop, how command URLs are built from a server record, and how the
 * clock parameter is formatted. The last groups cover which password-change replies are accepted
 * and how coded list nodes split into fields. Every test calls the functions directly, with no
 * network or tree.
 */
#include "admin/CommandCatalogue.h"
#include "admin/NodeAction.h"
#include "protocol/Encodings.h"
#include "servers/ServerRecord.h"

#include <QtTest>

using namespace ksbcc;

// Lets NodeAction serve as a QTest data column and QFETCH type.
Q_DECLARE_METATYPE(ksbcc::NodeAction)

class tst_AdminCommands : public QObject
{
    Q_OBJECT
private slots:
    void dispatchRow_data();
    void dispatchRow();
    void serverNodeLevels();
    void clickDropAndMenuKeys();
    void commandUrls_data();
    void commandUrls();
    void clockParameter_data();
    void clockParameter();
    void passwordReply_data();
    void passwordReply();
    void listNodes();
};

void tst_AdminCommands::dispatchRow_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<NodeAction>("action");

    // The plain server key that a server node carries; the prefixed rows build their keys on it.
    const QString k = serverKey({QStringLiteral("10.0.0.2:1001"), QStringLiteral("admin"), QStringLiteral("pw")});
    // Camera, alert, output and input keys carry a three-letter prefix plus the codes of a
    // tab-separated report line.
    const QString camLine = QLatin1String("CAM") + TextToCodes(QStringLiteral("CAM:1\tGate\thttp://x/live/1"));

    QTest::newRow("1 map") << (QLatin1String("MAP") + k) << NodeAction::Map;
    QTest::newRow("2 server") << k << NodeAction::ServerGrid;
    QTest::newRow("3 camera") << camLine << NodeAction::Camera;
    QTest::newRow("4 admin password") << (QLatin1String("ADP") + k) << NodeAction::AdminPassword;
    QTest::newRow("5 message") << (QLatin1String("MSG") + k) << NodeAction::Message;
    QTest::newRow("6 alert") << (QLatin1String("ALT") + TextToCodes(QStringLiteral("ALT:7\tFire"))) << NodeAction::Alert;
    QTest::newRow("7 alert engine") << (QLatin1String("ALE") + k) << NodeAction::AlertEngine;
    QTest::newRow("8 output") << (QLatin1String("OUT") + TextToCodes(QStringLiteral("HWO:2\tSiren\t0"))) << NodeAction::Output;
    QTest::newRow("9 reboot") << (QLatin1String("SET_REBOOT") + k) << NodeAction::Reboot;
    QTest::newRow("10 clock") << (QLatin1String("SET_CLOCK") + k) << NodeAction::Clock;
    QTest::newRow("11 power off") << (QLatin1String("SET_POWEROFF") + k) << NodeAction::PowerOff;
    QTest::newRow("12 exit") << (QLatin1String("SET_EXIT") + k) << NodeAction::ExitApp;
    QTest::newRow("13 start-up log") << (QLatin1String("SOFT_STL") + k) << NodeAction::StartLog;
    QTest::newRow("14 8+1") << QStringLiteral("multi_81big") << NodeAction::Grid8_1;
    QTest::newRow("15 2x2") << QStringLiteral("multi_2x2") << NodeAction::Grid2x2;
    QTest::newRow("16 3x3") << QStringLiteral("multi_3x3") << NodeAction::Grid3x3;
    QTest::newRow("17 4x4") << QStringLiteral("multi_4x4") << NodeAction::Grid4x4;
    QTest::newRow("18 5x5") << QStringLiteral("multi_5x5") << NodeAction::Grid5x5;
    QTest::newRow("19 6x6") << QStringLiteral("multi_6x6") << NodeAction::Grid6x6;

    // Rows 9-13 look at the first characters only, rows 14-19 at the whole key.
    QTest::newRow("reboot + anything") << QStringLiteral("SET_REBOOTxyz") << NodeAction::Reboot;
    QTest::newRow("start-up log bare") << QStringLiteral("SOFT_STL") << NodeAction::StartLog;
    QTest::newRow("2x2 + one more") << QStringLiteral("multi_2x2x") << NodeAction::None;
    QTest::newRow("81big cut short") << QStringLiteral("multi_81bi") << NodeAction::None;
    // SET_CLOC is one character short of SET_CLOCK, so prefix rows still need the whole prefix.
    QTest::newRow("clock cut short") << QStringLiteral("SET_CLOC") << NodeAction::None;
    // Puts lower-case srv in place of the key's first three characters. No match follows, so
    // prefixes compare case-sensitively.
    QTest::newRow("case matters") << (QLatin1String("srv") + k.mid(3)) << NodeAction::None;

    // Group, information and input nodes do nothing.
    for (const char *prefix : {"GCA", "ALR", "SET", "HWI", "HWO", "GPS", "GPS_LAT", "NET", "NET_IP", "USERS", "ADM",
                               "SOFT", "SOFT_NAME", "SOFT_VERSION", "HARD_RAM", "HARD_UPS"})
        QTest::newRow(prefix) << (QLatin1String(prefix) + k) << NodeAction::None;
    // An input line keyed with INP does nothing, unlike an output line keyed with OUT.
    QTest::newRow("input") << (QLatin1String("INP") + TextToCodes(QStringLiteral("HWI:1\tDoor\t1"))) << NodeAction::None;
    QTest::newRow("root") << QStringLiteral("root") << NodeAction::None;
    QTest::newRow("multi_view") << QStringLiteral("multi_view") << NodeAction::None;
    QTest::newRow("empty") << QString() << NodeAction::None;
    // Two characters are too short to match any prefix.
    QTest::newRow("two letters") << QStringLiteral("SR") << NodeAction::None;
}

void tst_AdminCommands::dispatchRow()
{
    QFETCH(QString, key);
    QFETCH(NodeAction, action);
    QCOMPARE(actionForKey(key), action);
}

void tst_AdminCommands::serverNodeLevels()
{
    // ServerGrid is level 0, Map and Message are level 1, and the other server-bound actions are
    // level 2. None and the grid-layout actions, whose keys carry no server key, give -1.
    QCOMPARE(serverNodeLevel(NodeAction::ServerGrid), 0);
    QCOMPARE(serverNodeLevel(NodeAction::Map), 1);
    QCOMPARE(serverNodeLevel(NodeAction::Message), 1);
    for (NodeAction a : {NodeAction::Camera, NodeAction::AdminPassword, NodeAction::Alert, NodeAction::AlertEngine,
                         NodeAction::Output, NodeAction::Reboot, NodeAction::Clock, NodeAction::PowerOff,
                         NodeAction::ExitApp, NodeAction::StartLog})
        QCOMPARE(serverNodeLevel(a), 2);
    for (NodeAction a : {NodeAction::None, NodeAction::Grid8_1, NodeAction::Grid6x6}) {
        QCOMPARE(serverNodeLevel(a), -1);
    }
    // Only grid actions map to a GridKind. Grid8_1 maps to Grid8_1big, and ServerGrid maps to
    // none.
    QCOMPARE(gridKindForAction(NodeAction::Grid8_1), std::optional<GridKind>(GridKind::Grid8_1big));
    QCOMPARE(gridKindForAction(NodeAction::Grid5x5), std::optional<GridKind>(GridKind::Grid5x5));
    QVERIFY(!gridKindForAction(NodeAction::ServerGrid));
}

void tst_AdminCommands::clickDropAndMenuKeys()
{
    // A server node key starts with SRV. The same text behind GCA is a group key, not a server
    // key.
    QVERIFY(isServerNodeKey(QStringLiteral("SRV065")));
    QVERIFY(!isServerNodeKey(QStringLiteral("GCASRV065")));
    QVERIFY(isCameraNodeKey(QStringLiteral("CAM067")));
    QVERIFY(!isCameraNodeKey(QStringLiteral("GCASRV065")));
    QVERIFY(dropOpensNode(QStringLiteral("CAM067")));
    QVERIFY(dropOpensNode(QStringLiteral("SRV065")));
    QVERIFY(dropOpensNode(QStringLiteral("multi_2x2")));
    // Five letters are enough for a drop, unlike a double-click.
    QVERIFY(dropOpensNode(QStringLiteral("multi_view")));
    // An alarm group key and the root key do not open on a drop.
    QVERIFY(!dropOpensNode(QStringLiteral("ALRSRV065")));
    QVERIFY(!dropOpensNode(QStringLiteral("root")));
}

void tst_AdminCommands::commandUrls_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("url");
    // The expected base is the address, then the user and password between slashes, still
    // unescaped (the space and % stay as they are), then the command text.
    const QString base = QStringLiteral("http://10.0.0.2:1001/$openlogin/admin/p w%/kws_sorbelin$");
    QTest::newRow("reboot") << Commands::reboot() << (base + QLatin1String("reboot"));
    QTest::newRow("shutdown") << Commands::shutdown() << (base + QLatin1String("shutdown"));
    QTest::newRow("exit") << Commands::exitApp() << (base + QLatin1String("exitapp"));
    QTest::newRow("arm") << Commands::alertEngine(true) << (base + QLatin1String("arm"));
    QTest::newRow("disarm") << Commands::alertEngine(false) << (base + QLatin1String("disarm"));
    // The output number and the new state are joined with '+'. For example, output 2 switched to 1
    // gives output=2+1.
    QTest::newRow("output") << Commands::switchOutput(QStringLiteral("2"), QStringLiteral("1"))
                            << (base + QLatin1String("output=2+1"));
    QTest::newRow("password") << Commands::changePassword(QStringLiteral("new pw"))
                              << (base + QLatin1String("chgadmp=new pw"));
    QTest::newRow("message") << Commands::message(QStringLiteral("hello there"))
                             << (base + QLatin1String("message?msg=hello there&Send=Send+Message"));
    QTest::newRow("alert") << Commands::activateAlert(QStringLiteral("7")) << (base + QLatin1String("activatealert=7"));
    // setTime() ends at settime=, with no time digits of its own.
    QTest::newRow("clock") << Commands::setTime() << (base + QLatin1String("settime="));
    QTest::newRow("start-up log") << Commands::startLog() << (base + QLatin1String("startlog.txt"));
    QTest::newRow("device") << Commands::startDevice(QStringLiteral("2")) << (base + QLatin1String("startdevice=2"));
}

void tst_AdminCommands::commandUrls()
{
    QFETCH(QString, command);
    QFETCH(QString, url);
    // Credentials go in as they are: escaping is the HTTP layer's business.
    const ServerRecord server{QStringLiteral("10.0.0.2:1001"), QStringLiteral("admin"), QStringLiteral("p w%")};
    QCOMPARE(Commands::commandUrl(server, command), url);
}

void tst_AdminCommands::clockParameter_data()
{
    QTest::addColumn<QDateTime>("when");
    QTest::addColumn<QString>("digits");
    // Fourteen digits, yyyyMMddhhmmss, each field zero-padded. 07:08:09 on 5 March 2024 gives
    // 20240305070809, and year 999 becomes 0999.
    QTest::newRow("padded fields") << QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9)) << QStringLiteral("20240305070809");
    QTest::newRow("year end") << QDateTime(QDate(2025, 12, 31), QTime(23, 59, 58)) << QStringLiteral("20251231235958");
    QTest::newRow("midnight") << QDateTime(QDate(2026, 1, 1), QTime(0, 0)) << QStringLiteral("20260101000000");
    QTest::newRow("short year") << QDateTime(QDate(999, 1, 2), QTime(3, 4, 5)) << QStringLiteral("09990102030405");
}

void tst_AdminCommands::clockParameter()
{
    QFETCH(QDateTime, when);
    QFETCH(QString, digits);
    QCOMPARE(Commands::clockParameter(when), digits);
}

void tst_AdminCommands::passwordReply_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<bool>("accepted");
    // A reply passes once spaces and CR LF pairs are dropped and the rest equals OK exactly, so
    // "O\r\nK\r\n" passes. A lone LF, a tab, lower case, error text or an empty reply from a
    // failed request all fail.
    QTest::newRow("plain") << QStringLiteral("OK") << true;
    QTest::newRow("CR LF after") << QStringLiteral("OK\r\n") << true;
    QTest::newRow("spaced out") << QStringLiteral("  O K  ") << true;
    QTest::newRow("split by CR LF") << QStringLiteral("O\r\nK\r\n") << true;
    QTest::newRow("lower case") << QStringLiteral("ok") << false;
    QTest::newRow("empty (failed request)") << QString() << false;
    QTest::newRow("lone LF stays") << QStringLiteral("OK\n") << false;
    QTest::newRow("tab stays") << QStringLiteral("OK\t") << false;
    QTest::newRow("error text") << QStringLiteral("NOT OK") << false;
}

void tst_AdminCommands::passwordReply()
{
    QFETCH(QString, reply);
    QFETCH(bool, accepted);
    QCOMPARE(Commands::passwordChangeAccepted(reply), accepted);
}

void tst_AdminCommands::listNodes()
{
    // listNodeFields drops the prefix, decodes the codes, removes the type and colon, and splits
    // at tabs, keeping extra fields as well.
    const QString out = QLatin1String("OUT") + TextToCodes(QStringLiteral("HWO:2\tSiren\t0\textra"));
    QCOMPARE(listNodeFields(out),
             QStringList({QStringLiteral("2"), QStringLiteral("Siren"), QStringLiteral("0"), QStringLiteral("extra")}));
    // Switching keeps three fields and writes the new state.
    QCOMPARE(outputNodeKey(QStringLiteral("2"), QStringLiteral("Siren"), QStringLiteral("1")),
             QLatin1String("OUT") + TextToCodes(QStringLiteral("HWO:2\tSiren\t1")));
    const QString cam = QLatin1String("CAM") + TextToCodes(QStringLiteral("CAM:4\tYard\thttp://10.0.0.2:1001/live/4"));
    const QStringList fields = listNodeFields(cam);
    QCOMPARE(fields.value(0), QStringLiteral("4"));
    QCOMPARE(fields.value(1), QStringLiteral("Yard"));
    QCOMPARE(fields.value(2), QStringLiteral("http://10.0.0.2:1001/live/4"));
    // reconnectUrl appends /user:password and then ?reconnect to the camera's stream address.
    QCOMPARE(Commands::reconnectUrl(fields.value(2), QStringLiteral("admin"), QStringLiteral("pw")),
             QStringLiteral("http://10.0.0.2:1001/live/4/admin:pw?reconnect"));
}

QTEST_GUILESS_MAIN(tst_AdminCommands)
#include "tst_admincommands.moc"
