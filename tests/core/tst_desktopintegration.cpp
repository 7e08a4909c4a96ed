/*
 * Installs the build with cmake into a temporary prefix, then checks what a desktop reads from
 * that prefix. It checks the MIME type and icon of viewer files, the menu entry, the icon sizes,
 * the AppStream data and manual pages (through their own validators), and bash completion of
 * ksbcc-cli. Every test depends on initTestCase having filled m_prefix and having pointed the XDG
 * data variables at it. The completion rows share m_home, where the server list is written once
 * and then reused.
 */
#include <QFile>
#include <QImage>
#include <QMimeDatabase>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// Installs the build into a temporary prefix and checks what the desktop takes from it: the MIME
// type for *.ksbcc and its icon, a menu entry with the program's icon that opens viewer files,
// the AppStream data, the manual pages and the shell completion, each as its own validator
// sees it.
class tst_DesktopIntegration : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void viewerFilesHaveTheirType_data();
    void viewerFilesHaveTheirType();
    void desktopEntryOpensViewerFiles();
    void iconsInEverySize_data();
    void iconsInEverySize();
    void validatorsAccept_data();
    void validatorsAccept();
    void completion_data();
    void completion();

private:
    // Maps a path relative to the prefix, such as "bin/ksbcc", onto the temporary install.
    QString installed(const QString &path) const { return m_prefix.filePath(path); }
    QTemporaryDir m_prefix;
    // Serves as KSBCC_HOME for the completion rows. It lives for the whole test case, so the
    // server list written for the first row stays in place for the later ones.
    QTemporaryDir m_home;
};

namespace {

const QString kDesktopEntry = QStringLiteral("share/applications/net.kelvarok.ksbcc.desktop");

// exitCode stays -1 when the program times out or does not exit normally. A caller comparing it
// with 0 fails in both cases.
struct Run
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Waits up to 60 seconds. On time-out it kills the process, waits for the kill and returns a Run
// with exit code -1 and no output.
Run run(const QString &program, const QStringList &arguments, const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    Run result;
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    // A crashed program yields -1 rather than its exit code, which could otherwise read as 0.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

} // namespace

void tst_DesktopIntegration::initTestCase()
{
    QVERIFY(m_prefix.isValid());
    // KSBCC_CMAKE_COMMAND and KSBCC_BINARY_DIR are string macros supplied at compile time. The
    // install's standard error becomes the failure message.
    const Run install = run(QStringLiteral(KSBCC_CMAKE_COMMAND), {QStringLiteral("--install"), QStringLiteral(KSBCC_BINARY_DIR),
                                                                  QStringLiteral("--prefix"), m_prefix.path()});
    QVERIFY2(install.exitCode == 0, install.err.constData());
    QVERIFY(QFile::exists(installed(QStringLiteral("bin/ksbcc"))));
    // Only the installed share folder: the MIME database must come from what we installed.
    qputenv("XDG_DATA_DIRS", installed(QStringLiteral("share")).toLocal8Bit());
    // XDG_DATA_HOME is pointed into the prefix as well, so the user's own data folder cannot add
    // or override a MIME definition.
    qputenv("XDG_DATA_HOME", installed(QStringLiteral("nothing")).toLocal8Bit());
}

void tst_DesktopIntegration::viewerFilesHaveTheirType_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    // Both rows use the .ksbcc extension with differing contents. Each one must resolve to the
    // viewer type.
    QTest::newRow("version 2") << "lobby.ksbcc" << QByteArray("KSBCC*V2:0146U2NoMngy");
    QTest::newRow("old form") << "yard.ksbcc" << QByteArray("Sch2x2\r\n0\t0\t0\t0\t250\r\n");
}

void tst_DesktopIntegration::viewerFilesHaveTheirType()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();
    // The database is read through XDG_DATA_DIRS as set in initTestCase, so a match comes from the
    // installed ksbcc-viewer.xml.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
    QCOMPARE(type.name(), QStringLiteral("application/x-ksbcc-viewer"));
    // A file manager shows viewer files with the program's icon.
    QCOMPARE(type.iconName(), QStringLiteral("ksbcc"));
}

void tst_DesktopIntegration::desktopEntryOpensViewerFiles()
{
    // The desktop entry is read as INI under its [Desktop Entry] group. Exec must carry the %f
    // field code, so the program receives one file.
    QSettings entry(installed(kDesktopEntry), QSettings::IniFormat);
    entry.beginGroup(QStringLiteral("Desktop Entry"));
    QCOMPARE(entry.value(QStringLiteral("Type")).toString(), QStringLiteral("Application"));
    QCOMPARE(entry.value(QStringLiteral("Exec")).toString(), QStringLiteral("ksbcc %f"));
    QCOMPARE(entry.value(QStringLiteral("Icon")).toString(), QStringLiteral("ksbcc"));
    QVERIFY(entry.value(QStringLiteral("MimeType")).toString().contains(u"application/x-ksbcc-viewer"));
    QVERIFY(QFile::exists(installed(QStringLiteral("share/mime/packages/ksbcc-viewer.xml"))));
}

void tst_DesktopIntegration::iconsInEverySize_data()
{
    QTest::addColumn<int>("size");
    // Rows are named after the size, for example "48x48". Each size must be a square PNG with
    // alpha.
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
        QTest::addRow("%dx%d", size, size) << size;
}

void tst_DesktopIntegration::iconsInEverySize()
{
    QFETCH(int, size);
    const QString path = installed(QStringLiteral("share/icons/hicolor/%1x%1/apps/ksbcc.png").arg(size));
    const QImage icon(path);
    QVERIFY2(!icon.isNull(), qPrintable(path));
    QCOMPARE(icon.size(), QSize(size, size));
    QVERIFY(icon.hasAlphaChannel());
    // The scalable SVG is checked on every row, so its absence fails each size.
    QVERIFY(QFile::exists(installed(QStringLiteral("share/icons/hicolor/scalable/apps/ksbcc.svg"))));
}

void tst_DesktopIntegration::validatorsAccept_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    // desktop-file-validate reports hints (such as two main categories) on standard output.
    QTest::newRow("desktop entry") << "desktop-file-validate" << QStringList{kDesktopEntry};
    QTest::newRow("AppStream") << "appstreamcli"
                               << QStringList{QStringLiteral("validate"), QStringLiteral("--no-net"),
                                              QStringLiteral("share/metainfo/net.kelvarok.ksbcc.metainfo.xml")};
    // There is one row per manual page. Each is formatted from the local file with man -l, and
    // --warnings makes formatting problems appear on standard error.
    for (const char *page : {"ksbcc", "ksbcc-cli", "ksbcc-fleetsim"})
        QTest::newRow(page) << "man"
                            << QStringList{QStringLiteral("--warnings"), QStringLiteral("-l"),
                                           QStringLiteral("share/man/man1/%1.1").arg(QLatin1String(page))};
}

void tst_DesktopIntegration::validatorsAccept()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    // Searches PATH. An empty result means the tool is missing, and the row fails with a hint on
    // how to install it.
    const QString path = QStandardPaths::findExecutable(program);
    QVERIFY2(!path.isEmpty(), qPrintable(program + QStringLiteral(" is not installed (scripts/install-packages)")));
    // The last argument of every row is the file to check, given relative to the prefix. It is
    // rewritten here, so the data rows stay independent of the temporary path.
    arguments.last() = installed(arguments.last());
    QVERIFY2(QFile::exists(arguments.last()), qPrintable(arguments.last()));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Fixes the width man formats for, so wrapping warnings do not depend on the terminal running
    // the test.
    env.insert(QStringLiteral("MANWIDTH"), QStringLiteral("80"));
    const Run result = run(path, arguments, env);
    QVERIFY2(result.exitCode == 0, QByteArray(result.out + result.err).constData());
    // Any output on standard error fails the row even with exit code 0, since man --warnings
    // reports problems there.
    QVERIFY2(result.err.isEmpty(), result.err.constData());
    if (program == u"desktop-file-validate")
        QVERIFY2(result.out.isEmpty(), result.out.constData());
    if (program == u"man")
        QVERIFY(result.out.contains("EXIT STATUS") && result.out.contains("EXAMPLES"));
}

void tst_DesktopIntegration::completion_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("offered");
    // Each row holds the line typed so far and the words the completion must offer, in the order
    // expected in COMPREPLY.
    QTest::newRow("commands") << "ksbcc-cli "
                              << QStringList{"servers", "query", "refresh", "tree", "watch", "events", "send", "trust", "show", "codes", "base64",
                                                "urldecode", "--help", "--version"};
    QTest::newRow("command prefix") << "ksbcc-cli se" << QStringList{"servers", "send"};
    QTest::newRow("server actions") << "ksbcc-cli servers " << QStringList{"list", "add", "remove"};
    QTest::newRow("options") << "ksbcc-cli refresh --" << QStringList{"--help", "--json", "--log-level", "--timeout"};
    QTest::newRow("watch options") << "ksbcc-cli watch --interval 30 --"
                                   << QStringList{"--help", "--json", "--log-level", "--interval", "--timeout", "--once", "--record", "--journal"};
    QTest::newRow("password options") << "ksbcc-cli query --"
                                      << QStringList{"--help", "--json", "--log-level", "--timeout", "--password-stdin"};
    QTest::newRow("trust options") << "ksbcc-cli trust --" << QStringList{"--help", "--json", "--log-level", "--fingerprint"};
    QTest::newRow("log levels") << "ksbcc-cli refresh --log-level " << QStringList{"debug", "info", "warning"};
    QTest::newRow("command after a password from stdin") << "ksbcc-cli send --password-stdin 10.0.0.2:80 admin re"
                                                         << QStringList{"reboot"};
    // These addresses exist only because completion() adds them to the list under m_home.
    QTest::newRow("stored addresses") << "ksbcc-cli servers remove " << QStringList{"127.0.0.1:2001", "10.0.0.2:80"};
    // Bash breaks words at the colon: only the part after it is offered.
    QTest::newRow("after the colon") << "ksbcc-cli query 127.0.0.1:" << QStringList{"2001"};
    QTest::newRow("address after an option") << "ksbcc-cli query --timeout 500 10." << QStringList{"10.0.0.2:80"};
    // An empty list means nothing may be offered at the password position. The comparison in
    // completion() relies on empty lines being dropped.
    QTest::newRow("nothing for a password") << "ksbcc-cli query 10.0.0.2:80 admin " << QStringList{};
    QTest::newRow("remote commands") << "ksbcc-cli send 10.0.0.2:80 admin pw re" << QStringList{"reboot"};
    QTest::newRow("directions") << "ksbcc-cli base64 " << QStringList{"encode", "decode"};
}

// The installed completion, in a bash without bash-completion, over the installed ksbcc-cli and
// a server list of its own.
void tst_DesktopIntegration::completion()
{
    QFETCH(QString, line);
    QFETCH(QStringList, offered);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KSBCC_HOME"), m_home.path());
    // The installed bin goes first on PATH, so any ksbcc-cli the completion script runs is the
    // installed one.
    env.insert(QStringLiteral("PATH"), installed(QStringLiteral("bin")) + u':' + env.value(QStringLiteral("PATH")));
    // Servers are added only while configuration/servers.ini is missing under m_home. Rows that
    // run after the file exists reuse the same two addresses.
    if (!QFile::exists(m_home.filePath(QStringLiteral("configuration/servers.ini")))) {
        for (const char *address : {"127.0.0.1:2001", "10.0.0.2:80"}) {
            const Run add = run(installed(QStringLiteral("bin/ksbcc-cli")),
                                {QStringLiteral("servers"), QStringLiteral("add"), QLatin1String(address), QStringLiteral("admin"),
                                 QStringLiteral("pw")},
                                env);
            QVERIFY2(add.exitCode == 0, add.err.constData());
        }
    }
    // The script takes the completion file as $1 and the line as $2. It puts the cursor at the end
    // of the line, splits the line into COMP_WORDS, sets COMP_CWORD to the number of words read,
    // calls _ksbcc_cli and prints one reply per line.
    const QString script = QStringLiteral(
        "source \"$1\"\n"
        "COMP_LINE=$2; COMP_POINT=${#COMP_LINE}\n"
        "read -ra COMP_WORDS <<<\"$COMP_LINE\"; COMP_CWORD=${#COMP_WORDS[@]}\n"
        "_ksbcc_cli\n"
        "printf '%s\\n' \"${COMPREPLY[@]}\"\n");
    // The "bash" after the script becomes $0, so the completion file and the line land in $1 and
    // $2. --norc and --noprofile keep the user's startup files out.
    const Run result = run(QStringLiteral("bash"),
                           {QStringLiteral("--norc"), QStringLiteral("--noprofile"), QStringLiteral("-c"), script, QStringLiteral("bash"),
                            installed(QStringLiteral("share/bash-completion/completions/ksbcc-cli")), line},
                           env);
    QVERIFY2(result.exitCode == 0, result.err.constData());
    // With an empty COMPREPLY, printf still prints one blank line. Skipping empty parts turns that
    // into an empty list, matching rows that expect nothing.
    QCOMPARE(QString::fromUtf8(result.out).split(u'\n', Qt::SkipEmptyParts), offered);
}

QTEST_GUILESS_MAIN(tst_DesktopIntegration)
#include "tst_desktopintegration.moc"
