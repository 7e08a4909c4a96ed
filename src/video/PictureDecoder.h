#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <optional>

namespace ksbcc {

// Fits a picture of size source into bounds keeping its aspect ratio (never 0 x 0 for a
// non-empty source and bounds).
QSize fittedSize(QSize source, QSize bounds);

// The size a JPEG of size source is best decoded at to be shown at target: its decoder shrinks
// by 1/2, 1/4 or 1/8 almost for free, while shrinking the rest of the way costs about a sixth
// of the decode when done there, and less when the picture is drawn. So: the smallest such
// fraction that still covers target, when it divides source exactly and leaves less than half
// to shrink; otherwise target.
QSize jpegDecodeSize(QSize source, QSize target);

// Decodes a picture (any format Qt reads) shrunk while decoding to fit bounds, keeping its
// aspect ratio: exactly to the fitted size, or for a JPEG to less than twice it
// (jpegDecodeSize), the rest being left to drawing. Never enlarged; bounds that are empty
// decode at full size. A null image means the data was not a picture. Safe to call from any
// thread.
QImage decodePictureScaled(const QByteArray &data, QSize bounds);

// Whether data is a JPEG coded in one sequential pass (baseline or extended), whose decoding
// time is bounded by its size and pixels; a progressive one may hold any number of passes over
// the picture, a cheap way for a hostile camera to cost seconds of decoding.
bool isSequentialJpeg(const QByteArray &data);

// Pictures this small decode in well under a few milliseconds.
constexpr qint64 kInPlaceSourcePixels = 1280 * 720;
constexpr qint64 kInPlaceBytes = 512 * 1024;

// As decodePictureScaled, but only for a picture known to be cheap: a sequential JPEG or a PNG
// of at most kInPlaceBytes whose header declares at most kInPlaceSourcePixels. Anything else, a
// picture of unknown size included, gives nullopt and belongs on a worker thread.
std::optional<QImage> decodeSmallPictureScaled(const QByteArray &data, QSize bounds);

} // namespace ksbcc
