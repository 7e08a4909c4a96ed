#pragma once

#include <QString>

namespace ksbcc {

// Grid kinds as the stored files name them ("Sch2x2" ... "Sch8_1big"), compared exactly.
bool isGridKindName(const QString &kind);
// Cells of the named grid kind (4, 9, 16, 25, 36, 8); 0 for any other text.
int cellCountOfKind(const QString &kind);

// A revision as the headers carry it: at least four digits (146 gives "0146").
QString revisionText(int revision);

} // namespace ksbcc
