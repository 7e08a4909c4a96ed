// Saves that fail half-way: the disk fills up after N bytes (a real file-size limit on this
// process, not a fake device). The previous file must stay byte for
// byte, no temporary file may be left behind, and files holding credentials are owner-only.
#include "servers/ServerList.h"
#include "servers/ServerRecord.h"
#include "servers/ServerTreeModel.h"
#include "session/ScreensFile.h"
#include "session/SessionFile.h"
#include "session/ViewerFile.h"
#include "session/WindowSetFile.h"
#include "support/AppState.h"
#include "support/Files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <functional>
#include <sys/resource.h>

using namespace ksbcc;

namespace {

// Writes one kind of file; `generation` changes what is written so that old and new differ.
using Writer = std::function<bool(const QString &path, int generation)>;

// Builds 20 + 10×generation records, so generation 0 gives 20 servers and generation 1 gives 30.
// The generation sits in the third octet of each address, so the two generations differ in both
// size and content.
QList<ServerRecord> fleetOf(int generation)
{
    QList<ServerRecord> fleet;
    for (int i = 0; i < 20 + generation * 10; ++i)
        fleet.append({QStringLiteral("10.0.%1.%2:1001").arg(generation).arg(i), QStringLiteral("admin"),
                      QStringLiteral("secret%1").arg(i)});
    return fleet;
}

// Takes the same path as a real save: each record becomes its coded field, the fields fill a fresh
// tree, and the tree is what writeServerList writes.
bool writeServers(const QString &path, int generation)
{
    ServerTreeModel tree;
    QStringList fields;
    for (const ServerRecord &r : fleetOf(generation))
        fields << codedRecord(r);
    buildServerTree(tree, fields);
    return writeServerList(tree, path);
}

// Each cell number is generation×100 + i, zero-padded to nine digits. For generation 1 and i = 3
// that is 000000103, so no cell of one generation matches a cell of the other.
QStringList cellsOf(int generation, int count)
{
    QStringList cells;
    for (int i = 0; i < count; ++i)
        cells << QStringLiteral("CAM%1\t0320x0200040").arg(generation * 100 + i, 9, 10, QLatin1Char('0'));
    return cells;
}

// Generation 0 has two windows and generation 1 adds a third window with 36 cells. This keeps the
// new file larger than the old one, as diskFullKeepsOldFile checks.
bool writeSession(const QString &path, int generation)
{
    SessionFile session;
    session.windows.append({QStringLiteral("Master"), {0, 0, 12000, 9000, 2}, QString(), {}});
    session.windows.append({QStringLiteral("Sch3x3"), {100, 200, 6000, 4500, 0}, QString(), cellsOf(generation, 9)});
    if (generation > 0)
        session.windows.append({QStringLiteral("Sch6x6"), {300, 400, 9000, 7000, 0}, QString(), cellsOf(generation, 36)});
    return writeSessionFile(path, session);
}

// The cell count goes from 4 to 25 between generations, which again makes the new file the larger
// one.
bool writeWindowSet(const QString &path, int generation)
{
    WindowSetFile set;
    set.kind = generation > 0 ? QStringLiteral("Sch5x5") : QStringLiteral("Sch2x2");
    set.placement = {10, 20, 3000, 2000, 0};
    set.cells = cellsOf(generation, generation > 0 ? 25 : 4);
    return writeWindowSetFile(path, set);
}

// The viewer grows from 16 to 25 cells. Each cell carries a user and password, which is why this
// kind is marked owner-only in kinds().
bool writeViewer(const QString &path, int generation)
{
    ViewerFile file;
    file.kind = generation > 0 ? QStringLiteral("Sch5x5") : QStringLiteral("Sch4x4");
    file.placement = {0, 0, 8000, 6000, 0};
    file.interval = 250;
    file.title = QStringLiteral("Night shift %1").arg(generation);
    for (int i = 0; i < (generation > 0 ? 25 : 16); ++i) {
        ViewerCell cell;
        cell.address = QStringLiteral("10.0.%1.%2:1001").arg(generation).arg(i);
        cell.user = QStringLiteral("admin");
        cell.password = QStringLiteral("secret");
        cell.device = QString::number(i + 1);
        cell.quality = QStringLiteral("0320x0200040");
        cell.caption = QStringLiteral("Camera %1").arg(i + 1);
        file.cells.append(cell);
    }
    return writeViewerFile(path, file);
}

// The companion beside a session or a window set: one group per window.
Writer screensWriter(bool ownerOnly)
{
    // The companion grows from 4 groups to 204. ownerOnly is captured, so both screens kinds share
    // one writer and differ only in the permissions they request.
    return [ownerOnly](const QString &path, int generation) {
        ScreensFile screens;
        for (int i = 0; i < 4 + generation * 200; ++i)
            screens.insert(i, WindowScreen{QStringLiteral("Sch3x3"), 100 + generation * 10 + i});
        return writeScreensFile(path, screens, ownerOnly);
    };
}

// One row of the table that both data-driven tests index by position. ownerOnly means the written
// file must have no group or other read/write bits.
struct Kind
{
    const char *name;
    const char *fileName;
    Writer write;
    bool ownerOnly;
};

// A function-local static builds the list once. The index stored by each _data function therefore
// names the same entry when the test body reads it back.
const QList<Kind> &kinds()
{
    static const QList<Kind> all = {
        {"servers", "servers.ini", writeServers, true},
        {"session", "lastsession.ini", writeSession, true},
        {"windowset", "night.kws", writeWindowSet, false},
        {"viewer", "night.ksbcc", writeViewer, true},
        {"session screens", "lastsession.screens.ini", screensWriter(true), true},
        {"window-set screens", "night.kws.screens", screensWriter(false), false},
    };
    return all;
}

// Lets writes past `bytes` fail with EFBIG for as long as it lives (as a full disk would).
class FileSizeLimit
{
public:
    // Only the soft limit is lowered. The old limits are kept whole so the destructor can restore
    // them. m_ok records whether setrlimit accepted the new value.
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        m_ok = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    // Restores the saved limits when the object leaves scope. This is why each test puts its
    // limited save in its own block before checking the results.
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &m_old); }
    bool ok() const { return m_ok; }

private:
    rlimit m_old{};
    bool m_ok = false;
};

// Gives an empty array when the file cannot be opened. A comparison against non-empty old content
// then fails instead of passing by chance.
QByteArray contentOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestCrashSafeFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Past the limit the kernel sends SIGXFSZ, which would end the process.
        std::signal(SIGXFSZ, SIG_IGN);
    }

    // Each kind is cut at four points: 0 lets no byte through, 0.001 fails almost at once, 0.5
    // fails mid-way and 0.999 fails just before the end. Rows are named, for example, "servers at
    // 50.0%".
    void diskFullKeepsOldFile_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<double>("cutAt"); // share of the new file's size written before the disk is full
        for (int k = 0; k < kinds().size(); ++k) {
            for (const double cut : {0.0, 0.001, 0.5, 0.999}) {
                QTest::addRow("%s at %.1f%%", kinds().at(k).name, cut * 100) << k << cut;
            }
        }
    }

    void diskFullKeepsOldFile()
    {
        QFETCH(int, kind);
        QFETCH(double, cutAt);
        const Kind &k = kinds().at(kind);
        QTemporaryDir dir;
        const QString path = dir.filePath(QString::fromLatin1(k.fileName));
        const QString probe = dir.filePath(QStringLiteral("probe"));

        QVERIFY(k.write(path, 0));
        const QByteArray old = contentOf(path);
        QVERIFY(!old.isEmpty());
        // The new generation is first written to a separate probe, only to learn its full size
        // without touching path. The probe is removed so that the directory check below sees only
        // the target.
        QVERIFY(k.write(probe, 1));
        const qint64 newSize = QFileInfo(probe).size();
        QVERIFY(newSize > old.size());
        QVERIFY(QFile::remove(probe));

        bool written = true;
        {
            // The limit is newSize×cutAt, truncated to whole bytes. For newSize 4000 and cutAt
            // 0.5, writes fail past 2000 bytes. Even at 0.999 the limit stays below newSize, so
            // the save must still fail.
            FileSizeLimit limit(rlim_t(newSize * cutAt));
            QVERIFY(limit.ok());
            written = k.write(path, 1);
        }
        QVERIFY2(!written, "a save that ran out of space reported success");
        QCOMPARE(contentOf(path), old);
        // Hidden entries are listed too. Any temporary file left beside the target, dotted or not,
        // makes this list differ from the single expected name.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QString::fromLatin1(k.fileName)});

        // With room again the same save goes through.
        QVERIFY(k.write(path, 1));
        // Matching the probe's size shows that the retry wrote the whole new generation.
        QCOMPARE(QFileInfo(path).size(), newSize);
    }

    void credentialsAreOwnerOnly_data()
    {
        QTest::addColumn<int>("kind");
        for (int k = 0; k < kinds().size(); ++k)
            QTest::newRow(kinds().at(k).name) << k;
    }

    void credentialsAreOwnerOnly()
    {
        QFETCH(int, kind);
        const Kind &k = kinds().at(kind);
        QTemporaryDir dir;
        const QString path = dir.filePath(QString::fromLatin1(k.fileName));
        QVERIFY(k.write(path, 0));
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::ReadOther
            | QFileDevice::WriteGroup | QFileDevice::WriteOther;
        // Every kind must be readable by its owner. Only owner-only kinds must also deny group and
        // other access.
        if (k.ownerOnly)
            QCOMPARE(QFile::permissions(path) & others, QFileDevice::Permissions());
        QVERIFY(QFile::permissions(path) & QFileDevice::ReadOwner);
    }

    // The tree is not rebuilt from a file that could not be written: it keeps its servers.
    void unwritableListKeepsTheTree()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("servers.ini"));
        // The file on disk holds generation 0, while the tree holds generation 1. A reload from
        // the unchanged file would therefore show up as a different field list.
        QVERIFY(writeServers(path, 0));
        const QByteArray old = contentOf(path);
        ServerTreeModel tree;
        QStringList fields;
        for (const ServerRecord &r : fleetOf(1))
            fields << codedRecord(r);
        buildServerTree(tree, fields);
        AppState state;

        bool stored = true;
        {
            // Half the old file's size is smaller than the new 30-server list, so the store fails
            // part-way.
            FileSizeLimit limit(rlim_t(old.size() / 2));
            stored = storeAndReloadServers(tree, path, state);
        }
        QVERIFY(!stored);
        QCOMPARE(contentOf(path), old);
        // The tree keeps its 30 generation-1 fields and srvNo counts them. The failure reaches the
        // user only as a single warning in state.
        QCOMPARE(serverFieldsOf(tree), fields);
        QCOMPARE(state.srvNo, int(fields.size()));
        QCOMPARE(state.warnings(), QStringList{QStringLiteral("Could not save the server list")});
    }
};

QTEST_GUILESS_MAIN(TestCrashSafeFiles)
#include "tst_crashsafefiles.moc"
