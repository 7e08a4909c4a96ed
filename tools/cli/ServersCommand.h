#pragma once

#include "CliContext.h"

namespace ksbcc::cli {

// servers list | add ADDRESS USER PASSWORD | remove ADDRESS: the desktop program's servers.ini.
int runServers(CliContext &io, const QStringList &args);

} // namespace ksbcc::cli
