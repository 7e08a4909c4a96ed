// The companion placement file beside a session or a window set: what it keeps per window, and
// that a missing or damaged one gives nothing rather than a wrong frame rate.
#include "session/ScreensFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace ksbcc;

// Each slot works in its own temporary folder and reads results back through readScreensFile,
// parseScreensFile or storedFrameInterval, so no case depends on files left by another.
class tst_ScreensFile : public QObject
{
    Q_OBJECT
private slots:
    void roundTrip();
    void detachedPlaces_data();
    void detachedPlaces();
    void damaged_data();
    void damaged();
    void nothingToKeepRemovesTheFile();
};

void tst_ScreensFile::roundTrip()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lastsession.screens.ini"));
    // Keys are window indexes; windows 0 and 2 have a frame interval of 0, and the expected text
    // below shows such a window's group holding only its kind, with no frameInterval line.
    const ScreensFile screens{{0, {QStringLiteral("Master"), 0}},
                              {1, {QStringLiteral("Sch3x3"), 250}},
                              {2, {QStringLiteral("Viewer"), 0}},
                              {3, {QStringLiteral("Sch8_1big"), 1000}}};
    QVERIFY(writeScreensFile(path, screens, true));
    QCOMPARE(readScreensFile(path), screens);
    // Neither the group nor others may read the file.
    QCOMPARE(QFile::permissions(path) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());

    // An INI text with one group per window, as other tools and later versions read it.
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    // Keys within a group are written in alphabetical order, not field order, so frameInterval
    // comes before kind.
    QVERIFY2(text.contains("[1]\nframeInterval=250\nkind=Sch3x3\n"), text.constData());

    QCOMPARE(storedFrameInterval(screens, 1, QStringLiteral("Sch3x3")), 250);
    QCOMPARE(storedFrameInterval(screens, 3, QStringLiteral("Sch8_1big")), 1000);
    // A stored 0 reads back as 0, the same value a missing or damaged file gives.
    QCOMPARE(storedFrameInterval(screens, 2, QStringLiteral("Viewer")), 0);

    // A window on a monitor of its own adds its place; the others keep their text as it was.
    ScreensFile wall = screens;
    WindowScreen &viewer = wall[2];
    viewer.detached = true;
    // The line break would otherwise start a new line that could open a fake group "[0]"; the
    // written text shows it dropped, as DP-2[0].
    viewer.screenName = QStringLiteral("DP-2\n[0]");
    viewer.screenIndex = 1;
    viewer.maximized = true;
    viewer.geometry = QRect(1930, 10, 640, 480);
    QVERIFY(writeScreensFile(path, wall, true));
    QFile again(path);
    QVERIFY(again.open(QIODevice::ReadOnly));
    // Only window 2's group changes: its new keys are sorted among its kind, and fullScreen=false
    // is written even though it was never set.
    QCOMPARE(again.readAll(), QByteArray(text).replace("[2]\nkind=Viewer\n", "[2]\ndetached=true\nfullScreen=false\ngeometry=1930,10,640,480\n"
                                                          "kind=Viewer\nmaximized=true\nscreen=DP-2[0]\nscreenIndex=1\n"));
    // The expected value takes the stored form before comparing, since the line break is not kept.
    viewer.screenName = QStringLiteral("DP-2[0]"); // a line break would end the group
    QCOMPARE(readScreensFile(path), wall);
}

void tst_ScreensFile::detachedPlaces_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Each row says what storedDetachedPlace returns for window 1 when it is asked for kind
    // Sch3x3.
    QTest::addColumn<bool>("detached"); // what window 1, a 3 x 3 grid, gets back
    QTest::addColumn<QString>("screen");
    QTest::addColumn<int>("index");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<bool>("fullScreen");

    const QByteArray head = "[1]\nkind=Sch3x3\ndetached=true\n";
    QTest::newRow("all of it") << head + "screen=DP-2\nscreenIndex=1\ngeometry=1920,0,1280,1024\nfullScreen=true\n"
                               << true << "DP-2" << 1 << QRect(1920, 0, 1280, 1024) << true;
    // Without detached=true there is no place, even when a screen is named.
    QTest::newRow("inside the area") << QByteArray("[1]\nkind=Sch3x3\nscreen=DP-2\n") << false << "" << -1 << QRect() << false;
    // Only the word true marks a window detached.
    QTest::newRow("not true") << QByteArray("[1]\nkind=Sch3x3\ndetached=yes\n") << false << "" << -1 << QRect() << false;
    // A place stored for another kind at the same index is not given back.
    QTest::newRow("another kind") << QByteArray("[1]\nkind=Viewer\ndetached=true\n") << false << "" << -1 << QRect() << false;
    // A detached window with nothing else stored keeps the defaults: an empty screen name, index
    // -1, a null rectangle and fullScreen false.
    QTest::newRow("no screen") << head << true << "" << -1 << QRect() << false;
    // Negative coordinates are kept, since a monitor can lie left of or above the main one.
    QTest::newRow("negative place") << head + "geometry=-1280,-20,640,480\n" << true << "" << -1 << QRect(-1280, -20, 640, 480) << false;
    // A bad geometry or index is dropped alone, so the window still counts as detached and keeps
    // the defaults for that field.
    QTest::newRow("three numbers") << head + "geometry=1,2,3\n" << true << "" << -1 << QRect() << false;
    QTest::newRow("no size") << head + "geometry=10,10,0,480\n" << true << "" << -1 << QRect() << false;
    QTest::newRow("absurd size") << head + "geometry=0,0,2000000000,480\n" << true << "" << -1 << QRect() << false;
    QTest::newRow("words") << head + "geometry=left,top,wide,high\nscreenIndex=two\n" << true << "" << -1 << QRect() << false;
    QTest::newRow("negative index") << head + "screenIndex=-3\n" << true << "" << -1 << QRect() << false;
}

void tst_ScreensFile::detachedPlaces()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, detached);
    QFETCH(QString, screen);
    QFETCH(int, index);
    QFETCH(QRect, geometry);
    QFETCH(bool, fullScreen);
    const ScreensFile file = parseScreensFile(bytes);
    // Gives a null pointer when there is no detached place for that index and kind.
    const WindowScreen *place = storedDetachedPlace(file, 1, QStringLiteral("Sch3x3"));
    QCOMPARE(place != nullptr, detached);
    if (!place)
        return;
    QCOMPARE(place->screenName, screen);
    QCOMPARE(place->screenIndex, index);
    QCOMPARE(place->geometry, geometry);
    QCOMPARE(place->fullScreen, fullScreen);
    // Written and read again, the same.
    QCOMPARE(parseScreensFile(encodeScreensFile(file)), file);
}

void tst_ScreensFile::damaged_data()
{
    // A null array stands for no file at all, and an empty one for a file of length zero; both
    // rows expect 0.
    QTest::addColumn<QByteArray>("bytes"); // a null array: no file at all
    QTest::addColumn<int>("interval");     // what window 1, a 3 x 3 grid, gets back

    const QByteArray good = "[1]\nkind=Sch3x3\nframeInterval=250\n";
    QTest::newRow("stored") << good << 250;
    QTest::newRow("missing") << QByteArray() << 0;
    QTest::newRow("empty") << QByteArray("") << 0;
    // Unknown keys are ignored and do not cost the stored interval.
    QTest::newRow("keys it does not know") << good + "screen=HDMI-1\ndetached=true\n" << 250;
    QTest::newRow("another kind at that index") << QByteArray("[1]\nkind=Sch2x2\nframeInterval=250\n") << 0;
    QTest::newRow("another window") << QByteArray("[2]\nkind=Sch3x3\nframeInterval=250\n") << 0;
    QTest::newRow("no kind") << QByteArray("[1]\nframeInterval=250\n") << 0;
    QTest::newRow("not a number") << QByteArray("[1]\nkind=Sch3x3\nframeInterval=fast\n") << 0;
    QTest::newRow("number with junk") << QByteArray("[1]\nkind=Sch3x3\nframeInterval=250ms\n") << 0;
    // Intervals outside a range give 0: 1 ms is faster than 25 frames a second, and 600000 ms is
    // longer than a minute.
    QTest::newRow("faster than 25 a second") << QByteArray("[1]\nkind=Sch3x3\nframeInterval=1\n") << 0;
    QTest::newRow("negative") << QByteArray("[1]\nkind=Sch3x3\nframeInterval=-250\n") << 0;
    QTest::newRow("slower than a minute") << QByteArray("[1]\nkind=Sch3x3\nframeInterval=600000\n") << 0;
    QTest::newRow("group is no index") << QByteArray("[one]\nkind=Sch3x3\nframeInterval=250\n") << 0;
    // The explicit length keeps the embedded zero bytes, since a plain C string would end at the
    // first one.
    QTest::newRow("binary") << QByteArray("\x00\xff[1\n\x01=\x02\n[[[", 12) << 0;
    // Damage anywhere in the file discards all of it, so even the good group 1 gives 0.
    QTest::newRow("binary after good lines") << good + QByteArray("[2]\nkind=\x00\xfe", 12) << 0;
    QTest::newRow("no UTF-8") << good + "[2]\nscreen=\xe9cran\n" << 0;
    // One byte more than kMaxScreensFileBytes once the good group is counted, so the whole file is
    // refused.
    QTest::newRow("too large") << good + QByteArray(kMaxScreensFileBytes, ';') << 0;
}

void tst_ScreensFile::damaged()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, interval);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Lobby.kws.screens"));
    // For the null row no file is written, so the read finds the path missing.
    if (!bytes.isNull()) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // A short write would leave the file unlike the row, so the byte count is checked.
        QCOMPARE(f.write(bytes), bytes.size());
    }
    QCOMPARE(storedFrameInterval(readScreensFile(path), 1, QStringLiteral("Sch3x3")), interval);
}

void tst_ScreensFile::nothingToKeepRemovesTheFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lastsession.screens.ini"));
    QVERIFY(writeScreensFile(path, {{1, {QStringLiteral("Sch2x2"), 500}}}, true));
    QVERIFY(QFile::exists(path));
    // Writing an empty set counts as success and deletes the existing file rather than leaving an
    // empty one.
    QVERIFY(writeScreensFile(path, ScreensFile(), true));
    QVERIFY(!QFile::exists(path));
    // A folder in its place is no companion.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder.screens")));
    // A folder at the path reads as an empty set, not as an error.
    QVERIFY(readScreensFile(dir.filePath(QStringLiteral("folder.screens"))).isEmpty());
}

QTEST_GUILESS_MAIN(tst_ScreensFile)
#include "tst_screensfile.moc"
