// The companion placement file beside a session or a window set: what it keeps per window, and
// that a missing or damaged one gives nothing rather than a wrong frame rate.
#include "session/ScreensFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace ksbcc;

class tst_ScreensFile : public QObject
{
    Q_OBJECT
private slots:
    void roundTrip();
    void damaged_data();
    void damaged();
    void nothingToKeepRemovesTheFile();
};

void tst_ScreensFile::roundTrip()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lastsession.screens.ini"));
    const ScreensFile screens{{0, {QStringLiteral("Master"), 0}},
                              {1, {QStringLiteral("Sch3x3"), 250}},
                              {2, {QStringLiteral("Viewer"), 0}},
                              {3, {QStringLiteral("Sch8_1big"), 1000}}};
    QVERIFY(writeScreensFile(path, screens, true));
    QCOMPARE(readScreensFile(path), screens);
    QCOMPARE(QFile::permissions(path) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());

    // An INI text with one group per window, as other tools and later versions read it.
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    QVERIFY2(text.contains("[1]\nframeInterval=250\nkind=Sch3x3\n"), text.constData());

    QCOMPARE(storedFrameInterval(screens, 1, QStringLiteral("Sch3x3")), 250);
    QCOMPARE(storedFrameInterval(screens, 3, QStringLiteral("Sch8_1big")), 1000);
    QCOMPARE(storedFrameInterval(screens, 2, QStringLiteral("Viewer")), 0);
}

void tst_ScreensFile::damaged_data()
{
    QTest::addColumn<QByteArray>("bytes"); // a null array: no file at all
    QTest::addColumn<int>("interval");     // what window 1, a 3 x 3 grid, gets back

    const QByteArray good = "[1]\nkind=Sch3x3\nframeInterval=250\n";
    QTest::newRow("stored") << good << 250;
    QTest::newRow("missing") << QByteArray() << 0;
    QTest::newRow("empty") << QByteArray("") << 0;
    QTest::newRow("keys it does not know") << good + "screen=HDMI-1\ndetached=true\n" << 250;
    QTest::newRow("another kind at that index") << QByteArray("[1]\nkind=Sch2x2\nframeInterval=250\n") << 0;
    QTest::newRow("another window") << QByteArray("[2]\nkind=Sch3x3\nframeInterval=250\n") << 0;
    QTest::newRow("no kind") << QByteArray("[1]\nframeInterval=250\n") << 0;
    QTest::newRow("not a number") << QByteArray("[1]\nkind=Sch3x3\nframeInterval=fast\n") << 0;
    QTest::newRow("number with junk") << QByteArray("[1]\nkind=Sch3x3\nframeInterval=250ms\n") << 0;
    QTest::newRow("faster than 25 a second") << QByteArray("[1]\nkind=Sch3x3\nframeInterval=1\n") << 0;
    QTest::newRow("negative") << QByteArray("[1]\nkind=Sch3x3\nframeInterval=-250\n") << 0;
    QTest::newRow("slower than a minute") << QByteArray("[1]\nkind=Sch3x3\nframeInterval=600000\n") << 0;
    QTest::newRow("group is no index") << QByteArray("[one]\nkind=Sch3x3\nframeInterval=250\n") << 0;
    QTest::newRow("binary") << QByteArray("\x00\xff[1\n\x01=\x02\n[[[", 12) << 0;
    QTest::newRow("too large") << good + QByteArray(kMaxScreensFileBytes, ';') << 0;
}

void tst_ScreensFile::damaged()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, interval);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Lobby.kws.screens"));
    if (!bytes.isNull()) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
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
    QVERIFY(writeScreensFile(path, ScreensFile(), true));
    QVERIFY(!QFile::exists(path));
    // A folder in its place is no companion.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder.screens")));
    QVERIFY(readScreensFile(dir.filePath(QStringLiteral("folder.screens"))).isEmpty());
}

QTEST_GUILESS_MAIN(tst_ScreensFile)
#include "tst_screensfile.moc"
