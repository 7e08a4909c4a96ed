/*
 * Builds, parses and checks the fixed-width text token that names a picture size and quality, and
 * recognises the auto-format token. buildQualityToken writes the parts at fixed widths.
 * parseQualityToken reads them back from fixed offsets, each through leadingNumber.
 */
#include "video/QualityToken.h"

#include "support/Translate.h"

#include <limits>

namespace ksbcc {

bool isAutoFormatToken(const QString &token)
{
    return token == autoFormatToken();
}

QString qualityValuesProblem(const QualityValues &v)
{
    // Returns at the first bad value, so the operator sees one problem at a time: width, then
    // height, then quality.
    if (v.width < kMinPictureSide || v.width > kMaxPictureWidth)
        return Translate(QStringLiteral("The width must be from %1 to %2 pixels.")).arg(kMinPictureSide).arg(kMaxPictureWidth);
    if (v.height < kMinPictureSide || v.height > kMaxPictureHeight)
        return Translate(QStringLiteral("The height must be from %1 to %2 pixels.")).arg(kMinPictureSide).arg(kMaxPictureHeight);
    if (v.quality < kMinPictureQuality || v.quality > kMaxPictureQuality)
        return Translate(QStringLiteral("The quality must be from %1 to %2.")).arg(kMinPictureQuality).arg(kMaxPictureQuality);
    return QString();
}

static QString padded(int value, int digits)
{
    // Negative values cannot come from the dialog; keep the token readable anyway.
    return QStringLiteral("%1").arg(qMax(0, value), digits, 10, QLatin1Char('0'));
}

QString buildQualityToken(int width, int height, int quality)
{
    // For example, 320, 200, 40 give "0320" + "x" + "0200" + "040". Padding only sets a minimum
    // width, and a value with more digits is written whole.
    return padded(width, 4) + QLatin1Char('x') + padded(height, 4) + padded(quality, 3);
}

int leadingNumber(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    qint64 value = 0;
    // Only ASCII digits count. isDigit also accepts digits of other scripts, and for those
    // unicode() minus '0' would not give their value.
    for (; i < text.size() && text.at(i).isDigit() && text.at(i).unicode() < 128; ++i) {
        value = value * 10 + (text.at(i).unicode() - '0');
        // The sum is kept in 64 bits so it can be compared with int's range before it overflows. A
        // longer run of digits saturates, so "-99999999999" gives the int minimum.
        if (value > std::numeric_limits<int>::max())
            return negative ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
    }
    return int(negative ? -value : value);
}

QualityValues parseQualityToken(const QString &token)
{
    const QStringView t(token);
    QualityValues v;
    // Offsets 0-3, 5-8 and 9-11 skip the 'x' at 4. On a short token, mid gives a shorter or empty
    // view, so a missing part reads as 0.
    v.width = leadingNumber(t.mid(0, 4));
    v.height = leadingNumber(t.mid(5, 4));
    v.quality = leadingNumber(t.mid(9, 3));
    return v;
}

} // namespace ksbcc
