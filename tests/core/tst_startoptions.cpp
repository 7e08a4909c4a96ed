// The program's command line: options, the viewer file that is left over, and bad input.
#include "support/StartOptions.h"

#include <QtTest>

using namespace ksbcc;

Q_DECLARE_METATYPE(StartOptions::Action)

class tst_StartOptions : public QObject
{
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void helpAndVersionTexts();
};

void tst_StartOptions::parse_data()
{
    using A = StartOptions::Action;
    QTest::addColumn<QStringList>("arguments"); // after the program name
    QTest::addColumn<A>("action");
    QTest::addColumn<QString>("viewerFile");
    QTest::addColumn<QString>("windowSet");
    QTest::addColumn<bool>("fullScreen");

    QTest::newRow("nothing") << QStringList{} << A::Run << "" << "" << false;
    QTest::newRow("viewer file") << QStringList{"/srv/views/lobby.kvf"} << A::Run << "/srv/views/lobby.kvf" << "" << false;
    // The words of an unquoted path with blanks make one path again.
    QTest::newRow("path in words") << QStringList{"/srv/night", "shift.kvf"} << A::Run << "/srv/night shift.kvf" << "" << false;
    QTest::newRow("path in quotes") << QStringList{"\"/srv/night shift.kvf\""} << A::Run << "/srv/night shift.kvf" << "" << false;
    QTest::newRow("quoted path in words") << QStringList{"\"/srv/night", "shift.kvf\""} << A::Run << "/srv/night shift.kvf" << "" << false;
    QTest::newRow("a lone quote stays") << QStringList{"\""} << A::Run << "\"" << "" << false;
    QTest::newRow("path that looks like an option") << QStringList{"--", "-odd.kvf"} << A::Run << "-odd.kvf" << "" << false;
    QTest::newRow("window set") << QStringList{"--window-set", "Lobby"} << A::Run << "" << "Lobby" << false;
    QTest::newRow("window set with =") << QStringList{"--window-set=Night shift"} << A::Run << "" << "Night shift" << false;
    QTest::newRow("full screen") << QStringList{"--fullscreen"} << A::Run << "" << "" << true;
    QTest::newRow("all together") << QStringList{"--fullscreen", "--window-set", "Gate", "/v/a.kvf"} << A::Run << "/v/a.kvf" << "Gate" << true;
    QTest::newRow("options after the file") << QStringList{"/v/a.kvf", "--fullscreen"} << A::Run << "/v/a.kvf" << "" << true;
    QTest::newRow("help") << QStringList{"--help"} << A::Help << "" << "" << false;
    QTest::newRow("short help") << QStringList{"-h"} << A::Help << "" << "" << false;
    QTest::newRow("help with Qt's options") << QStringList{"--help-all"} << A::Help << "" << "" << false;
    QTest::newRow("help wins over a file") << QStringList{"/v/a.kvf", "--help"} << A::Help << "" << "" << false;
    QTest::newRow("version") << QStringList{"--version"} << A::Version << "" << "" << false;
    QTest::newRow("unknown option") << QStringList{"--fulscreen"} << A::Error << "" << "" << false;
    QTest::newRow("window set without a name") << QStringList{"--window-set"} << A::Error << "" << "" << false;
    QTest::newRow("window set outside the folder") << QStringList{"--window-set", "../servers"} << A::Error << "" << "../servers" << false;
    QTest::newRow("empty window set name") << QStringList{"--window-set="} << A::Error << "" << "" << false;
    QTest::newRow("two window sets") << QStringList{"--window-set", "A", "--window-set", "B"} << A::Error << "" << "B" << false;
}

void tst_StartOptions::parse()
{
    QFETCH(QStringList, arguments);
    QFETCH(StartOptions::Action, action);
    QFETCH(QString, viewerFile);
    QFETCH(QString, windowSet);
    QFETCH(bool, fullScreen);
    const StartOptions options = parseStartOptions(QStringList{QStringLiteral("ksbcc")} + arguments);
    QCOMPARE(options.action, action);
    if (action == StartOptions::Action::Error) {
        QVERIFY(!options.text.isEmpty());
        return;
    }
    QCOMPARE(options.viewerFile, viewerFile);
    QCOMPARE(options.windowSet, windowSet);
    QCOMPARE(options.fullScreen, fullScreen);
}

void tst_StartOptions::helpAndVersionTexts()
{
    const QString help = parseStartOptions({QStringLiteral("/opt/bin/ksbcc"), QStringLiteral("--help")}).text;
    QVERIFY2(help.startsWith(QLatin1String("Usage: ksbcc [options] [file]")), qPrintable(help));
    for (const char *word : {"--window-set <name>", "--fullscreen", "--version", "[file]"})
        QVERIFY2(help.contains(QLatin1String(word)), word);
    const QString version = parseStartOptions({QStringLiteral("ksbcc"), QStringLiteral("--version")}).text;
    QVERIFY(QRegularExpression(QStringLiteral(" Version \\d+\\.\\d\\d\\.\\d+$")).match(version).hasMatch());
    QCOMPARE(parseStartOptions({QStringLiteral("ksbcc"), QStringLiteral("--fulscreen")}).text,
             QStringLiteral("Unknown option 'fulscreen'."));
    // An empty argument list (no program name) parses as no arguments.
    QCOMPARE(parseStartOptions({}).action, StartOptions::Action::Run);
}

QTEST_GUILESS_MAIN(tst_StartOptions)
#include "tst_startoptions.moc"
