#include "Fleet.h"
#include "SimServer.h"
#include "support/StartOptions.h"
#include "support/Version.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace ksbcc;

// Every command example of the manual pages and every command line of the operator's guide, run
// as written against the simulated fleet: an example that stops working fails here. The desktop
// program's command lines are read by its own option parser (it would open windows and run on).
class tst_ManualExamples : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void examples_data();
    void examples();
    void pagesNameTheProgramVersion_data();
    void pagesNameTheProgramVersion();
    void simulatorOptionsMatchItsPage();

private:
    struct Run {
        int code = -1;
        QByteArray out, err;
    };
    Run runScript(const QString &prologue, const QString &script, const QProcessEnvironment &env, const QString &workDir,
                  bool runsUntilStopped);

    fleetsim::Fleet m_fleet;
    fleetsim::SimServer *m_example = nullptr; // the server the examples name as 10.0.0.2:1001
    fleetsim::SimServer *m_listed = nullptr;  // the server already in the list
    QTemporaryDir m_bin;
};

namespace {

QString sourceFile(const QString &relative)
{
    return QStringLiteral(KSBCC_SOURCE_DIR "/") + relative;
}

QString readText(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        qWarning() << "cannot read" << path;
    return QString::fromUtf8(f.readAll());
}

// Roff's escapes as the reader sees them.
QString plainRoff(QString text)
{
    return text.replace(QStringLiteral("\\-"), QStringLiteral("-"))
        .replace(QStringLiteral("\\(aq"), QStringLiteral("'"))
        .replace(QStringLiteral("\\(dq"), QStringLiteral("\""))
        .replace(QStringLiteral("\\e"), QStringLiteral("\\"));
}

// The .EX ... .EE blocks of a manual page.
QStringList manExamples(const QString &page)
{
    QStringList blocks;
    QStringList current;
    bool inside = false;
    for (const QString &line : readText(page).split(u'\n')) {
        if (line == u".EX") {
            inside = true;
            current.clear();
        } else if (line == u".EE") {
            inside = false;
            blocks << plainRoff(current.join(u'\n'));
        } else if (inside) {
            current << line;
        }
    }
    return blocks;
}

// The guide's shell blocks, and its inline code that is a command line of the programs.
QStringList guideCommands(const QString &guide)
{
    QStringList commands;
    const QString text = readText(guide);
    static const QRegularExpression fenced(QStringLiteral("```sh\\n(.*?)```"), QRegularExpression::DotMatchesEverythingOption);
    for (auto it = fenced.globalMatch(text); it.hasNext();)
        commands << it.next().captured(1).trimmed();
    // Inline code may run over a line break; the desktop program alone is a command, the other
    // programs' bare names are only names.
    static const QRegularExpression inlineCode(QStringLiteral("(?<!`)`([^`]+)`(?!`)"));
    static const QRegularExpression command(QStringLiteral("^(?:[A-Z_]+=\\S+ )*(?:ksbcc(?: .*)?|ksbcc-cli .+|ksbcc-fleetsim .+)$"));
    for (auto it = inlineCode.globalMatch(text); it.hasNext();) {
        const QString code = it.next().captured(1).simplified();
        if (command.match(code).hasMatch())
            commands << code;
    }
    return commands;
}

bool singleCommand(const QString &script)
{
    return !script.contains(u'|') && !script.contains(u'&') && !script.contains(u';') && !script.contains(u'\n');
}

} // namespace

void tst_ManualExamples::initTestCase()
{
    fleetsim::ServerState example = fleetsim::answeringServer(QStringLiteral("example"), QStringLiteral("Example"),
                                                              {QStringLiteral("Gate")});
    example.user = QStringLiteral("admin");
    example.password = QStringLiteral("secret");
    m_example = m_fleet.addServer(example);
    m_listed = m_fleet.addServer(fleetsim::answeringServer(QStringLiteral("listed"), QStringLiteral("Listed"),
                                                           {QStringLiteral("Yard")}));
    QVERIFY(m_bin.isValid());
    QVERIFY(QFile::link(QStringLiteral(KSBCC_CLI_PATH), m_bin.filePath(QStringLiteral("ksbcc-cli"))));
    QVERIFY(QFile::link(QStringLiteral(KSBCC_FLEETSIM_BIN), m_bin.filePath(QStringLiteral("ksbcc-fleetsim"))));
}

void tst_ManualExamples::examples_data()
{
    QTest::addColumn<QString>("script");
    const QStringList pages = {QStringLiteral("dist/man/ksbcc.1"), QStringLiteral("dist/man/ksbcc-cli.1"),
                               QStringLiteral("dist/man/ksbcc-fleetsim.1")};
    for (const QString &page : pages) {
        const QStringList blocks = manExamples(sourceFile(page));
        QVERIFY2(!blocks.isEmpty(), qPrintable(page));
        for (const QString &block : blocks)
            QTest::addRow("%s: %s", qPrintable(QFileInfo(page).fileName()), qPrintable(block.section(u'\n', 0, 0))) << block;
    }
    const QStringList guide = guideCommands(sourceFile(QStringLiteral("docs/guide.md")));
    QVERIFY(guide.size() > 1);
    for (const QString &command : guide)
        QTest::addRow("guide: %s", qPrintable(command)) << command;
}

tst_ManualExamples::Run tst_ManualExamples::runScript(const QString &prologue, const QString &script,
                                                      const QProcessEnvironment &env, const QString &workDir,
                                                      bool runsUntilStopped)
{
    Run run;
    QProcess p;
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(workDir);
    // A single command is the shell's last act, so stopping the shell stops the command.
    const QString body = runsUntilStopped && singleCommand(script) ? QStringLiteral("exec ") + script : script;
    p.start(QStringLiteral("/bin/bash"),
            {QStringLiteral("-e"), QStringLiteral("-c"),
             // Whatever an example leaves running in the background ends with it.
             QStringLiteral("trap 'kill $(jobs -p) 2>/dev/null || true' EXIT\n") + prologue + body});
    if (!p.waitForStarted(10000))
        return run;
    p.closeWriteChannel();
    // The fleet lives on this thread: wait in an event loop, never block it.
    QEventLoop loop;
    connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
    QByteArray out;
    if (runsUntilStopped) {
        // It runs until it is stopped: stopped once its first line is out, on standard output or
        // in a file it writes to.
        auto firstLine = [&] {
            out += p.readAllStandardOutput();
            if (out.contains('\n'))
                return true;
            for (const QFileInfo &f : QDir(workDir).entryInfoList(QDir::Files))
                if (f.size() > 0)
                    return true;
            return false;
        };
        QTimer poll;
        connect(&poll, &QTimer::timeout, &loop, [&] {
            if (firstLine())
                p.terminate();
        });
        poll.start(50);
        QTimer::singleShot(120000, &loop, &QEventLoop::quit); // a guard against a hang, not a measure
        if (p.state() != QProcess::NotRunning)
            loop.exec();
        run.code = firstLine() ? 0 : -1;
    } else {
        QTimer::singleShot(120000, &loop, &QEventLoop::quit);
        if (p.state() != QProcess::NotRunning)
            loop.exec();
    }
    if (p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished(5000);
        qWarning() << "the example did not finish:" << script;
        run.code = -1;
    } else if (!runsUntilStopped) {
        run.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    }
    run.out = out + p.readAllStandardOutput();
    run.err = p.readAllStandardError();
    return run;
}

void tst_ManualExamples::examples()
{
    QFETCH(QString, script);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString home = root.filePath(QStringLiteral("home"));
    const QString programFolder = root.filePath(QStringLiteral("program"));
    const QString work = root.filePath(QStringLiteral("work"));
    for (const QString &dir : QStringList{home, programFolder + QStringLiteral("/configuration"), work})
        QVERIFY(QDir().mkpath(dir));
    // A program folder as an operator has it: one server in the list and a last session.
    {
        QFile list(programFolder + QStringLiteral("/configuration/servers.ini"));
        QVERIFY(list.open(QIODevice::WriteOnly));
        QByteArray coded;
        for (const char c : (m_listed->address() + QStringLiteral("\tadmin\tpw")).toLatin1()) // answeringServer's
            coded += QByteArray::number(static_cast<unsigned char>(c)).rightJustified(3, '0');
        list.write(coded + "\r\n");
    }
    QVERIFY(QFile::copy(QStringLiteral(KSBCC_TEST_DATA "/session/lastsession_0146.ini"),
                        programFolder + QStringLiteral("/lastsession.ini")));

    // The examples' own names for things, made real.
    static const QRegularExpression placeholders(QStringLiteral("\\b(ADDRESS|USER|PASSWORD|NAME)\\b"));
    QString body = script;
    body.replace(QStringLiteral("10.0.0.2:1001"), m_example->address())
        .replace(QStringLiteral("/usr/share/ksbcc-simulator/demo-fleet.json"), sourceFile(QStringLiteral("tools/fleetsim/demo-fleet.json")));
    for (auto it = placeholders.globalMatch(script); it.hasNext();) {
        const QString word = it.next().captured(1);
        const QString value = word == u"ADDRESS" ? m_example->address()
                            : word == u"USER"    ? QStringLiteral("admin")
                            : word == u"PASSWORD" ? QStringLiteral("secret")
                                                  : QStringLiteral("Lobby");
        body.replace(QRegularExpression(QStringLiteral("\\b") + word + QStringLiteral("\\b")), value);
    }

    // The desktop program would open its windows and run on: its arguments, and the look-up
    // address it would use, are written down for its own parser instead.
    const QString calls = root.filePath(QStringLiteral("ksbcc-calls"));
    const QString prologue = QStringLiteral(
        "ksbcc() { { printf '%s\\037' \"$@\"; printf '\\036%s\\n' \"$KSBCC_LOOKUP_URL\"; } >>\"$EXAMPLE_CALLS\"; }\n");

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("KSBCC_HOME"), programFolder);
    env.insert(QStringLiteral("KSBCC_LOOKUP_URL"), m_fleet.lookupUrl());
    env.insert(QStringLiteral("PATH"), m_bin.path() + u':' + env.value(QStringLiteral("PATH")));
    env.insert(QStringLiteral("EXAMPLE_CALLS"), calls);
    env.remove(QStringLiteral("KSBCC_PASSWORD"));
    env.remove(QStringLiteral("KSBCC_LOG"));

    const bool runsUntilStopped = script.contains(QStringLiteral("ksbcc-cli watch")) && !script.contains(QStringLiteral("--once"));
    m_example->state().extra.remove(QStringLiteral("message"));
    const Run r = runScript(prologue, body, env, work, runsUntilStopped);
    QVERIFY2(r.code == 0, qPrintable(QStringLiteral("exit code %1\n%2\n%3").arg(r.code).arg(QString::fromUtf8(r.out), QString::fromUtf8(r.err))));
    // Warnings are allowed (a password on the command line); errors are not.
    for (const QByteArray &line : r.err.split('\n'))
        QVERIFY2(line.isEmpty() || line.startsWith("ksbcc-cli: warning:"), line.constData());

    // What the desktop program was asked to do is something it accepts.
    QFile recorded(calls);
    if (recorded.open(QIODevice::ReadOnly)) {
        for (const QByteArray &call : recorded.readAll().split('\n')) {
            if (call.isEmpty())
                continue;
            const QString line = QString::fromUtf8(call);
            QStringList args = line.section(u'\x1e', 0, 0).split(u'\x1f');
            args.removeLast(); // printf ends every argument with the separator
            const StartOptions options = parseStartOptions(QStringList{QStringLiteral("ksbcc")} + args);
            QVERIFY2(options.action == StartOptions::Action::Run, qPrintable(args.join(u' ') + u": " + options.text));
            const QString lookup = line.section(u'\x1e', 1);
            QVERIFY2(lookup.startsWith(QStringLiteral("http://127.0.0.1:")), qPrintable(lookup));
        }
    } else {
        QVERIFY2(!body.contains(QRegularExpression(QStringLiteral("(^|\\s)ksbcc(\\s|$)"))), "the desktop program was not started");
    }

    // A message example really reaches the server's screen.
    if (script.contains(QStringLiteral("msg=")))
        QCOMPARE(m_example->state().extra.value(QStringLiteral("message")), QStringLiteral("Back in five minutes"));
}

void tst_ManualExamples::pagesNameTheProgramVersion_data()
{
    QTest::addColumn<QString>("page");
    for (const char *page : {"dist/man/ksbcc.1", "dist/man/ksbcc-cli.1", "dist/man/ksbcc-fleetsim.1"})
        QTest::newRow(page) << QString::fromLatin1(page);
}

void tst_ManualExamples::pagesNameTheProgramVersion()
{
    QFETCH(QString, page);
    const QString header = readText(sourceFile(page)).section(u'\n', 0, 0);
    // The program says "Version 6.00.200"; the page's footer names the same number.
    const QString number = programVersionText().section(u' ', -1);
    QVERIFY2(header.contains(QStringLiteral("\"ksbcc ") + number + u'"'), qPrintable(header + QStringLiteral(" / ") + number));
}

void tst_ManualExamples::simulatorOptionsMatchItsPage()
{
    QProcess p;
    p.start(QStringLiteral(KSBCC_FLEETSIM_BIN), {QStringLiteral("--help")});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 0);
    const QString help = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression option(QStringLiteral("--[a-z-]+"));
    QSet<QString> inHelp, onPage;
    for (auto it = option.globalMatch(help); it.hasNext();)
        inHelp << it.next().captured();
    const QString page = plainRoff(readText(sourceFile(QStringLiteral("dist/man/ksbcc-fleetsim.1"))));
    for (auto it = option.globalMatch(page); it.hasNext();)
        onPage << it.next().captured();
    QCOMPARE(onPage, inHelp);
    QVERIFY(inHelp.contains(QStringLiteral("--request-log")));
}

QTEST_GUILESS_MAIN(tst_ManualExamples)
#include "tst_manualexamples.moc"
