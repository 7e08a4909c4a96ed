#pragma once

#include <QByteArray>
#include <QSize>

namespace ksbcc {

// The scans of a JPEG as its decoder will meet them, counted from the markers before any decoder
// sees the picture. A progressive picture may repeat a pass that takes a few bytes (a run of
// empty blocks) as often as it likes, and each pass costs the decoder a walk over every block it
// covers: this count is what bounds that.
struct JpegScanCount
{
    int scans = 0;
    // Summed over the scans: how many colour components each one covers.
    int componentScans = 0;
};
JpegScanCount countJpegScans(const QByteArray &data);

// At most this many scans, whatever the picture's size.
constexpr int kMaxJpegScans = 500;
// At most this many 8 x 8 blocks visited over all scans (a component's blocks counted at the
// picture's full size): 32 component passes over the largest picture decoded (measured here:
// 0.75 s for such a picture with all its passes, 0.57 s with none), many more over a camera's. A
// progressive camera picture takes about fourteen, a print shop's CMYK one about twenty.
constexpr qint64 kMaxJpegScanBlocks = qint64(8192 / 8) * (8192 / 8) * 32;

// Whether a picture of size with these scans may be decoded.
bool jpegScansAffordable(QSize size, const JpegScanCount &count);

} // namespace ksbcc
