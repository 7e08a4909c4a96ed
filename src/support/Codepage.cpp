/*
 * Maps characters to Windows-1252 bytes and back. Bytes below 0x80 and from 0xA0 up stand for the
 * code point of the same number, and 0x80..0x9F go through a 32-entry table. toSingleByte and
 * fromSingleByte apply the two per-character functions along a whole text.
 */
#include "support/Codepage.h"

namespace ksbcc {
namespace {

// 0x80..0x9F; the five unassigned bytes keep their C1 code point so that every byte round-trips.
constexpr char16_t kHighTable[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

} // namespace

int singleByteCode(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return u;
    // Searches the table in reverse: a character found at index 10 gives byte 0x8A.
    for (int i = 0; i < 32; ++i) {
        if (kHighTable[i] == u)
            return 0x80 + i;
    }
    return -1;
}

QChar charForSingleByte(uchar byte)
{
    if (byte >= 0x80 && byte <= 0x9F)
        return QChar(kHighTable[byte - 0x80]);
    return QChar(char16_t(byte));
}

QByteArray toSingleByte(const QString &text)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A pair gives one '?' and skips its low half, so the output has one byte per character
        // the reader sees.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out.append('?');
            ++i;
            continue;
        }
        const int code = singleByteCode(c);
        out.append(code < 0 ? '?' : char(code));
    }
    return out;
}

QString fromSingleByte(const QByteArray &bytes)
{
    QString out;
    out.resize(bytes.size());
    QChar *dst = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        dst[i] = charForSingleByte(uchar(bytes.at(i)));
    return out;
}

} // namespace ksbcc
