/*
 * Reads a number from the start of a text, the way a lenient prefix parser does. It skips leading
 * spaces and tabs, takes an optional sign, digits with an optional fraction and an optional
 * exponent, and stops at the first other character. With no digit the result is 0. A value beyond
 * double's range becomes ±HUGE_VAL, or 0 for a negative exponent. readInt32 then clamps and rounds
 * into 32 bits, and NaN gives 0. Example: " -3.5e2x" keeps "-3.5e2" and gives -350.
 */
#include "session/Measures.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace ksbcc {

namespace {
bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }
}

double numericPrefix(const QString &text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text.at(i) == u' ' || text.at(i) == u'\t'))
        ++i;

    QString number;
    if (i < n && (text.at(i) == u'-' || text.at(i) == u'+'))
        number += text.at(i++);
    bool digits = false;
    while (i < n && isDigit(text.at(i))) {
        number += text.at(i++);
        digits = true;
    }
    if (i < n && text.at(i) == u'.') {
        number += text.at(i++);
        while (i < n && isDigit(text.at(i))) {
            number += text.at(i++);
            digits = true;
        }
    }
    // A lone sign or "." has no digit, so "+" and "-.x" both read as 0.
    if (!digits)
        return 0.0;
    // An exponent counts only when digits follow it ("12e" reads as 12).
    if (i + 1 < n && (text.at(i) == u'e' || text.at(i) == u'E')) {
        qsizetype j = i + 1;
        QString exponent = QStringLiteral("e");
        if (j < n && (text.at(j) == u'-' || text.at(j) == u'+'))
            exponent += text.at(j++);
        if (j < n && isDigit(text.at(j))) {
            while (j < n && isDigit(text.at(j)))
                exponent += text.at(j++);
            number += exponent;
        }
    }
    bool ok = false;
    const double value = QLocale::c().toDouble(number, &ok);
    if (!ok) {
        // Out of range: a huge exponent gives the largest value of the sign, a tiny one 0.
        const bool tiny = number.contains(QStringLiteral("e-"));
        if (tiny)
            return 0.0;
        return number.startsWith(u'-') ? -HUGE_VAL : HUGE_VAL;
    }
    return value;
}

qint32 toInt32(double value)
{
    if (std::isnan(value))
        return 0;
    constexpr double lo = std::numeric_limits<qint32>::min();
    constexpr double hi = std::numeric_limits<qint32>::max();
    // The bounds are compared as doubles: 3e9 gives 2147483647 and -3e9 gives -2147483648.
    if (value <= lo)
        return std::numeric_limits<qint32>::min();
    if (value >= hi)
        return std::numeric_limits<qint32>::max();
    return static_cast<qint32>(std::nearbyint(value)); // default rounding mode: halves to even
}

qint32 readInt32(const QString &text)
{
    // "12.7abc" reads 12.7 and rounds to 13; text with no leading number gives 0.
    return toInt32(numericPrefix(text));
}

} // namespace ksbcc
