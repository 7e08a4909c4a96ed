#include "video/PictureDecoder.h"

#include "video/JpegDecoder.h"
#include "video/JpegScans.h"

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

QSize jpegScaledSize(QSize source, int eighths)
{
    const auto scaled = [eighths](int dimension) { return int((qint64(dimension) * eighths + 7) / 8); };
    return QSize(scaled(source.width()), scaled(source.height()));
}

QSize jpegCoveringSize(QSize source, QSize target)
{
    int eighths = 1;
    QSize decoded = jpegScaledSize(source, eighths);
    while (eighths < 8 && (decoded.width() < target.width() || decoded.height() < target.height()))
        decoded = jpegScaledSize(source, ++eighths);
    return decoded;
}

QSize jpegDecodeSize(QSize source, QSize target)
{
    const QSize decoded = jpegCoveringSize(source, target);
    // Drawing shrinks well by up to a half; beyond that the picture is shrunk smoothly once.
    if (decoded.width() >= 2 * target.width() || decoded.height() >= 2 * target.height())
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

// The size a picture of size source is decoded at for bounds: fitted, and only ever shrunk (a
// small picture is scaled up when it is drawn).
QSize targetSize(QSize source, QSize bounds)
{
    const QSize target = fittedSize(source, bounds);
    return target.width() <= source.width() && target.height() <= source.height() ? target : source;
}

QImage readScaled(QImageReader &reader, QSize source, QSize bounds)
{
    if (source.isValid() && !bounds.isEmpty()) {
        const QSize target = targetSize(source, bounds);
        if (target != source)
            reader.setScaledSize(target);
    }
    return reader.read();
}

bool looksLikeJpeg(const QByteArray &data)
{
    return data.startsWith("\xFF\xD8");
}

QImage decodeJpegScaled(const QByteArray &data, const JpegFrame &frame, QSize bounds)
{
    if (frame.size.isEmpty() || qint64(frame.size.width()) * frame.size.height() > kMaxSourcePixels)
        return {};
    // Counted before either decoder starts: Qt's reader, which takes CMYK, has no bound of its own.
    if (!jpegScansAffordable(frame.size, countJpegScans(data)))
        return {};
    if (frame.components == 4) {
        // CMYK, from print software rather than a camera: Qt's reader converts it.
        PictureReader picture(data);
        return readScaled(picture.reader, frame.size, bounds);
    }
    const QSize target = bounds.isEmpty() ? frame.size : targetSize(frame.size, bounds);
    const QSize covering = jpegCoveringSize(frame.size, target);
    const QImage decoded = decodeJpegAt(data, covering);
    if (decoded.isNull() || jpegDecodeSize(frame.size, target) == covering)
        return decoded;
    return decoded.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace

QImage decodePictureScaled(const QByteArray &data, QSize bounds)
{
    if (data.isEmpty())
        return {};
    if (looksLikeJpeg(data)) {
        std::optional<JpegFrame> frame = jpegFrame(data);
        if (!frame) {
            // Stray bytes between segments, which the decoder skips and the walk does not.
            frame.emplace();
            frame->size = jpegHeaderSize(data, &frame->components);
        }
        return decodeJpegScaled(data, *frame, bounds);
    }
    PictureReader picture(data);
    return readScaled(picture.reader, picture.reader.size(), bounds);
}

std::optional<JpegFrame> jpegFrame(const QByteArray &data)
{
    const auto byte = [&data](qsizetype i) { return quint8(data.at(i)); };
    if (data.size() < 4 || byte(0) != 0xFF || byte(1) != 0xD8)
        return std::nullopt;
    // Segments up to the frame header: FF, marker, two length bytes (counting themselves).
    qsizetype i = 2;
    while (i + 4 <= data.size()) {
        if (byte(i) != 0xFF)
            return std::nullopt;
        const quint8 marker = byte(i + 1);
        if (marker == 0xFF) { // fill byte
            ++i;
            continue;
        }
        const int length = (byte(i + 2) << 8) | byte(i + 3);
        // Frame headers are C0-CF but for the table markers C4 (Huffman), C8 (reserved) and CC
        // (arithmetic coding).
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            // Length, precision, height, width, component count.
            if (length < 8 || i + 10 > data.size())
                return std::nullopt;
            JpegFrame frame;
            frame.size = QSize((byte(i + 7) << 8) | byte(i + 8), (byte(i + 5) << 8) | byte(i + 6));
            frame.components = byte(i + 9);
            frame.sequential = marker == 0xC0 || marker == 0xC1;
            return frame;
        }
        // A scan, an end or a marker without a length before the frame header.
        if (marker == 0xC8 || marker == 0xDA || (marker >= 0xD0 && marker <= 0xD9) || marker == 0x01)
            return std::nullopt;
        if (length < 2)
            return std::nullopt;
        i += 2 + length;
    }
    return std::nullopt;
}

bool isSequentialJpeg(const QByteArray &data)
{
    const std::optional<JpegFrame> frame = jpegFrame(data);
    return frame && frame->sequential;
}

std::optional<QImage> decodeSmallPictureScaled(const QByteArray &data, QSize bounds)
{
    if (data.isEmpty() || data.size() > kInPlaceBytes)
        return std::nullopt;
    const auto small = [](QSize source) {
        return source.isValid() && qint64(source.width()) * source.height() <= kInPlaceSourcePixels;
    };
    if (looksLikeJpeg(data)) {
        const std::optional<JpegFrame> frame = jpegFrame(data);
        if (!frame || !frame->sequential || !small(frame->size))
            return std::nullopt;
        return decodeJpegScaled(data, *frame, bounds);
    }
    PictureReader picture(data);
    const QSize source = picture.reader.size();
    if (picture.reader.format() != "png" || !small(source))
        return std::nullopt;
    return readScaled(picture.reader, source, bounds);
}

} // namespace ksbcc
