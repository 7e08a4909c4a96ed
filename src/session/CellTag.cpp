#include "session/CellTag.h"

namespace ksbcc {

QString CellTag::toText() const
{
    if (nodeKey.isEmpty())
        return QString();
    return nodeKey + u'\t' + quality;
}

CellTag parseCellTag(const QString &text)
{
    const qsizetype tab = text.indexOf(u'\t');
    if (tab < 0)
        return CellTag{text, QString()};
    // Anything after a second TAB is not part of the token.
    const qsizetype second = text.indexOf(u'\t', tab + 1);
    return CellTag{text.left(tab), text.mid(tab + 1, second < 0 ? -1 : second - tab - 1)};
}

} // namespace ksbcc
