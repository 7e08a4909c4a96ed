#pragma once

#include "CliContext.h"

namespace ksbcc::cli {

// show FILE: decodes a session file, window set or viewer file (either form) and prints it.
int runShow(CliContext &io, const QStringList &args);

} // namespace ksbcc::cli
