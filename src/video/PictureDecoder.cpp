#include "video/PictureDecoder.h"

#include <QBuffer>
#include <QImageReader>

namespace ksbcc {

QSize fittedSize(QSize source, QSize bounds)
{
    if (source.isEmpty() || bounds.isEmpty())
        return source;
    QSize s = source.scaled(bounds, Qt::KeepAspectRatio);
    return s.expandedTo(QSize(1, 1));
}

QSize jpegSize(const QByteArray &data)
{
    const auto *p = reinterpret_cast<const uchar *>(data.constData());
    const qsizetype n = data.size();
    if (n < 4 || p[0] != 0xFF || p[1] != 0xD8)
        return {};
    qsizetype i = 2;
    while (i + 4 <= n) {
        if (p[i] != 0xFF)
            return {};
        const uchar marker = p[i + 1];
        if (marker == 0xFF) { // fill byte
            ++i;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) { // markers without a length
            i += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) // the end, or a scan before any frame header
            return {};
        const int length = (p[i + 2] << 8) | p[i + 3];
        if (length < 2)
            return {};
        const bool frameHeader = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frameHeader) {
            if (i + 9 > n)
                return {};
            const int height = (p[i + 5] << 8) | p[i + 6];
            const int width = (p[i + 7] << 8) | p[i + 8];
            return width > 0 && height > 0 ? QSize(width, height) : QSize();
        }
        i += 2 + length;
    }
    return {};
}

QImage decodePictureScaled(const QByteArray &data, QSize bounds)
{
    if (data.isEmpty())
        return {};
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(false);
    const QSize source = reader.size();
    if (source.isValid() && !bounds.isEmpty()) {
        // Only shrink while decoding; a small picture is scaled up when it is drawn.
        const QSize target = fittedSize(source, bounds);
        if (target.width() < source.width())
            reader.setScaledSize(target);
    }
    return reader.read();
}

} // namespace ksbcc
