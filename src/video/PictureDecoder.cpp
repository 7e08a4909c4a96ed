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

QSize jpegDecodeSize(QSize source, QSize target)
{
    int factor = 1;
    while (factor < 8 && source.width() / (factor * 2) >= target.width()
           && source.height() / (factor * 2) >= target.height())
        factor *= 2;
    const QSize decoded(source.width() / factor, source.height() / factor);
    // Drawing shrinks well by up to a half; beyond that (or when the decoder's fraction would
    // not come out exact) the decoder's own smooth shrink is the better picture.
    if (factor == 1 || source.width() % factor || source.height() % factor
        || decoded.width() >= 2 * target.width() || decoded.height() >= 2 * target.height())
        return target;
    return decoded;
}

namespace {

// A reader over bytes in memory, the picture's orientation tag ignored (as cameras send it).
struct PictureReader
{
    explicit PictureReader(const QByteArray &data)
    {
        buffer.setData(data);
        buffer.open(QIODevice::ReadOnly);
        reader.setDevice(&buffer);
        reader.setAutoTransform(false);
    }
    QBuffer buffer;
    QImageReader reader;
};

QImage readScaled(QImageReader &reader, QSize source, QSize bounds)
{
    if (source.isValid() && !bounds.isEmpty()) {
        // Only shrink while decoding; a small picture is scaled up when it is drawn.
        const QSize target = fittedSize(source, bounds);
        if (target.width() < source.width())
            reader.setScaledSize(reader.format() == "jpeg" ? jpegDecodeSize(source, target) : target);
    }
    return reader.read();
}

} // namespace

QImage decodePictureScaled(const QByteArray &data, QSize bounds)
{
    if (data.isEmpty())
        return {};
    PictureReader picture(data);
    return readScaled(picture.reader, picture.reader.size(), bounds);
}

bool isSequentialJpeg(const QByteArray &data)
{
    const auto byte = [&data](qsizetype i) { return quint8(data.at(i)); };
    if (data.size() < 4 || byte(0) != 0xFF || byte(1) != 0xD8)
        return false;
    // Segments up to the frame header: FF, marker, two length bytes (counting themselves).
    qsizetype i = 2;
    while (i + 4 <= data.size()) {
        if (byte(i) != 0xFF)
            return false;
        const quint8 marker = byte(i + 1);
        if (marker == 0xFF) { // fill byte
            ++i;
            continue;
        }
        if (marker == 0xC0 || marker == 0xC1)
            return true;
        // Any other frame type (progressive, lossless, arithmetic, hierarchical), or a scan, an
        // end or a marker without a length before the frame header.
        const bool frame = marker >= 0xC2 && marker <= 0xCF && marker != 0xC4 && marker != 0xCC;
        if (frame || marker == 0xDA || (marker >= 0xD0 && marker <= 0xD9) || marker == 0x01)
            return false;
        const int length = (byte(i + 2) << 8) | byte(i + 3);
        if (length < 2)
            return false;
        i += 2 + length;
    }
    return false;
}

std::optional<QImage> decodeSmallPictureScaled(const QByteArray &data, QSize bounds)
{
    if (data.isEmpty() || data.size() > kInPlaceBytes)
        return std::nullopt;
    PictureReader picture(data);
    const QSize source = picture.reader.size();
    if (!source.isValid() || qint64(source.width()) * source.height() > kInPlaceSourcePixels)
        return std::nullopt;
    const QByteArray format = picture.reader.format();
    if (format != "png" && !(format == "jpeg" && isSequentialJpeg(data)))
        return std::nullopt;
    return readScaled(picture.reader, source, bounds);
}

} // namespace ksbcc
