#pragma once

#include "CliContext.h"

namespace ksbcc::cli {

// tree: one refresh as the desktop program runs it, then the server tree, the camera list and
// the two counter panels it leaves.
int runTree(CliContext &io, const QStringList &args);

} // namespace ksbcc::cli
