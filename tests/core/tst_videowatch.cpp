// The frozen-cell watchdog on a test clock, and the saved-picture names, formats and files.
#include "video/FrameWatch.h"
#include "video/PictureLoss.h"
#include "video/Snapshot.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QtTest>

using namespace ksbcc;

class tst_VideoWatch : public QObject
{
    Q_OBJECT
private slots:
    void watch_data();
    void watch();
    void pictureLoss_data();
    void pictureLoss();
    void noSignalTexts_data();
    void noSignalTexts();
    void safeNames_data();
    void safeNames();
    void fileNameAndFormat();
    void snapshotKeepsCameraBytes();
    void snapshotFallsBackToShownPicture();
    void writeIsAtomic();

private:
    // Encodes an image in memory in the named format, giving the snapshot functions camera-like
    // bytes.
    static QByteArray encoded(const QImage &image, const char *format);
    // Three vertical bands, red, green and blue from left to right, so a check can tell which side
    // of a picture it reads.
    static QImage bars(QSize size);
};

QByteArray tst_VideoWatch::encoded(const QImage &image, const char *format)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.write(image);
    return out;
}

QImage tst_VideoWatch::bars(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int x = 0; x < size.width(); ++x) {
        // Each column takes its band from the third of the width it lies in: with 640 columns, x
        // below 213 is red and x from 426 on is blue.
        const QRgb colour = x < size.width() / 3 ? qRgb(220, 30, 30) : x < 2 * size.width() / 3 ? qRgb(30, 200, 30) : qRgb(30, 30, 220);
        for (int y = 0; y < size.height(); ++y)
            image.setPixel(x, y, colour);
    }
    return image;
}

// A script of events on the test clock: r restart, s served by the frame clock, p picture
// arrived, q request sent; each letter followed by its time in ms.
void tst_VideoWatch::watch_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<qint64>("now");
    QTest::addColumn<bool>("frozen");
    QTest::addColumn<qint64>("age");
    QTest::addColumn<bool>("stalled"); // with a request still open

    // The rows expect a cell to freeze only after at least three serves since the last picture or
    // restart. Three serves at age 400 ms do not freeze it, at age 2000 ms they do, and two serves
    // never do.
    QTest::newRow("fresh cell") << "r0" << qint64(100) << false << qint64(100) << false;
    QTest::newRow("three turns, old enough") << "r0 s500 s1000 s1500" << qint64(2500) << true << qint64(2500) << false;
    QTest::newRow("two turns are not enough") << "r0 s5000 s10000" << qint64(12000) << false << qint64(12000) << false;
    // A fast window (three turns in 300 ms) is not marked for a short gap.
    QTest::newRow("three quick turns") << "r0 s100 s200 s300" << qint64(400) << false << qint64(400) << false;
    QTest::newRow("three quick turns, then two seconds") << "r0 s100 s200 s300" << qint64(2000) << true << qint64(2000) << false;
    // The picture resets both the mark and the age, so at 3200 the age is 100 ms after the picture
    // at 3100.
    QTest::newRow("picture clears the mark") << "r0 s1000 s2000 s3000 p3100" << qint64(3200) << false << qint64(100) << false;
    QTest::newRow("age runs from the last picture") << "r0 p1000 s2000 s3000 s4000" << qint64(6000) << true << qint64(5000) << false;
    // The restart at 5000 drops the earlier serves, so the age at 9000 is 4000.
    QTest::newRow("new address starts over") << "r0 s1000 s2000 s3000 r5000" << qint64(9000) << false << qint64(4000) << false;
    // The other cells of a zoomed window are not served: they never freeze, however long.
    QTest::newRow("paused cell") << "p0 s100" << qint64(600000) << false << qint64(600000) << false;
    // A request open since 0 counts as stalled from 5000 ms on. A request resent at 5000 is only
    // 1000 ms old at 6000, and the live-cell row expects no stall either.
    QTest::newRow("request open five seconds") << "r0 q0 s1000 s2000 s3000" << qint64(5000) << true << qint64(5000) << true;
    QTest::newRow("request open just under five seconds") << "r0 q0 s1000 s2000 s3000" << qint64(4999) << true << qint64(4999) << false;
    QTest::newRow("retried request is young") << "r0 q0 s1000 s2000 s3000 q5000" << qint64(6000) << true << qint64(6000) << false;
    QTest::newRow("long request on a live cell") << "p0 q0 s1000" << qint64(9000) << false << qint64(9000) << false;
}

void tst_VideoWatch::watch()
{
    QFETCH(QString, script);
    QFETCH(qint64, now);
    QFETCH(bool, frozen);
    QFETCH(qint64, age);
    QFETCH(bool, stalled);
    FrameWatch watch;
    const QStringList events = script.split(QLatin1Char(' '));
    for (const QString &event : events) {
        // The time is every character after the event letter, so r0 restarts at 0 ms.
        const qint64 at = event.mid(1).toLongLong();
        switch (event.at(0).toLatin1()) {
        case 'r': watch.restart(at); break;
        case 's': watch.served(at); break;
        case 'p': watch.pictureArrived(at); break;
        case 'q': watch.requestSent(at); break;
        default: QFAIL("bad script");
        }
    }
    QCOMPARE(watch.frozen(now), frozen);
    QCOMPARE(watch.ageMs(now), age);
    QCOMPARE(watch.requestStalled(now, true), stalled);
    // With no request open, nothing is stalled in any row.
    QVERIFY(!watch.requestStalled(now, false));
}

// r restart, p picture arrived, cN check with N requests since the last picture; each step then
// "@" and its time in ms. What it told: "lost@t" and "back@t", in order.
void tst_VideoWatch::pictureLoss_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("told");

    // A loss is reported at the first check at least 10 s after the last picture or restart, with
    // three or more requests unanswered. 10999 is only 9999 ms after the picture at 1000, so 11000
    // is the first.
    QTest::newRow("pictures coming") << "r@0 p@1000 c0@1500 p@9000 c1@12000" << "";
    QTest::newRow("ten seconds without, three tries") << "r@0 p@1000 c3@10999 c4@11000 c5@12000" << "lost@11000";
    // Two unanswered requests are not enough, however long the gap.
    QTest::newRow("long but a paused cell") << "r@0 p@0 c2@600000" << "";
    QTest::newRow("never a picture") << "r@0 c3@9999 c4@10000" << "lost@10000";
    // One picture between failures is not a return.
    QTest::newRow("flickering camera") << "r@0 c3@10000 p@12000 c3@16000 p@17000 c3@21000 p@22000 c3@26000" << "lost@10000";
    // After a loss, pictures from 12000 to 17000 with no failing check between them report the
    // camera back. In the flickering row each check with three requests starts that wait over.
    QTest::newRow("back once pictures keep coming") << "r@0 c3@10000 p@12000 p@14000 p@17000 p@18000" << "lost@10000 back@17000";
    // Once back, the same 10 s and three-request rule reports a second loss, 10 s after the
    // picture at 17000.
    QTest::newRow("lost again after a return") << "r@0 c3@10000 p@12000 p@17000 c2@20000 c3@27000" << "lost@10000 back@17000 lost@27000";
    // Another camera in the cell, or the cell emptied: nothing to tell of the old one.
    QTest::newRow("restart while lost") << "r@0 c3@10000 r@11000 p@12000 p@30000 c3@31000" << "lost@10000";
}

void tst_VideoWatch::pictureLoss()
{
    QFETCH(QString, script);
    QFETCH(QString, told);
    PictureLoss loss;
    QStringList changes;
    const QStringList steps = script.split(QLatin1Char(' '));
    for (const QString &step : steps) {
        // A c step passes the digits after its letter as the number of requests since the last
        // picture.
        const QStringList parts = step.split(QLatin1Char('@'));
        const qint64 at = parts.at(1).toLongLong();
        PictureLoss::Change change = PictureLoss::Change::None;
        switch (parts.at(0).at(0).toLatin1()) {
        case 'r': loss.restart(at); break;
        case 'p': change = loss.pictureArrived(at); break;
        case 'c': change = loss.check(at, parts.at(0).mid(1).toInt()); break;
        default: QFAIL("bad script");
        }
        if (change == PictureLoss::Change::Lost)
            changes << QStringLiteral("lost@%1").arg(at);
        else if (change == PictureLoss::Change::Back)
            changes << QStringLiteral("back@%1").arg(at);
    }
    QCOMPARE(changes.join(QLatin1Char(' ')), told);
}

void tst_VideoWatch::noSignalTexts_data()
{
    QTest::addColumn<qint64>("ageMs");
    QTest::addColumn<QString>("text");
    // Seconds are cut, not rounded, below 120 s. Whole minutes follow from 120 s up to 2 h, then
    // whole hours with no days, and a negative age shows as 0 s.
    QTest::newRow("zero") << qint64(0) << "No signal for 0 s";
    QTest::newRow("seconds round down") << qint64(12999) << "No signal for 12 s";
    QTest::newRow("last second count") << qint64(119999) << "No signal for 119 s";
    QTest::newRow("minutes") << qint64(120000) << "No signal for 2 min";
    QTest::newRow("last minute count") << qint64(2 * 3600 * 1000 - 1) << "No signal for 119 min";
    QTest::newRow("hours") << qint64(2 * 3600 * 1000) << "No signal for 2 h";
    QTest::newRow("days in hours") << qint64(3LL * 24 * 3600 * 1000) << "No signal for 72 h";
    QTest::newRow("clock went back") << qint64(-5000) << "No signal for 0 s";
}

void tst_VideoWatch::noSignalTexts()
{
    QFETCH(qint64, ageMs);
    QFETCH(QString, text);
    QCOMPARE(noSignalText(ageMs), text);
}

void tst_VideoWatch::safeNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("safe");
    QTest::newRow("plain") << "Gate 2" << "Gate 2";
    // Each path separator, wildcard, quote, angle bracket, bar and control character, DEL
    // included, becomes an underscore.
    QTest::newRow("separators and wildcards") << "a/b\\c:d*e?f\"g<h>i|j" << "a_b_c_d_e_f_g_h_i_j";
    QTest::newRow("control characters") << QStringLiteral("tab\there\nnew\x7f") << "tab_here_new_";
    // Dots and blanks are stripped from both ends. If nothing is left, or only a parent folder
    // name, the name becomes camera.
    QTest::newRow("dots and blanks at the ends") << " ..hidden. " << "hidden";
    QTest::newRow("parent folder") << ".." << "camera";
    QTest::newRow("nothing left") << "   " << "camera";
    QTest::newRow("empty") << "" << "camera";
    QTest::newRow("letters beyond ASCII stay") << QStringLiteral("Straße Süd") << QStringLiteral("Straße Süd");
    // Names are cut to 100 characters and blanks at the new end are trimmed, so 99 x, two blanks
    // and yy end as 99 x.
    QTest::newRow("long names are cut") << QString(150, QLatin1Char('x')) << QString(100, QLatin1Char('x'));
    QTest::newRow("cut leaves no blank at the end") << QString(99, QLatin1Char('x')) + QStringLiteral("  yy")
                                                    << QString(99, QLatin1Char('x'));
}

void tst_VideoWatch::safeNames()
{
    QFETCH(QString, name);
    QFETCH(QString, safe);
    QCOMPARE(safeFileNamePart(name), safe);
}

void tst_VideoWatch::fileNameAndFormat()
{
    const QDateTime when(QDate(2026, 12, 12), QTime(9, 30, 5));
    // A file name is the cleaned camera name, a blank, the date and time with hyphens in place of
    // colons, and the extension for the format.
    QCOMPARE(snapshotFileName(QStringLiteral("Gate 2"), when, SnapshotFormat::Jpeg), QStringLiteral("Gate 2 2026-12-12 09-30-05.jpg"));
    QCOMPARE(snapshotFileName(QStringLiteral("Dock: A/B"), when, SnapshotFormat::Png), QStringLiteral("Dock_ A_B 2026-12-12 09-30-05.png"));

    // The format comes from the file's own suffix in any letter case; a folder's suffix or an
    // unknown one gives no format.
    QCOMPARE(snapshotFormatForPath(QStringLiteral("/p/x.PNG")), SnapshotFormat::Png);
    QCOMPARE(snapshotFormatForPath(QStringLiteral("/p/x.jpeg")), SnapshotFormat::Jpeg);
    QCOMPARE(snapshotFormatForPath(QStringLiteral("/p/x.Jpg")), SnapshotFormat::Jpeg);
    QCOMPARE(snapshotFormatForPath(QStringLiteral("/p/x.bmp")), std::nullopt);
    QCOMPARE(snapshotFormatForPath(QStringLiteral("/p.jpg/x")), std::nullopt);
    QCOMPARE(snapshotFormatForPath(QStringLiteral("/p/x")), std::nullopt);
}

void tst_VideoWatch::snapshotKeepsCameraBytes()
{
    const QByteArray jpeg = encoded(bars(QSize(640, 480)), "jpeg");
    const QImage shown = bars(QSize(160, 120)); // what a small cell shows
    // JPEG as JPEG: the camera's own bytes, not a second compression.
    QCOMPARE(snapshotBytes(jpeg, shown, SnapshotFormat::Jpeg), jpeg);
    // As PNG: the full-size picture, not the cell-size one.
    const QByteArray png = snapshotBytes(jpeg, shown, SnapshotFormat::Png);
    // Starts with the PNG signature, so a new PNG was written rather than the camera's JPEG bytes.
    QVERIFY(png.startsWith("\x89PNG"));
    const QImage back = QImage::fromData(png, "png");
    QCOMPARE(back.size(), QSize(640, 480));
    // Red at the left and blue at the right show the bands in place rather than a single colour.
    QVERIFY(qRed(back.pixel(10, 10)) > 180 && qBlue(back.pixel(630, 10)) > 180);
    // A PNG from the camera saved as JPEG is encoded.
    const QByteArray fromPng = snapshotBytes(encoded(bars(QSize(320, 240)), "png"), shown, SnapshotFormat::Jpeg);
    QCOMPARE(QImage::fromData(fromPng, "jpeg").size(), QSize(320, 240));
}

void tst_VideoWatch::snapshotFallsBackToShownPicture()
{
    const QImage shown = bars(QSize(160, 120));
    // Bytes that only look like a JPEG are not copied.
    const QByteArray fake = QByteArray::fromHex("ffd8ffe0") + QByteArray(100, 'x');
    // The shown 160 by 120 picture is encoded instead, as the size of the result proves.
    const QImage fromFake = QImage::fromData(snapshotBytes(fake, shown, SnapshotFormat::Jpeg), "jpeg");
    QCOMPARE(fromFake.size(), QSize(160, 120));
    QCOMPARE(QImage::fromData(snapshotBytes({}, shown, SnapshotFormat::Png), "png").size(), QSize(160, 120));
    // A picture with an alpha channel still makes a JPEG.
    QImage translucent(50, 40, QImage::Format_ARGB32);
    translucent.fill(qRgba(200, 10, 10, 100));
    QVERIFY(!snapshotBytes({}, translucent, SnapshotFormat::Jpeg).isEmpty());
    // With neither usable bytes nor a picture, nothing comes back.
    QVERIFY(snapshotBytes({}, QImage(), SnapshotFormat::Jpeg).isEmpty());
}

void tst_VideoWatch::writeIsAtomic()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray jpeg = encoded(bars(QSize(320, 240)), "jpeg");
    const QString path = dir.filePath(QStringLiteral("Gate 2 2026-12-12 09-30-05.jpg"));
    // An empty string means success; a failure returns its reason.
    QCOMPARE(writeSnapshot(path, jpeg, QImage(), SnapshotFormat::Jpeg), QString());
    // A camera's picture is the operator's only.
    QCOMPARE(QFile::permissions(path) & ~(QFile::ReadUser | QFile::WriteUser),
             QFile::ReadOwner | QFile::WriteOwner);
    // Reading back byte for byte shows the camera's JPEG is stored as it came.
    QFile written(path);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), jpeg);
    written.close();

    // Nothing to save: an error, and the earlier file is untouched.
    QVERIFY(!writeSnapshot(path, {}, QImage(), SnapshotFormat::Jpeg).isEmpty());
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), jpeg);
    written.close();

    // A folder that is a file: the reason comes back and no file appears.
    QFile blocker(dir.filePath(QStringLiteral("blocker")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // A path through an ordinary file cannot exist, so the write must fail there.
    const QString inside = dir.filePath(QStringLiteral("blocker/x.png"));
    QVERIFY(!writeSnapshot(inside, jpeg, QImage(), SnapshotFormat::Png).isEmpty());
    // Besides the missing target, the folder must hold just the first snapshot and the blocker,
    // two files.
    QVERIFY(!QFile::exists(inside));
    // No temporary file is left behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 2);
}

// Runs the slots without a GUI application; the .moc include gives the Q_OBJECT class defined here
// its meta-object code.
QTEST_GUILESS_MAIN(tst_VideoWatch)
#include "tst_videowatch.moc"
