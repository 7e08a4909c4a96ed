/*
 * Runs the built ksbcc-cli as a child process and checks its exit status, standard output and
 * standard error. The inputs are simulated servers from fleetsim, fixture files, and files written
 * into a fresh temporary home. init gives every test function its own KSBCC_HOME and data folder
 * and removes the lookup URL and password variables, so nothing carries over from the caller's
 * environment or from an earlier test. A test that needs KSBCC_PASSWORD or KSBCC_LOOKUP_URL edits
 * m_env before calling cli. cli waits for the program to finish while spinning an event loop,
 * because the simulated servers live on this thread and must keep answering. The watch tests start
 * their own QProcess, since watch never exits on its own, and collect whole output lines as they
 * arrive.
 */
#include "../TestCertificates.h"
#include "Fleet.h"
#include "SimServer.h"
#include "events/SqliteEventStore.h"
#include "support/Version.h"
#include "support/Files.h"

#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <fcntl.h>
#include <sys/resource.h>
#include <pty.h>
#include <unistd.h>

namespace {

// Outcome of one program run. code is -1 when the program could not be started or had to be killed
// after the minute. It is -2 when the program ended abnormally, for example by a crash. out and
// err hold everything written to standard output and standard error.
struct Run
{
    int code = -1;
    QByteArray out;
    QByteArray err;
};

// Full path of a file in the session fixture folder. KSBCC_TEST_DATA must be a string literal,
// because it is joined to "/session/" at compile time inside QStringLiteral.
QString fixture(const QString &name)
{
    return QStringLiteral(KSBCC_TEST_DATA "/session/") + name;
}

// Parses the whole reply as one JSON document and returns its object. Text that is not JSON logs a
// warning with its first 200 bytes and yields an empty object. A top-level array also yields an
// empty object. Later value() look-ups then return defaults, so the QCOMPAREs that follow report
// the failure rather than this helper.
QJsonObject jsonObject(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        qWarning() << "not JSON:" << error.errorString() << bytes.left(200);
    return doc.object();
}

// The text without its loopback addresses: a test server's port may hold any digits ("404").
QByteArray withoutAddresses(const QByteArray &text)
{
    static const QRegularExpression address(QStringLiteral("127\\.0\\.0\\.1:[0-9]+"));
    return QString::fromUtf8(text).remove(address).toUtf8();
}

} // namespace

// Runs the real ksbcc-cli as a process against the simulated fleet and fixture files.
class tst_Cli : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls init before each test function and before each data row, so every run starts
    // from an empty home.
    void init();
    void textConversions_data();
    void textConversions();
    void usageErrors_data();
    void usageErrors();
    void helpOnEverySubcommand_data();
    void helpOnEverySubcommand();
    void version_data();
    void version();
    void serversListAddRemove();
    void serversReadsDesktopFile();
    void serversLeaveUnreadableFileAlone_data();
    void serversLeaveUnreadableFileAlone();
    void showFixtures_data();
    void showFixtures();
    void showJsonAndPasswords();
    void showBadFiles_data();
    void showBadFiles();
    void query();
    void queryReasons_data();
    void queryReasons();
    void refresh();
    void send();
    void httpsCertificates();
    void treeOfAnUnreadableList();
    void watchOnce_data();
    void watchOnce();
    void watchFollowsAServerDownAndUp();
    void watchTakesInAnEditedList();
    void watchPrintsEveryChange_data();
    void watchPrintsEveryChange();
    void eventsReadsTheJournal();
    void passwordSources_data();
    void passwordSources();
    void passwordPromptWithoutEcho();
    void serverTextsEscaped();
    void viewerFileOfBlankLines_data();
    void viewerFileOfBlankLines();
    void newPasswordOffTheCommandLine_data();
    void newPasswordOffTheCommandLine();
    void logLevels_data();
    void logLevels();

private:
    // Runs the program with args, writes input to its standard input and then closes it, and waits
    // up to a minute. See Run for the codes a failed start or timeout leaves.
    Run cli(const QStringList &args, const QByteArray &input = QByteArray());

    // Replaced by init for each test. Destroying the previous QTemporaryDir also removes the
    // previous test's folder.
    std::unique_ptr<QTemporaryDir> m_home;
    // Environment given to every child process the test starts. A test may add or remove variables
    // after init, and those changes apply to every later cli call within the same test.
    QProcessEnvironment m_env;
};

Run tst_Cli::cli(const QStringList &args, const QByteArray &input)
{
    // Starts with code -1, so a run that never started fails any exit-code comparison instead of
    // passing by accident.
    Run run;
    QProcess p;
    p.setProcessEnvironment(m_env);
    // KSBCC_CLI_PATH is fixed at build time, so the tests always run the freshly built program and
    // never one found on PATH.
    p.start(QStringLiteral(KSBCC_CLI_PATH), args);
    // A program that cannot start returns at once with code -1, so the test fails quickly rather
    // than waiting out the minute.
    if (!p.waitForStarted(10000)) {
        qWarning() << "cannot start" << KSBCC_CLI_PATH;
        return run;
    }
    // The input is written whole and the channel is closed. A program reading standard input to
    // its end therefore sees end of file. With empty input the channel closes at once, which the
    // "stdin empty" password rows rely on.
    p.write(input);
    p.closeWriteChannel();
    // The fleet lives on this thread's event loop: wait in a loop, never block it.
    QEventLoop loop;
    // finished ends the wait and the 60 s single shot caps it. The state check afterwards tells
    // which of the two ended the loop.
    connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    // The program may already have finished before the connection was made. exec would then wait
    // for a signal that was already sent, and only the one-minute cap would end the loop.
    if (p.state() != QProcess::NotRunning)
        loop.exec();
    // Still running after the cap: the program is killed, given at most 5 s to be reaped, and
    // reported with code -1.
    if (p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished(5000);
        qWarning() << "ksbcc-cli did not finish:" << args;
        return run;
    }
    // A crash or kill shows as -2, a value no normal exit status in these tests uses.
    run.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    // Both channels are read only after exit. QProcess buffers them until then, so all of a large
    // output is held in memory here.
    run.out = p.readAllStandardOutput();
    run.err = p.readAllStandardError();
    return run;
}

void tst_Cli::init()
{
    // Assigning a new unique_ptr destroys the old QTemporaryDir, which deletes the previous home
    // folder and everything in it.
    m_home = std::make_unique<QTemporaryDir>();
    // Starting again from the process environment discards any variable an earlier test added to
    // m_env.
    m_env = QProcessEnvironment::systemEnvironment();
    m_env.insert(QStringLiteral("KSBCC_HOME"), m_home->path());
    // The log goes to the per-user data folder, not to the program folder.
    m_env.insert(QStringLiteral("XDG_DATA_HOME"), m_home->filePath(QStringLiteral("data")));
    // Without these removals, a lookup URL or password set by whoever runs the tests would change
    // how addresses are resolved and where passwords come from.
    m_env.remove(QStringLiteral("KSBCC_LOOKUP_URL"));
    m_env.remove(QStringLiteral("KSBCC_PASSWORD"));
}

void tst_Cli::textConversions_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("output");

    // Each row pipes the input bytes through the subcommand and expects exactly these output
    // bytes, with no newline added. The codes rows expect three digits per input byte, so three
    // bytes give nine digits.
    QTest::newRow("codes encode") << QStringList{"codes", "encode"} << QByteArray("AB\xff") << QByteArray("065066255");
    QTest::newRow("codes decode") << QStringList{"codes", "decode"} << QByteArray("065066228") << QByteArray("AB\xe4");
    // A last group shorter than three digits is still read as a number, so five digits give two
    // bytes.
    QTest::newRow("codes decode short group") << QStringList{"codes", "decode"} << QByteArray("06566")
                                              << QByteArray("A\x42");
    // Encoding works on raw bytes, including a non-ASCII byte and a CR LF, and encodes the whole
    // input as it came.
    QTest::newRow("base64 encode bytes") << QStringList{"base64", "encode"} << QByteArray("p\xe4ss\r\n")
                                         << QByteArray("cORzcw0K");
    QTest::newRow("base64 decode") << QStringList{"base64", "decode"} << QByteArray("aGk=") << QByteArray("hi");
    // Empty input gives empty output, not even a line end.
    QTest::newRow("base64 empty") << QStringList{"base64", "encode"} << QByteArray() << QByteArray();
    // A '+' becomes a space and each %XX becomes its byte. The row also pins how an escape with a
    // non-hex second character is read: "%4G" gives a single 0x04 byte.
    QTest::newRow("urldecode") << QStringList{"urldecode"} << QByteArray("a+b%41%4G") << QByteArray("a bA\x04");
    // A '%' at the very end gives a NUL byte. The explicit length 2 keeps that NUL in the expected
    // array, which a plain literal would cut off.
    QTest::newRow("urldecode trailing %") << QStringList{"urldecode"} << QByteArray("x%") << QByteArray("x\0", 2);
    // --json wraps the result in an indented object with a trailing newline, and the comparison is
    // byte for byte.
    QTest::newRow("json") << QStringList{"base64", "encode", "--json"} << QByteArray("hi")
                          << QByteArray("{\n    \"result\": \"aGk=\"\n}\n");
}

void tst_Cli::textConversions()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, output);
    const Run r = cli(args, input);
    // Success here means exit 0, exactly the expected bytes, and nothing at all on standard error.
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out, output);
    QCOMPARE(r.err, QByteArray());
}

void tst_Cli::usageErrors_data()
{
    QTest::addColumn<QStringList>("args");
    // Each row is a wrong use of the program: a missing or extra argument, an unknown word or
    // option, or an out-of-range number. Every row must fail in the same way.
    QTest::newRow("no command") << QStringList{};
    QTest::newRow("unknown command") << QStringList{"frobnicate"};
    QTest::newRow("codes sideways") << QStringList{"codes", "sideways"};
    QTest::newRow("codes without direction") << QStringList{"codes"};
    QTest::newRow("unknown option") << QStringList{"show", "--colour", "x"};
    // init removed KSBCC_PASSWORD, so an address and a user alone leave no password source and
    // this counts as a short command.
    QTest::newRow("servers add short") << QStringList{"servers", "add", "127.0.0.1:1", "admin"};
    QTest::newRow("servers list extra") << QStringList{"servers", "list", "x"};
    QTest::newRow("query short") << QStringList{"query", "127.0.0.1:1"};
    QTest::newRow("query bad timeout") << QStringList{"query", "127.0.0.1:1", "a", "b", "--timeout", "soon"};
    QTest::newRow("send short") << QStringList{"send", "127.0.0.1:1", "a", "b"};
    QTest::newRow("refresh extra") << QStringList{"refresh", "now"};
    // A timeout of -1 and an interval of 0 parse as numbers but are out of range, and both are
    // still usage errors.
    QTest::newRow("tree bad timeout") << QStringList{"tree", "--timeout", "-1"};
    QTest::newRow("watch bad interval") << QStringList{"watch", "--interval", "0"};
    // With an empty home there is no list. Without --once this exits 2, whereas the watchOnce row
    // "no servers" exits 3.
    QTest::newRow("watch no servers") << QStringList{"watch"};
}

void tst_Cli::usageErrors()
{
    QFETCH(QStringList, args);
    const Run r = cli(args);
    // Usage errors exit 2, leave standard output empty, and write exactly one line to standard
    // error that starts with the program name.
    QCOMPARE(r.code, 2);
    QCOMPARE(r.out, QByteArray());
    QVERIFY(r.err.startsWith("ksbcc-cli: "));
    QCOMPARE(r.err.count('\n'), 1);
}

void tst_Cli::helpOnEverySubcommand_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("usage");
    // --help alone prints the overview. Each subcommand's --help must start with its own usage
    // line, built here from the subcommand's name.
    QTest::newRow("top") << QStringList{"--help"} << QByteArray("Usage: ksbcc-cli COMMAND");
    // Each name in this list gets a row. A subcommand left out of the list is not checked.
    for (const char *c : {"servers", "query", "refresh", "send", "trust", "show", "codes", "base64", "urldecode", "tree",
                          "watch", "events"})
        QTest::newRow(c) << QStringList{QString::fromLatin1(c), "--help"} << "Usage: ksbcc-cli " + QByteArray(c);
}

void tst_Cli::helpOnEverySubcommand()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, usage);
    const Run r = cli(args);
    QCOMPARE(r.code, 0);
    QVERIFY2(r.out.startsWith(usage), r.out.left(80).constData());
    // Every help text, the overview as well as each subcommand's, must mention --json.
    QVERIFY(r.out.contains("--json"));
    if (args.size() == 1)
        return; // the overview is written by hand, without Qt's columns
    // Below "Options:" every line is blank, a heading, or a name and the start of its text in
    // the column of "Shows this help." or a continuation there: no name broken over two lines.
    const QList<QByteArray> lines = r.out.split('\n');
    // Lines are compared whole. A heading written with trailing spaces would not be found, and the
    // QVERIFY below then fails.
    const qsizetype options = lines.indexOf("Options:");
    QVERIFY(options > 0);
    qsizetype column = -1;
    // The column is taken from the first line after "Options:" that holds "Shows this help.",
    // which is the --help entry. Every other option line must line up with it.
    for (qsizetype i = options + 1; i < lines.size() && column < 0; ++i)
        column = lines.at(i).indexOf("Shows this help.");
    QVERIFY(column > 0);
    for (qsizetype i = options + 1; i < lines.size(); ++i) {
        const QByteArray &line = lines.at(i);
        if (line.isEmpty() || line.endsWith(':'))
            continue;
        // A line passes when the character before the column is a space and the character at the
        // column is not. For example, with column 30 an option padded to 30 and followed by its
        // text passes. An option name running past column 29 puts a non-space before the column,
        // and a line shorter than the column also fails.
        const bool inColumn = line.size() > column && line.at(column - 1) == ' ' && line.at(column) != ' ';
        QVERIFY2(inColumn, line.constData());
    }
}

void tst_Cli::version_data()
{
    QTest::addColumn<QString>("argument");
    // All three spellings must print the same single line.
    QTest::newRow("--version") << "--version";
    QTest::newRow("-v") << "-v";
    QTest::newRow("version") << "version";
}

void tst_Cli::version()
{
    QFETCH(QString, argument);
    const Run r = cli({argument});
    QCOMPARE(r.code, 0);
    // The expected text is built from programVersionText, so the test follows the build's own
    // version instead of a fixed string.
    QCOMPARE(r.out, (QStringLiteral("ksbcc-cli ") + ksbcc::programVersionText() + u'\n').toUtf8());
    QCOMPARE(r.err, QByteArray());
}

void tst_Cli::serversListAddRemove()
{
    // A new home has no servers.ini yet. Listing must print nothing and still succeed.
    QCOMPARE(cli({"servers", "list"}).out, QByteArray()); // no file yet: no servers

    // A password containing a space is passed as one argument and stored whole, as the later
    // --show-passwords check shows.
    QCOMPARE(cli({"servers", "add", "10.0.0.2:1001", "admin", "se cret"}).code, 0);
    QCOMPARE(cli({"servers", "add", "10.0.0.3:1001", "op", "x"}).code, 0);
    // The same address with a different user is a separate entry. Only the pair of address and
    // user counts as a duplicate, as the "already listed" check below shows.
    QCOMPARE(cli({"servers", "add", "10.0.0.2:1001", "other", "y"}).code, 0);

    // The desktop program's form: the codes of address TAB user TAB password, one line each.
    const QString path = m_home->filePath(QStringLiteral("configuration/servers.ini"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = f.readAll().split('\n');
    // Each of the three records ends in CR LF, so splitting on LF leaves a fourth, empty piece,
    // and each record keeps its CR.
    QCOMPARE(lines.size(), 4);
    // The record added second is compared byte for byte in the desktop program's encoding, which
    // shows the file keeps the order in which servers were added.
    QCOMPARE(lines[1], QByteArray("049048046048046048046051058049048048049009111112009120\r"));
    // The list holds passwords, so it must not be readable by group or others.
    QCOMPARE(f.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());

    // Adding the same address and user again is refused as a usage error with "already listed".
    Run r = cli({"servers", "add", "10.0.0.2:1001", "admin", "se cret"});
    QCOMPARE(r.code, 2);
    QVERIFY(r.err.contains("already listed"));
    // A TAB in the user name would split the TAB-separated record, so it is refused with exit 2.
    QCOMPARE(cli({"servers", "add", "10.0.0.9", "a\tb", "x"}).code, 2);
    QCOMPARE(cli({"servers", "add", "10.0.0.9", "a", QStringLiteral("\u20ac\u4e2d")}).code, 2); // no single byte for it

    r = cli({"servers", "list"});
    // TAB-separated; the name column stays empty for servers that never answered here.
    QCOMPARE(r.out, QByteArray("10.0.0.2:1001\tadmin\t***\t\n10.0.0.3:1001\top\t***\t\n10.0.0.2:1001\tother\t***\t\n"));
    // --json combined with --show-passwords gives the stored passwords back in clear, in file
    // order.
    r = cli({"servers", "list", "--json", "--show-passwords"});
    const QJsonArray list = QJsonDocument::fromJson(r.out).array();
    QCOMPARE(list.size(), 3);
    QCOMPARE(list[0].toObject().value("password").toString(), QStringLiteral("se cret"));

    // Removing by address drops every entry for that address, both users here, and --json reports
    // how many were removed.
    r = cli({"servers", "remove", "10.0.0.2:1001", "--json"});
    QCOMPARE(r.code, 0);
    QCOMPARE(jsonObject(r.out).value("removed").toInt(), 2);
    QCOMPARE(cli({"servers", "list"}).out, QByteArray("10.0.0.3:1001\top\t***\t\n"));
    // A second removal finds nothing to remove and exits 2 with "no server".
    r = cli({"servers", "remove", "10.0.0.2:1001"});
    QCOMPARE(r.code, 2);
    QVERIFY(r.err.contains("no server"));
}

void tst_Cli::serversReadsDesktopFile()
{
    // Written by hand as the desktop program would leave it: a blank line, a repeated record.
    QVERIFY(QDir(m_home->path()).mkpath(QStringLiteral("configuration")));
    // The file is written directly with CR LF records, one blank line and one repeated record.
    QFile f(m_home->filePath(QStringLiteral("configuration/servers.ini")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("049048046048046048046051058049048048049009111112009120\r\n\r\n"
            "049048046048046048046051058049048048049009111112009120\r\n"
            "049009050\r\n");
    f.close();
    // The blank line is skipped and the repeated record is shown once, so three records give two
    // lines. The last record has an empty password, which --show-passwords shows as an empty
    // column.
    const Run r = cli({"servers", "list", "--show-passwords"});
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out, QByteArray("10.0.0.3:1001\top\tx\t\n1\t2\t\t\n"));
}

void tst_Cli::serversLeaveUnreadableFileAlone_data()
{
    QTest::addColumn<QStringList>("args");
    // All three subcommands read the list first, so all three must refuse a list that is too
    // large.
    QTest::newRow("add") << QStringList{"servers", "add", "10.0.0.9:1001", "admin", "x"};
    QTest::newRow("remove") << QStringList{"servers", "remove", "10.0.0.3:1001"};
    QTest::newRow("list") << QStringList{"servers", "list"};
}

// A list too large to read is still someone's list: a clear error, and the file as it was.
void tst_Cli::serversLeaveUnreadableFileAlone()
{
    QFETCH(QStringList, args);
    QVERIFY(QDir(m_home->path()).mkpath(QStringLiteral("configuration")));
    QFile f(m_home->filePath(QStringLiteral("configuration/servers.ini")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    const QByteArray head = "049048046048046048046051058049048048049009111112009120\r\n";
    f.write(head);
    // resize makes the file 65 MiB without writing those bytes. It stays above the 64 MiB limit
    // the error names.
    QVERIFY(f.resize(65 * 1024 * 1024)); // sparse: past the 64 MiB bound for files
    f.close();

    const Run r = cli(args);
    // Exit 2, no output, and a message naming the size limit. Afterwards the size and the first
    // record are checked unchanged, which shows that add and remove did not rewrite the file.
    QCOMPARE(r.code, 2);
    QCOMPARE(r.out, QByteArray());
    QVERIFY2(r.err.contains("cannot read") && r.err.contains("larger than"), r.err.constData());
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.size(), 65 * 1024 * 1024);
    QCOMPARE(f.read(head.size()), head);
}

void tst_Cli::showFixtures_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArrayList>("lines");

    // Each row names a fixture and lines that must appear whole somewhere in the text output.
    // Other lines are not checked, so each row pins only the fields it names.
    QTest::newRow("session 0146") << "lastsession_0146.ini"
                                  << QByteArrayList{"kind: session file", "header: KSBCC#V2:0146",
                                                    "windows: 5 (2 line(s) skipped)",
                                                    "window 3: Sch2x2  top 0  left 0  width 9600  height 7200 (twips)  state 0 (normal)",
                                                    "  cell 0: camera 1 \"Lobby\" at http://127.0.0.1:8081/cam1  quality 0640x0480090 (opens with 0640x0480090)",
                                                    "  cell 1: empty",
                                                    "  map of server 127.0.0.1:8081  user admin  password ***"};
    // An older revision. The opens-with column shows the stored placeholder text instead of a
    // size.
    QTest::newRow("session 0099") << "lastsession_0099.ini"
                                  << QByteArrayList{"revision: 99",
                                                    "  cell 0: camera 1 \"Lobby\" at http://127.0.0.1:8081/cam1  quality 0640x0480090 (opens with %AUTOFORMAT%)"};
    QTest::newRow("window set") << "Lobby.kws"
                                << QByteArrayList{"kind: window set", "name: Lobby",
                                                  "window: Sch3x3  top 1440  left 2880  width 9600  height 7200 (twips)  state 0 (normal)",
                                                  "  cell 8: empty"};
    QTest::newRow("viewer 0146") << "viewer_0146.ksbcc"
                                 << QByteArrayList{"kind: viewer file (version 2)", "header: KSBCC*V2:0146", "title: Front desk",
                                                   "frame interval: 300 ms",
                                                   "  cell 2: server 127.0.0.1:8081  user admin  password ***  device 2  quality  (opens with 0320x0200040)  caption \"Gate [Head office]\""};
    QTest::newRow("viewer 0101") << "viewer_0101.ksbcc"
                                 << QByteArrayList{"revision: 101",
                                                   "  cell 0: server 127.0.0.1:8081  user admin  password ***  device 1  quality 0640x0480090 (opens with %AUTOFORMAT%)  caption \"Lobby [Head office]\""};
    // The old plain-text viewer form is still recognised and labelled as that form.
    QTest::newRow("old viewer") << "lobby.ksbcc"
                                << QByteArrayList{"kind: viewer file (old plain-text form)", "caption: LOBBY",
                                                  "frame interval: 250 ms"};
}

void tst_Cli::showFixtures()
{
    QFETCH(QString, file);
    QFETCH(QByteArrayList, lines);
    const Run r = cli({"show", fixture(file)});
    QCOMPARE(r.code, 0);
    QCOMPARE(r.err, QByteArray());
    const QByteArrayList out = r.out.split('\n');
    for (const QByteArray &line : lines)
        QVERIFY2(out.contains(line), line.constData());
    // This runs for every fixture row: the text form never shows a stored password, only ***.
    QVERIFY(!r.out.contains("secret"));
}

void tst_Cli::showJsonAndPasswords()
{
    // The JSON form carries the same viewer as structured fields: form 2, revision 146, and the
    // first window with four cells.
    Run r = cli({"show", "--json", fixture(QStringLiteral("viewer_0146.ksbcc"))});
    QCOMPARE(r.code, 0);
    QJsonObject o = jsonObject(r.out);
    QCOMPARE(o.value("kind").toString(), QStringLiteral("viewer"));
    QCOMPARE(o.value("form").toInt(), 2);
    QCOMPARE(o.value("revision").toInt(), 146);
    QJsonArray cells = o.value("windows").toArray().at(0).toObject().value("cells").toArray();
    QCOMPARE(cells.size(), 4);
    QCOMPARE(cells[1].toObject().value("empty").toBool(), true);
    // Without --show-passwords, the JSON masks the password as "***" just as the text form does.
    QCOMPARE(cells[3].toObject().value("server").toObject().value("password").toString(), QStringLiteral("***"));
    QCOMPARE(cells[0].toObject().value("opensWith").toString(), QStringLiteral("0640x0480090"));
    QVERIFY(!r.out.contains("secret"));

    // With --show-passwords, the stored password comes back decoded as text, including its
    // non-ASCII letter.
    r = cli({"show", "--json", "--show-passwords", fixture(QStringLiteral("viewer_0146.ksbcc"))});
    cells = jsonObject(r.out).value("windows").toArray().at(0).toObject().value("cells").toArray();
    QCOMPARE(cells[3].toObject().value("server").toObject().value("password").toString(), QStringLiteral("p\u00e4ss"));

    // The map window's key carries the server record: only given whole on request.
    r = cli({"show", "--json", fixture(QStringLiteral("lastsession_0146.ini"))});
    o = jsonObject(r.out);
    QCOMPARE(o.value("kind").toString(), QStringLiteral("session"));
    // The two lines that the text form reports as skipped are counted in skippedLines.
    QCOMPARE(o.value("skippedLines").toInt(), 2);
    const QJsonArray windows = o.value("windows").toArray();
    QCOMPARE(windows.size(), 5);
    const QJsonObject map = windows[2].toObject();
    QVERIFY(!map.contains("nodeKey"));
    // The server record is still shown without the key, down to its address.
    QCOMPARE(map.value("server").toObject().value("address").toString(), QStringLiteral("127.0.0.1:8081"));
    QCOMPARE(windows[4].toObject().value("windowState").toInt(), 1);
    r = cli({"show", "--json", "--show-passwords", fixture(QStringLiteral("lastsession_0146.ini"))});
    // nodeKey appears only with --show-passwords, and it begins with MAPSRV.
    QVERIFY(jsonObject(r.out).value("windows").toArray()[2].toObject().value("nodeKey").toString().startsWith(u"MAPSRV"));
}

void tst_Cli::showBadFiles_data()
{
    QTest::addColumn<QByteArray>("content"); // written to a file; "<missing>" and "<folder>" are special
    QTest::addColumn<QByteArray>("message");

    // Each row expects exit 2 and a one-line message saying why the file cannot be read as one of
    // the known kinds.
    QTest::newRow("missing") << QByteArray("<missing>") << QByteArray("no such file");
    QTest::newRow("folder") << QByteArray("<folder>") << QByteArray("is a folder");
    QTest::newRow("empty") << QByteArray() << QByteArray("not a session file, window set or viewer file");
    // The explicit length 7 keeps the NUL and the bytes after it in the content.
    QTest::newRow("binary") << QByteArray("\x7f" "ELF\x00\x01\xff", 7) << QByteArray("not a session file");
    // Both digit-only rows fail on the missing header, not as unknown files.
    QTest::newRow("session V1") << QByteArray("075083066067067035086049013010") << QByteArray("no KSBCC#V2: header");
    QTest::newRow("digits, no session") << QByteArray("999999999") << QByteArray("no KSBCC#V2: header");
    // A viewer header with nothing after it, or with undecodable bytes after it, gets further and
    // fails at the grid kind.
    QTest::newRow("viewer header only") << QByteArray("KSBCC*V2:0146") << QByteArray("names no grid kind");
    QTest::newRow("viewer garbage body") << QByteArray("KSBCC*V2:0146%%%%\x01\x02\xff====") << QByteArray("names no grid kind");
}

void tst_Cli::showBadFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, message);
    QString path = m_home->filePath(QStringLiteral("file.ksbcc"));
    // For the folder row the home folder itself is passed. For the missing row nothing is written,
    // so the path does not exist.
    if (content == "<folder>") {
        path = m_home->path();
    } else if (content != "<missing>") {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    // The same checks run with and without --json. An error always goes to standard error as one
    // line, never as JSON on standard output.
    for (const QStringList &args : {QStringList{"show", path}, QStringList{"show", "--json", path}}) {
        const Run r = cli(args);
        QCOMPARE(r.code, 2);
        QCOMPARE(r.out, QByteArray());
        QVERIFY2(r.err.contains(message), r.err.constData());
        QCOMPARE(r.err.count('\n'), 1);
    }
}

void tst_Cli::query()
{
    // A simulated server with a known name, version, armed engine and two cameras. The test checks
    // how each of these appears in the text report.
    fleetsim::Fleet fleet;
    fleetsim::ServerState st;
    st.name = QStringLiteral("office");
    st.user = QStringLiteral("admin");
    st.password = QStringLiteral("pw");
    st.systemName = QStringLiteral("Office");
    st.version = QStringLiteral("5.3.0.1854");
    st.armed = true;
    st.cameras = {{1, QStringLiteral("Front"), {}}, {2, QStringLiteral("Back"), {}}};
    fleetsim::SimServer *s = fleet.addServer(st);

    // --password-stdin reads the password line from standard input, without its trailing newline.
    Run r = cli({"query", s->address(), "admin", "--password-stdin"}, "pw\n");
    QCOMPARE(r.code, 0);
    const QByteArrayList lines = r.out.split('\n');
    QCOMPARE(lines.first(), "address: " + s->address().toUtf8());
    QVERIFY(lines.contains("answered: yes"));
    QVERIFY(lines.contains("name: Office"));
    QVERIFY(lines.contains("version: 5.3.0.1854"));
    QVERIFY(lines.contains("alert engine: armed"));
    QVERIFY(lines.contains("cameras: 2: Front, Back"));
    // What an operator reads, not the report's inner fields.
    QVERIFY2(!r.out.contains("collectedText") && !r.out.contains("markerPresent"), r.out.constData());
    QCOMPARE(r.err, QByteArray());
    // A single query sends exactly one request to the server.
    QCOMPARE(fleet.requestsTo(QStringLiteral("office")).size(), 1);

    // Here the password comes from KSBCC_PASSWORD, which is removed right after this call so later
    // calls in this test again have no password.
    m_env.insert(QStringLiteral("KSBCC_PASSWORD"), QStringLiteral("pw"));
    r = cli({"query", s->address(), "admin", "--json"});
    m_env.remove(QStringLiteral("KSBCC_PASSWORD"));
    const QJsonObject o = jsonObject(r.out);
    // A successful report has an empty reason. The JSON form also carries the inner fields that
    // the text form leaves out.
    QCOMPARE(o.value("reason").toString(), QString());
    QCOMPARE(o.value("status").toInt(), 200);
    QCOMPARE(o.value("answered").toBool(), true);
    QCOMPARE(o.value("cameras").toInt(), 2);
    QCOMPARE(o.value("markerPresent").toBool(), true);
    // collectedText keeps the raw reply with its CR LF line ends, and the system name line is
    // among them.
    QVERIFY(o.value("collectedText").toString().contains(u"\r\nSYN:Office\r\n"));

    // Wrong password: exit 2. Standard output reports not answered with the reason and status, and
    // standard error repeats the reason.
    r = cli({"query", s->address(), "admin", "wrong"});
    QCOMPARE(r.code, 2);
    QCOMPARE(r.out, "address: " + s->address().toUtf8() + "\nanswered: no: wrong user name or password (401)\n");
    QVERIFY2(r.err.contains("no answer: wrong user name or password (401)"), r.err.constData());

    fleetsim::ServerState silent;
    silent.name = QStringLiteral("silent");
    // A Hang server accepts the connection and never replies. With --timeout 300, the query must
    // end well inside the 20 s bound checked below.
    silent.failure = fleetsim::Failure::Hang;
    fleetsim::SimServer *h = fleet.addServer(silent);
    QElapsedTimer timer;
    timer.start();
    r = cli({"query", h->address(), "a", "b", "--timeout", "300"});
    QCOMPARE(r.code, 2);
    QVERIFY2(r.err.contains("no answer: time-out waiting for the reply"), r.err.constData());
    // Neither text output may show a 404. The addresses are stripped first, so a port whose digits
    // contain 404 cannot trip the check.
    QVERIFY(!withoutAddresses(r.err).contains("404") && !withoutAddresses(r.out).contains("404"));
    QVERIFY(timer.elapsed() < 20000);
}

void tst_Cli::queryReasons_data()
{
    // Each row gives a fleetsim failure name, the reasonCode the JSON must carry, and the reason
    // text. That text must also appear on standard error and in the last column of refresh.
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("reason");
    QTest::newRow("refuse") << "refuse" << "refused" << "connection refused: nothing answers at this address and port";
    QTest::newRow("hang") << "hang" << "timeout-reply" << "time-out waiting for the reply";
    QTest::newRow("401") << "401" << "status-401" << "wrong user name or password (401)";
    QTest::newRow("garbage") << "garbage" << "not-a-report" << "not a status report";
    QTest::newRow("cut") << "cut" << "closed" << "the server closed the connection before its reply was complete";
    QTest::newRow("huge body") << "huge-body" << "too-large" << "reply too large";
    QTest::newRow("redirect loop") << "redirect-loop" << "redirect-loop" << "redirect loop";
    // "account" is not a failure name. The server answers normally, and the address instead names
    // an account the lookup service does not know.
    QTest::newRow("unknown account") << "account" << "account-not-found"
                                     << "the dynamic-address service does not know this account";
}

void tst_Cli::queryReasons()
{
    QFETCH(QString, failure);
    QFETCH(QString, code);
    QFETCH(QString, reason);
    fleetsim::Fleet fleet;
    fleetsim::ServerState st;
    st.name = QStringLiteral("s");
    st.user = QStringLiteral("admin");
    st.password = QStringLiteral("pw");
    st.hugeBytes = 2 * 1024 * 1024;
    // failureFromName must know each name used here. For the account row it is given "none".
    QVERIFY(fleetsim::failureFromName(failure == u"account" ? QStringLiteral("none") : failure, &st.failure));
    fleetsim::SimServer *s = fleet.addServer(st);
    // The lookup URL points the program at the fleet's own lookup service, so dynamic-address
    // names are resolved by the simulation.
    m_env.insert(QStringLiteral("KSBCC_LOOKUP_URL"), fleet.lookupUrl());
    m_env.insert(QStringLiteral("KSBCC_PASSWORD"), QStringLiteral("pw"));
    const QString address = failure == u"account" ? QStringLiteral("kelvarok-ip.net/nobody") : s->address();

    Run r = cli({"query", address, "admin", "--timeout", "500", "--json"});
    QCOMPARE(r.code, 2);
    const QJsonObject o = jsonObject(r.out);
    QCOMPARE(o.value("reasonCode").toString(), code);
    QCOMPARE(o.value("reason").toString(), reason);
    // toBool(true) makes a missing answered field read as true, so the check passes only when the
    // field is present and false.
    QCOMPARE(o.value("answered").toBool(true), false);
    // status is present even when no server answered.
    QVERIFY(o.contains("status"));
    QVERIFY2(r.err.contains(reason.toUtf8()), r.err.constData());

    // The refresh says the same in its last column.
    QCOMPARE(cli({"servers", "add", address, "admin"}).code, 0);
    // refresh exits 1 when some server did not answer, unlike query, which exits 2.
    r = cli({"refresh", "--timeout", "500"});
    QCOMPARE(r.code, 1);
    QVERIFY2(r.out.endsWith(QByteArray('\t' + reason.toUtf8() + '\n')), r.out.constData());
}

void tst_Cli::refresh()
{
    fleetsim::Fleet fleet;
    QStringList addresses;
    // Three servers with different names and engine states, added to the list in this order.
    for (const char *name : {"alpha", "beta", "gamma"}) {
        fleetsim::ServerState st;
        st.name = QString::fromLatin1(name);
        st.user = QStringLiteral("admin");
        st.password = QStringLiteral("pw");
        st.systemName = st.name.toUpper();
        st.version = QStringLiteral("5.3");
        st.cameras = {{1, QStringLiteral("Front"), {}}};
        st.armed = st.name == u"beta";
        // The first server answers late, so replies arrive out of list order.
        st.latencyMs = st.name == u"alpha" ? 400 : 0;
        addresses << fleet.addServer(st)->address();
        QCOMPARE(cli({"servers", "add", addresses.last(), "admin", "pw"}).code, 0);
    }

    QCOMPARE(cli({"servers", "list"}).out.count("***\t\n"), 3); // no names known yet
    // refresh prints one line per server in list order, not in the order replies arrive. The
    // columns are address, status, name, version, camera count and engine state, with an empty
    // reason last.
    Run r = cli({"refresh"});
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out, (addresses[0] + u"\t200\tALPHA\t5.3\t1\tdisarmed\t\n" + addresses[1] + u"\t200\tBETA\t5.3\t1\tarmed\t\n"
                     + addresses[2] + u"\t200\tGAMMA\t5.3\t1\tdisarmed\t\n").toUtf8());
    // From now on the list names each server as it last answered.
    QCOMPARE(cli({"servers", "list"}).out, (addresses[0] + u"\tadmin\t***\tALPHA\n" + addresses[1] + u"\tadmin\t***\tBETA\n"
                                             + addresses[2] + u"\tadmin\t***\tGAMMA\n").toUtf8());
    QCOMPARE(QJsonDocument::fromJson(cli({"servers", "list", "--json"}).out).array().at(1).toObject().value("name").toString(),
             QStringLiteral("BETA"));

    // Two servers that take the connection and never answer. All servers are queried at once:
    // both hold a connection from the program at the same time (one after the other, the first
    // would have been given up before the second was asked).
    int open = 0;
    int mostOpen = 0;
    // Listeners that accept connections and never answer, which sends the program through its
    // time-out handling with a real connection open. They are declared after open and mostOpen, so
    // they and their sockets are destroyed before the counters the lambdas capture.
    QTcpServer silent[2];
    for (QTcpServer &server : silent) {
        QVERIFY(server.listen(QHostAddress::LocalHost));
        // Takes every pending connection, since one newConnection signal may stand for several.
        connect(&server, &QTcpServer::newConnection, this, [&server, &open, &mostOpen] {
            while (QTcpSocket *socket = server.nextPendingConnection()) {
                mostOpen = qMax(mostOpen, ++open);
                // The count goes down on disconnect, so open is the number held at the same time,
                // not a running total.
                connect(socket, &QTcpSocket::disconnected, socket, [&open] { --open; });
            }
        });
        QCOMPARE(cli({"servers", "add", QStringLiteral("127.0.0.1:%1").arg(server.serverPort()), "x", "y"}).code, 0);
    }
    QCOMPARE(cli({"servers", "add", "127.0.0.1:1", "x", "y"}).code, 0); // nothing listens there

    // Without a report the report's columns stay empty: no status nobody sent, no "disarmed".
    const QByteArray refused = "127.0.0.1:1\tno answer\t\t\t\t\tconnection refused: nothing answers at this address and port\n";
    // A 1.5 s time-out is long enough for the answering servers and ends the wait on the silent
    // ones.
    r = cli({"refresh", "--timeout", "1500"});
    QCOMPARE(r.code, 1);
    QVERIFY2(r.out.endsWith(refused), r.out.constData());
    QVERIFY(!withoutAddresses(r.out).contains("404"));
    // Only alpha and gamma report a disarmed engine. The three servers with no report leave that
    // column empty, so exactly two lines say disarmed.
    QCOMPARE(r.out.count("disarmed"), 2);

    // Reset so that the count measures only the JSON run.
    mostOpen = 0;
    r = cli({"refresh", "--timeout", "1500", "--json"});
    // Both silent servers held a connection at the same moment, which only a refresh that asks all
    // servers concurrently can produce.
    QCOMPARE(mostOpen, 2);
    QCOMPARE(r.code, 1);
    // The summary on standard error counts the servers that did not answer out of all the servers
    // listed.
    QVERIFY(r.err.contains("3 of 6 server(s) did not answer"));
    const QJsonObject o = jsonObject(r.out);
    QCOMPARE(o.value("answered").toInt(), 3);
    const QJsonArray servers = o.value("servers").toArray();
    QCOMPARE(servers.size(), 6);
    // Index 3 is the first silent server. In JSON it carries status 404 together with answered
    // false and timeout-reply, while the refused server at index 5 carries refused.
    QCOMPARE(servers[3].toObject().value("address").toString(), QStringLiteral("127.0.0.1:%1").arg(silent[0].serverPort()));
    QCOMPARE(servers[3].toObject().value("status").toInt(), 404);
    QCOMPARE(servers[3].toObject().value("answered").toBool(true), false);
    QCOMPARE(servers[5].toObject().value("answered").toBool(true), false);
    QCOMPARE(servers[5].toObject().value("reasonCode").toString(), QStringLiteral("refused"));
    QCOMPARE(servers[0].toObject().value("answered").toBool(), true);
    QCOMPARE(servers[3].toObject().value("reasonCode").toString(), QStringLiteral("timeout-reply"));
    // The second silent server is only required to have a non-empty reason code.
    QVERIFY(!servers[4].toObject().value("reasonCode").toString().isEmpty());
    QCOMPARE(servers[0].toObject().value("reason").toString(), QString());
    QCOMPARE(servers[1].toObject().value("armed").toBool(), true);
}

void tst_Cli::httpsCertificates()
{
    TestCertificates certs;
    // Without the generated certificates nothing in this test can run, and the error says why.
    QVERIFY2(certs.isValid(), qPrintable(certs.error()));
    fleetsim::Fleet fleet;
    fleetsim::ServerState st = fleetsim::answeringServer(QStringLiteral("vault"), QStringLiteral("Vault"), {QStringLiteral("Door")});
    st.tlsCertificateFile = certs.selfSigned();
    st.tlsKeyFile = certs.selfSignedKey();
    fleetsim::SimServer *s = fleet.addServer(st);
    QVERIFY(s);
    const QString address = QStringLiteral("https://") + s->address();
    const QString fingerprint = certs.fingerprint(certs.selfSigned());
    QVERIFY(!fingerprint.isEmpty());
    const QString knownServers = m_home->filePath(QStringLiteral("configuration/known_servers"));
    m_env.insert(QStringLiteral("KSBCC_PASSWORD"), QStringLiteral("pw"));
    // Counts the requests that reached the server. A certificate that is refused must leave this
    // count unchanged.
    auto requests = [&] { return fleet.requestsTo(QStringLiteral("vault")).size(); };

    // Unknown: its own exit status and the fingerprint, nothing sent.
    Run r = cli({"query", address, "admin"});
    // Exit 4 for a certificate not yet trusted. The message shows the fingerprint and names the
    // trust command.
    QCOMPARE(r.code, 4);
    QVERIFY2(r.err.contains(fingerprint.toLatin1()), r.err.constData());
    QVERIFY(r.err.contains("ksbcc-cli trust"));
    r = cli({"send", address, "admin", "arm"});
    QCOMPARE(r.code, 4);
    // The send was stopped before any request was made.
    QCOMPARE(requests(), 0);

    // Another fingerprint, or nobody at a terminal to ask: nothing kept.
    r = cli({"trust", address, "--fingerprint", QString(64, u'a')});
    // Exit 5 for a fingerprint that does not match. Without --fingerprint and with no terminal to
    // ask, trust exits 2 and names the option. Neither case creates known_servers.
    QCOMPARE(r.code, 5);
    r = cli({"trust", address});
    QCOMPARE(r.code, 2);
    QVERIFY(r.err.contains("--fingerprint"));
    QVERIFY(!QFile::exists(knownServers));

    // The right one, typed in lower case without colons: kept, and the server is reached.
    r = cli({"trust", address, "--fingerprint", fingerprint.toLower().remove(u':')});
    QCOMPARE(r.code, 0);
    // The program prints the trusted fingerprint back in the certificate's usual form, not as it
    // was typed.
    QVERIFY(r.out.contains(QByteArray(QByteArray("SHA-256: ") + fingerprint.toLatin1())));
    QVERIFY(QFile::exists(knownServers));
    // known_servers must not be readable by group or others.
    QCOMPARE(QFile::permissions(knownServers) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    r = cli({"query", address, "admin"});
    QCOMPARE(r.code, 0);
    r = cli({"send", address, "admin", "arm"});
    QCOMPARE(r.code, 0);
    // The query and the send each reached the server, two requests in all.
    QCOMPARE(requests(), 2);

    // Changed: refused with its own reason and exit status.
    QVERIFY(s->changeCertificate(certs.otherSelfSigned(), certs.otherSelfSignedKey()));
    r = cli({"query", address, "admin"});
    QCOMPARE(r.code, 5);
    QVERIFY2(r.err.contains("the server's certificate changed"), r.err.constData());
    QVERIFY(r.err.contains(certs.fingerprint(certs.otherSelfSigned()).toLatin1()));
    // Still two: the changed certificate stopped the request before anything was sent.
    QCOMPARE(requests(), 2);
}

void tst_Cli::send()
{
    fleetsim::Fleet fleet;
    fleetsim::ServerState st;
    st.name = QStringLiteral("office");
    st.user = QStringLiteral("admin");
    st.password = QStringLiteral("pw");
    st.account = QStringLiteral("office1");
    fleetsim::SimServer *s = fleet.addServer(st);
    // Any command starting with hello gets status 200 and "Hi " followed by the decoded command,
    // so the reply shows how the command arrived.
    fleet.registry().addCommandPrefix("hello", [](fleetsim::CommandContext &c) {
        return fleetsim::SimReply::text(200, "Hi " + c.decodedCommand().toLatin1());
    });
    m_env.insert(QStringLiteral("KSBCC_LOOKUP_URL"), fleet.lookupUrl());

    // The password is given as an argument. The reply body is printed with a line end added.
    Run r = cli({"send", s->address(), "admin", "pw", "hello there"});
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out, QByteArray("Hi hello there\n"));
    // The request path carries the user and password, and the space in the command is
    // percent-encoded.
    QCOMPARE(fleet.requestsTo(QStringLiteral("office")).last().target,
             QByteArray("/$openlogin/admin/pw/kws_sorbelin$hello%20there"));

    // A dynamic-address account is looked up first.
    r = cli({"send", "kelvarok-ip.net/office1", "admin", "pw", "hello", "--json"});
    QCOMPARE(r.code, 0);
    const QJsonObject o = jsonObject(r.out);
    QCOMPARE(o.value("status").toInt(), 200);
    QCOMPARE(o.value("reply").toString(), QStringLiteral("Hi hello"));

    // An unknown account fails at the lookup, exit 2, before any server is asked.
    r = cli({"send", "kelvarok-ip.net/nobody", "admin", "pw", "hello"});
    QCOMPARE(r.code, 2);
    QVERIFY(r.err.contains("could not be looked up"));

    // A 401 reply is reported together with its status number.
    r = cli({"send", s->address(), "admin", "wrong", "hello"});
    QCOMPARE(r.code, 2);
    QVERIFY(r.err.contains("status 401"));

    // Nothing listens on loopback port 1, so the program reports no reply within its 2 s time-out.
    r = cli({"send", "127.0.0.1:1", "admin", "pw", "hello", "--timeout", "2000"});
    QCOMPARE(r.code, 2);
    QVERIFY(r.err.contains("no reply"));
}

void tst_Cli::serverTextsEscaped()
{
    // A server whose texts hold terminal controls: they reach the terminal as escapes, never as
    // the bytes that clear a screen, ring a bell, reorder a line or start a forged one.
    fleetsim::Fleet fleet;
    fleetsim::ServerState st;
    st.name = QStringLiteral("loud");
    st.user = QStringLiteral("admin");
    st.password = QStringLiteral("pw");
    // Controls in several fields: a screen clear and a bell in the name, a DEL in the version, and
    // a title-setting sequence in a camera name.
    st.systemName = QStringLiteral("Of\x1b[2Jfice\x07");
    st.version = QStringLiteral("5.3\x7f");
    st.cameras = {{1, QStringLiteral("Gate\x1b]0;owned\x07"), {}}};
    fleetsim::SimServer *s = fleet.addServer(st);
    fleet.registry().addCommandPrefix("hello", [](fleetsim::CommandContext &) {
        return fleetsim::SimReply::text(200, "line one\x1b[31m\r\nline two\rover\x7f");
    });
    QCOMPARE(cli({"servers", "add", s->address(), "admin", "pw"}).code, 0);
    // True when the output has no byte below 0x20 other than LF and TAB, and no DEL. A CR counts
    // as a control here.
    const auto noControls = [](const QByteArray &out) {
        for (const char c : out) {
            if ((uchar(c) < 0x20 && c != '\n' && c != '\t') || uchar(c) == 0x7f)
                return false;
        }
        return true;
    };

    Run r = cli({"query", s->address(), "admin", "--password-stdin"}, "pw\n");
    QCOMPARE(r.code, 0);
    QVERIFY2(noControls(r.out), r.out.constData());
    // Each control is written as a backslash, x and two hex digits, so the sequence stays readable
    // without acting on the terminal.
    QVERIFY(r.out.split('\n').contains("name: Of\\x1b[2Jfice\\x07"));
    QVERIFY(r.out.split('\n').contains("version: 5.3\\x7f"));

    r = cli({"refresh"});
    QCOMPARE(r.code, 0);
    // The refresh table and the tree below are escaped the same way as the query report.
    QVERIFY2(noControls(r.out), r.out.constData());

    r = cli({"tree"});
    QCOMPARE(r.code, 0);
    QVERIFY2(noControls(r.out), r.out.constData());
    QVERIFY2(r.out.contains("Gate\\x1b]0;owned\\x07"), r.out.constData());

    // A reply keeps its line breaks; a lone CR would overwrite a line and is escaped.
    r = cli({"send", s->address(), "admin", "--password-stdin", "hello"}, "pw\n");
    QCOMPARE(r.code, 0);
    // A CR LF becomes a plain line break, a lone CR becomes \r, and ESC and DEL become \x escapes.
    QCOMPARE(r.out, QByteArray("line one\\x1b[31m\nline two\\rover\\x7f\n"));
}

void tst_Cli::viewerFileOfBlankLines_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Just under the 64 MiB a file may have, nearly all of it line breaks.
    const qsizetype size = 64 * 1024 * 1024 - 1024;
    // The version 2 body is Base64, which grows it by 4/3. size/4*3 body bytes therefore encode to
    // about size bytes, and each CR LF takes 2 of them. For size 67107840 that gives 25165440 - 8
    // = 25165432 line breaks. The body is 50330872 bytes and encodes to 67107832 bytes, which is
    // still under 64 MiB with the header added.
    const QByteArray body = "Sch2x2\r\n" + QByteArray("\r\n").repeated(size / 4 * 3 / 2 - 8);
    QTest::newRow("version 2") << QByteArray("KSBCC*V2:0146" + body.toBase64());
    // The old form is plain text: size/2 - 8 = 33553912 line breaks plus the grid line, 67107832
    // bytes in all.
    QTest::newRow("old form") << QByteArray("Sch2x2\r\n" + QByteArray("\r\n").repeated(size / 2 - 8));
}

void tst_Cli::viewerFileOfBlankLines()
{
    // A file of blank lines is read line by line up to the cells it can hold: it must not
    // become millions of empty lines (that took a gigabyte). Measured as the largest memory any
    // program this test ran has held; the others hold a few dozen megabytes.
    QFETCH(QByteArray, bytes);
    const QString path = m_home->filePath(QStringLiteral("blank.ksbcc"));
    // WriteBytesFile writes the bytes as given. Its result is checked, so a failed write stops the
    // test before the run.
    QVERIFY(ksbcc::WriteBytesFile(path, bytes));
    // The file stays within the 64 MiB the program reads at all, so the memory bound tests how
    // lines are handled, not the size refusal.
    QVERIFY(bytes.size() <= 64 * 1024 * 1024);
    const Run r = cli({"show", path});
    QCOMPARE(r.code, 0);
    // The program must finish with exit 0 and show cell 3 as empty.
    QVERIFY2(r.out.contains("cell 3: empty"), r.out.constData());
    // RUSAGE_CHILDREN covers every child this test process has waited for, so the figure is the
    // peak of all runs so far. That is why the bound is loose.
    rusage children{};
    QCOMPARE(::getrusage(RUSAGE_CHILDREN, &children), 0);
    // On Linux ru_maxrss is given in KiB, so dividing by 1024 gives MiB.
    const long peakMiB = children.ru_maxrss / 1024;
    qInfo("largest memory of a program run so far: %ld MiB", peakMiB);
#ifdef __SANITIZE_ADDRESS__
    // The address sanitizer's shadow memory, red zones and quarantine about double a program.
    const long boundMiB = 1024;
#else
    const long boundMiB = 512;
#endif
    QVERIFY2(peakMiB < boundMiB, qPrintable(QString::number(peakMiB)));
}

void tst_Cli::newPasswordOffTheCommandLine_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("sent");   // the command that reached the server; "" for none
    QTest::addColumn<bool>("warned");
    // With nothing after "=", the new password is read as the next standard-input line after the
    // login password, and it is sent percent-encoded.
    QTest::newRow("after the password") << "chgadmp=" << QByteArray("pw\nN3w Secret\n") << QByteArray("chgadmp=N3w%20Secret") << false;
    // "=-" also reads the new password from input, and the CR before the LF is dropped.
    QTest::newRow("dash") << "chgadmp=-" << QByteArray("pw\nN3w-2\r\n") << QByteArray("chgadmp=N3w-2") << false;
    // The command word is recognised whatever its case.
    QTest::newRow("other case") << "CHGADMP=" << QByteArray("pw\nx\n") << QByteArray("CHGADMP=x") << false;
    // A new password written in the command itself is still sent, with a warning on standard
    // error.
    QTest::newRow("on the command line") << "chgadmp=Seen-By-All" << QByteArray("pw\n") << QByteArray("chgadmp=Seen-By-All") << true;
    // With no second line, or an empty one, nothing is sent and the program exits 2.
    QTest::newRow("missing") << "chgadmp=" << QByteArray("pw\n") << QByteArray() << false;
    QTest::newRow("empty line") << "chgadmp=" << QByteArray("pw\n\n") << QByteArray() << false;
}

void tst_Cli::newPasswordOffTheCommandLine()
{
    QFETCH(QString, command);
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, sent);
    QFETCH(bool, warned);
    fleetsim::Fleet fleet;
    fleetsim::ServerState st;
    st.name = QStringLiteral("office");
    st.user = QStringLiteral("admin");
    st.password = QStringLiteral("pw");
    fleetsim::SimServer *s = fleet.addServer(st);
    // Handlers for both spellings, so that the differently cased row also reaches one and gets an
    // OK.
    fleet.registry().addCommandPrefix("chgadmp=", [](fleetsim::CommandContext &) { return fleetsim::SimReply::text(200, "OK"); });
    fleet.registry().addCommandPrefix("CHGADMP=", [](fleetsim::CommandContext &) { return fleetsim::SimReply::text(200, "OK"); });

    const Run r = cli({"send", s->address(), "admin", "--password-stdin", command}, input);
    const QList<fleetsim::RecordedRequest> requests = fleet.requestsTo(QStringLiteral("office"));
    // Rows with an empty sent value expect a refusal before any request is made.
    if (sent.isEmpty()) {
        QCOMPARE(r.code, 2);
        QVERIFY(requests.isEmpty());
        QVERIFY2(r.err.contains("no new password"), r.err.constData());
        return;
    }
    QCOMPARE(r.code, 0);
    QCOMPARE(requests.size(), 1);
    // The sent command follows the login path, with the new password percent-encoded.
    QCOMPARE(requests.first().target, "/$openlogin/admin/pw/kws_sorbelin$" + sent);
    QCOMPARE(r.err.contains("warning: a new password on the command line"), warned);
}

void tst_Cli::treeOfAnUnreadableList()
{
    // A folder where the list should be: it is there but cannot be read, and nothing is refreshed.
    QVERIFY(QDir(m_home->path()).mkpath(QStringLiteral("configuration/servers.ini")));
    // Even with --json, the failure is one line of text on standard error, and standard output
    // stays empty.
    const Run r = cli({"tree", "--json"});
    QCOMPARE(r.code, 2);
    QCOMPARE(r.out, QByteArray());
    QVERIFY2(r.err.startsWith("ksbcc-cli: tree: The server list could not be read: "), r.err.constData());
}

void tst_Cli::watchOnce_data()
{
    // Servers listed, each "up" (answers), "down" (refuses) or "401" (wrong password); the
    // summary line with "<N>" for the port of the n-th server.
    QTest::addColumn<QStringList>("servers");
    QTest::addColumn<QStringList>("extraArgs");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("summary");

    // The summary line has a status word, counts, the offline servers, and after "|" the online
    // figure with its range. The exit code follows the word: OK 0, WARNING 1, CRITICAL 2, UNKNOWN
    // 3.
    QTest::newRow("all online") << QStringList{"up", "up"} << QStringList{} << 0
                                << "FLEET OK - 2 of 2 servers online | online=2;;;0;2";
    QTest::newRow("one refuses") << QStringList{"up", "down", "up"} << QStringList{} << 1
                                 << "FLEET WARNING - 2 of 3 servers online; offline: 127.0.0.1:<1> (admin) | online=2;;;0;3";
    // A server that rejects the password counts as offline, not as a separate state.
    QTest::newRow("wrong password counts as offline")
        << QStringList{"401", "up"} << QStringList{} << 1
        << "FLEET WARNING - 1 of 2 servers online; offline: 127.0.0.1:<0> (admin) | online=1;;;0;2";
    QTest::newRow("all offline") << QStringList{"down", "401"} << QStringList{} << 2
                                 << "FLEET CRITICAL - 0 of 2 servers online; offline: 127.0.0.1:<0> (admin), "
                                    "127.0.0.1:<1> (admin) | online=0;;;0;2";
    // --json gives the same figures as one compact object with its keys in order.
    QTest::newRow("json") << QStringList{"up", "down"} << QStringList{"--json"} << 1
                          << "{\"offline\":[{\"address\":\"127.0.0.1:<1>\",\"user\":\"admin\"}],\"online\":1,"
                             "\"status\":\"WARNING\",\"total\":2}";
    // No servers, an unreadable list and wrong arguments all give UNKNOWN with exit 3, unlike
    // usage errors elsewhere, which exit 2.
    QTest::newRow("no servers") << QStringList{} << QStringList{} << 3 << "FLEET UNKNOWN - no servers in the list";
    // <reason> stands for the system's own message, which varies, so only the text before it is
    // compared.
    QTest::newRow("unreadable list") << QStringList{"<folder>"} << QStringList{} << 3
                                     << "FLEET UNKNOWN - The server list could not be read: <reason>";
    QTest::newRow("wrong arguments") << QStringList{"up"} << QStringList{"--interval", "soon"} << 3
                                     << "FLEET UNKNOWN - --interval needs a number of seconds from 0.1 to 86400";
    QTest::newRow("unknown option") << QStringList{"up"} << QStringList{"--colour"} << 3
                                    << "FLEET UNKNOWN - wrong arguments (see ksbcc-cli watch --help)";
}

void tst_Cli::watchOnce()
{
    QFETCH(QStringList, servers);
    QFETCH(QStringList, extraArgs);
    QFETCH(int, code);
    QFETCH(QString, summary);

    fleetsim::Fleet fleet;
    for (int i = 0; i < servers.size(); ++i) {
        if (servers[i] == u"<folder>") {
            // A folder where the list should be: it is there but cannot be read.
            QVERIFY(QDir(m_home->path()).mkpath(QStringLiteral("configuration/servers.ini")));
            continue;
        }
        // Each server gets its own name, s0, s1 and so on, so requests can be told apart. Its
        // failure mode comes from the row.
        fleetsim::ServerState st = fleetsim::answeringServer(QStringLiteral("s%1").arg(i), QStringLiteral("S"), {});
        st.failure = servers[i] == u"down" ? fleetsim::Failure::Refuse
                   : servers[i] == u"401"  ? fleetsim::Failure::Unauthorized
                                           : fleetsim::Failure::None;
        const QString address = fleet.addServer(st)->address();
        // Replaces <i> in the summary with this server's port, so a row can name servers before
        // their ports are known.
        summary.replace(QStringLiteral("<%1>").arg(i), address.section(u':', 1));
        QCOMPARE(cli({"servers", "add", address, "admin", "pw"}).code, 0);
    }

    // --once checks once and exits with the summary's code, and --timeout 5000 bounds that check.
    const Run r = cli(QStringList{"watch", "--once", "--timeout", "5000"} + extraArgs);
    QCOMPARE(r.code, code);
    const QString out = QString::fromUtf8(r.out);
    // The output must be exactly one line.
    QVERIFY2(out.endsWith(u'\n') && out.count(u'\n') == 1, r.out.constData());
    // chopped(8) drops the "<reason>" placeholder, and only the prefix must match.
    if (summary.endsWith(u"<reason>"))
        QVERIFY2(out.startsWith(summary.chopped(8)), r.out.constData());
    else
        QCOMPARE(out.chopped(1), summary);
}

void tst_Cli::watchFollowsAServerDownAndUp()
{
    fleetsim::Fleet fleet;
    fleetsim::SimServer *gate = fleet.addServer(fleetsim::answeringServer(QStringLiteral("gate"), QStringLiteral("Gate"), {}));
    fleetsim::SimServer *yard = fleet.addServer(fleetsim::answeringServer(QStringLiteral("yard"), QStringLiteral("Yard"), {}));
    QCOMPARE(cli({"servers", "add", gate->address(), "admin", "pw"}).code, 0);
    QCOMPARE(cli({"servers", "add", yard->address(), "admin", "pw"}).code, 0);

    QProcess watch;
    watch.setProcessEnvironment(m_env);
    // Interval 0.2 s, so changes show within a few checks. The process is started directly because
    // watch never exits on its own.
    watch.start(QStringLiteral(KSBCC_CLI_PATH), {"watch", "--json", "--interval", "0.2", "--timeout", "3000"});
    QVERIFY(watch.waitForStarted(10000));
    QList<QJsonObject> events;
    QByteArray pending;
    // Each complete line becomes one JSON event, and a partial line waits in pending for the rest.
    // The slot runs only while an event loop turns, here inside the QTRY macros.
    connect(&watch, &QProcess::readyReadStandardOutput, this, [&] {
        pending += watch.readAllStandardOutput();
        for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
            events.append(jsonObject(pending.left(end)));
            pending.remove(0, end + 1);
        }
    });
    // Gives "address state" for event i. value() on an index past the end yields an empty object,
    // so the helper never asserts.
    const auto stateOf = [&events](int i) -> QString {
        return events.value(i).value("address").toString() + u' ' + events.value(i).value("state").toString();
    };

    // First each server's state, then nothing while nothing changes.
    QTRY_COMPARE_WITH_TIMEOUT(events.size(), 2, 15000);
    // The first two events may arrive in either order, so they are compared as a set.
    QCOMPARE(QSet<QString>({stateOf(0), stateOf(1)}),
             QSet<QString>({gate->address() + u" online", yard->address() + u" online"}));
    const int requests = int(fleet.requestsTo(QStringLiteral("yard")).size());
    // Three more requests to yard mean further check rounds have passed, and none of them may add
    // an event.
    QTRY_VERIFY_WITH_TIMEOUT(fleet.requestsTo(QStringLiteral("yard")).size() >= requests + 3, 15000);
    QCOMPARE(events.size(), 2);

    // The gate goes down: it stops listening, and what is still connected gets no HTTP.
    gate->state().failure = fleetsim::Failure::Garbage;
    // The port is kept so that the server can come back at the address the list names.
    const quint16 port = gate->port();
    gate->stop();
    QTRY_COMPARE_WITH_TIMEOUT(events.size(), 3, 15000);
    QCOMPARE(stateOf(2), gate->address() + u" offline");
    gate->state().failure = fleetsim::Failure::None;
    // Restarting on the same port must succeed, or the return event could never come.
    QVERIFY(gate->start(port));
    QTRY_COMPARE_WITH_TIMEOUT(events.size(), 4, 15000);
    QCOMPARE(stateOf(3), gate->address() + u" online");
    QCOMPARE(events[3].value("user").toString(), QStringLiteral("admin"));
    // Event times are ISO dates, and the return event is no earlier than the first event.
    const QDateTime at = QDateTime::fromString(events[3].value("time").toString(), Qt::ISODate);
    QVERIFY2(at.isValid(), qPrintable(events[3].value("time").toString()));
    QVERIFY(at >= QDateTime::fromString(events[0].value("time").toString(), Qt::ISODate));

    // terminate asks the program to stop. It must exit within 10 s and leave standard error empty.
    watch.terminate();
    QVERIFY(watch.waitForFinished(10000));
    QCOMPARE(watch.readAllStandardError(), QByteArray());
}

void tst_Cli::watchPrintsEveryChange_data()
{
    QTest::addColumn<bool>("json");
    QTest::newRow("text") << false;
    QTest::newRow("json") << true;
}

// After each server's state line, every change of its report is an event of its own.
void tst_Cli::watchPrintsEveryChange()
{
    QFETCH(bool, json);
    fleetsim::Fleet fleet;
    // The camera name carries a screen-clear sequence, to check escaping in text mode.
    fleetsim::ServerState st = fleetsim::answeringServer(QStringLiteral("gate"), QStringLiteral("Gate"), {QStringLiteral("Lane\x1b[2J")});
    // One input, named Loop, with its state field set to "0", which the text output later shows as
    // off.
    st.inputs = {{QStringLiteral("1"), QStringLiteral("Loop"), QStringLiteral("0")}};
    fleetsim::SimServer *gate = fleet.addServer(st);
    QCOMPARE(cli({"servers", "add", gate->address(), "admin", "pw"}).code, 0);

    QProcess watch;
    watch.setProcessEnvironment(m_env);
    QStringList args{"watch", "--interval", "0.2", "--timeout", "3000"};
    if (json)
        args << "--json";
    watch.start(QStringLiteral(KSBCC_CLI_PATH), args);
    QVERIFY(watch.waitForStarted(10000));
    QList<QByteArray> lines;
    QByteArray pending;
    connect(&watch, &QProcess::readyReadStandardOutput, this, [&] {
        pending += watch.readAllStandardOutput();
        for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
            lines.append(pending.left(end));
            pending.remove(0, end + 1);
        }
    });
    // The first line is the server's online state.
    QTRY_COMPARE_WITH_TIMEOUT(lines.size(), 1, 15000);
    // The first report is the baseline: let two more checks pass without a line.
    const int requests = int(fleet.requestsTo(QStringLiteral("gate")).size());
    QTRY_VERIFY_WITH_TIMEOUT(fleet.requestsTo(QStringLiteral("gate")).size() >= requests + 2, 15000);
    QCOMPARE(lines.size(), 1);

    // Three changes at once: the input, the engine and the camera list. Each must come out as its
    // own line, four lines in all.
    gate->state().inputs[0].state = QStringLiteral("1");
    gate->state().armed = true;
    gate->state().cameras.clear();
    QTRY_COMPARE_WITH_TIMEOUT(lines.size(), 4, 15000);
    watch.terminate();
    QVERIFY(watch.waitForFinished(10000));

    const QString address = gate->address();
    if (!json) {
        // Drops the first TAB-separated column, which is not compared. The rest are address, user,
        // kind, subject, from and to.
        const auto fields = [&lines](int i) { return QString::fromUtf8(lines.at(i)).split(u'\t').mid(1); };
        QCOMPARE(fields(0), (QStringList{address, "admin", "online"}));
        // The engine change has an empty subject.
        QCOMPARE(fields(1), (QStringList{address, "admin", "engine", "", "disarmed", "armed"}));
        // A camera name that would clear the screen arrives as an escape.
        QCOMPARE(fields(2), (QStringList{address, "admin", "camera", "Lane\\x1b[2J", "present", "absent"}));
        QCOMPARE(fields(3), (QStringList{address, "admin", "input", "Loop", "off", "on"}));
        return;
    }
    const QJsonObject first = jsonObject(lines.at(0));
    QCOMPARE(first.value("state").toString(), QStringLiteral("online"));
    QCOMPARE(first.value("kind").toString(), QStringLiteral("server"));
    const QJsonObject input = jsonObject(lines.at(3));
    // keys() comes back sorted, so this fixes both the set of fields and that there are no others.
    QCOMPARE(input.keys(), (QStringList{"address", "from", "kind", "server", "subject", "time", "to", "user"}));
    QCOMPARE(input.value("server").toString(), QStringLiteral("Gate"));
    QCOMPARE(input.value("address").toString(), address);
    QCOMPARE(input.value("user").toString(), QStringLiteral("admin"));
    QCOMPARE(input.value("kind").toString(), QStringLiteral("input"));
    QCOMPARE(input.value("subject").toString(), QStringLiteral("Loop"));
    QCOMPARE(input.value("from").toString(), QStringLiteral("off"));
    QCOMPARE(input.value("to").toString(), QStringLiteral("on"));
    // The password pw must not appear in any line of the output.
    QVERIFY(!QString::fromUtf8(lines.join('\n')).contains(QStringLiteral("pw")));
}

// The journal the desktop program keeps, read with filters.
void tst_Cli::eventsReadsTheJournal()
{
    // The journal's location follows XDG_DATA_HOME, which is pointed at a new folder so the first
    // call finds no journal.
    const QString data = m_home->filePath(QStringLiteral("xdg"));
    m_env.insert(QStringLiteral("XDG_DATA_HOME"), data);
    // No journal yet: nothing to print.
    Run r = cli({"events"});
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out, QByteArray());

    const QString path = data + QStringLiteral("/Kelvarok/Kelvarok Sorbelin Control Center/events.sqlite");
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    {
        // A named connection. db and q go out of scope at the end of the block, so removeDatabase
        // below finds no connection still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("journal"));
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery q(db);
        // The table and user_version 1 are written here directly, so the journal exists without
        // the program creating it.
        QVERIFY(q.exec("CREATE TABLE events (id INTEGER PRIMARY KEY AUTOINCREMENT, time INTEGER NOT NULL,"
                       " server TEXT NOT NULL, address TEXT NOT NULL, kind TEXT NOT NULL, subject TEXT NOT NULL,"
                       " from_value TEXT NOT NULL, to_value TEXT NOT NULL, detail TEXT NOT NULL,"
                       " severity INTEGER NOT NULL, acknowledged INTEGER NOT NULL DEFAULT 0)"));
        QVERIFY(q.exec("PRAGMA user_version = 1"));
        // Times are in ms since the epoch. Event 1 is three days old and events 2 and 3 are from
        // the last minute, so --since 1d keeps 2 and 3.
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        const qint64 day = 86400000;
        QVERIFY(q.exec(QStringLiteral("INSERT INTO events VALUES (1, %1, 'Gate', '10.0.0.1:1001', 'server', '', 'online',"
                                      " 'offline', 'Connection refused', 0, 0)").arg(now - 3 * day)));
        // Event 2 is stored as acknowledged, and event 3 is stored with severity 1.
        QVERIFY(q.exec(QStringLiteral("INSERT INTO events VALUES (2, %1, 'Depot', '10.0.0.2:1001', 'input', 'Door', 'off',"
                                      " 'on', '', 0, 1)").arg(now - 60000)));
        QVERIFY(q.exec(QStringLiteral("INSERT INTO events VALUES (3, %1, 'Depot', '10.0.0.2:1001', 'output', 'Siren', 'off',"
                                      " 'on', '', 1, 0)").arg(now - 30000)));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("journal"));
    // The file's bytes before any read, kept to show that the reads change nothing.
    const QByteArray before = [&path] { QFile f(path); f.open(QIODevice::ReadOnly); return f.readAll(); }();

    // Runs events --json with extra arguments and returns the ids in output order, or "exit N" on
    // failure, so a rejected filter compares as a one-item list.
    const auto ids = [this](const QStringList &args) {
        const Run run = cli(QStringList{"events", "--json"} + args);
        QStringList out;
        for (const QByteArray &line : run.out.split('\n')) {
            if (!line.isEmpty())
                out << QString::number(jsonObject(line).value("id").toInt());
        }
        return run.code == 0 ? out : QStringList{QStringLiteral("exit %1").arg(run.code)};
    };
    QCOMPARE(ids({}), (QStringList{"1", "2", "3"}));               // oldest first
    QCOMPARE(ids({"--since", "1d"}), (QStringList{"2", "3"}));
    // The server filter ignores case, so depot matches Depot.
    QCOMPARE(ids({"--server", "depot"}), (QStringList{"2", "3"}));
    // --kind takes a comma-separated list.
    QCOMPARE(ids({"--kind", "input,server"}), (QStringList{"1", "2"}));
    // --alarms keeps ids 1 and 2, the two rows stored with severity 0, which the output names
    // alarm.
    QCOMPARE(ids({"--alarms"}), (QStringList{"1", "2"}));
    // An unknown kind and an unparsable --since are errors with exit 2.
    QCOMPARE(ids({"--kind", "door"}), QStringList{"exit 2"});
    QCOMPARE(ids({"--since", "yesterday"}), QStringList{"exit 2"});

    r = cli({"events", "--json", "--kind", "server"});
    const QJsonObject o = jsonObject(r.out.trimmed());
    // In JSON, to_value appears as state, severity as a word, and acknowledged as a boolean.
    QCOMPARE(o.value("state").toString(), QStringLiteral("offline"));
    QCOMPARE(o.value("detail").toString(), QStringLiteral("Connection refused"));
    QCOMPARE(o.value("severity").toString(), QStringLiteral("alarm"));
    QCOMPARE(o.value("acknowledged").toBool(), false);
    r = cli({"events", "--server", "Depot", "--kind", "output"});
    // The text form's columns after the first are address, server, kind, subject, from, to and
    // severity.
    QCOMPARE(QString::fromUtf8(r.out).trimmed().split(u'\t').mid(1),
             (QStringList{"10.0.0.2:1001", "Depot", "output", "Siren", "off", "on", "information"}));
    // Read only: the file is as it was.
    QFile after(path);
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), before);
    after.close();

    // A command the desktop recorded names its operator, last in the line.
    {
        // The journal is opened for writing through the program's own store. The block ends its
        // life before the next read.
        ksbcc::SqliteEventStore journal(path, ksbcc::SqliteEventStore::Mode::ReadWrite);
        QVERIFY2(journal.open(), qPrintable(journal.lastError()));
        ksbcc::Event command;
        command.time = QDateTime::currentDateTimeUtc();
        command.server = QStringLiteral("Depot");
        command.address = QStringLiteral("10.0.0.2:1001");
        command.kind = ksbcc::EventKind::Command;
        command.subject = QStringLiteral("reboot");
        command.to = QStringLiteral("delivered");
        // With an operator name set, the output adds it as a last column.
        command.operatorName = QStringLiteral("anna@desk-2");
        QList<ksbcc::Event> events{command};
        QVERIFY(journal.append(events));
    }
    r = cli({"events", "--kind", "command"});
    QCOMPARE(QString::fromUtf8(r.out).chopped(1).split(u'\t').mid(1),
             (QStringList{"10.0.0.2:1001", "Depot", "command", "reboot", "", "delivered", "information", "anna@desk-2"}));
    r = cli({"events", "--json", "--kind", "command"});
    QCOMPARE(jsonObject(r.out.trimmed()).value("operator").toString(), QStringLiteral("anna@desk-2"));
    // The appended command gets the next id, 4, and comes last as the newest.
    QCOMPARE(ids({}), (QStringList{"1", "2", "3", "4"}));
}

void tst_Cli::passwordSources_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("password"); // the arguments that stand for it
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("environment");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("used");
    QTest::addColumn<bool>("warned");
    // Marker for leaving KSBCC_PASSWORD unset, which is different from setting it to empty.
    const QString unset = QStringLiteral("<unset>");
    // The same rows run for each of the three commands, and the row name includes the command.
    for (const char *c : {"send", "query", "servers add"}) {
        const QString command = QString::fromLatin1(c);
        auto row = [&](const char *name) -> QTestData & { return QTest::addRow("%s: %s", c, name) << command; };
        // A password given as an argument works but warns, and it wins over the environment.
        row("argument") << QStringList{"s3cret"} << QByteArray() << unset << 0 << "s3cret" << true;
        row("argument wins over the environment") << QStringList{"s3cret"} << QByteArray() << "other" << 0 << "s3cret" << true;
        // Only the first input line is used, without its CR LF. Spaces inside it are kept.
        row("stdin") << QStringList{"--password-stdin"} << QByteArray("s3 cret\r\nmore\n") << unset << 0 << "s3 cret" << false;
        // A dash with --password-stdin reads from input. A dash alone takes the environment, or
        // else needs a terminal, and there is none here, so that row exits 2.
        row("stdin and dash") << QStringList{"-", "--password-stdin"} << QByteArray("s3cret") << unset << 0 << "s3cret" << false;
        row("environment") << QStringList{} << QByteArray() << "s3cret" << 0 << "s3cret" << false;
        row("dash takes the environment") << QStringList{"-"} << QByteArray() << "s3cret" << 0 << "s3cret" << false;
        // An environment variable set to empty is accepted as an empty password.
        row("empty environment") << QStringList{} << QByteArray() << "" << 0 << "" << false;
        row("dash without a terminal") << QStringList{"-"} << QByteArray() << unset << 2 << QString() << false;
        row("none at all") << QStringList{} << QByteArray() << unset << 2 << QString() << false;
        // Empty input, or both an argument and --password-stdin, exit 2.
        row("stdin empty") << QStringList{"--password-stdin"} << QByteArray() << unset << 2 << QString() << false;
        row("stdin and argument") << QStringList{"s3cret", "--password-stdin"} << QByteArray("x\n") << unset << 2 << QString() << false;
    }
}

void tst_Cli::passwordSources()
{
    QFETCH(QString, command);
    QFETCH(QStringList, password);
    QFETCH(QByteArray, input);
    QFETCH(QString, environment);
    QFETCH(int, code);
    QFETCH(QString, used);
    QFETCH(bool, warned);
    fleetsim::Fleet fleet;
    fleetsim::ServerState st;
    st.name = QStringLiteral("office");
    st.user = QStringLiteral("admin");
    // The server accepts exactly the password the row expects the program to use.
    st.password = used;
    fleetsim::SimServer *s = fleet.addServer(st);
    // addCommand matches hello exactly, whereas the other tests register a prefix.
    fleet.registry().addCommand("hello", [](fleetsim::CommandContext &) { return fleetsim::SimReply::text(200, "hi"); });
    if (environment != u"<unset>")
        m_env.insert(QStringLiteral("KSBCC_PASSWORD"), environment);

    // "servers add" splits into its two words.
    QStringList args = command.split(u' ');
    args << s->address() << QStringLiteral("admin");
    // A lone "-" stands where the password goes; options anywhere.
    args << password;
    if (command == u"send")
        args << QStringLiteral("hello");
    const Run r = cli(args, input);
    QCOMPARE(r.code, code);
    QCOMPARE(r.err.contains("warning: a password on the command line"), warned);
    if (code != 0) {
        // A failure writes one line, and no request reaches any server.
        QCOMPARE(r.err.count('\n'), 1);
        QVERIFY(fleet.requests().isEmpty());
        return;
    }
    // On success, standard error holds a line only when the row expects the warning.
    QCOMPARE(r.err.count('\n'), warned ? 1 : 0);
    if (command == u"servers add") {
        m_env.remove(QStringLiteral("KSBCC_PASSWORD"));
        // The password stored in the list must be the one the row expects.
        QCOMPARE(cli({"servers", "list", "--show-passwords"}).out, (s->address() + QStringLiteral("\tadmin\t") + used + QStringLiteral("\t\n")).toUtf8());
    } else {
        // The server took these credentials.
        QCOMPARE(fleet.requestsTo(QStringLiteral("office")).size(), 1);
    }
}

void tst_Cli::passwordPromptWithoutEcho()
{
    fleetsim::Fleet fleet;
    fleetsim::ServerState st;
    st.name = QStringLiteral("office");
    st.user = QStringLiteral("admin");
    st.password = QStringLiteral("typed-secret");
    fleetsim::SimServer *s = fleet.addServer(st);

    int master = -1;
    int slave = -1;
    // A pseudo-terminal pair. The program's standard input is the slave side, and the test types
    // and reads on the master side.
    QVERIFY(openpty(&master, &slave, nullptr, nullptr, nullptr) == 0);
    QProcess p;
    p.setProcessEnvironment(m_env);
    // Standard input is the terminal; output and errors stay pipes the test reads.
    p.setChildProcessModifier([slave] { ::dup2(slave, STDIN_FILENO); });
    p.start(QStringLiteral(KSBCC_CLI_PATH), {"query", s->address(), "admin", "-"});
    QVERIFY(p.waitForStarted(10000));
    ::close(slave);
    QByteArray err;
    // err gathers standard error until the prompt is seen, because the prompt may arrive in
    // pieces.
    QTRY_VERIFY_WITH_TIMEOUT((err += p.readAllStandardError()).contains("Password for admin at "), 30000);
    // 13 bytes: the password and its newline.
    QCOMPARE(::write(master, "typed-secret\n", 13), ssize_t(13));
    QEventLoop loop;
    connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    if (p.state() != QProcess::NotRunning)
        loop.exec();
    QCOMPARE(p.exitCode(), 0);
    // What the terminal showed: the line end, never the password.
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    QByteArray shown(4096, '\0');
    // read returns -1 when there is nothing to read, and qMax then leaves the buffer empty.
    const ssize_t n = ::read(master, shown.data(), shown.size());
    shown.resize(qMax<ssize_t>(0, n));
    ::close(master);
    QVERIFY2(!shown.contains("typed-secret"), shown.constData());
    // A password typed at the prompt draws no command-line warning.
    QVERIFY(!p.readAllStandardError().contains("warning"));
    // The typed password reached the server and was accepted in one request.
    QCOMPARE(fleet.requestsTo(QStringLiteral("office")).size(), 1);
}

void tst_Cli::logLevels_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("environment"); // NAME=value
    QTest::addColumn<bool>("requests");      // ksbcc.http debug lines in the log
    QTest::addColumn<bool>("audit");         // info lines: the command sent, the server that did not answer
    QTest::newRow("warnings only") << QStringList{} << QString() << false << false;
    QTest::newRow("--log-level debug") << QStringList{"--log-level", "debug"} << QString() << true << true;
    // The single-element form --log-level=debug goes before the command, while the two-word
    // options go after it.
    QTest::newRow("before the command") << QStringList{"--log-level=debug"} << QString() << true << true;
    QTest::newRow("info") << QStringList{"--log-level", "info"} << QString() << false << true;
    QTest::newRow("KSBCC_LOG") << QStringList{} << "KSBCC_LOG=debug" << true << true;
    QTest::newRow("KSBCC_LOG info") << QStringList{} << "KSBCC_LOG=info" << false << true;
    // The option overrides KSBCC_LOG.
    QTest::newRow("the option wins") << QStringList{"--log-level", "warning"} << "KSBCC_LOG=debug" << false << false;
    // QT_LOGGING_RULES turns on the http category alone, without the info lines.
    QTest::newRow("QT_LOGGING_RULES") << QStringList{} << "QT_LOGGING_RULES=ksbcc.http.debug=true" << true << false;
}

void tst_Cli::logLevels()
{
    QFETCH(QStringList, options);
    QFETCH(QString, environment);
    QFETCH(bool, requests);
    QFETCH(bool, audit);
    fleetsim::Fleet fleet;
    fleetsim::ServerState st = fleetsim::answeringServer(QStringLiteral("office"), QStringLiteral("Office"), {});
    // A password distinctive enough to search for in the log.
    st.password = QStringLiteral("Log-Pw-9071");
    fleetsim::SimServer *s = fleet.addServer(st);
    // Splits NAME=value at the first '=', and section(1) keeps the rest whole.
    if (!environment.isEmpty())
        m_env.insert(environment.section(u'=', 0, 0), environment.section(u'=', 1));

    QStringList args = {"send", s->address(), "admin", "--password-stdin", "arm"};
    // "--log-level=debug" goes before the command, the others after it.
    if (options.size() == 1)
        args = options + args;
    else
        args += options;
    const Run r = cli(args, "Log-Pw-9071\n");
    QCOMPARE(r.code, 0);
    // At every level the log goes only to the file, so standard error stays empty.
    QCOMPARE(r.err, QByteArray());
    // A refresh and a query with a server where nothing listens.
    QCOMPARE(cli({"servers", "add", "127.0.0.1:1", "admin", "--password-stdin"}, "x\n").code, 0);
    for (const QString &command : {QStringLiteral("refresh"), QStringLiteral("query")}) {
        QStringList more = {command};
        if (command == u"query")
            more += {"127.0.0.1:1", "admin", "--password-stdin"};
        more = options.size() == 1 ? options + more : more + options;
        // Both commands fail because that server did not answer, but they still write their log
        // lines.
        QVERIFY(cli(more, "x\n").code != 0);
    }
    // The log must not be written into the configuration folder.
    QVERIFY(!QFile::exists(m_home->filePath(QStringLiteral("configuration/ksbcc.log"))));
    const QString path = m_home->filePath(QStringLiteral("data/Kelvarok/Kelvarok Sorbelin Control Center/ksbcc.log"));
    // A missing log file reads as empty, since at warning level nothing may have been written.
    const QByteArray log = QFile::exists(path) ? [&] { QFile f(path); f.open(QIODevice::ReadOnly); return f.readAll(); }() : QByteArray();
    // In the debug request line the password is replaced by ***.
    const QByteArray line = " D ksbcc.http: GET http://" + s->address().toUtf8() + "/$openlogin/admin/***/kws_sorbelin$arm";
    QCOMPARE(log.contains(line), requests);
    const QByteArray sent = " I ksbcc.commands: command arm to " + s->address().toUtf8() + " delivered, HTTP 200";
    QVERIFY2(log.contains(sent) == audit, log.constData());
    const QByteArray unanswered = " I ksbcc.refresh: 127.0.0.1:1 did not answer: connection refused";
    // Two lines, one from refresh and one from query, both logged under the refresh category.
    QCOMPARE(log.count(unanswered), audit ? 2 : 0);
    // The real password appears nowhere in the log.
    QVERIFY(!log.contains("Log-Pw-9071"));
    // When the log was written, it must be neither readable nor writable by group or others.
    if (!log.isEmpty())
        QCOMPARE(QFile::permissions(path) & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
                 QFile::Permissions());
}

// The list edited while watch runs (here by the command-line tool, which replaces the file
// whole): a server added is checked and reported, one removed is no longer asked.
void tst_Cli::watchTakesInAnEditedList()
{
    fleetsim::Fleet fleet;
    fleetsim::SimServer *gate = fleet.addServer(fleetsim::answeringServer(QStringLiteral("gate"), QStringLiteral("Gate"), {}));
    fleetsim::SimServer *yard = fleet.addServer(fleetsim::answeringServer(QStringLiteral("yard"), QStringLiteral("Yard"), {}));
    // Only gate is in the list when watch starts.
    QCOMPARE(cli({"servers", "add", gate->address(), "admin", "pw"}).code, 0);

    QProcess watch;
    watch.setProcessEnvironment(m_env);
    watch.start(QStringLiteral(KSBCC_CLI_PATH), {"watch", "--json", "--interval", "0.2", "--timeout", "3000"});
    QVERIFY(watch.waitForStarted(10000));
    QList<QJsonObject> events;
    QByteArray pending;
    connect(&watch, &QProcess::readyReadStandardOutput, this, [&] {
        pending += watch.readAllStandardOutput();
        for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
            events.append(jsonObject(pending.left(end)));
            pending.remove(0, end + 1);
        }
    });
    const auto stateOf = [&events](int i) -> QString {
        return events.value(i).value("address").toString() + u' ' + events.value(i).value("state").toString();
    };
    // The first event is gate's online state.
    QTRY_COMPARE_WITH_TIMEOUT(events.size(), 1, 15000);
    QCOMPARE(stateOf(0), gate->address() + u" online");

    // servers add replaces the file, and watch must take in yard and report it online.
    QCOMPARE(cli({"servers", "add", yard->address(), "admin", "pw"}).code, 0);
    QTRY_COMPARE_WITH_TIMEOUT(events.size(), 2, 15000);
    QCOMPARE(stateOf(1), yard->address() + u" online");

    QCOMPARE(cli({"servers", "remove", gate->address()}).code, 0);
    // Once the yard has been asked three more times, the list read after the removal is in use.
    qsizetype yardAsked = fleet.requestsTo(QStringLiteral("yard")).size();
    QTRY_VERIFY_WITH_TIMEOUT(fleet.requestsTo(QStringLiteral("yard")).size() >= yardAsked + 3, 15000);
    // From here on gate's request count must stay still while yard is asked three more times.
    const qsizetype gateAsked = fleet.requestsTo(QStringLiteral("gate")).size();
    yardAsked = fleet.requestsTo(QStringLiteral("yard")).size();
    QTRY_VERIFY_WITH_TIMEOUT(fleet.requestsTo(QStringLiteral("yard")).size() >= yardAsked + 3, 15000);
    QCOMPARE(fleet.requestsTo(QStringLiteral("gate")).size(), gateAsked);
    // The removal itself prints no event.
    QCOMPARE(events.size(), 2);

    watch.terminate();
    QVERIFY(watch.waitForFinished(10000));
    QCOMPARE(watch.readAllStandardError(), QByteArray());
}

// Runs the tests under a QCoreApplication, whose event loop the simulated fleet and the waits
// need.
QTEST_GUILESS_MAIN(tst_Cli)
#include "tst_cli.moc"
