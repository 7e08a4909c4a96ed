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
    void screenNumbers_data();
    void screenNumbers();
    void helpAndVersionTexts();
    void journal();
};

void tst_StartOptions::parse_data()
{
    using A = StartOptions::Action;
    QTest::addColumn<QStringList>("arguments"); // after the program name
    QTest::addColumn<A>("action");
    QTest::addColumn<QString>("viewerFile");
    QTest::addColumn<QStringList>("windowSets"); // "name", "name@screen", a trailing "!" for full screen
    QTest::addColumn<int>("screen");
    QTest::addColumn<bool>("fullScreen");

    const QStringList none;
    QTest::newRow("nothing") << QStringList{} << A::Run << "" << none << 0 << false;
    QTest::newRow("viewer file") << QStringList{"/srv/views/lobby.kvf"} << A::Run << "/srv/views/lobby.kvf" << none << 0 << false;
    // The words of an unquoted path with blanks make one path again.
    QTest::newRow("path in words") << QStringList{"/srv/night", "shift.kvf"} << A::Run << "/srv/night shift.kvf" << none << 0 << false;
    QTest::newRow("path in quotes") << QStringList{"\"/srv/night shift.kvf\""} << A::Run << "/srv/night shift.kvf" << none << 0 << false;
    QTest::newRow("quoted path in words") << QStringList{"\"/srv/night", "shift.kvf\""} << A::Run << "/srv/night shift.kvf" << none << 0 << false;
    QTest::newRow("a lone quote stays") << QStringList{"\""} << A::Run << "\"" << none << 0 << false;
    QTest::newRow("path that looks like an option") << QStringList{"--", "-odd.kvf"} << A::Run << "-odd.kvf" << none << 0 << false;
    QTest::newRow("window set") << QStringList{"--window-set", "Lobby"} << A::Run << "" << QStringList{"Lobby"} << 0 << false;
    QTest::newRow("window set with =") << QStringList{"--window-set=Night shift"} << A::Run << "" << QStringList{"Night shift"} << 0 << false;
    QTest::newRow("full screen") << QStringList{"--fullscreen"} << A::Run << "" << none << 0 << true;
    QTest::newRow("all together") << QStringList{"--fullscreen", "--window-set", "Gate", "/v/a.kvf"} << A::Run << "/v/a.kvf" << QStringList{"Gate"} << 0 << true;
    QTest::newRow("options after the file") << QStringList{"/v/a.kvf", "--fullscreen"} << A::Run << "/v/a.kvf" << none << 0 << true;
    QTest::newRow("set on a screen, full screen") << QStringList{"--window-set", "Gate", "--screen", "2", "--fullscreen"} << A::Run << "" << QStringList{"Gate@2!"} << 0 << false;
    QTest::newRow("a wall in one command")
        << QStringList{"--window-set", "Gate", "--screen", "1", "--fullscreen", "--window-set=Yard", "--screen=2",
                       "--window-set", "Dock", "--fullscreen", "--screen", "4"}
        << A::Run << "" << QStringList{"Gate@1!", "Yard@2", "Dock@4!"} << 0 << false;
    QTest::newRow("two sets in the main window") << QStringList{"--window-set", "A", "--window-set", "B"} << A::Run << "" << QStringList{"A", "B"} << 0 << false;
    QTest::newRow("viewer file on a screen") << QStringList{"--screen", "3", "/v/a.kvf"} << A::Run << "/v/a.kvf" << none << 3 << false;
    QTest::newRow("main window on a screen, then a set") << QStringList{"--screen", "2", "--window-set", "A", "--screen", "1"} << A::Run << "" << QStringList{"A@1"} << 2 << false;
    QTest::newRow("help") << QStringList{"--help"} << A::Help << "" << none << 0 << false;
    QTest::newRow("short help") << QStringList{"-h"} << A::Help << "" << none << 0 << false;
    QTest::newRow("help with Qt's options") << QStringList{"--help-all"} << A::Help << "" << none << 0 << false;
    QTest::newRow("help wins over a file") << QStringList{"/v/a.kvf", "--help"} << A::Help << "" << none << 0 << false;
    QTest::newRow("version") << QStringList{"--version"} << A::Version << "" << none << 0 << false;
    QTest::newRow("unknown option") << QStringList{"--fulscreen"} << A::Error << "" << none << 0 << false;
    QTest::newRow("window set without a name") << QStringList{"--window-set"} << A::Error << "" << none << 0 << false;
    QTest::newRow("window set outside the folder") << QStringList{"--window-set", "../servers"} << A::Error << "" << none << 0 << false;
    QTest::newRow("empty window set name") << QStringList{"--window-set="} << A::Error << "" << none << 0 << false;
    QTest::newRow("second set outside the folder") << QStringList{"--window-set", "A", "--window-set", "a/b"} << A::Error << "" << none << 0 << false;
    QTest::newRow("screen without a number") << QStringList{"--screen"} << A::Error << "" << none << 0 << false;
    QTest::newRow("screen zero") << QStringList{"--window-set", "A", "--screen", "0"} << A::Error << "" << none << 0 << false;
    QTest::newRow("screen negative") << QStringList{"--window-set", "A", "--screen=-1"} << A::Error << "" << none << 0 << false;
    QTest::newRow("screen is a name") << QStringList{"--window-set", "A", "--screen", "left"} << A::Error << "" << none << 0 << false;
    QTest::newRow("two screens for one set") << QStringList{"--window-set", "A", "--screen", "1", "--screen", "2"} << A::Error << "" << none << 0 << false;
}

void tst_StartOptions::parse()
{
    QFETCH(QStringList, arguments);
    QFETCH(StartOptions::Action, action);
    QFETCH(QString, viewerFile);
    QFETCH(QStringList, windowSets);
    QFETCH(int, screen);
    QFETCH(bool, fullScreen);
    const StartOptions options = parseStartOptions(QStringList{QStringLiteral("ksbcc")} + arguments);
    QCOMPARE(options.action, action);
    if (action == StartOptions::Action::Error) {
        QVERIFY(!options.text.isEmpty());
        return;
    }
    QCOMPARE(options.viewerFile, viewerFile);
    QStringList sets;
    for (const WindowSetStart &set : options.windowSets)
        sets << set.name + (set.screen ? QStringLiteral("@%1").arg(set.screen) : QString()) + (set.fullScreen ? "!" : "");
    QCOMPARE(sets, windowSets);
    QCOMPARE(options.screen, screen);
    QCOMPARE(options.fullScreen, fullScreen);
}

void tst_StartOptions::screenNumbers_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("screens"); // monitors the display has
    QTest::addColumn<bool>("fits");

    QTest::newRow("no screen asked") << QStringList{"--window-set", "A"} << 1 << true;
    QTest::newRow("last screen") << QStringList{"--window-set", "A", "--screen", "4"} << 4 << true;
    QTest::newRow("one past the last") << QStringList{"--window-set", "A", "--screen", "1", "--window-set", "B", "--screen", "3"} << 2 << false;
    QTest::newRow("viewer beyond") << QStringList{"--screen", "2", "/v/a.kvf"} << 1 << false;
}

void tst_StartOptions::screenNumbers()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, screens);
    QFETCH(bool, fits);
    const StartOptions options = parseStartOptions(QStringList{QStringLiteral("ksbcc")} + arguments);
    QCOMPARE(options.action, StartOptions::Action::Run);
    const QString problem = screenNumberProblem(options, screens);
    QCOMPARE(problem.isEmpty(), fits);
    if (!fits)
        QVERIFY2(problem.contains(QString::number(screens)), qPrintable(problem));
}

// --journal goes with any other option and leaves the viewer file as it is.
void tst_StartOptions::journal()
{
    const StartOptions o = parseStartOptions({"ksbcc", "--journal", "postgresql://ops@db.site/ksbcc", "/v/a.kvf"});
    QCOMPARE(o.action, StartOptions::Action::Run);
    QCOMPARE(o.journal, QStringLiteral("postgresql://ops@db.site/ksbcc"));
    QCOMPARE(o.viewerFile, QStringLiteral("/v/a.kvf"));
    QCOMPARE(parseStartOptions({"ksbcc"}).journal, QString());
}

void tst_StartOptions::helpAndVersionTexts()
{
    const QString help = parseStartOptions({QStringLiteral("/opt/bin/ksbcc"), QStringLiteral("--help")}).text;
    QVERIFY2(help.startsWith(QLatin1String("Usage: ksbcc [options] [file]")), qPrintable(help));
    for (const char *word : {"--window-set <name>", "--screen <n>", "--fullscreen", "--version", "[file]"})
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
