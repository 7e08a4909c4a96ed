#pragma once

#include <QString>

namespace ksbcc {

// The token that lets the server pick the picture format.
inline QString autoFormatToken() { return QStringLiteral("%AUTOFORMAT%"); }

struct QualityValues
{
    int width = 0;
    int height = 0;
    int quality = 0;
};

bool isAutoFormatToken(const QString &token);

// "0320x0200040": width and height at least four digits, quality at least three.
QString buildQualityToken(int width, int height, int quality);

// Reads fixed character positions (1-4, 6-9, 10-12); a part that is not a number gives 0.
QualityValues parseQualityToken(const QString &token);

// The leading number of a text as the old Val() read it: blanks skipped, digits up to the
// first character that cannot continue a number, 0 when there is none.
int leadingNumber(QStringView text);

} // namespace ksbcc
