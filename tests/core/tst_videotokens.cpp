/*
 * Tests the quality token, which packs width and height as four digits each and quality as three,
 * around an x. It also tests cell tags, which pair a camera key and a token with a tab, swapping
 * the token in a stream address, and the fixed preset list. The decoding tests cover scaled
 * decoding that lets JPEG shrink in eighths, the sequential JPEG check, the gate on cheap in-place
 * decoding and the decode time budget. encoded() builds test pictures in memory, and
 * withDeclaredSize patches a JPEG header to declare a different size.
 */
#include "video/CameraSource.h"
#include "video/CellTag.h"
#include "video/DecodeBudget.h"
#include "video/PictureDecoder.h"
#include "video/QualityPresets.h"
#include "video/QualityToken.h"

#include <QBuffer>
#include <QImageWriter>
#include <QtTest>

using namespace ksbcc;

class tst_VideoTokens : public QObject
{
    Q_OBJECT
private slots:
    void buildToken_data();
    void buildToken();
    void parseToken_data();
    void parseToken();
    void cellTags_data();
    void cellTags();
    void streamTokenReplaced_data();
    void streamTokenReplaced();
    void presets();
    void decodeScaled_data();
    void decodeScaled();
    void decodeRejectsGarbage();
    void jpegDecodeSizes_data();
    void jpegDecodeSizes();
    void sequentialJpeg_data();
    void sequentialJpeg();
    void decodeInPlaceOnlyWhenCheap_data();
    void decodeInPlaceOnlyWhenCheap();
    void decodeBudget_data();
    void decodeBudget();
};

void tst_VideoTokens::buildToken_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("quality");
    QTest::addColumn<QString>("token");
    // Width and height are zero-padded to four digits with an x between them, and quality is
    // padded to three.
    QTest::newRow("default") << 320 << 200 << 40 << "0320x0200040";
    QTest::newRow("large") << 640 << 480 << 90 << "0640x0480090";
    QTest::newRow("zeros") << 0 << 0 << 0 << "0000x0000000";
    QTest::newRow("full quality") << 160 << 120 << 100 << "0160x0120100";
    // Wider than four digits: the field grows, readers still take fixed positions.
    QTest::newRow("wide") << 12000 << 480 << 40 << "12000x0480040";
}

void tst_VideoTokens::buildToken()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, quality);
    QFETCH(QString, token);
    QCOMPARE(buildQualityToken(width, height, quality), token);
}

void tst_VideoTokens::parseToken_data()
{
    QTest::addColumn<QString>("token");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("quality");
    QTest::newRow("default") << "0320x0200040" << 320 << 200 << 40;
    QTest::newRow("preset 640 0%") << "0640x0480090" << 640 << 480 << 90;
    // A token with no digits at the fixed places, such as the automatic one, reads as all zeros,
    // and a missing field also reads as 0.
    QTest::newRow("auto") << "%AUTOFORMAT%" << 0 << 0 << 0;
    QTest::newRow("empty") << "" << 0 << 0 << 0;
    // Fields are read by position even when the token is cut short: characters 5 and 6 give height
    // 2, and there is no quality.
    QTest::newRow("short") << "0320x02" << 320 << 2 << 0;
    // Fixed positions: a five-digit width shifts everything one place.
    QTest::newRow("wide") << "12000x0480040" << 1200 << 0 << 4;
    QTest::newRow("junk") << "ab12x0c00zz9" << 0 << 0 << 0;
}

void tst_VideoTokens::parseToken()
{
    QFETCH(QString, token);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, quality);
    const QualityValues v = parseQualityToken(token);
    QCOMPARE(v.width, width);
    QCOMPARE(v.height, height);
    QCOMPARE(v.quality, quality);
}

void tst_VideoTokens::cellTags_data()
{
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("token");
    // A tag splits at tabs into the camera key and the token. A key without a tab reads as the
    // automatic token, while a key with an empty second field keeps it empty. Fields after the
    // second are ignored.
    QTest::newRow("key and token") << "CAM067065\t0320x0200040" << "CAM067065" << "0320x0200040";
    QTest::newRow("bare key reads as auto") << "CAM067065" << "CAM067065" << "%AUTOFORMAT%";
    QTest::newRow("empty cell") << "" << "" << "";
    QTest::newRow("empty token stays empty") << "CAM067065\t" << "CAM067065" << "";
    QTest::newRow("extra field") << "CAM1\t%AUTOFORMAT%\tx" << "CAM1" << "%AUTOFORMAT%";
}

void tst_VideoTokens::cellTags()
{
    QFETCH(QString, tag);
    QFETCH(QString, key);
    QFETCH(QString, token);
    const CellTag parsed = parseCellTag(tag);
    QCOMPARE(parsed.cameraKey, key);
    QCOMPARE(parsed.token, token);
    QCOMPARE(cellTagText("CAM1", "%AUTOFORMAT%"), QStringLiteral("CAM1\t%AUTOFORMAT%"));
}

void tst_VideoTokens::streamTokenReplaced_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("expected");
    const QString base = QStringLiteral("http://10.0.0.5:81/live/3/op:pw?live-special");
    QTest::newRow("automatic to sized") << base + "%AUTOFORMAT%" << "0320x0200040" << base + "0320x0200040";
    QTest::newRow("sized to automatic") << base + "0640x0480090" << "%AUTOFORMAT%" << base + "%AUTOFORMAT%";
    // Only the text after the last ?live-special is replaced, so the same words earlier in the
    // address, here inside the password, stay.
    QTest::newRow("suffix in the password")
        << "http://h/live/1/op:a?live-special?live-special0160x0120020" << "0320x0240050"
        << "http://h/live/1/op:a?live-special?live-special0320x0240050";
    // Without the marker, or with an empty address, the address comes back unchanged.
    QTest::newRow("no live suffix") << "http://h/live/1/op:pw" << "0320x0200040" << "http://h/live/1/op:pw";
    QTest::newRow("empty cell") << "" << "0320x0200040" << "";
}

void tst_VideoTokens::streamTokenReplaced()
{
    QFETCH(QString, address);
    QFETCH(QString, token);
    QFETCH(QString, expected);
    QCOMPARE(withStreamToken(address, token), expected);
}

void tst_VideoTokens::presets()
{
    const QList<QualityPreset> &p = qualityPresets();
    // The 30 presets are 6 sizes of 5 entries each. Entry 5k + j has quality 20, 40, 60, 80 or 90
    // and is labelled 80 - 20j percent compression. So entry 11 (k 2, j 1) is 320 by 200 at
    // quality 40, and entry 29 is 640 by 480 at 90.
    QCOMPARE(p.size(), 30);
    QCOMPARE(p[0].text, QStringLiteral("160x120 (80% compression)"));
    QCOMPARE(p[0].quality, 20);
    QCOMPARE(p[11].text, QStringLiteral("320x200 (60% compression)"));
    QCOMPARE(buildQualityToken(p[11].width, p[11].height, p[11].quality), QStringLiteral("0320x0200040"));
    QCOMPARE(p[29].text, QStringLiteral("640x480 (0% compression)"));
    QCOMPARE(buildQualityToken(p[29].width, p[29].height, p[29].quality), QStringLiteral("0640x0480090"));
    for (int k = 0; k < 6; ++k) {
        for (int j = 0; j < 5; ++j) {
            const QualityPreset &e = p[5 * k + j];
            QCOMPARE(e.width, p[5 * k].width);
            QCOMPARE(e.quality, j == 4 ? 90 : 20 * (j + 1));
            QVERIFY(e.text.endsWith(QStringLiteral(" (%1% compression)").arg(80 - 20 * j)));
        }
    }
}

// Encodes a solid-colour picture of the given size in memory; progressive asks the writer for a
// progressive scan, which the sequential and in-place rows rely on.
static QByteArray encoded(QSize size, const char *format, bool progressive = false)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setProgressiveScanWrite(progressive);
    writer.write(image);
    return bytes;
}

void tst_VideoTokens::decodeScaled_data()
{
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QSize>("source");
    QTest::addColumn<QSize>("bounds");
    QTest::addColumn<QSize>("expected");
    // Bounds are fitted with the aspect ratio kept and never enlarged. JPEGs are shrunk only by
    // their decoder in eighths, so 640 by 480 for a 132 by 79 cell stops at a quarter, 160 by 120,
    // which is larger than the bounds.
    QTest::newRow("jpeg to cell") << QByteArray("jpg") << QSize(640, 480) << QSize(320, 240) << QSize(320, 240);
    QTest::newRow("jpeg shrunk by its decoder only") << QByteArray("jpg") << QSize(640, 480) << QSize(132, 79) << QSize(160, 120);
    // A quarter of 642 by 482 is 160.5 by 120.5, rounded up to 161 by 121.
    QTest::newRow("jpeg of an odd size") << QByteArray("jpg") << QSize(642, 482) << QSize(132, 79) << QSize(161, 121);
    QTest::newRow("jpeg to three eighths") << QByteArray("jpg") << QSize(640, 480) << QSize(320, 180) << QSize(240, 180);
    // An eighth, 80 by 60, is no more than twice the 40 by 30 fit, so the fit itself comes out.
    QTest::newRow("jpeg far below an eighth") << QByteArray("jpg") << QSize(640, 480) << QSize(40, 40) << QSize(40, 30);
    QTest::newRow("aspect kept (wide cell)") << QByteArray("png") << QSize(640, 480) << QSize(400, 150) << QSize(200, 150);
    QTest::newRow("aspect kept (tall cell)") << QByteArray("png") << QSize(640, 480) << QSize(160, 500) << QSize(160, 120);
    QTest::newRow("never upscaled") << QByteArray("jpg") << QSize(160, 120) << QSize(800, 600) << QSize(160, 120);
    QTest::newRow("no bounds") << QByteArray("png") << QSize(64, 48) << QSize() << QSize(64, 48);
    // Only one side shrinks (the other is a single pixel): still shrunk.
    QTest::newRow("png sliver") << QByteArray("png") << QSize(1, 2048) << QSize(120, 90) << QSize(1, 90);
    QTest::newRow("jpeg sliver") << QByteArray("jpg") << QSize(1, 2048) << QSize(120, 90) << QSize(1, 90);
}

void tst_VideoTokens::decodeScaled()
{
    QFETCH(QByteArray, format);
    QFETCH(QSize, source);
    QFETCH(QSize, bounds);
    QFETCH(QSize, expected);
    const QImage image = decodePictureScaled(encoded(source, format.constData()), bounds);
    QVERIFY(!image.isNull());
    QCOMPARE(image.size(), expected);
}

void tst_VideoTokens::jpegDecodeSizes_data()
{
    QTest::addColumn<QSize>("source");
    QTest::addColumn<QSize>("target");
    QTest::addColumn<QSize>("decoded");
    // The rows expect the smallest n/8 of the source, rounded up, that still covers the target on
    // both sides. 640 by 480 against 105 by 79 needs a quarter, because an eighth, 80 by 60, is
    // too small.
    QTest::newRow("a quarter") << QSize(640, 480) << QSize(105, 79) << QSize(160, 120);
    QTest::newRow("a half, exactly the target") << QSize(640, 480) << QSize(320, 240) << QSize(320, 240);
    QTest::newRow("an eighth") << QSize(1920, 1080) << QSize(200, 113) << QSize(240, 135);
    QTest::newRow("five eighths, exactly the target") << QSize(640, 480) << QSize(400, 300) << QSize(400, 300);
    QTest::newRow("three eighths for a 320 x 180 cell") << QSize(640, 480) << QSize(240, 180) << QSize(240, 180);
    // 1920 by 1080 times 7/8 is 1680 by 945, the first eighth step that covers 1600 by 900.
    QTest::newRow("seven eighths") << QSize(1920, 1080) << QSize(1600, 900) << QSize(1680, 945);
    QTest::newRow("the whole picture") << QSize(640, 480) << QSize(600, 450) << QSize(640, 480);
    // An eighth, 240 by 135, is more than twice the target, so the target size itself is expected.
    // The 200 by 113 row above is under twice and keeps the eighth.
    QTest::newRow("more than half left after an eighth") << QSize(1920, 1080) << QSize(100, 56) << QSize(100, 56);
    // 1366 / 8 = 170.75 rounds up to 171, and 768 / 8 = 96.
    QTest::newRow("an eighth rounded up") << QSize(1366, 768) << QSize(132, 74) << QSize(171, 96);
    QTest::newRow("tall picture") << QSize(480, 640) << QSize(90, 120) << QSize(120, 160);
}

void tst_VideoTokens::jpegDecodeSizes()
{
    QFETCH(QSize, source);
    QFETCH(QSize, target);
    QFETCH(QSize, decoded);
    QCOMPARE(jpegDecodeSize(source, target), decoded);
}

void tst_VideoTokens::decodeRejectsGarbage()
{
    QVERIFY(decodePictureScaled(QByteArray(), QSize(100, 100)).isNull());
    QVERIFY(decodePictureScaled(QByteArray("<html>401 Unauthorized</html>"), QSize(100, 100)).isNull());
    // A picture cut off early still decodes whatever arrived or fails, without a crash.
    const QByteArray jpeg = encoded(QSize(320, 240), "jpg");
    decodePictureScaled(jpeg.left(jpeg.size() / 3), QSize(100, 100));
    decodePictureScaled(jpeg.left(20), QSize(100, 100));
}

// A JPEG whose header declares another size than its data holds, as a broken or hostile
// camera may send.
static QByteArray withDeclaredSize(QByteArray jpeg, QSize declared)
{
    // Returns empty when the searched marker is absent. The height and width written below sit at
    // offsets 5 to 8 past it, high byte first.
    const int sof = jpeg.indexOf(QByteArray("\xFF\xC0", 2));
    if (sof < 0)
        return {};
    jpeg[sof + 5] = char(declared.height() >> 8);
    jpeg[sof + 6] = char(declared.height() & 0xFF);
    jpeg[sof + 7] = char(declared.width() >> 8);
    jpeg[sof + 8] = char(declared.width() & 0xFF);
    return jpeg;
}

void tst_VideoTokens::sequentialJpeg_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("sequential");
    // A baseline encoding counts as sequential and a progressive one does not. The hand-built
    // rows, named for the header layout they hold, expect malformed or cut-short headers to be
    // refused.
    QTest::newRow("baseline") << encoded(QSize(64, 48), "jpg") << true;
    QTest::newRow("progressive") << encoded(QSize(64, 48), "jpg", true) << false;
    QTest::newRow("fill bytes before the frame") << QByteArray::fromHex("FFD8FFFFFFC0000B08003000400101110000") << true;
    QTest::newRow("frame header cut short") << QByteArray::fromHex("FFD8FFC000020000") << false;
    QTest::newRow("scan before any frame") << QByteArray::fromHex("FFD8FFDA00020000") << false;
    QTest::newRow("lossless frame") << QByteArray::fromHex("FFD8FFC300020000") << false;
    QTest::newRow("segment running past the end") << QByteArray::fromHex("FFD8FFE0FFFF0000") << false;
    QTest::newRow("zero length") << QByteArray::fromHex("FFD8FFE000000000") << false;
    QTest::newRow("header cut short") << encoded(QSize(64, 48), "jpg").left(12) << false;
    QTest::newRow("not a jpeg") << encoded(QSize(64, 48), "png") << false;
}

void tst_VideoTokens::sequentialJpeg()
{
    QFETCH(QByteArray, data);
    QFETCH(bool, sequential);
    QCOMPARE(isSequentialJpeg(data), sequential);
}

void tst_VideoTokens::decodeInPlaceOnlyWhenCheap_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("inPlace");
    QTest::addColumn<QSize>("expected");
    const QByteArray cell = encoded(QSize(640, 480), "jpg");
    // With a 160 by 160 bound, a 640 by 480 JPEG decodes at a quarter, 160 by 120, and a 320 by
    // 240 PNG halves to the same size.
    QTest::newRow("camera picture") << cell << true << QSize(160, 120);
    QTest::newRow("png") << encoded(QSize(320, 240), "png") << true << QSize(160, 120);
    QTest::newRow("progressive jpeg") << encoded(QSize(640, 480), "jpg", true) << false << QSize();
    QTest::newRow("other format") << encoded(QSize(320, 240), "bmp") << false << QSize();
    // Progressive JPEG, BMP, 1920 by 1080 pixels and text or empty input all give no value. The
    // header row holds 640 by 480 data, so it is refused by what it declares.
    QTest::newRow("too many pixels") << encoded(QSize(1920, 1080), "jpg") << false << QSize();
    QTest::newRow("header claims a huge picture") << withDeclaredSize(cell, QSize(30000, 30000)) << false << QSize();
    // Appending kInPlaceBytes zero bytes puts the total over that limit whatever the picture's own
    // encoded size.
    QTest::newRow("too many bytes") << cell + QByteArray(kInPlaceBytes, '\0') << false << QSize();
    QTest::newRow("not a picture") << QByteArray("<html>401 Unauthorized</html>") << false << QSize();
    QTest::newRow("empty") << QByteArray() << false << QSize();
}

void tst_VideoTokens::decodeInPlaceOnlyWhenCheap()
{
    QFETCH(QByteArray, data);
    QFETCH(bool, inPlace);
    QFETCH(QSize, expected);
    const std::optional<QImage> picture = decodeSmallPictureScaled(data, QSize(160, 160));
    QCOMPARE(picture.has_value(), inPlace);
    if (picture)
        QCOMPARE(picture->size(), expected);
}

void tst_VideoTokens::decodeBudget_data()
{
    // Steps "allow t", "refuse t" (what allows() says at t ms) and "spend d" (a decode of d ms),
    // for a budget of a quarter of the time and bursts of 4 ms.
    QTest::addColumn<QString>("steps");
    QTest::newRow("fresh") << "allow 0; spend 3; allow 0; spend 1; refuse 0";
    // Starting with 4 ms, a 6 ms decode leaves 2 ms owed. At a quarter ms per ms that is repaid at
    // 8 ms, and only at 9 ms is 0.25 ms left, so allows() needs credit above zero.
    QTest::newRow("a long decode is paid back") << "allow 0; spend 6; refuse 4; refuse 8; allow 9";
    // Credit caps at 4 ms however long the gap, so a 5 ms decode leaves 1 ms owed, and 5 ms later
    // 0.25 ms is free.
    QTest::newRow("idle time refills one burst only") << "allow 0; allow 10000; spend 5; refuse 10000; allow 10005";
    // The first reading only sets the clock, and an earlier reading neither refills nor moves it
    // back. So 101 ms is the first time with 0.25 ms free.
    QTest::newRow("time running back refills nothing") << "spend 4; refuse 100; refuse 50; refuse 100; allow 101";
}

void tst_VideoTokens::decodeBudget()
{
    QFETCH(QString, steps);
    // A share of a quarter with a 4 ms cap, in nanoseconds.
    DecodeBudget budget(0.25, 4'000'000);
    for (const QString &step : steps.split(QLatin1Char(';'))) {
        // simplified() drops the blanks that the split at semicolons leaves around each step.
        const QStringList words = step.simplified().split(QLatin1Char(' '));
        QCOMPARE(words.size(), 2);
        const qint64 ns = words[1].toLongLong() * 1'000'000;
        if (words[0] == QLatin1String("spend"))
            budget.spend(ns);
        else
            QVERIFY2(budget.allows(ns) == (words[0] == QLatin1String("allow")), qPrintable(step));
    }
}

QTEST_GUILESS_MAIN(tst_VideoTokens)
#include "tst_videotokens.moc"
