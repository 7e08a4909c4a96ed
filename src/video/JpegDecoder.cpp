#include "video/JpegDecoder.h"

#include <turbojpeg.h>

#include <utility>

namespace ksbcc {

namespace {

// One decompressor per thread, as creating one costs more than a small picture's header; after
// any error or warning it is replaced, so that nothing of a damaged picture reaches the next.
class Decompressor
{
public:
    ~Decompressor() { reset(); }
    tjhandle get()
    {
        if (!m_handle)
            m_handle = tjInitDecompress();
        return m_handle;
    }
    void reset()
    {
        if (m_handle)
            tjDestroy(m_handle);
        m_handle = nullptr;
    }

private:
    tjhandle m_handle = nullptr;
};

thread_local Decompressor decompressor;

// A picture let go of on this thread: a cell's pictures are large blocks, and allocating and
// freeing one per picture cost more than writing into the one just let go of.
thread_local QImage spare;

const unsigned char *bytes(const QByteArray &data)
{
    return reinterpret_cast<const unsigned char *>(data.constData());
}

} // namespace

QSize jpegHeaderSize(const QByteArray &data, int *components)
{
    tjhandle handle = decompressor.get();
    int width = 0;
    int height = 0;
    int subsampling = 0;
    int colorspace = 0;
    if (!handle || data.isEmpty()
        || tjDecompressHeader3(handle, bytes(data), static_cast<unsigned long>(data.size()), &width, &height,
                               &subsampling, &colorspace) != 0) {
        decompressor.reset();
        return {};
    }
    if (components)
        *components = colorspace == TJCS_GRAY ? 1 : (colorspace == TJCS_CMYK || colorspace == TJCS_YCCK) ? 4 : 3;
    return QSize(width, height);
}

QImage decodeJpegAt(const QByteArray &data, QSize size)
{
    tjhandle handle = decompressor.get();
    if (!handle || data.isEmpty() || size.isEmpty())
        return {};
    QImage image = spare.size() == size ? std::exchange(spare, QImage()) : QImage(size, QImage::Format_RGB32);
    if (image.isNull())
        return {};
    // RGB32 is one 32-bit 0xffRRGGBB word a pixel, its bytes in the machine's order; the decoder
    // leaves the padding byte of its "X" layouts undefined, but sets the alpha ones to 0xff.
    const int pixelFormat = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? TJPF_BGRA : TJPF_ARGB;
    // The decoder's own bound on a progressive picture's passes (500), behind the tighter one
    // decodePictureScaled applies before it calls here.
    if (tjDecompress2(handle, bytes(data), static_cast<unsigned long>(data.size()), image.bits(), size.width(),
                      int(image.bytesPerLine()), size.height(), pixelFormat, TJFLAG_LIMITSCANS)
        == 0)
        return image;
    const bool warning = tjGetErrorCode(handle) == TJERR_WARNING;
    decompressor.reset();
    return warning ? image : QImage();
}

void recycleDecodedPicture(QImage picture)
{
    // Only a picture as the decoder makes them, shared with nobody (whose pixels would change).
    if (picture.format() == QImage::Format_RGB32 && picture.isDetached() && picture.devicePixelRatio() == 1.0
        && picture.textKeys().isEmpty())
        spare = std::move(picture);
}

} // namespace ksbcc
