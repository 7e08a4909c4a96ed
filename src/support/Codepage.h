#pragma once

#include <QByteArray>
#include <QString>

namespace ksbcc {

// Files and coded texts hold one byte per character in Windows-1252, so that files written by
// the program on Windows read the same here.

// The byte of one character, or -1 when the code page has no byte for it.
int singleByteCode(QChar c);
// The character of one byte (every byte has one).
QChar charForSingleByte(uchar byte);

// A character the code page cannot represent becomes '?'; a surrogate pair counts as one character.
QByteArray toSingleByte(const QString &text);
QString fromSingleByte(const QByteArray &bytes);

} // namespace ksbcc
