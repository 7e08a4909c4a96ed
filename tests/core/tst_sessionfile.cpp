/*
 * Tests the session file format and its readers. The session text starts with a "KSBCC#V2:" header
 * carrying a four-digit revision. It then has one CR LF line per window, with fields split by the
 * 0xFF mark, and the whole text is stored as three decimal digits per byte. The checks cover the
 * exact stored form, round trips through real files, fixture files from older revisions, and the
 * rules for reusing a cell's quality token. They also cover hostile input (caps and clamping) and
 * the error status for each kind of unreadable file.
 */
#include "session/SessionFile.h"
#include "session/FormatHelpers.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <climits>
#include <unistd.h>

using namespace ksbcc;

namespace {

// Independent of the program's own coder: three decimal digits per Windows-1252 byte.
QString codes(const QString &text)
{
    QString out;
    for (char c : text.toLatin1())
        out += QStringLiteral("%1").arg(uchar(c), 3, 10, QLatin1Char('0'));
    return out;
}

// The stream address here ends in "/cam" plus the device, where the export tests use "/live/".
QString camKey(int device, const QString &name)
{
    return QStringLiteral("CAM")
           + codes(QStringLiteral("CAM:%1\t%2\thttp://127.0.0.1:8081/cam%1").arg(device).arg(name));
}

// KSBCC_TEST_DATA is a string literal joined at compile time with "/session/".
QString fixture(const QString &name)
{
    return QStringLiteral(KSBCC_TEST_DATA "/session/") + name;
}

} // namespace

namespace ksbcc {
// Lets QCOMPARE print a Placement when it fails, in the order top, left, width, height, window
// state. QTest::toString allocates the string that QtTest then frees.
char *toString(const Placement &p)
{
    return QTest::toString(QStringLiteral("{%1 %2 %3 %4 %5}").arg(p.top).arg(p.left).arg(p.width).arg(p.height).arg(p.windowState));
}
} // namespace ksbcc

namespace {

// Grid windows carry cells but no node key.
SessionWindow grid(const QString &kind, Placement p, QStringList cells)
{
    return SessionWindow{kind, p, QString(), cells};
}

} // namespace

class tst_SessionFile : public QObject
{
    Q_OBJECT
private slots:
    void storedForm();
    void roundTrip_data();
    void roundTrip();
    void fixtures_data();
    void fixtures();
    void cellQuality_data();
    void cellQuality();
    void hostile_data();
    void hostile();
    void unreadableFiles();
};

void tst_SessionFile::storedForm()
{
    // A 2 x 2 grid with cameras in cells 0 and 2: four cell fields, a field mark after each.
    SessionFile s;
    // The revision is written as four digits, so 146 appears as "0146".
    s.revision = 146;
    s.windows = {SessionWindow{QStringLiteral("Master"), {1, 2, 3, 4, 2}, {}, {}},
                 SessionWindow{QStringLiteral("Viewer"), {10, 20, 30, 40, 0}, QStringLiteral("CAM065"), {}},
                 grid(QStringLiteral("Sch2x2"), {-5, 6, 7, 8, 1},
                      {QStringLiteral("CAM1\t%AUTOFORMAT%"), QString(), QStringLiteral("CAM3\t0320x0200040"), QString()})};
    // The main window line has only its five placement fields. A Viewer line adds its node key. A
    // grid line puts a mark after every cell, so an empty cell shows as two marks in a row and the
    // line ends with a mark before CR LF.
    const QChar fm(0xFF);
    const QString expected = QStringLiteral("KSBCC#V2:0146\r\n") + u"Master" + fm + u"1" + fm + u"2" + fm + u"3"
                             + fm + u"4" + fm + u"2\r\n" + u"Viewer" + fm + u"10" + fm + u"20" + fm + u"30" + fm
                             + u"40" + fm + u"0" + fm + u"CAM065\r\n" + u"Sch2x2" + fm + u"-5" + fm + u"6" + fm + u"7"
                             + fm + u"8" + fm + u"1" + fm + u"CAM1\t%AUTOFORMAT%" + fm + fm
                             + u"CAM3\t0320x0200040" + fm + fm + u"\r\n";
    QCOMPARE(sessionText(s), expected);

    const QByteArray stored = encodeSessionFile(s);
    // The stored bytes are the local coder's output for the session text, so each byte is an ASCII
    // digit, as the loop below checks.
    QCOMPARE(QString::fromLatin1(stored), codes(expected));
    QVERIFY(stored.contains("086105101119101114")); // "Viewer"
    for (char c : stored)
        QVERIFY(c >= '0' && c <= '9');
}

void tst_SessionFile::roundTrip_data()
{
    QTest::addColumn<SessionFile>("session");

    const QString a = camKey(1, QStringLiteral("Lobby")) + u"\t0640x0480090";
    const QString b = camKey(2, QStringLiteral("Gate")) + u"\t%AUTOFORMAT%";
    const SessionWindow master{QStringLiteral("Master"), {120, 240, 14400, 10800, 0}, {}, {}};

    SessionFile full;
    full.revision = 146;
    // QStringList(n) makes n empty strings, that is, n empty cells.
    QStringList nine(9), eight(8);
    nine[0] = a;
    nine[8] = b;
    eight[0] = b;
    eight[7] = a;
    full.windows = {master,
                    SessionWindow{QStringLiteral("Viewer"), {300, 400, 4800, 3600, 0}, camKey(1, QStringLiteral("Lobby")), {}},
                    SessionWindow{QStringLiteral("WinMap"), {0, 0, 7200, 5400, 2}, QStringLiteral("MAPSRV049050055"), {}},
                    grid(QStringLiteral("Sch2x2"), {0, 0, 9600, 7200, 0}, {a, QString(), b, QString()}),
                    grid(QStringLiteral("Sch3x3"), {-300, -200, 9600, 7200, 1}, nine),
                    grid(QStringLiteral("Sch8_1big"), {10, 10, 8000, 6000, 2}, eight)};
    QTest::newRow("main, viewer, map, 2x2, 3x3, 7+1") << full;

    // The revision keeps its default, and the round trip must give back the same value.
    SessionFile alone;
    alone.windows = {master};
    QTest::newRow("main window alone, program revision") << alone;

    SessionFile sixes;
    sixes.revision = 99;
    QStringList many(36);
    many[35] = a;
    sixes.windows = {master, grid(QStringLiteral("Sch6x6"), {1, 2, 3, 4, 0}, many),
                     grid(QStringLiteral("Sch6x6"), {5, 6, 7, 8, 0}, QStringList(36))};
    QTest::newRow("two 6x6, last cell only") << sixes;
}

void tst_SessionFile::roundTrip()
{
    QFETCH(SessionFile, session);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lastsession.ini"));
    QVERIFY(writeSessionFile(path, session));
    // Masks out the owner and user read and write bits; any group or other permission left over
    // fails the comparison.
    QCOMPARE(QFile::permissions(path) & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
             QFile::Permissions());

    FormatError error;
    const SessionFile back = readSessionFile(path, &error);
    QVERIFY2(error.ok(), qPrintable(error.message));
    QCOMPARE(back, session);

    // Writing again replaces the file whole.
    SessionFile smaller = session;
    // The shorter session must read back with one window, so the second write must not leave the
    // old lines behind.
    smaller.windows.resize(1);
    QVERIFY(writeSessionFile(path, smaller));
    QCOMPARE(readSessionFile(path, &error), smaller);
}

void tst_SessionFile::fixtures_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("revision");
    QTest::addColumn<QString>("cell0Token");
    QTest::addColumn<QString>("cell2Token");

    QTest::newRow("0099") << "lastsession_0099.ini" << 99 << "%AUTOFORMAT%" << "%AUTOFORMAT%";
    QTest::newRow("0101") << "lastsession_0101.ini" << 101 << "0640x0480090" << "%AUTOFORMAT%";
    QTest::newRow("0146") << "lastsession_0146.ini" << 146 << "0640x0480090" << "%AUTOFORMAT%";
}

void tst_SessionFile::fixtures()
{
    QFETCH(QString, file);
    QFETCH(int, revision);
    QFETCH(QString, cell0Token);
    QFETCH(QString, cell2Token);

    FormatError error;
    const SessionFile s = readSessionFile(fixture(file), &error);
    QVERIFY2(error.ok(), qPrintable(error.message));
    QCOMPARE(s.revision, revision);
    // Sch7x7, the lower-case "viewer", and the last line without CR LF are not restored.
    QCOMPARE(s.skippedLines, 2);
    QStringList kinds;
    for (const SessionWindow &w : s.windows)
        kinds << w.kind;
    QCOMPARE(kinds, QStringList({"Master", "Viewer", "WinMap", "Sch2x2", "Sch8_1big"}));

    QCOMPARE(s.windows[0].placement, (Placement{120, 240, 14400, 10800, 0}));
    QCOMPARE(s.windows[1].nodeKey, camKey(1, QStringLiteral("Lobby")));
    QVERIFY(s.windows[2].nodeKey.startsWith(u"MAPSRV"));

    const SessionWindow &g = s.windows[3];
    QCOMPARE(g.cells.size(), 4);
    QVERIFY(g.cells[1].isEmpty());
    QVERIFY(g.cells[3].isEmpty());
    // The token is the second tab-separated section of the cell tag, and it is judged by the
    // file's revision.
    QCOMPARE(sessionCellQuality(g.cells[0].section(u'\t', 1), s.revision), cell0Token);
    QCOMPARE(sessionCellQuality(g.cells[2].section(u'\t', 1), s.revision), cell2Token);

    // 75.5 rounds to the even neighbour; the minimized state is kept as stored.
    QCOMPARE(s.windows[4].placement, (Placement{-150, 76, 8000, 6000, 1}));
    QCOMPARE(s.windows[4].cells.size(), 8);
}

void tst_SessionFile::cellQuality_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("revision");
    QTest::addColumn<QString>("used");

    // Tokens from files below revision 100 are dropped for the automatic format; revision 100 is
    // the first that keeps them.
    QTest::newRow("99 loses the token") << "0640x0480090" << 99 << "%AUTOFORMAT%";
    QTest::newRow("100 keeps it") << "0640x0480090" << 100 << "0640x0480090";
    QTest::newRow("146 empty") << "" << 146 << "%AUTOFORMAT%";
    // Revision 0, as read from a header without digits, also drops the token.
    QTest::newRow("0 (no digits)") << "0320x0200040" << 0 << "%AUTOFORMAT%";
    // A token of 33 characters is not accepted, while one of 32 is kept.
    QTest::newRow("overlong is no token") << QString(33, u'9') << 146 << "%AUTOFORMAT%";
    QTest::newRow("32 characters still one") << QString(32, u'9') << 146 << QString(32, u'9');
}

void tst_SessionFile::cellQuality()
{
    QFETCH(QString, stored);
    QFETCH(int, revision);
    QFETCH(QString, used);
    QCOMPARE(sessionCellQuality(stored, revision), used);
}

void tst_SessionFile::hostile_data()
{
    QTest::addColumn<QString>("text");  // session text; stored with the independent coder
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("windows");
    QTest::addColumn<int>("firstCells");

    const QChar fm(0xFF);
    const QString h = QStringLiteral("KSBCC#V2:0146\r\n");
    // Without a "KSBCC#V2:" header, parsing stops with BadHeader and no windows.
    QTest::newRow("empty") << "" << int(FormatStatus::BadHeader) << 0 << 0;
    QTest::newRow("V1 header") << "KSBCC#V1\r\n" << int(FormatStatus::BadHeader) << 0 << 0;
    // After the V2 prefix, missing revision digits or a missing CR LF still parse as Ok.
    QTest::newRow("header without revision") << "KSBCC#V2:\r\n" << int(FormatStatus::Ok) << 0 << 0;
    QTest::newRow("header, no CR LF") << "KSBCC#V2:0146" << int(FormatStatus::Ok) << 0 << 0;
    // A line holding only a kind still counts as a window, with no cells.
    QTest::newRow("fields missing") << h + u"Viewer\r\nSch2x2\r\nMaster\r\n" << int(FormatStatus::Ok) << 3 << 0;
    // The last cell, which has no mark after it, is not kept, so only CAM1 remains.
    QTest::newRow("grid line without final mark")
        << h + u"Sch2x2" + fm + "1" + fm + "2" + fm + "3" + fm + "4" + fm + "0" + fm + "CAM1\tq" + fm + "CAM2\tq\r\n"
        << int(FormatStatus::Ok) << 1 << 1;
    QString tooManyCells = h + u"Sch2x2" + fm + "1" + fm + "2" + fm + "3" + fm + "4" + fm + "0" + fm;
    for (int i = 0; i < 1000; ++i)
        tooManyCells += u"CAM\tq" + fm;
    // The cells are cut to the kind's count, 4 for Sch2x2.
    QTest::newRow("1000 cells in a 2x2") << tooManyCells + u"\r\n" << int(FormatStatus::Ok) << 1 << 4;
    QString flood = h;
    for (int i = 0; i < 5000; ++i)
        flood += u"Sch6x6" + fm + "0" + fm + "0" + fm + "0" + fm + "0" + fm + "0" + fm + fm + "\r\n";
    // The window count stops at kMaxSessionWindows. Each line has one empty cell, ended by the
    // second mark in a row.
    QTest::newRow("5000 grid windows") << flood << int(FormatStatus::Ok) << kMaxSessionWindows << 1;
    // Each measure is clamped to int: 1e300 and 1e99999 become INT_MAX, -99999999999 becomes
    // INT_MIN, nan becomes 0, and 2147483647.5 becomes INT_MAX.
    QTest::newRow("huge measures")
        << h + u"Master" + fm + "1e300" + fm + "-99999999999" + fm + "nan" + fm + "1e99999" + fm + "2147483647.5\r\n"
        << int(FormatStatus::Ok) << 1 << 0;
}

void tst_SessionFile::hostile()
{
    QFETCH(QString, text);
    QFETCH(int, status);
    QFETCH(int, windows);
    QFETCH(int, firstCells);

    FormatError error;
    // The row text is coded with the local coder first, so the parser receives the digit form
    // stored on disk.
    const SessionFile s = parseSessionFile(codes(text).toLatin1(), &error);
    QCOMPARE(int(error.status), status);
    QCOMPARE(s.windows.size(), windows);
    if (windows > 0)
        QCOMPARE(s.windows[0].cells.size(), firstCells);
    // Whatever the input, no window holds more cells than cellCountOfKind gives for its kind.
    for (const SessionWindow &w : s.windows)
        QVERIFY(w.cells.size() <= cellCountOfKind(w.kind));
    if (QTest::currentDataTag() == QByteArrayLiteral("huge measures"))
        QCOMPARE(s.windows[0].placement, (Placement{INT_MAX, INT_MIN, 0, INT_MAX, INT_MAX}));
}

void tst_SessionFile::unreadableFiles()
{
    QTemporaryDir dir;
    FormatError error;

    // A missing path gives Missing, while a directory that exists but cannot be read as a file
    // gives Unreadable.
    readSessionFile(dir.filePath(QStringLiteral("none.ini")), &error);
    QCOMPARE(error.status, FormatStatus::Missing);

    readSessionFile(dir.path(), &error);
    QCOMPARE(error.status, FormatStatus::Unreadable);

    // Digits that are not a session text, and bytes that are not digits at all.
    const QString garbage = dir.filePath(QStringLiteral("garbage.ini"));
    QFile f(garbage);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The explicit byte count makes the leading NUL byte part of what is written.
    f.write("\x00\xff\x01zz 999 abc\r\n123456789", 22);
    f.close();
    readSessionFile(garbage, &error);
    QCOMPARE(error.status, FormatStatus::BadHeader);
    QVERIFY(!error.message.isEmpty());

    const QString big = dir.filePath(QStringLiteral("big.ini"));
    QFile sparse(big);
    QVERIFY(sparse.open(QIODevice::WriteOnly));
    // The file is one byte over the size limit, filled with zeros, and the reader must refuse it
    // as TooLarge.
    QVERIFY(sparse.resize(kMaxFormatFileBytes + 1));
    sparse.close();
    readSessionFile(big, &error);
    QCOMPARE(error.status, FormatStatus::TooLarge);

    // A process running as root can read files whatever their permission bits, so this check runs
    // only for other users.
    if (::geteuid() != 0) {
        const QString locked = dir.filePath(QStringLiteral("locked.ini"));
        QVERIFY(writeSessionFile(locked, SessionFile{}));
        // With only owner write left, opening the file for reading fails.
        QFile::setPermissions(locked, QFile::WriteOwner);
        readSessionFile(locked, &error);
        QCOMPARE(error.status, FormatStatus::Unreadable);
    }
}

QTEST_GUILESS_MAIN(tst_SessionFile)
#include "tst_sessionfile.moc"
