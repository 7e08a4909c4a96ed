#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

namespace ksbcc {

// Fits a picture of size source into bounds keeping its aspect ratio (never 0 x 0 for a
// non-empty source and bounds).
QSize fittedSize(QSize source, QSize bounds);

// Decodes a picture (any format Qt reads) straight to the size that fits bounds, letting the
// decoder scale (JPEG scales during the DCT). Bounds that are empty decode at full size.
// A null image means the data was not a picture. Safe to call from any thread.
QImage decodePictureScaled(const QByteArray &data, QSize bounds);

} // namespace ksbcc
