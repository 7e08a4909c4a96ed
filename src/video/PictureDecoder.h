#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <optional>

namespace ksbcc {

// Fits a picture of size source into bounds keeping its aspect ratio (never 0 x 0 for a
// non-empty source and bounds).
QSize fittedSize(QSize source, QSize bounds);

// The size a JPEG's decoder gives for the fraction eighths / 8 of source (rounded up, as the
// decoder does).
QSize jpegScaledSize(QSize source, int eighths);

// The smallest of those fractions of source that covers target (the whole picture at most).
QSize jpegCoveringSize(QSize source, QSize target);

// The size a JPEG of size source is best decoded at to be shown at target: its decoder shrinks
// by any number of eighths almost for free while decoding, and drawing shrinks the rest well by up
// to a half. So: the smallest such fraction that still covers target, when it leaves less than
// half to shrink; otherwise target itself (shrunk smoothly after decoding: a picture far smaller
// than an eighth of its source).
QSize jpegDecodeSize(QSize source, QSize target);

// Decodes a picture (any format Qt reads) shrunk while decoding to fit bounds, keeping its
// aspect ratio: exactly to the fitted size, or for a JPEG to less than twice it
// (jpegDecodeSize), the rest being left to drawing. Never enlarged; bounds that are empty
// decode at full size. A null image means the data was not a picture, or a larger one than
// kMaxSourcePixels. A JPEG cut short shows what arrived (the rest grey). Safe to call from any
// thread.
QImage decodePictureScaled(const QByteArray &data, QSize bounds);

// The frame header of a JPEG, found by walking its segments up to the first frame.
struct JpegFrame
{
    QSize size;
    int components = 0;
    // Coded in one sequential pass (baseline or extended): decoding time is bounded by its
    // size and pixels. A progressive one may hold any number of passes over the picture, a cheap
    // way for a hostile camera to cost seconds of decoding.
    bool sequential = false;
};
// nullopt when data is no JPEG, or its segments break off or run into a scan before a frame.
std::optional<JpegFrame> jpegFrame(const QByteArray &data);
bool isSequentialJpeg(const QByteArray &data);

// Pictures this small decode in well under a few milliseconds.
constexpr qint64 kInPlaceSourcePixels = 1280 * 720;
constexpr qint64 kInPlaceBytes = 512 * 1024;
// The largest JPEG decoded at all: the decoder keeps a progressive picture's coefficients whole
// (up to six bytes a pixel), and a full-size decode takes four bytes a pixel.
constexpr qint64 kMaxSourcePixels = 8192 * 8192;

// As decodePictureScaled, but only for a picture known to be cheap: a sequential JPEG or a PNG
// of at most kInPlaceBytes whose header declares at most kInPlaceSourcePixels. Anything else, a
// picture of unknown size included, gives nullopt and belongs on a worker thread.
std::optional<QImage> decodeSmallPictureScaled(const QByteArray &data, QSize bounds);

} // namespace ksbcc
