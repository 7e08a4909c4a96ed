#pragma once

#include <QString>

namespace ksbcc {

// Position and size of a window in twips (1440 per inch) and its state
// (0 normal, 1 minimized, 2 maximized), as the stored files carry them.
struct Placement
{
    qint32 top = 0;
    qint32 left = 0;
    qint32 width = 0;
    qint32 height = 0;
    qint32 windowState = 0;

    bool operator==(const Placement &) const = default;
};

// Numeric prefix of a stored text: leading blanks skipped, optional sign, digits, one decimal
// point, an optional exponent; reading stops at the first character that cannot continue the
// number and a text without digits reads as 0. Never fails, whatever the text holds.
double numericPrefix(const QString &text);

// The value rounded to the nearest whole number (halves to the even neighbour) and held inside
// the 32-bit range, so that a hand-edited 1e300 cannot overflow anything downstream.
qint32 toInt32(double value);

// numericPrefix followed by toInt32.
qint32 readInt32(const QString &text);

} // namespace ksbcc
