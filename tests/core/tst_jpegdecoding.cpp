#include "video/JpegDecoder.h"
#include "video/JpegScans.h"
#include "video/PictureDecoder.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QtConcurrent/QtConcurrentMap>
#include <QtTest>

#include <bit>

using namespace ksbcc;

// JPEG pictures through the program's decoder, against Qt's own reader of the same bytes.
class tst_JpegDecoding : public QObject
{
    Q_OBJECT
private slots:
    void pixelsAsQtReadsThem_data();
    void pixelsAsQtReadsThem();
    void cutShortOrHostile_data();
    void cutShortOrHostile();
    void scansCounted_data();
    void scansCounted();
    void cheapPassesBounded_data();
    void cheapPassesBounded();
    void decodesOnManyThreads();
    void aPictureHandedBack_data();
    void aPictureHandedBack();
};

namespace {

// A camera-like scene: a grey ramp with large saturated patches, so that a swapped channel or a
// shifted row shows in every comparison.
QImage scene(QSize size, QImage::Format format)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const int v = 40 + 160 * x / size.width();
            line[x] = qRgb(v, v, 200 - 160 * y / size.height());
        }
    }
    QPainter painter(&image);
    const int w = size.width() / 3;
    const int h = size.height() / 2;
    painter.fillRect(0, 0, w, h, QColor(220, 30, 30));
    painter.fillRect(w, h, w, h, QColor(30, 200, 40));
    painter.fillRect(2 * w, 0, w, h, QColor(20, 40, 230));
    painter.end();
    return image.convertToFormat(format);
}

QByteArray jpeg(QSize size, bool progressive = false, QImage::Format format = QImage::Format_RGB32)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpg");
    writer.setQuality(90);
    writer.setProgressiveScanWrite(progressive);
    writer.write(scene(size, format));
    return bytes;
}

QImage qtRead(const QByteArray &bytes, QSize size)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setScaledSize(size);
    return reader.read();
}

// Mean difference of the colour channels over the first rows (all when rows is 0), in levels.
double meanDifference(const QImage &a, const QImage &b, int rows = 0)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    if (x.size() != y.size())
        return 1e9;
    const int height = rows > 0 ? rows : x.height();
    double sum = 0;
    for (int row = 0; row < height; ++row) {
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row);
            const QRgb q = y.pixel(col, row);
            sum += qAbs(qRed(p) - qRed(q)) + qAbs(qGreen(p) - qGreen(q)) + qAbs(qBlue(p) - qBlue(q));
        }
    }
    return sum / (3.0 * height * x.width());
}

bool opaque(const QImage &image)
{
    for (int row = 0; row < image.height(); ++row) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(row));
        for (int col = 0; col < image.width(); ++col) {
            if (qAlpha(line[col]) != 255)
                return false;
        }
    }
    return true;
}

// The picture's frame header claiming another size.
QByteArray withDeclaredSize(QByteArray bytes, QSize declared)
{
    const int sof = bytes.indexOf(QByteArray("\xFF\xC0", 2));
    bytes[sof + 5] = char(declared.height() >> 8);
    bytes[sof + 6] = char(declared.height() & 0xFF);
    bytes[sof + 7] = char(declared.width() >> 8);
    bytes[sof + 8] = char(declared.width() & 0xFF);
    return bytes;
}

// A progressive picture whose last pass is sent again and again.
QByteArray withRepeatedLastScan(const QByteArray &bytes, int times)
{
    const int scan = bytes.lastIndexOf(QByteArray("\xFF\xDA", 2));
    const int end = bytes.lastIndexOf(QByteArray("\xFF\xD9", 2));
    return bytes.left(end) + bytes.mid(scan, end - scan).repeated(times) + bytes.mid(end);
}

// Bits of a scan's coded data, a coded 0xFF byte followed by 0x00, the last byte filled with ones.
class ScanBits
{
public:
    void put(quint32 value, int length)
    {
        for (int i = length - 1; i >= 0; --i) {
            m_byte = quint8((m_byte << 1) | ((value >> i) & 1));
            if (++m_count == 8)
                flush();
        }
    }
    QByteArray finish()
    {
        while (m_count)
            put(1, 1);
        return m_out;
    }

private:
    void flush()
    {
        m_out.append(char(m_byte));
        if (m_byte == 0xFF)
            m_out.append('\0');
        m_byte = 0;
        m_count = 0;
    }
    QByteArray m_out;
    quint8 m_byte = 0;
    int m_count = 0;
};

QByteArray segment(quint8 marker, const QByteArray &body)
{
    const int length = int(body.size()) + 2;
    return QByteArray("\xFF") + char(marker) + char(length >> 8) + char(length & 0xFF) + body;
}

// A flat grey progressive picture as a hostile camera would make it: one pass for every
// component's DC values, then `passes` passes over the other coefficients of one component
// after another, each only a few runs of empty blocks, a few bytes however large the picture.
QByteArray cheapPasses(QSize size, int components, int passes)
{
    QByteArray bytes("\xFF\xD8");
    bytes += segment(0xDB, QByteArray(1, '\0') + QByteArray(64, '\1'));
    QByteArray frame;
    frame += char(8);
    frame += char(size.height() >> 8);
    frame += char(size.height() & 0xFF);
    frame += char(size.width() >> 8);
    frame += char(size.width() & 0xFF);
    frame += char(components);
    for (int c = 1; c <= components; ++c)
        frame += QByteArray() + char(c) + char(0x11) + char(0);
    bytes += segment(0xC2, frame);
    // DC table: one code "0" (no difference). AC table: runs of empty blocks, 2^r of them plus r
    // bits, as sixteen four-bit codes.
    QByteArray dc(17, '\0');
    dc[1] = 1;
    bytes += segment(0xC4, dc + '\0');
    QByteArray ac(17, '\0');
    ac[0] = 0x10;
    ac[4] = 15;
    for (int r = 0; r < 15; ++r)
        ac += char(r << 4);
    bytes += segment(0xC4, ac);

    const int blocks = ((size.width() + 7) / 8) * ((size.height() + 7) / 8);
    QByteArray dcScan(1, char(components));
    for (int c = 1; c <= components; ++c)
        dcScan += QByteArray() + char(c) + char(0);
    bytes += segment(0xDA, dcScan + QByteArray(3, '\0'));
    ScanBits dcBits;
    for (int i = 0; i < blocks * components; ++i)
        dcBits.put(0, 1);
    bytes += dcBits.finish();
    for (int pass = 0; pass < passes; ++pass) {
        bytes += segment(0xDA, QByteArray() + char(1) + char(1 + pass % components) + char(0) + char(1) + char(63) + char(0));
        ScanBits bits;
        for (int left = blocks; left > 0;) {
            const int run = qMin(left, 32767);
            const int r = std::bit_width(unsigned(run)) - 1;
            bits.put(r, 4);
            bits.put(run - (1 << r), r);
            left -= run;
        }
        bytes += bits.finish();
    }
    return bytes + "\xFF\xD9";
}

} // namespace

void tst_JpegDecoding::pixelsAsQtReadsThem_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QSize>("bounds");
    QTest::addColumn<QSize>("expected");
    // Where both decoders take the same fraction the pixels agree; where Qt shrinks a larger
    // fraction smoothly instead, they differ by the resampling only.
    QTest::addColumn<double>("tolerance");
    const QByteArray vga = jpeg(QSize(640, 480));
    QTest::newRow("whole") << vga << QSize() << QSize(640, 480) << 0.5;
    QTest::newRow("a half") << vga << QSize(320, 240) << QSize(320, 240) << 0.5;
    QTest::newRow("a quarter") << vga << QSize(160, 120) << QSize(160, 120) << 0.5;
    QTest::newRow("three eighths (a 320 x 180 cell)") << vga << QSize(320, 180) << QSize(240, 180) << 3.0;
    QTest::newRow("far below an eighth") << vga << QSize(40, 30) << QSize(40, 30) << 3.0;
    QTest::newRow("odd size, rounded up") << jpeg(QSize(642, 482)) << QSize(132, 79) << QSize(161, 121) << 3.0;
    QTest::newRow("progressive") << jpeg(QSize(640, 480), true) << QSize(160, 120) << QSize(160, 120) << 0.5;
    QTest::newRow("grey") << jpeg(QSize(640, 480), false, QImage::Format_Grayscale8) << QSize(320, 240)
                          << QSize(320, 240) << 0.5;
}

void tst_JpegDecoding::pixelsAsQtReadsThem()
{
    QFETCH(QByteArray, data);
    QFETCH(QSize, bounds);
    QFETCH(QSize, expected);
    QFETCH(double, tolerance);
    const QImage picture = decodePictureScaled(data, bounds);
    QCOMPARE(picture.size(), expected);
    QCOMPARE(picture.format(), QImage::Format_RGB32);
    QVERIFY(opaque(picture));
    const double difference = meanDifference(picture, qtRead(data, expected));
    QVERIFY2(difference <= tolerance, qPrintable(QString::number(difference)));
}

void tst_JpegDecoding::cutShortOrHostile_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QSize>("expected"); // empty: a null image
    // How many of the picture's first rows are as in the whole picture.
    QTest::addColumn<int>("rowsIntact");
    const QByteArray vga = jpeg(QSize(640, 480));
    // A reply cut off shows what arrived, the rest grey, as a camera's own page would.
    QTest::newRow("cut off after 60 %") << vga.left(vga.size() * 6 / 10) << QSize(160, 120) << 40;
    QByteArray damaged = vga;
    for (int i = vga.size() / 2; i < vga.size() / 2 + 64; ++i)
        damaged[i] = char(0x5A);
    QTest::newRow("a damaged stretch") << damaged << QSize(160, 120) << 40;
    QTest::newRow("cut off in the header") << vga.left(120) << QSize(0, 0) << 0;
    QTest::newRow("only the start marker") << QByteArray("\xFF\xD8", 2) << QSize(0, 0) << 0;
    QTest::newRow("garbage after the start marker") << QByteArray("\xFF\xD8<html>404</html>") << QSize(0, 0) << 0;
    QTest::newRow("no height") << withDeclaredSize(vga, QSize(640, 0)) << QSize(0, 0) << 0;
    QTest::newRow("claims 900 megapixels") << withDeclaredSize(vga, QSize(30000, 30000)) << QSize(0, 0) << 0;
    QTest::newRow("hundreds of progressive passes")
        << withRepeatedLastScan(jpeg(QSize(640, 480), true), 600) << QSize(0, 0) << 0;
}

void tst_JpegDecoding::cutShortOrHostile()
{
    QFETCH(QByteArray, data);
    QFETCH(QSize, expected);
    QFETCH(int, rowsIntact);
    const QImage picture = decodePictureScaled(data, QSize(160, 120));
    QCOMPARE(picture.isNull(), expected.isEmpty());
    QCOMPARE(picture.size(), expected);
    if (rowsIntact > 0) {
        const QImage whole = decodePictureScaled(jpeg(QSize(640, 480)), QSize(160, 120));
        QVERIFY(meanDifference(picture, whole, rowsIntact) < 0.5);
        QVERIFY(meanDifference(picture, whole) > 1.0);
    }
}

void tst_JpegDecoding::scansCounted_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("scans");
    QTest::addColumn<int>("componentScans");
    const QByteArray baseline = jpeg(QSize(640, 480));
    QTest::newRow("baseline") << baseline << 1 << 3;
    QTest::newRow("grey") << jpeg(QSize(640, 480), false, QImage::Format_Grayscale8) << 1 << 1;
    // Two passes over all three components (DC, then its refinement), eight over one.
    QTest::newRow("progressive") << jpeg(QSize(640, 480), true) << 10 << 14;
    QTest::newRow("cheap passes") << cheapPasses(QSize(64, 64), 4, 7) << 8 << 11;
    // A segment's contents are skipped by its length: an embedded thumbnail's scan is not one.
    const QByteArray thumbnail = segment(0xE1, QByteArray("Exif\0\0") + jpeg(QSize(32, 24)));
    QTest::newRow("thumbnail in a segment") << baseline.left(2) + thumbnail + baseline.mid(2) << 1 << 3;
    // The decoder skips stray bytes up to the next marker; so does the count.
    const int scan = int(baseline.indexOf("\xFF\xDA"));
    QTest::newRow("stray bytes before the scan") << baseline.left(scan) + "junk" + baseline.mid(scan) << 1 << 3;
    // Nothing after the end marker is read.
    QTest::newRow("scans after the end") << baseline + baseline.mid(scan) << 1 << 3;
}

void tst_JpegDecoding::scansCounted()
{
    QFETCH(QByteArray, data);
    QFETCH(int, scans);
    QFETCH(int, componentScans);
    const JpegScanCount count = countJpegScans(data);
    QCOMPARE(count.scans, scans);
    QCOMPARE(count.componentScans, componentScans);
}

// Passes that cost a few bytes each but a walk over every block: refused past the bound, on
// TurboJPEG's path (grey, colour) and on Qt's reader's (CMYK) alike.
void tst_JpegDecoding::cheapPassesBounded_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("decoded");
    QTest::newRow("CMYK, thousands of passes") << cheapPasses(QSize(256, 256), 4, 3000) << false;
    QTest::newRow("CMYK, six hundred passes") << cheapPasses(QSize(64, 64), 4, 600) << false;
    QTest::newRow("CMYK, a print shop's twenty") << cheapPasses(QSize(256, 256), 4, 20) << true;
    // 16 megapixels: 128 component passes are the most.
    QTest::newRow("large grey, 130 passes") << cheapPasses(QSize(4096, 4096), 1, 130) << false;
    QTest::newRow("large grey, 100 passes") << cheapPasses(QSize(4096, 4096), 1, 100) << true;
    QTest::newRow("colour, twenty passes") << cheapPasses(QSize(640, 480), 3, 20) << true;
}

void tst_JpegDecoding::cheapPassesBounded()
{
    QFETCH(QByteArray, data);
    QFETCH(bool, decoded);
    const QImage picture = decodePictureScaled(data, QSize(160, 120));
    QCOMPARE(!picture.isNull(), decoded);
}

void tst_JpegDecoding::decodesOnManyThreads()
{
    const QByteArray vga = jpeg(QSize(640, 480));
    const QImage alone = decodePictureScaled(vga, QSize(240, 180));
    const QList<QByteArray> inputs(64, vga);
    const QList<QImage> pictures = QtConcurrent::blockingMapped(inputs, [](const QByteArray &data) {
        return decodePictureScaled(data, QSize(240, 180));
    });
    for (const QImage &picture : pictures)
        QCOMPARE(picture, alone);
}

void tst_JpegDecoding::aPictureHandedBack_data()
{
    QTest::addColumn<bool>("shared");
    QTest::newRow("let go of") << false;
    QTest::newRow("still shown elsewhere") << true;
}

// The next picture is written into one handed back, but never into one that is still shared.
void tst_JpegDecoding::aPictureHandedBack()
{
    QFETCH(bool, shared);
    const QSize size(240, 180);
    const QByteArray first = jpeg(QSize(640, 480));
    const QByteArray second = jpeg(QSize(640, 480), false, QImage::Format_Grayscale8);
    QImage picture = decodeJpegAt(first, size);
    const QImage firstAsDecoded = picture.copy();
    const uchar *pixels = picture.constBits();
    const QImage elsewhere = shared ? picture : QImage();
    recycleDecodedPicture(std::move(picture));
    const QImage next = decodeJpegAt(second, size);
    QCOMPARE(next.constBits() == pixels, !shared);
    // Every pixel written anew, as into a new image.
    QCOMPARE(next, decodeJpegAt(second, size));
    if (shared)
        QCOMPARE(elsewhere, firstAsDecoded);
}

QTEST_GUILESS_MAIN(tst_JpegDecoding)
#include "tst_jpegdecoding.moc"
