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
