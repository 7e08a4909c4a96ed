#pragma once

#include "CliContext.h"

namespace ksbcc::cli {

// events [--since TIME] [--server TEXT] [--kind K] [--alarms]: the desktop program's journal,
// read-only (also while the desktop program writes it).
int runEvents(CliContext &io, const QStringList &args);

} // namespace ksbcc::cli
