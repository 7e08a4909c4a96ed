/*
 * Renders a synthetic camera frame in memory and returns it as JPEG bytes. testPictureJpeg paints
 * drifting colour bars, a dark sweep bar and a black header band holding three text lines. The
 * text is drawn by drawText from the built-in 5x7 glyph table, not from any system font. The
 * finished RGB32 image goes first to encodeJpeg, which calls libjpeg-turbo directly through a
 * per-thread compressor. Only when that returns empty bytes is the picture encoded through
 * QImageWriter instead. Every moving element is derived from nowMs alone.
 */
#include "TestPicture.h"

#include <QBuffer>
#include <QDateTime>
#include <QImage>
#include <QImageWriter>
#include <QPainter>

#include <array>

#include <turbojpeg.h>

namespace fleetsim {

namespace {

// 5 x 7 glyphs, one byte per row, bit 4 = leftmost column.
struct Glyph
{
    // The character this glyph draws; glyphFor compares it with the upper-cased Latin-1 form of
    // the input.
    char c;
    std::array<quint8, 7> rows;
};

// Searched linearly by glyphFor. Lowercase letters share the uppercase entries, and any character
// missing here is drawn as an underscore.
constexpr Glyph glyphs[] = {
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}}, {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}}, {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}}, {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}}, {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}}, {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}}, {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}}, {'D', {0x1C, 0x12, 0x11, 0x11, 0x11, 0x12, 0x1C}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}}, {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
    {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}}, {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}}, {'J', {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}},
    {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}}, {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}}, {'N', {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}},
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
    {'Q', {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}}, {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}}, {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
    {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}}, {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}},
    {'Y', {0x11, 0x11, 0x11, 0x0A, 0x04, 0x04, 0x04}}, {'Z', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}},
    {':', {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00}}, {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}},
    {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}}, {'#', {0x0A, 0x0A, 0x1F, 0x0A, 0x1F, 0x0A, 0x0A}},
    {'/', {0x01, 0x01, 0x02, 0x04, 0x08, 0x10, 0x10}}, {' ', {0, 0, 0, 0, 0, 0, 0}},
};

const Glyph *glyphFor(QChar ch)
{
    // toUpper lets lowercase letters reuse the uppercase glyphs. A character outside Latin-1
    // becomes 0 in toLatin1, and no entry matches 0.
    const char c = char(ch.toUpper().toLatin1());
    for (const Glyph &g : glyphs) {
        if (g.c == c)
            return &g;
    }
    // nullptr makes drawText draw its underscore in place of the character.
    return nullptr;
}

// Draws text with the built-in font; each font pixel is scale x scale screen pixels.
void drawText(QPainter &p, int x, int y, const QString &text, int scale, const QColor &color)
{
    for (const QChar ch : text) {
        if (const Glyph *g = glyphFor(ch)) {
            for (int row = 0; row < 7; ++row) {
                for (int col = 0; col < 5; ++col) {
                    // Column 0 tests 0x10 and column 4 tests 0x01, so bit 4 is the leftmost
                    // column.
                    if (g->rows[size_t(row)] & (0x10 >> col))
                        p.fillRect(x + col * scale, y + row * scale, scale, scale, color);
                }
            }
        } else {
            // The underscore fills the glyph's bottom row, row 6, across all five columns.
            p.fillRect(x, y + 6 * scale, 5 * scale, scale, color); // an unknown character: underscore
        }
        // The advance is six font columns: five for the glyph and one blank column as spacing. At
        // scale 6 each character takes 36 pixels.
        x += 6 * scale;
    }
}

// Straight from the RGB32 pixels with libjpeg-turbo's own API: a third of the CPU time of the
// image writer, which converts every line first. A fleet serving a thousand pictures a second
// must not need a core for it. Empty if the encoder fails.
QByteArray encodeJpeg(const QImage &image, int quality)
{
    // Wraps the handle so that tjDestroy runs when the owning thread ends. A failed tjInitCompress
    // leaves the handle null, which encodeJpeg reports as empty bytes.
    struct Compressor
    {
        tjhandle handle = tjInitCompress();
        ~Compressor()
        {
            if (handle)
                tjDestroy(handle);
        }
    };
    // thread_local gives each calling thread its own handle, created on that thread's first call
    // and reused afterwards, so threads never share one.
    thread_local Compressor compressor;
    // Any other format would need a converted copy first. Returning empty sends the caller to the
    // QImageWriter path.
    if (!compressor.handle || image.format() != QImage::Format_RGB32)
        return {};
    // One 32-bit 0xffRRGGBB word a pixel, its bytes in the machine's order.
    const int pixelFormat = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? TJPF_BGRX : TJPF_XRGB;
    unsigned char *jpeg = nullptr;
    unsigned long size = 0;
    QByteArray bytes;
    // The row pitch is bytesPerLine, not width * 4, so padding at line ends is skipped. Chroma is
    // subsampled 4:2:0 and quality is clamped to 1..100.
    if (tjCompress2(compressor.handle, image.constBits(), image.width(), int(image.bytesPerLine()), image.height(),
                    pixelFormat, &jpeg, &size, TJSAMP_420, qBound(1, quality, 100), 0)
        == 0)
        bytes = QByteArray(reinterpret_cast<const char *>(jpeg), qsizetype(size));
    // The data was already copied into bytes, so the library's buffer is released whatever
    // tjCompress2 returned.
    tjFree(jpeg);
    return bytes;
}

} // namespace

QByteArray testPictureJpeg(const QString &cameraName, int device, QSize size, int quality, qint64 nowMs)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    const int w = size.width();
    const int h = size.height();
    // Colour bars drifting one bar width every few seconds, tinted per camera.
    static const QColor bars[] = {Qt::white, Qt::yellow, Qt::cyan, Qt::green, Qt::magenta, Qt::red, Qt::blue};
    // qMax keeps the bar width at least 1, so the modulo below cannot divide by zero for images
    // narrower than seven pixels.
    const int barWidth = qMax(1, w / 7);
    // The bars drift one pixel per 40 ms and wrap at a bar width. For w = 640 (barWidth 91) and
    // nowMs = 1000, 1000 / 40 = 25 and 25 % 91 = 25.
    const int shift = int((nowMs / 40) % barWidth);
    // Starting at -1 puts one bar left of x = 0, so it fills the gap the shift opens. The +7 keeps
    // the index non-negative at i = -1, and device rotates the order per camera; for device 0, i =
    // -1 picks index 6, blue.
    for (int i = -1; i < 8; ++i) {
        QColor c = bars[(i + 7 + device) % 7];
        c = c.darker(130);
        p.fillRect(i * barWidth + shift, 0, barWidth, h, c);
    }
    // A bar sweeping across once every two seconds shows motion at any frame rate.
    const int sweep = int((nowMs % 2000) * w / 2000);
    // The sweep bar is w/40 wide, but never narrower than 2 pixels.
    p.fillRect(sweep, 0, qMax(2, w / 40), h, QColor(20, 20, 20));

    // Text scale is the smaller of w/100 and h/60, and at least 1. For 640x480 that is min(6, 8) =
    // 6.
    const int scale = qMax(1, qMin(w / 100, h / 60));
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(nowMs);
    const QString lines[] = {cameraName, now.toString(QStringLiteral("hh:mm:ss.zzz")),
                             QStringLiteral("#%1 %2x%3").arg(device).arg(w).arg(h)};
    // Each line is seven glyph rows plus two rows of gap. At scale 6 the black band is 3 * 54 + 12
    // = 174 pixels tall.
    const int lineHeight = 9 * scale;
    p.fillRect(0, 0, w, 3 * lineHeight + 2 * scale, QColor(0, 0, 0));
    for (int i = 0; i < 3; ++i)
        drawText(p, 2 * scale, scale + i * lineHeight, lines[i], scale, i == 1 ? QColor(255, 220, 80) : Qt::white);
    // Painting must be finished before the image's bits are handed to an encoder.
    p.end();

    if (QByteArray bytes = encodeJpeg(image, quality); !bytes.isEmpty())
        return bytes;
    // Fallback encoder, reached only when the direct libjpeg-turbo path produced nothing.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpg");
    writer.setQuality(quality);
    writer.write(image);
    return bytes;
}

} // namespace fleetsim
