#include "protocol/Encodings.h"

#include "support/Codepage.h"

namespace ksbcc {
namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

enum class Blanks { Skip, End };

// Digits until the first non-digit, none -> 0. Code groups skip leading blanks; in an escape a
// blank is just another character that is not a digit.
int leadingNumber(QStringView group, int base, Blanks blanks)
{
    qsizetype i = 0;
    while (blanks == Blanks::Skip && i < group.size() && group.at(i) == QLatin1Char(' '))
        ++i;
    int value = 0;
    for (; i < group.size(); ++i) {
        const int digit = QChar(group.at(i)).digitValue();
        const char16_t u = group.at(i).unicode();
        int d = -1;
        if (u < 128 && digit >= 0 && digit < 10)
            d = digit;
        else if (base == 16 && u >= 'a' && u <= 'f')
            d = u - 'a' + 10;
        else if (base == 16 && u >= 'A' && u <= 'F')
            d = u - 'A' + 10;
        if (d < 0 || d >= base)
            break;
        value = value * base + d;
        if (value > 100000) // far above any byte; stop before overflow
            break;
    }
    return value;
}

struct DecodeTable {
    int value[256];
    DecodeTable()
    {
        for (int i = 0; i < 256; ++i)
            value[i] = -1;
        for (int i = 0; i < 64; ++i)
            value[uchar(kAlphabet[i])] = i;
        value[uchar('=')] = 64;
    }
};

} // namespace

QString TextToCodes(const QString &text)
{
    const QByteArray bytes = toSingleByte(text);
    QString out;
    out.reserve(bytes.size() * 3);
    for (const char b : bytes) {
        const int code = uchar(b);
        out += QChar(u'0' + code / 100);
        out += QChar(u'0' + (code / 10) % 10);
        out += QChar(u'0' + code % 10);
    }
    return out;
}

QString CodesToText(const QString &codes)
{
    QByteArray bytes;
    bytes.reserve(codes.size() / 3 + 1);
    for (qsizetype pos = 0; pos < codes.size(); pos += 3) {
        const int value = leadingNumber(QStringView(codes).mid(pos, 3), 10, Blanks::Skip);
        if (value <= 255)
            bytes.append(char(value));
    }
    return fromSingleByte(bytes);
}

QString Base64Encode(const QString &text)
{
    const QByteArray in = toSingleByte(text);
    QByteArray out;
    out.reserve((in.size() + 2) / 3 * 4);
    qsizetype i = 0;
    for (; i + 2 < in.size(); i += 3) {
        const uchar a = in[i], b = in[i + 1], c = in[i + 2];
        out += kAlphabet[a >> 2];
        out += kAlphabet[((a & 3) << 4) | (b >> 4)];
        out += kAlphabet[((b & 15) << 2) | (c >> 6)];
        out += kAlphabet[c & 63];
    }
    const qsizetype rest = in.size() - i;
    if (rest == 1) {
        const uchar a = in[i];
        out += kAlphabet[a >> 2];
        out += kAlphabet[(a & 3) << 4];
        out += "==";
    } else if (rest == 2) {
        const uchar a = in[i], b = in[i + 1];
        out += kAlphabet[a >> 2];
        out += kAlphabet[((a & 3) << 4) | (b >> 4)];
        out += kAlphabet[(b & 15) << 2];
        out += '=';
    }
    return QString::fromLatin1(out);
}

QString Base64Decode(const QString &text)
{
    return fromSingleByte(Base64DecodeBytes(toSingleByte(text)));
}

QByteArray Base64DecodeBytes(QByteArrayView in)
{
    static const DecodeTable table;
    QByteArray out;
    out.reserve(in.size() / 4 * 3);
    int group[4];
    int filled = 0;
    for (const char ch : in) {
        const int code = uchar(ch);
        // A character outside the alphabet is not skipped: its own code stands in its place.
        group[filled++] = table.value[code] >= 0 ? table.value[code] : code;
        if (filled < 4)
            continue;
        filled = 0;
        const int a = group[0], b = group[1], c = group[2], d = group[3];
        out += char(((a & 63) << 2) | ((b >> 4) & 3));
        out += char(((b & 15) << 4) | ((c >> 2) & 15));
        out += char(((c & 3) << 6) | (d & 255));
        if (d == 64)
            out.chop(1);
        if (c == 64)
            out.chop(1);
    }
    return out;
}

QString UrlDecode(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('+')) {
            out += QLatin1Char(' ');
        } else if (c == QLatin1Char('%')) {
            const int value = leadingNumber(QStringView(text).mid(i + 1, 2), 16, Blanks::End);
            out += charForSingleByte(uchar(value));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace ksbcc
