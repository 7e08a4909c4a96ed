#include "video/JpegScans.h"

namespace ksbcc {

JpegScanCount countJpegScans(const QByteArray &data)
{
    JpegScanCount count;
    const auto byte = [&data](qsizetype i) { return quint8(data.at(i)); };
    const qsizetype size = data.size();
    // As the decoder reads: from marker to marker, skipping whatever lies between them (a scan's
    // coded data, or stray bytes), a marker segment by its length.
    qsizetype i = 2;
    while (i < size) {
        i = data.indexOf('\xFF', i);
        if (i < 0)
            break;
        while (i < size && byte(i) == 0xFF) // fill bytes
            ++i;
        if (i >= size)
            break;
        const quint8 marker = byte(i++);
        // A coded 0xFF byte, a restart or another marker without a segment.
        if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8))
            continue;
        if (marker == 0xD9) // the end of the picture: the decoder reads no further
            break;
        if (i + 2 > size)
            break;
        const int length = (byte(i) << 8) | byte(i + 1);
        if (marker == 0xDA) {
            ++count.scans;
            const int components = i + 2 < size ? byte(i + 2) : 1;
            count.componentScans += qBound(1, components, 4);
        }
        i += qMax(length, 2);
    }
    return count;
}

bool jpegScansAffordable(QSize size, const JpegScanCount &count)
{
    if (size.isEmpty() || count.scans > kMaxJpegScans)
        return false;
    const qint64 blocks = ((qint64(size.width()) + 7) / 8) * ((qint64(size.height()) + 7) / 8);
    return blocks * count.componentScans <= kMaxJpegScanBlocks;
}

} // namespace ksbcc
