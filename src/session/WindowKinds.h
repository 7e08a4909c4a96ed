#pragma once

#include <QString>
#include <QStringList>

namespace ksbcc {

// The six grid kinds in their fixed order: "Sch2x2" ... "Sch6x6", "Sch8_1big".
const QStringList &gridKinds();
bool isGridKind(const QString &kind);
// Cells of a grid kind (4, 9, 16, 25, 36, 8); 0 for anything else.
int gridCellCount(const QString &kind);

// A revision as the headers carry it: at least four digits (146 gives "0146").
QString revisionText(int revision);

// The automatic quality token: the server chooses the picture format.
inline QString autoFormatToken() { return QStringLiteral("%AUTOFORMAT%"); }

} // namespace ksbcc
