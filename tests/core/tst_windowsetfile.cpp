/*
 * Checks the window set file, a plain-text form: the kind on the first line, five tab-ended
 * placement values on the second, then one line per cell. encodeWindowSet and parseWindowSet are
 * tested in memory, and writeWindowSetFile and readWindowSetFile on disk and against a stored
 * fixture. Further cases cover lenient line parsing, listing the set names in a folder, and which
 * names may be used.
 */
#include "session/FormatHelpers.h"
#include "session/WindowSetFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace ksbcc;

namespace ksbcc {
// Lets QCOMPARE print a Placement that differs, in field order top, left, width, height and window
// state; QTest frees the returned string.
char *toString(const Placement &p)
{
    return QTest::toString(QStringLiteral("{%1 %2 %3 %4 %5}").arg(p.top).arg(p.left).arg(p.width).arg(p.height).arg(p.windowState));
}
} // namespace ksbcc

namespace {

QString fixture(const QString &name)
{
    return QStringLiteral(KSBCC_TEST_DATA "/session/") + name;
}

// A failed open returns only from this helper; the failure is recorded, and the calling test goes
// on.
void writeRaw(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

class tst_WindowSetFile : public QObject
{
    Q_OBJECT
private slots:
    void storedForm();
    void roundTrip();
    void fixture3x3();
    void parse_data();
    void parse();
    void listing();
    void names_data();
    void names();
};

void tst_WindowSetFile::storedForm()
{
    // A 3 x 3 with cameras in cells 0 and 4: 11 lines, five measures each followed by a TAB.
    WindowSetFile set{QStringLiteral("Sch3x3"), {1440, 2880, 9600, 7200, 0}, QStringList(9)};
    set.cells[0] = QStringLiteral("CAM0650\t%AUTOFORMAT%");
    set.cells[4] = QStringLiteral("CAM0660\t0640x0480090");
    const QByteArray bytes = encodeWindowSet(set);
    QCOMPARE(bytes, QByteArray("Sch3x3\r\n1440\t2880\t9600\t7200\t0\t\r\nCAM0650\t%AUTOFORMAT%\r\n\r\n\r\n\r\n"
                               "CAM0660\t0640x0480090\r\n\r\n\r\n\r\n\r\n"));
    // Every cell of the kind is written, empty ones as a bare CR LF, so there are 2 + 9 lines.
    QCOMPARE(bytes.count("\r\n"), 11);
}

void tst_WindowSetFile::roundTrip()
{
    QTemporaryDir dir;
    for (const char *name : {"Sch2x2", "Sch3x3", "Sch4x4", "Sch5x5", "Sch6x6", "Sch8_1big"}) {
        const QString kind = QString::fromLatin1(name);
        // Only the last cell is filled, which checks that each kind keeps cell positions up to its
        // full count.
        WindowSetFile set{kind, {-10, 20, 3000, 2000, 2}, QStringList(cellCountOfKind(kind))};
        set.cells.last() = QStringLiteral("CAM123\t0320x0200040");
        const QString path = dir.filePath(kind + u".kws");
        QVERIFY(writeWindowSetFile(path, set));
        FormatError error;
        QCOMPARE(readWindowSetFile(path, &error), set);
        QVERIFY(error.ok());
    }
}

void tst_WindowSetFile::fixture3x3()
{
    FormatError error;
    const WindowSetFile set = readWindowSetFile(fixture(QStringLiteral("Lobby.kws")), &error);
    QVERIFY2(error.ok(), qPrintable(error.message));
    QCOMPARE(set.kind, QStringLiteral("Sch3x3"));
    QCOMPARE(set.placement, (Placement{1440, 2880, 9600, 7200, 0}));
    QCOMPARE(set.cells.size(), 9);
    for (int i = 0; i < 9; ++i)
        QCOMPARE(set.cells[i].isEmpty(), i != 0 && i != 4);
    QVERIFY(set.cells[4].endsWith(u"\t%AUTOFORMAT%"));
}

void tst_WindowSetFile::parse_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("status");
    QTest::addColumn<Placement>("placement");
    QTest::addColumn<QStringList>("cells");

    // Bare LF line ends are accepted as well, and the text after the final one adds no cell.
    QTest::newRow("LF line ends") << QByteArray("Sch2x2\n1\t2\t3\t4\t1\t\nCAM1\tq\n\nCAM3\tq\n")
                                  << int(FormatStatus::Ok) << Placement{1, 2, 3, 4, 1}
                                  << QStringList({"CAM1\tq", "", "CAM3\tq"});
    // Leading blanks are dropped, text from a comma on is ignored and the quotes around a line are
    // removed.
    QTest::newRow("leading blanks, comma, quotes") << QByteArray("  Sch2x2,ignored\r\n\"5\t6\t7\t8\t2\"\r\n   CAM1\tq, x\r\n")
                                                   << int(FormatStatus::Ok) << Placement{5, 6, 7, 8, 2}
                                                   << QStringList({"CAM1\tq"});
    // Lines beyond the kind's cell count are dropped, so Sch2x2 keeps 4.
    QTest::newRow("more cells than the kind has")
        << QByteArray("Sch2x2\r\n0\t0\t0\t0\t0\t\r\na\r\nb\r\nc\r\nd\r\ne\r\nf\r\n") << int(FormatStatus::Ok)
        << Placement{} << QStringList({"a", "b", "c", "d"});
    // The kind must match in case.
    QTest::newRow("kind in lower case") << QByteArray("sch2x2\r\n") << int(FormatStatus::BadHeader) << Placement{}
                                        << QStringList();
    QTest::newRow("empty") << QByteArray() << int(FormatStatus::BadHeader) << Placement{} << QStringList();
    QTest::newRow("binary") << QByteArray("\x00\x01\xff\xfe", 4) << int(FormatStatus::BadHeader) << Placement{}
                            << QStringList();
    // A kind alone is Ok, with the default placement and no cells.
    QTest::newRow("measures missing") << QByteArray("Sch8_1big") << int(FormatStatus::Ok) << Placement{}
                                      << QStringList();
}

void tst_WindowSetFile::parse()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, status);
    QFETCH(Placement, placement);
    QFETCH(QStringList, cells);

    FormatError error;
    const WindowSetFile set = parseWindowSet(bytes, &error);
    QCOMPARE(int(error.status), status);
    // Placement and cells are compared only when parsing succeeded.
    if (error.ok()) {
        QCOMPARE(set.placement, placement);
        QCOMPARE(set.cells, cells);
    }
}

void tst_WindowSetFile::listing()
{
    QTemporaryDir dir;
    writeRaw(dir.filePath(QStringLiteral("Lobby.kws")), "Sch2x2\r\n");
    writeRaw(dir.filePath(QStringLiteral("Back.yard.kws")), "Sch2x2\r\n");
    writeRaw(dir.filePath(QStringLiteral("notes.txt")), "x");
    // A folder named like a set must not be listed.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder.kws")));

    QStringList names = listWindowSetNames(dir.path());
    names.sort(); // the program keeps the file system's order; sorted here to compare
    // Names are file names without the final .kws, so Back.yard.kws lists as Back.yard, and
    // notes.txt is skipped.
    QCOMPARE(names, QStringList({"Back.yard", "Lobby"}));
    QCOMPARE(listWindowSetNames(dir.filePath(QStringLiteral("absent"))), QStringList());
    // The second argument caps how many names come back.
    QCOMPARE(listWindowSetNames(dir.path(), 1).size(), 1);
}

void tst_WindowSetFile::names_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("usable");
    QTest::newRow("plain") << "Lobby" << true;
    QTest::newRow("blanks and dots") << "Front door 2.1" << true;
    QTest::newRow("empty") << "" << false;
    // Names that lead out of the folder, or that hold a separator or a NUL, are refused.
    QTest::newRow("parent") << ".." << false;
    QTest::newRow("escapes the folder") << "../../.bashrc" << false;
    QTest::newRow("backslash") << "a\\b" << false;
    QTest::newRow("NUL") << QStringLiteral("a") + QChar(0) << false;
}

void tst_WindowSetFile::names()
{
    QFETCH(QString, name);
    QFETCH(bool, usable);
    QCOMPARE(isUsableWindowSetName(name), usable);
}

QTEST_GUILESS_MAIN(tst_WindowSetFile)
#include "tst_windowsetfile.moc"
