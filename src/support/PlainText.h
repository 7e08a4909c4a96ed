#pragma once

#include <QString>

namespace ksbcc {

// Tool tips render anything that looks like markup as rich text. Names from servers and titles
// from files go through this so that "<b>x</b>" shows its brackets; plain texts stay unchanged.
QString plainToolTip(const QString &text);

} // namespace ksbcc
