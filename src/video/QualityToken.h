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

// The picture formats a server serves: a size from 16 x 16 to 1920 x 1080 pixels, a quality from
// 1 to 100. A cell asked for anything else gets no pictures.
constexpr int kMinPictureSide = 16;
constexpr int kMaxPictureWidth = 1920;
constexpr int kMaxPictureHeight = 1080;
constexpr int kMinPictureQuality = 1;
constexpr int kMaxPictureQuality = 100;

// Why a server cannot serve these values, for the operator (translated); "" when it can.
QString qualityValuesProblem(const QualityValues &values);

// "0320x0200040": width and height at least four digits, quality at least three.
QString buildQualityToken(int width, int height, int quality);

// Reads fixed character positions (1-4, 6-9, 10-12); a part that is not a number gives 0.
QualityValues parseQualityToken(const QString &token);

// The leading number of a text as the old Val() read it: blanks skipped, digits up to the
// first character that cannot continue a number, 0 when there is none.
int leadingNumber(QStringView text);

} // namespace ksbcc
