// The JPEG header walk that decides whether a picture may be decoded on the GUI thread, and the
// scan count that decides whether it is decoded at all: no read outside the data, a
// "sequential" answer only for a JPEG with such a frame header, and only scans that are there.
#include "FuzzInput.h"
#include "video/JpegScans.h"
#include "video/PictureDecoder.h"

using namespace ksbcc;
using namespace ksbcc::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = bytesOf(data, size);
    if (isSequentialJpeg(bytes)) {
        require(bytes.startsWith(QByteArray::fromHex("FFD8")));
        require(bytes.contains(QByteArray::fromHex("FFC0")) || bytes.contains(QByteArray::fromHex("FFC1")));
    }
    // Each scan counted is a scan marker in the data, covering one to four components.
    const JpegScanCount scans = countJpegScans(bytes);
    require(scans.scans <= bytes.count(QByteArray::fromHex("FFDA")));
    require(scans.componentScans >= scans.scans && scans.componentScans <= 4 * scans.scans);
    return 0;
}
