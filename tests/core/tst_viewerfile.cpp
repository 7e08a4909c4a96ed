/*
 * Checks the viewer file format end to end: encodeViewerFile and parseViewerFile in memory,
 * writeViewerFile and readViewerFile on disk, and the version 1 form through encodeOldViewerFile.
 * The version 2 form is a 13-byte header, KSBCC*V2: plus a four-digit revision, followed by a
 * base64 body of CR LF lines: the kind, then placement and interval, then the title, then one
 * tab-separated line per cell. Further cases cover malformed input, values that get clamped, the
 * caption taken from a path on a command line, and filling missing passwords from an own server
 * list. The last case checks the record of file contents this program has written.
 */
#include "../OwnSettings.h"
#include "session/ViewerFile.h"
#include "session/FormatHelpers.h"
#include "session/ViewerPasswords.h"
#include "session/ViewerTrust.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace ksbcc;

namespace {

// KSBCC_TEST_DATA must be a string literal macro, since it is joined at compile time with the
// literal that follows.
QString fixture(const QString &name)
{
    return QStringLiteral(KSBCC_TEST_DATA "/session/") + name;
}

// Fills all eight ViewerCell fields with user admin and a caption and node key built from the
// device, so device 1 gives Cam 1 [Site] and CAM01; the quality goes in both the fifth and the
// last field.
ViewerCell cell(const QString &address, const QString &password, const QString &device, const QString &quality)
{
    return ViewerCell{address, QStringLiteral("admin"), password, device, quality,
                      QStringLiteral("Cam %1 [Site]").arg(device), QStringLiteral("CAM0%1").arg(device), quality};
}

} // namespace

class tst_ViewerFile : public QObject
{
    Q_OBJECT
private slots:
    void storedForm();
    void revisionOutOfRangeStaysReadable_data();
    void revisionOutOfRangeStaysReadable();
    void roundTrip_data();
    void roundTrip();
    void version2Fixtures_data();
    void version2Fixtures();
    void oldForm();
    void hostile_data();
    void hostile();
    void boundedValues();
    void commandLineAndCaption_data();
    void commandLineAndCaption();
    void passwordsFromOwnList_data();
    void passwordsFromOwnList();
    void knownContents();
};

void tst_ViewerFile::storedForm()
{
    ViewerFile f;
    f.revision = 146;
    f.kind = QStringLiteral("Sch2x2");
    f.placement = {1, 2, 3, 4, 2};
    f.interval = 300;
    f.title = QStringLiteral("Front desk");
    f.cells = {cell(QStringLiteral("10.0.0.1:81"), QStringLiteral("pw"), QStringLiteral("1"), QStringLiteral("%AUTOFORMAT%")),
               ViewerCell{}};
    // The revision is zero-padded, 146 becoming 0146, so the header is 13 bytes and mid(13) starts
    // the body; placement and interval share one line, and the empty second cell becomes an empty
    // line.
    const QByteArray bytes = encodeViewerFile(f);
    QVERIFY(bytes.startsWith("KSBCC*V2:0146"));
    QVERIFY(!bytes.contains('\n') && !bytes.contains('\r'));
    // The body as any base64 decoder reads it.
    QCOMPARE(QByteArray::fromBase64(bytes.mid(13)),
             QByteArray("Sch2x2\r\n1\t2\t3\t4\t2\t300\r\nFront desk\r\n"
                        "10.0.0.1:81\tadmin\tpw\t1\t%AUTOFORMAT%\tCam 1 [Site]\tCAM01\t%AUTOFORMAT%\r\n\r\n"));
}

void tst_ViewerFile::revisionOutOfRangeStaysReadable_data()
{
    // A revision read from a hostile file is written back; the header keeps four digits so
    // that the body behind it still starts where readers look for it.
    QTest::addColumn<int>("revision");
    QTest::addColumn<int>("stored");
    // Revisions are clamped to 0..9999: -1 becomes 0, and both 10000 and 123456 become 9999.
    QTest::newRow("negative") << -1 << 0;
    QTest::newRow("five digits") << 10000 << 9999;
    QTest::newRow("large") << 123456 << 9999;
}

void tst_ViewerFile::revisionOutOfRangeStaysReadable()
{
    QFETCH(int, revision);
    QFETCH(int, stored);
    ViewerFile f;
    f.revision = revision;
    f.kind = QStringLiteral("Sch2x2");
    f.title = QStringLiteral("Lobby");
    FormatError error;
    // Parsing only works if the clamped header still leaves the body at byte 13; the title checks
    // that the body was read from the right place.
    const ViewerFile back = parseViewerFile(encodeViewerFile(f), &error);
    QVERIFY(error.ok());
    QCOMPARE(back.revision, stored);
    QCOMPARE(back.title, f.title);
}

void tst_ViewerFile::roundTrip_data()
{
    QTest::addColumn<ViewerFile>("file");
    // One file per kind, with the cell list sized by cellCountOfKind so that the first and last
    // cell sit at each kind's ends.
    for (const QString &kind : {QStringLiteral("Sch2x2"), QStringLiteral("Sch3x3"), QStringLiteral("Sch8_1big")}) {
        ViewerFile f;
        f.kind = kind;
        // A negative left and a zero window state must also survive the round trip.
        f.placement = {-100, 50, 9600, 7200, 0};
        f.interval = 250;
        f.title = QStringLiteral("Entrance \u00e9t\u00e9"); // single-byte characters survive
        f.cells.resize(cellCountOfKind(kind));
        f.cells.first() = cell(QStringLiteral("cams.kelvarok-ip.net"), QStringLiteral("p\u00e4ss"), QStringLiteral("4"),
                               QStringLiteral("0640x0480090"));
        f.cells.last() = cell(QStringLiteral("127.0.0.1:8081"), QString(), QStringLiteral("2"), QString());
        QTest::newRow(qPrintable(kind)) << f;
    }
}

void tst_ViewerFile::roundTrip()
{
    QFETCH(ViewerFile, file);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.ksbcc"));
    QVERIFY(writeViewerFile(path, file));
    // Cells hold passwords, so the written file must keep no read or write bit for group or
    // others.
    QCOMPARE(QFile::permissions(path) & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
             QFile::Permissions());
    FormatError error;
    QCOMPARE(readViewerFile(path, &error), file);
    QVERIFY(error.ok());
}

void tst_ViewerFile::version2Fixtures_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("revision");
    QTest::addColumn<QStringList>("tokens"); // cells 0, 2, 3 as opened, GlobalQuality 0160x0120020

    const QString a = QStringLiteral("%AUTOFORMAT%");
    // At revisions 99 and 101 all three cells come out as %AUTOFORMAT%; at 146 cell 0 keeps its
    // own token, cell 2 takes the global one and cell 3 gets %AUTOFORMAT%.
    QTest::newRow("0099") << "viewer_0099.ksbcc" << 99 << QStringList({a, a, a});
    QTest::newRow("0101") << "viewer_0101.ksbcc" << 101 << QStringList({a, a, a});
    QTest::newRow("0146") << "viewer_0146.ksbcc" << 146 << QStringList({"0640x0480090", "0160x0120020", a});
}

void tst_ViewerFile::version2Fixtures()
{
    QFETCH(QString, file);
    QFETCH(int, revision);
    QFETCH(QStringList, tokens);

    FormatError error;
    const ViewerFile f = readViewerFile(fixture(file), &error);
    QVERIFY2(error.ok(), qPrintable(error.message));
    QCOMPARE(f.version, 2);
    QCOMPARE(f.revision, revision);
    QCOMPARE(f.kind, QStringLiteral("Sch2x2"));
    QCOMPARE(f.interval, 300);
    QCOMPARE(f.title, QStringLiteral("Front desk"));
    QCOMPARE(f.cells.size(), 4);
    QVERIFY(f.cells[1].isEmpty());
    QCOMPARE(f.cells[0].address, QStringLiteral("127.0.0.1:8081"));
    QCOMPARE(f.cells[0].device, QStringLiteral("1"));
    QCOMPARE(f.cells[0].caption, QStringLiteral("Lobby [Head office]"));
    QVERIFY(f.cells[0].nodeKey.startsWith(u"CAM067065077058049009"));
    QCOMPARE(f.cells[3].user, QStringLiteral("viewer"));
    QCOMPARE(f.cells[3].password, QStringLiteral("p\u00e4ss"));

    const QString global = QStringLiteral("0160x0120020");
    QStringList used;
    // viewerCellQuality resolves a stored token against the file's revision and the global token,
    // giving the token a cell is opened with.
    for (int i : {0, 2, 3})
        used << viewerCellQuality(f.cells[i].quality, f.revision, global);
    QCOMPARE(used, tokens);
}

void tst_ViewerFile::oldForm()
{
    FormatError error;
    const ViewerFile f = readViewerFile(fixture(QStringLiteral("lobby.ksbcc")), &error);
    QVERIFY2(error.ok(), qPrintable(error.message));
    // A file without the V2 header is read as version 1; here cell 0 carries a tagQuality, while
    // cell 2 has a node key and no quality.
    QCOMPARE(f.version, 1);
    QCOMPARE(f.kind, QStringLiteral("Sch2x2"));
    QCOMPARE(f.interval, 250);
    QCOMPARE(f.placement.width, 9600);
    QCOMPARE(f.cells.size(), 3);
    QCOMPARE(f.cells[0].tagQuality, QStringLiteral("0320x0200040"));
    QVERIFY(f.cells[1].isEmpty());
    QVERIFY(!f.cells[2].nodeKey.isEmpty());
    QVERIFY(f.cells[2].quality.isEmpty());
    // The caption comes from the file name, not its contents: lobby.ksbcc gives LOBBY.
    QCOMPARE(oldViewerCaption(fixture(QStringLiteral("lobby.ksbcc"))), QStringLiteral("LOBBY"));

    // The old form written back reads the same.
    QCOMPARE(parseViewerFile(encodeOldViewerFile(f), &error), f);
}

void tst_ViewerFile::hostile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("cells");

    // A missing header, a missing body or a body that is not base64 gives BadHeader with no cells.
    QTest::newRow("empty") << QByteArray() << int(FormatStatus::BadHeader) << 0;
    QTest::newRow("header only") << QByteArray("KSBCC*V2") << int(FormatStatus::BadHeader) << 0;
    QTest::newRow("header and revision") << QByteArray("KSBCC*V2:0146") << int(FormatStatus::BadHeader) << 0;
    QTest::newRow("not base64") << QByteArray("KSBCC*V2:0146!!!!\x01\x02\xff\xfe@@@@") << int(FormatStatus::BadHeader) << 0;
    // A decodable body is Ok even with only the kind and no CR LF, and then has zero cells.
    QTest::newRow("kind only") << "KSBCC*V2:0146" + QByteArray("Sch6x6").toBase64() << int(FormatStatus::Ok) << 0;
    QByteArray many = "Sch2x2\r\n1\t2\t3\t4\t0\t100\r\ntitle\r\n";
    for (int i = 0; i < 10000; ++i)
        many += "a\tb\tc\td\te\tf\tg\th\ti\tj\r\n";
    // Cell lines beyond the kind's count are dropped, so 10000 lines in a Sch2x2 keep 4.
    QTest::newRow("10000 cells in a 2x2") << "KSBCC*V2:0146" + many.toBase64() << int(FormatStatus::Ok) << 4;
    // The body splits into the kind, two empty lines, x, a lone tab and the empty text after the
    // last CR LF, which gives 3 cells.
    QTest::newRow("short cell lines") << "KSBCC*V2:0146" + QByteArray("Sch3x3\r\n\r\n\r\nx\r\n\t\r\n").toBase64()
                                      << int(FormatStatus::Ok) << 3;
    QTest::newRow("old form, binary") << QByteArray("\x00\x00\xff", 3) << int(FormatStatus::BadHeader) << 0;
    const QByteArray overlong = QByteArray(kMaxViewerCellLine + 1, 'a');
    // The pieces are the kind, two empty lines, the overlong line and the final empty text: 2
    // cells, and the overlong line is emptied rather than making the file fail.
    QTest::newRow("overlong cell line") << "KSBCC*V2:0146" + QByteArray("Sch2x2\r\n\r\n\r\n" + overlong + "\r\n").toBase64()
                                        << int(FormatStatus::Ok) << 2;
    // In the unencoded old form an overlong line likewise leaves the file readable.
    QTest::newRow("old form, overlong cell line") << "Sch2x2\r\n\r\n" + overlong + "\r\nCAM1\tq\r\n"
                                                  << int(FormatStatus::Ok) << 2;
}

void tst_ViewerFile::hostile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, status);
    QFETCH(int, cells);

    FormatError error;
    const ViewerFile f = parseViewerFile(bytes, &error);
    QCOMPARE(int(error.status), status);
    QCOMPARE(f.cells.size(), cells);
    // A failing status must come with a non-empty message.
    if (!error.ok())
        QVERIFY(!error.message.isEmpty());
}

void tst_ViewerFile::boundedValues()
{
    // The title is cut, a token too long to be one gives way to the default, and the frame
    // clock keeps to what a window can do.
    ViewerFile f;
    f.kind = QStringLiteral("Sch2x2");
    f.title = QString(5000, u't');
    FormatError error;
    // A 5000-character title comes back cut to kMaxViewerTitle.
    QCOMPARE(parseViewerFile(encodeViewerFile(f), &error).title.size(), kMaxViewerTitle);
    // A 33-character token is too long to be one: at revision 146 the global token replaces it, at
    // 101 %AUTOFORMAT% does.
    QCOMPARE(viewerCellQuality(QString(33, u'9'), 146, QStringLiteral("0320x0200040")), QStringLiteral("0320x0200040"));
    QCOMPARE(viewerCellQuality(QString(33, u'9'), 101, QStringLiteral("0320x0200040")), QStringLiteral("%AUTOFORMAT%"));
    // A line too long to be a cell is an empty cell, not a server address or a key.
    const QByteArray body = "Sch2x2\r\n\r\n\r\n" + QByteArray(kMaxViewerCellLine + 1, 'a') + "\r\n127.0.0.1:1\r\n";
    const ViewerFile cut = parseViewerFile("KSBCC*V2:0146" + body.toBase64(), &error);
    QCOMPARE(cut.cells.size(), 3); // the empty text after the last CR LF is a cell too
    QVERIFY(cut.cells.at(0).isEmpty());
    // The overlong line becomes the empty cell 0, and the following line still lands in cell 1.
    QCOMPARE(cut.cells.at(1).address, QStringLiteral("127.0.0.1:1"));
    // Stored intervals at or below 0 become 0; positive ones are clamped to 40..60000, so 1 gives
    // 40 and 2000000000 gives 60000.
    const QList<QPair<int, int>> intervals{{0, 0}, {-5, 0}, {1, 40}, {40, 40}, {300, 300}, {60000, 60000}, {2000000000, 60000}};
    for (const auto &[stored, used] : intervals)
        QCOMPARE(viewerFrameInterval(stored), used);
}

void tst_ViewerFile::commandLineAndCaption_data()
{
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("caption");
    // Surrounding quotes are removed, and the blank inside the path is kept.
    QTest::newRow("quoted") << "\"/home/op/My Files/lobby.ksbcc\"" << "/home/op/My Files/lobby.ksbcc" << "LOBBY";
    QTest::newRow("bare") << "lobby.ksbcc" << "lobby.ksbcc" << "LOBBY";
    // Both extensions are removed whatever their case and the rest is upper-cased, so
    // b.KSBCC.ksbcc gives B.
    QTest::newRow("upper extension twice") << "/a/b.KSBCC.ksbcc" << "/a/b.KSBCC.ksbcc" << "B";
    // Backslashes count as folder separators too, so the Windows path gives YARD.
    QTest::newRow("windows path") << "C:\\views\\yard.ksbcc" << "C:\\views\\yard.ksbcc" << "YARD";
}

void tst_ViewerFile::commandLineAndCaption()
{
    QFETCH(QString, commandLine);
    QFETCH(QString, path);
    QFETCH(QString, caption);
    QCOMPARE(viewerPathFromCommandLine(commandLine), path);
    QCOMPARE(oldViewerCaption(path), caption);
}

void tst_ViewerFile::passwordsFromOwnList_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("expected"); // user:password taken, "" for none
    QTest::newRow("address and user") << "10.0.0.2:81" << "admin" << "admin:own pw";
    // Addresses match without regard to case: Depot.Example:81 finds depot.example:81.
    QTest::newRow("address in other case") << "Depot.Example:81" << "admin" << "admin:depot pw";
    // With no record for the cell's user, the first record for the address is taken, and its user
    // comes with it.
    QTest::newRow("address with another user") << "10.0.0.2:81" << "viewer" << "admin:own pw";
    // Among several records for one address, the one with the cell's user wins even when it is
    // listed second.
    QTest::newRow("user listed twice: the same user first") << "10.0.0.3:81" << "guest" << "guest:guest pw";
    QTest::newRow("not listed") << "10.0.0.9:81" << "admin" << "";
}

void tst_ViewerFile::passwordsFromOwnList()
{
    QFETCH(QString, address);
    QFETCH(QString, user);
    QFETCH(QString, expected);
    const QList<ServerRecord> own = {{"10.0.0.2:81", "admin", "own pw"},
                                     {"depot.example:81", "admin", "depot pw"},
                                     {"10.0.0.3:81", "admin", "admin pw"},
                                     {"10.0.0.3:81", "guest", "guest pw"}};
    ViewerFile file;
    file.kind = QStringLiteral("Sch2x2");
    const ViewerCell noPassword{address, user, QString(), "1", QString(), "A", "CAMa", QString()};
    ViewerCell second = noPassword;
    second.device = QStringLiteral("2");
    const ViewerCell withPassword{"10.0.0.7:81", "admin", "in file", "1", QString(), "B", "CAMb", QString()};
    file.cells = {noPassword, withPassword, second, ViewerCell{}};

    // Each server without a password once; a cell with its own password is left alone.
    const QList<ServerRecord> missing = serversWithoutPassword(file);
    // Cells 0 and 2 share address and user and have no password, so together they give a single
    // record; the cell with its own password and the empty cell give none.
    QCOMPARE(missing, (QList<ServerRecord>{{address, user, QString()}}));
    const std::optional<ServerRecord> taken = ownRecordFor(own, missing.first());
    QCOMPARE(taken ? taken->user + u':' + taken->password : QString(), expected);
    // giveViewerPassword sets user and password on both cells of that server and keeps their
    // devices; when nothing is taken those cells are emptied.
    giveViewerPassword(file, missing.first(), taken);
    for (int k : {0, 2}) {
        if (expected.isEmpty()) {
            QVERIFY(file.cells.at(k).isEmpty()); // nothing given: nothing asked of that server
        } else {
            QCOMPARE(file.cells.at(k).user + u':' + file.cells.at(k).password, expected);
            QCOMPARE(file.cells.at(k).device, k == 0 ? QStringLiteral("1") : QStringLiteral("2"));
        }
    }
    QCOMPARE(file.cells.at(1), withPassword);
}

void tst_ViewerFile::knownContents()
{
    QTemporaryDir dir;
    useOwnSettings(dir);
    ViewerFile file;
    file.kind = QStringLiteral("Sch2x2");
    file.cells = {ViewerCell{"10.0.0.2:81", "admin", "pw", "1", QString(), "Gate", "CAMa", QString()},
                  ViewerCell{"10.0.0.2:81", "admin", "pw", "2", QString(), "Yard", "CAMb", QString()},
                  ViewerCell{"evil.example:1\x1b]0;x\x07", "admin", "pw", "1", QString(), "E", "CAMc", QString()}};
    // Each host comes once, in cell order, and control characters in a host are shown as U+FFFD.
    QCOMPARE(viewerFileHosts(file), (QStringList{"10.0.0.2:81", "evil.example:1\ufffd]0;x\ufffd"}));

    // Written here: known by its contents; the same contents elsewhere are known too, others not.
    const QByteArray bytes = encodeViewerFile(file);
    QVERIFY(!isKnownViewerFile(bytes));
    QVERIFY(writeViewerFile(dir.filePath(QStringLiteral("a.ksbcc")), file));
    // The contents become known only after writeViewerFile; changing the title makes the bytes
    // unknown again.
    QVERIFY(isKnownViewerFile(bytes));
    file.title = QStringLiteral("other");
    QVERIFY(!isKnownViewerFile(encodeViewerFile(file)));
    // Only the newest are kept.
    for (int i = 0; i < kKnownViewerFilesKept; ++i)
        QVERIFY(rememberViewerFile(QByteArray::number(i)));
    // After kKnownViewerFilesKept newer entries the first file is forgotten, while the latest
    // entry remembered is still known.
    QVERIFY(!isKnownViewerFile(bytes));
    QVERIFY(isKnownViewerFile(QByteArray::number(kKnownViewerFilesKept - 1)));
}

QTEST_GUILESS_MAIN(tst_ViewerFile)
#include "tst_viewerfile.moc"
