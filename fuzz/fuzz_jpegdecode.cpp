// Decoding any bytes as a camera's picture, shrunk to a cell and in place: no crash, no read or
// write outside the data or the image, and never a picture larger than the decoder promises.
#include "FuzzInput.h"
#include "video/PictureDecoder.h"

using namespace ksbcc;
using namespace ksbcc::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = bytesOf(data, size);
    const QSize cell(120, 90);
    const QImage picture = decodePictureScaled(bytes, cell);
    require(picture.isNull() || (picture.width() < 2 * cell.width() && picture.height() < 2 * cell.height()));
    if (const std::optional<QImage> small = decodeSmallPictureScaled(bytes, cell)) {
        require(isSequentialJpeg(bytes) || !bytes.startsWith("\xFF\xD8"));
        require(small->isNull() || small->size() == picture.size());
    }
    return 0;
}
