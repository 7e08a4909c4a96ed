#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace ksbcc {

// All of these treat a character as its single byte (Windows-1252) and never fail.

// Each character as its three-digit decimal byte code ("A" -> "065").
QString TextToCodes(const QString &text);
// Groups of three digits back to characters; a short last group is used as it is, a group
// above 255 adds nothing, a group without a leading digit gives code 0.
QString CodesToText(const QString &codes);

// Standard base64 with "=" padding, one line.
QString Base64Encode(const QString &text);
// Decodes group by group without skipping anything: a character outside the alphabet takes its
// own code as its value, "=" groups inside the text end that piece, 1-3 trailing characters are
// dropped. Inputs from other encoders must be clean base64.
QString Base64Decode(const QString &text);
// The same over single-byte text as it stands in a file, without a copy as wide characters.
QByteArray Base64DecodeBytes(QByteArrayView text);

// "+" -> blank, "%hh" -> the byte hh. The two characters after "%" are always used up; the first
// that is not a hexadecimal digit (a blank too) ends the number; no digits -> 0.
QString UrlDecode(const QString &text);

} // namespace ksbcc
