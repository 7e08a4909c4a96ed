#include "../OwnSettings.h"
#include "support/Codepage.h"
#include "support/CoreDumps.h"
#include "support/Files.h"
#include "support/GuideLocation.h"
#include "support/Paths.h"
#include "support/Settings.h"
#include "support/Translate.h"
#include "support/Version.h"

#include <QtTest>

#include <csignal>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace ksbcc;

namespace {

// Makes every write past `limit` bytes fail with EFBIG, as a full disk would half-way through.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t limit)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit next = m_old;
        next.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &next);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_old {};
    void (*m_oldHandler)(int) = nullptr;
};

// Answers every lookup, and counts them, so we can see that each call asks again.
class CountingTranslator : public QTranslator
{
public:
    mutable int calls = 0;
    mutable QByteArray lastDisambiguation;
    QString translate(const char *, const char *sourceText, const char *disambiguation, int) const override
    {
        ++calls;
        lastDisambiguation = disambiguation ? QByteArray(disambiguation) : QByteArray();
        const QString source = QString::fromUtf8(sourceText);
        return source == QLatin1String("Refresh") ? QStringLiteral("Aktualisieren") : QString();
    }
    bool isEmpty() const override { return false; }
};

int modeBits(const QString &path)
{
    struct stat st {};
    if (stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 0777);
}

} // namespace

class tst_Support : public QObject
{
    Q_OBJECT
private slots:
    void codepage_data();
    void codepage();
    void codepageRoundTripsEveryByte();

    void fileExists();
    void readKeepsEveryByte();
    void writeReplacesAndMapsCharacters();
    void readIsBounded();
    void readSaysWhy_data();
    void readSaysWhy();
    void failedWriteKeepsOldFile();
    void ownerOnlyPermissions();
    void noCoreDumps();

    void appFolderFollowsHome_data();
    void appFolderFollowsHome();
    void appFolderWithoutHome();
    void dataBesideProgram_data();
    void dataBesideProgram();
    void userDataFolderIsTheSameForEveryProgram_data();
    void userDataFolderIsTheSameForEveryProgram();

    void settingsAndMachineValue();
    void settingsFileIsOwnerOnly_data();
    void settingsFileIsOwnerOnly();
    void version_data();
    void version();
    void translate();
    void operatorsGuide_data();
    void operatorsGuide();
};

void tst_Support::codepage_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("ascii") << QStringLiteral("Az09") << QByteArray("Az09");
    QTest::newRow("latin-1") << QStringLiteral("\u00e4\u00ff\u00a0") << QByteArray("\xe4\xff\xa0");
    QTest::newRow("euro") << QStringLiteral("\u20ac") << QByteArray("\x80");
    QTest::newRow("curly quotes") << QStringLiteral("\u201c\u201d") << QByteArray("\x93\x94");
    QTest::newRow("unassigned byte kept") << QStringLiteral("\u0081") << QByteArray("\x81");
    QTest::newRow("C1 that 1252 replaces") << QStringLiteral("\u0080") << QByteArray("?");
    QTest::newRow("outside the page") << QStringLiteral("a\u0100b") << QByteArray("a?b");
    QTest::newRow("surrogate pair") << QStringLiteral("\U0001F600") << QByteArray("?");
    QTest::newRow("nul kept") << QString(QChar(0)) << QByteArray(1, '\0');
}

void tst_Support::codepage()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(toSingleByte(text), bytes);
}

void tst_Support::codepageRoundTripsEveryByte()
{
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all += char(i);
    const QString text = fromSingleByte(all);
    QCOMPARE(text.size(), 256);
    QCOMPARE(toSingleByte(text), all);
}

void tst_Support::fileExists()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("a.txt"));
    QVERIFY(!FileExists(file));
    QVERIFY(WriteWholeFile(file, QString()));
    QVERIFY(FileExists(file));
    QVERIFY(!FileExists(dir.path()));
    QVERIFY(!FileExists(QString()));
    QVERIFY(!FileExists(dir.filePath(QStringLiteral("missing/a.txt"))));
}

void tst_Support::readKeepsEveryByte()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bytes"));
    QVERIFY(WriteBytesFile(path, QByteArray("A\0B", 3)));
    const QString text = ReadWholeFile(path);
    QCOMPARE(text.size(), 3);
    QCOMPARE(text.at(1).unicode(), 0);
    QCOMPARE(ReadWholeFile(dir.filePath(QStringLiteral("missing"))), QString());
    bool ok = true;
    QVERIFY(ReadBytesFile(dir.filePath(QStringLiteral("missing")), &ok).isEmpty());
    QVERIFY(!ok);
}

void tst_Support::writeReplacesAndMapsCharacters()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.txt"));
    QVERIFY(WriteWholeFile(path, QStringLiteral("a much longer first content")));
    QVERIFY(WriteWholeFile(path, QStringLiteral("\u20acx\u4e2d\r\n")));
    QCOMPARE(ReadBytesFile(path), QByteArray("\x80x?\r\n"));
    QVERIFY(WriteWholeFile(path, QString()));
    QCOMPARE(QFileInfo(path).size(), 0);
    bool ok = false;
    QVERIFY(ReadBytesFile(path, &ok).isEmpty());
    QVERIFY(ok);
    QVERIFY(!WriteWholeFile(dir.filePath(QStringLiteral("no/such/folder/t.txt")), QStringLiteral("x")));
}

void tst_Support::readIsBounded()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big"));
    QVERIFY(WriteBytesFile(path, QByteArray(11, 'x')));
    bool ok = true;
    QVERIFY(ReadBytesFile(path, &ok, 10).isEmpty());
    QVERIFY(!ok);
    QCOMPARE(ReadBytesFile(path, &ok, 11).size(), 11);
    QVERIFY(ok);

    // What was read holds about the file's own size, not the bound: the server list is kept
    // between refreshes.
    const FileRead small = readFileWithReason(path);
    QCOMPARE(small.data, QByteArray(11, 'x'));
    QVERIFY2(small.data.capacity() < 4096, QByteArray::number(small.data.capacity()).constData());
    // Larger than one piece of a read, and right at the bound.
    QByteArray content(300 * 1024 + 7, 'y');
    content[0] = 'a';
    content[content.size() - 1] = 'z';
    QVERIFY(WriteBytesFile(path, content));
    QCOMPARE(ReadBytesFile(path, &ok, content.size()), content);
    QVERIFY(ok);
    QVERIFY(ReadBytesFile(path, &ok, content.size() - 1).isEmpty());
    QVERIFY(!ok);
}

void tst_Support::readSaysWhy_data()
{
    QTest::addColumn<QString>("name");   // in a folder holding "ten" (10 bytes) and "sub/"
    QTest::addColumn<qint64>("maxBytes");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("missing");
    QTest::newRow("readable") << QStringLiteral("ten") << qint64(10) << true << false;
    QTest::newRow("missing file") << QStringLiteral("gone") << qint64(10) << false << true;
    QTest::newRow("missing folder") << QStringLiteral("gone/ten") << qint64(10) << false << true;
    QTest::newRow("a file in place of the folder") << QStringLiteral("ten/x") << qint64(10) << false << true;
    QTest::newRow("a folder") << QStringLiteral("sub") << qint64(10) << false << false;
    QTest::newRow("too large") << QStringLiteral("ten") << qint64(9) << false << false;
}

void tst_Support::readSaysWhy()
{
    QFETCH(QString, name);
    QFETCH(qint64, maxBytes);
    QFETCH(bool, ok);
    QFETCH(bool, missing);
    QTemporaryDir dir;
    QVERIFY(WriteBytesFile(dir.filePath(QStringLiteral("ten")), "0123456789"));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));

    const FileRead read = readFileWithReason(dir.filePath(name), maxBytes);
    QCOMPARE(read.ok, ok);
    QCOMPARE(read.missing, missing);
    // Only a file that is there and cannot be read has a reason to give.
    QCOMPARE(read.error.isEmpty(), ok || missing);
    QCOMPARE(read.data, ok ? QByteArray("0123456789") : QByteArray());
}

void tst_Support::failedWriteKeepsOldFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("servers.ini"));
    const QByteArray old("065066067\r\n");
    QVERIFY(WriteBytesFile(path, old));
    {
        FileSizeLimit limit(4096);
        QVERIFY(!WriteBytesFile(path, QByteArray(100000, '7')));
    }
    QCOMPARE(ReadBytesFile(path), old);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList {QStringLiteral("servers.ini")});
}

void tst_Support::noCoreDumps()
{
    // What the desktop program does first: a crash must not leave its passwords in a core file.
    QVERIFY(switchOffCoreDumps());
    rlimit core{};
    QCOMPARE(::getrlimit(RLIMIT_CORE, &core), 0);
    QCOMPARE(core.rlim_cur, rlim_t(0));
    QCOMPARE(core.rlim_max, rlim_t(0));
    QCOMPARE(::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0), 0);
}

void tst_Support::ownerOnlyPermissions()
{
    QTemporaryDir dir;
    const QString fresh = dir.filePath(QStringLiteral("fresh.ini"));
    QVERIFY(WriteWholeFile(fresh, QStringLiteral("x"), FileAccess::OwnerOnly));
    QCOMPARE(modeBits(fresh), 0600);

    const QString existing = dir.filePath(QStringLiteral("existing.ini"));
    QVERIFY(WriteWholeFile(existing, QStringLiteral("x")));
    QVERIFY(QFile::setPermissions(existing, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    QCOMPARE(modeBits(existing), 0644);
    QVERIFY(WriteWholeFile(existing, QStringLiteral("y"), FileAccess::OwnerOnly));
    QCOMPARE(modeBits(existing), 0600);
}

void tst_Support::appFolderFollowsHome_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::newRow("plain") << QString();
    QTest::newRow("trailing slash") << QStringLiteral("/");
    QTest::newRow("doubled and dotted") << QStringLiteral("//./");
}

void tst_Support::appFolderFollowsHome()
{
    QFETCH(QString, suffix);
    QTemporaryDir dir;
    qputenv("KSBCC_HOME", QFile::encodeName(dir.path() + suffix));
    QCOMPARE(AppFolder(), dir.path() + QLatin1Char('/'));
    QCOMPARE(ConfigFolder(), dir.path() + QStringLiteral("/configuration/"));
    createConfigFolder();
    createConfigFolder(); // an existing folder is fine
    QVERIFY(QFileInfo(ConfigFolder()).isDir());
    qunsetenv("KSBCC_HOME");
}

void tst_Support::appFolderWithoutHome()
{
    qunsetenv("KSBCC_HOME");
    const QString folder = AppFolder();
    QVERIFY(folder.endsWith(QLatin1Char('/')));
    QVERIFY(!folder.endsWith(QStringLiteral("//")));
    QVERIFY(QFileInfo(folder).isDir());
    QVERIFY(TempFolder().endsWith(QLatin1Char('/')));
    QVERIFY(QFileInfo(TempFolder()).isDir());
}

void tst_Support::dataBesideProgram_data()
{
    QTest::addColumn<QString>("programDir");
    QTest::addColumn<bool>("writable");
    QTest::addColumn<bool>("beside");
    QTest::newRow("build tree") << "/home/op/ksbcc/build/src" << true << true;
    QTest::newRow("read-only folder") << "/home/op/ksbcc/build/src" << false << false;
    QTest::newRow("installed, run by root") << "/usr/bin" << true << false;
    QTest::newRow("installed under /usr/local") << "/usr/local/bin/" << true << false;
    QTest::newRow("installed, run by a user") << "/usr/bin" << false << false;
    QTest::newRow("/bin") << "/bin" << true << false;
    QTest::newRow("a folder named like /usr") << "/usrdata/ksbcc" << true << true;
    QTest::newRow("portable copy in /opt") << "/opt/ksbcc" << true << true;
}

void tst_Support::dataBesideProgram()
{
    QFETCH(QString, programDir);
    QFETCH(bool, writable);
    QFETCH(bool, beside);
    QCOMPARE(keepsDataBesideProgram(programDir, writable), beside);
}

void tst_Support::userDataFolderIsTheSameForEveryProgram_data()
{
    QTest::addColumn<QString>("organization");
    QTest::addColumn<QString>("application");
    QTest::newRow("desktop program") << "Kelvarok" << applicationTitle();
    QTest::newRow("command line") << QString() << "ksbcc-cli";
}

// Installed side by side, neither program's own folder is writable: both must fall back to the
// same per-user folder, or the command line would not see the desktop's server list.
void tst_Support::userDataFolderIsTheSameForEveryProgram()
{
    QFETCH(QString, organization);
    QFETCH(QString, application);
    QTemporaryDir data;
    const QByteArray oldData = qgetenv("XDG_DATA_HOME");
    const QString oldOrganization = QCoreApplication::organizationName();
    const QString oldApplication = QCoreApplication::applicationName();
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    QCoreApplication::setOrganizationName(organization);
    QCoreApplication::setApplicationName(application);
    const QString folder = userDataFolder();
    QCoreApplication::setOrganizationName(oldOrganization);
    QCoreApplication::setApplicationName(oldApplication);
    if (oldData.isEmpty())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", oldData);
    QCOMPARE(folder, data.path() + QStringLiteral("/Kelvarok/Kelvarok Sorbelin Control Center/"));
}

void tst_Support::settingsAndMachineValue()
{
    QTemporaryDir dir;
    useOwnSettings(dir);

    QCOMPARE(readSetting(QStringLiteral("AP")), QString());
    QVERIFY(writeSetting(QStringLiteral("AP"), QStringLiteral("c2VjcmV0")));
    QCOMPARE(readSetting(QStringLiteral("AP")), QStringLiteral("c2VjcmV0"));

    QCOMPARE(ReadRegistryValue(QStringLiteral("Title")), QString());
    {
        QSettings machine(QSettings::IniFormat, QSettings::SystemScope, QStringLiteral("Kelvarok"),
                          applicationTitle());
        machine.setValue(QStringLiteral("Title"), QStringLiteral("Night shift"));
    }
    QCOMPARE(ReadRegistryValue(QStringLiteral("Title")), QStringLiteral("Night shift"));
    QCOMPARE(ReadRegistryValue(QStringLiteral("title")), QString());
}

void tst_Support::settingsFileIsOwnerOnly_data()
{
    QTest::addColumn<int>("umaskBits");
    QTest::addColumn<int>("existingMode"); // -1: no file yet
    QTest::newRow("new file, usual umask") << 022 << -1;
    QTest::newRow("new file, no umask at all") << 0 << -1;
    QTest::newRow("older world-readable file") << 022 << 0644;
    QTest::newRow("older world-writable file") << 0 << 0666;
}

void tst_Support::settingsFileIsOwnerOnly()
{
    QFETCH(int, umaskBits);
    QFETCH(int, existingMode);
    QTemporaryDir dir;
    useOwnSettings(dir);
    const QString path =
        QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Kelvarok"), applicationTitle()).fileName();
    QVERIFY(path.startsWith(dir.path()));
    if (existingMode >= 0) {
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        QVERIFY(WriteBytesFile(path, "[Setup]\nTitle=kept\n"));
        QVERIFY(::chmod(QFile::encodeName(path).constData(), mode_t(existingMode)) == 0);
    }

    const mode_t before = ::umask(mode_t(umaskBits));
    const bool written = writeSetting(QStringLiteral("AP"), QStringLiteral("c2VjcmV0"));
    ::umask(before);
    QVERIFY(written);
    QCOMPARE(modeBits(path), 0600);
    QCOMPARE(readSetting(QStringLiteral("AP")), QStringLiteral("c2VjcmV0"));
    if (existingMode >= 0)
        QCOMPARE(readSetting(QStringLiteral("Title")), QStringLiteral("kept"));

    // A later write (QSettings replaces the file) keeps it owner-only.
    QVERIFY(writeSetting(QStringLiteral("HealthPollSeconds"), QStringLiteral("30")));
    QCOMPARE(modeBits(path), 0600);
}

void tst_Support::version_data()
{
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("minor");
    QTest::addColumn<int>("revision");
    QTest::addColumn<QString>("text");
    QTest::newRow("5.3") << 5 << 3 << 146 << QStringLiteral("Version 5.03.146");
    QTest::newRow("5.12") << 5 << 12 << 146 << QStringLiteral("Version 5.12.146");
    QTest::newRow("5.0") << 5 << 0 << 146 << QStringLiteral("Version 5.00.146");
}

void tst_Support::version()
{
    QFETCH(int, major);
    QFETCH(int, minor);
    QFETCH(int, revision);
    QFETCH(QString, text);
    QCOMPARE(versionText(major, minor, revision), text);
    QCOMPARE(programVersionText(), QStringLiteral("Version 6.00.200"));
}

void tst_Support::translate()
{
    QCOMPARE(Translate(QStringLiteral("Servers")), QStringLiteral("Servers"));
    CountingTranslator translator;
    QCoreApplication::installTranslator(&translator);
    QCOMPARE(Translate(QStringLiteral("Refresh"), kToolbarHint), QStringLiteral("Aktualisieren"));
    QCOMPARE(translator.lastDisambiguation, QByteArray("toolbar"));
    const int before = translator.calls;
    QCOMPARE(Translate(QStringLiteral("Servers")), QStringLiteral("Servers"));
    QCOMPARE(Translate(QStringLiteral("Servers")), QStringLiteral("Servers"));
    QCOMPARE(translator.calls, before + 2);
    QCOMPARE(translator.lastDisambiguation, QByteArray());
    QCoreApplication::removeTranslator(&translator);
}

void tst_Support::operatorsGuide_data()
{
    // Files made in folders "a" and "b" (a folder where a name ends in "/"); the folders are
    // searched in that order. "" when no guide is found.
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("found");
    QTest::newRow("HTML before Markdown") << QStringList{"a/guide.md", "a/guide.html"} << "a/guide.html";
    QTest::newRow("Markdown alone") << QStringList{"a/guide.md"} << "a/guide.md";
    QTest::newRow("first folder wins") << QStringList{"a/guide.md", "b/guide.html"} << "a/guide.md";
    QTest::newRow("second folder") << QStringList{"b/guide.html"} << "b/guide.html";
    QTest::newRow("a folder is no guide") << QStringList{"a/guide.html/", "b/guide.md"} << "b/guide.md";
    QTest::newRow("none") << QStringList{"a/other.html"} << "";
}

void tst_Support::operatorsGuide()
{
    QFETCH(QStringList, files);
    QFETCH(QString, found);
    QTemporaryDir dir;
    for (const QString &file : files) {
        if (file.endsWith(u'/')) {
            QVERIFY(QDir(dir.path()).mkpath(file));
        } else {
            QVERIFY(QDir(dir.path()).mkpath(QFileInfo(file).path()));
            QVERIFY(WriteBytesFile(dir.filePath(file), "# Guide\n"));
        }
    }
    const QString path = findOperatorsGuide({dir.filePath(QStringLiteral("a")), dir.filePath(QStringLiteral("b"))});
    QCOMPARE(path, found.isEmpty() ? QString() : dir.filePath(found));
}

QTEST_GUILESS_MAIN(tst_Support)
#include "tst_support.moc"
