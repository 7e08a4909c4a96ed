#pragma once

#include "CliContext.h"

namespace ksbcc::cli {

// watch: the desktop program's health poll as a long-running command, one line per change of a
// server's state; with --once one round and a monitoring-plugin summary and exit code.
int runWatch(CliContext &io, const QStringList &args);

} // namespace ksbcc::cli
