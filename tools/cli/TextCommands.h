#pragma once

#include "CliContext.h"

namespace ksbcc::cli {

// codes encode|decode, base64 encode|decode, urldecode: standard input to standard output.
int runCodes(CliContext &io, const QStringList &args);
int runBase64(CliContext &io, const QStringList &args);
int runUrlDecode(CliContext &io, const QStringList &args);

} // namespace ksbcc::cli
