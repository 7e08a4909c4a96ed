#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <optional>

namespace ksbcc {

// Fits a picture of size source into bounds keeping its aspect ratio (never 0 x 0 for a
// non-empty source and bounds).
QSize fittedSize(QSize source, QSize bounds);

// Decodes a picture (any format Qt reads) straight to the size that fits bounds, letting the
// decoder scale (JPEG scales during the DCT). Bounds that are empty decode at full size.
// A null image means the data was not a picture. Safe to call from any thread.
QImage decodePictureScaled(const QByteArray &data, QSize bounds);

// Pictures this small decode in well under a few milliseconds.
constexpr qint64 kInPlaceSourcePixels = 1280 * 720;
constexpr qint64 kInPlaceBytes = 512 * 1024;

// As decodePictureScaled, but only for a picture known to be cheap: at most kInPlaceBytes of
// data whose header declares at most kInPlaceSourcePixels. Anything else, a picture of unknown
// size included, gives nullopt and belongs on a worker thread.
std::optional<QImage> decodeSmallPictureScaled(const QByteArray &data, QSize bounds);

} // namespace ksbcc
