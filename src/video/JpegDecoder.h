#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

namespace ksbcc {

// libjpeg-turbo's own API, without an image plugin's look-up and format probing: the header is
// read once and the pixels go straight into the image's buffer.

// The picture's size and number of colour components as the decoder reads its header; an
// invalid size when it cannot.
QSize jpegHeaderSize(const QByteArray &data, int *components);

// Decodes data into a new RGB32 image of size, which must be the picture's size scaled by one of
// the decoder's fractions (jpegScaledSize). Null on an error; a warning (data cut short, a
// damaged stretch) still gives what decoded. Safe to call from any thread.
QImage decodeJpegAt(const QByteArray &data, QSize size);

// Hands a picture that is no longer shown back to the calling thread's decoder, which writes the
// next picture of the same size into it rather than into a new block. Taken only when nothing
// else shares it.
void recycleDecodedPicture(QImage picture);

} // namespace ksbcc
