#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>

namespace fleetsim {

// A moving test picture as a camera of the fleet sends it: colour bars that drift with time,
// a sweeping bar, the camera name and the time of day, JPEG-encoded.
// Needs no fonts (it draws its own), so it works in a plain QCoreApplication.
QByteArray testPictureJpeg(const QString &cameraName, int device, QSize size, int quality, qint64 nowMs);

} // namespace fleetsim
