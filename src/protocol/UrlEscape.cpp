/*
 * Escapes text for URLs one UTF-16 unit at a time, mapping each character to its single code-page
 * byte. Bytes that are fine in a URL go through, others become "%XX" with upper-case hex, and
 * characters the code page lacks become an escaped "?".
 */
#include "protocol/UrlEscape.h"

#include "support/Codepage.h"

namespace ksbcc {

namespace {

bool isHex(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

void appendEscaped(QByteArray &out, uchar byte)
{
    static const char digits[] = "0123456789ABCDEF";
    out.append('%');
    out.append(digits[byte >> 4]);
    out.append(digits[byte & 15]);
}

} // namespace

QByteArray escapeUrlText(const QString &text)
{
    static const QByteArray unsafe = " #\"<>\\^`{|}";
    QByteArray out;
    out.reserve(text.size() + 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A surrogate pair is one character, so it yields a single escaped "?", not one per unit.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            appendEscaped(out, '?'); // outside the code page, like any other such character
            ++i;
            continue;
        }
        const int code = singleByteCode(c);
        if (code < 0) {
            appendEscaped(out, '?');
        } else if (code == '%') {
            // "%41" keeps its "%", while the "%" in "50%" or "%4G" becomes "%25".
            const bool validEscape = i + 2 < text.size() && isHex(text.at(i + 1)) && isHex(text.at(i + 2));
            if (validEscape)
                out.append('%');
            else
                appendEscaped(out, '%');
        } else if (code < 0x21 || code >= 0x7F || unsafe.contains(char(code))) {
            appendEscaped(out, uchar(code));
        } else {
            out.append(char(code));
        }
    }
    return out;
}

} // namespace ksbcc
