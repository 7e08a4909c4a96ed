#pragma once

#include "session/FormatRead.h"
#include "session/Measures.h"

#include <QString>
#include <QStringList>

namespace ksbcc {

// A window set ("<name>.kws" in the configuration folder): one grid window with its cells.
struct WindowSetFile
{
    QString kind;      // one of the grid kinds
    Placement placement;
    QStringList cells; // cell tags (node key + TAB + token), cell 0 first; "" = empty cell

    bool operator==(const WindowSetFile &) const = default;
};

// The stored text: kind, the five measures each followed by TAB, one line per cell; CR LF after each.
QString windowSetText(const WindowSetFile &set);
QByteArray encodeWindowSet(const WindowSetFile &set);

// Fails with BadHeader when line 1 is not a grid kind. Cells beyond the kind's count are dropped.
WindowSetFile parseWindowSet(const QByteArray &bytes, FormatError *error);
WindowSetFile readWindowSetFile(const QString &path, FormatError *error);
bool writeWindowSetFile(const QString &path, const WindowSetFile &set);

// AppFolder() + "configuration/".
QString windowSetFolder();
// windowSetFolder() + name + ".kws".
QString windowSetPath(const QString &name);
// A name the operator typed must stay a plain file name inside the configuration folder:
// no folder separators, no NUL, not "." or "..", not empty.
bool isUsableWindowSetName(const QString &name);
// Set names in the order the file system lists "*.kws" (folders left out): NULs and the blanks
// at both ends removed, every ".kws" removed. At most maxCount names.
QStringList listWindowSetNames(const QString &folder, int maxCount = 1000);

} // namespace ksbcc
