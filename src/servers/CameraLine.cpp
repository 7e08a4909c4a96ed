/*
 * Rebuilds a camera's fields from its tree key by decoding the part after "CAM" and dropping four
 * characters. Fields missing from the decoded line come back empty.
 */
#include "servers/CameraLine.h"

#include "protocol/Encodings.h"

#include <QStringList>

namespace ksbcc {

std::optional<CameraLine> cameraLineFromKey(const QString &key)
{
    if (!key.startsWith(QLatin1String("CAM")))
        return std::nullopt;
    const QStringList fields = CodesToText(key.mid(3)).mid(4).split(QLatin1Char('\t'));
    CameraLine line;
    line.device = fields.value(0);
    line.name = fields.value(1);
    line.streamBase = fields.value(2);
    return line;
}

} // namespace ksbcc
