// The JPEG header walk that decides whether a picture may be decoded on the GUI thread: no
// read outside the data, and a "sequential" answer only for a JPEG with such a frame header.
#include "FuzzInput.h"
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
    return 0;
}
