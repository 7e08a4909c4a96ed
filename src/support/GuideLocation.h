#pragma once

#include <QString>
#include <QStringList>

namespace ksbcc {

// Where the operator's guide may be: beside an installed program (../share/doc/ksbcc), in a
// build tree (../docs, where the build puts it), and the install folder the build was made for.
QStringList operatorsGuideFolders();

// The first folder that holds the guide: its guide.html, else its guide.md; "" when none does.
QString findOperatorsGuide(const QStringList &folders);

} // namespace ksbcc
