#include "video/CellTag.h"

#include "video/QualityToken.h"

namespace ksbcc {

QString cellTagText(const QString &cameraKey, const QString &token)
{
    return cameraKey + QLatin1Char('\t') + token;
}

CellTag parseCellTag(const QString &tag)
{
    CellTag result;
    const qsizetype tab = tag.indexOf(QLatin1Char('\t'));
    if (tab < 0) {
        result.cameraKey = tag;
        if (!tag.isEmpty())
            result.token = autoFormatToken();
        return result;
    }
    result.cameraKey = tag.left(tab);
    // Only field 1 counts; anything after a second TAB is not part of the token.
    result.token = tag.mid(tab + 1).section(QLatin1Char('\t'), 0, 0);
    return result;
}

} // namespace ksbcc
