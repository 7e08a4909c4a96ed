#pragma once

#include "CliContext.h"

namespace ksbcc::cli {

// query ADDRESS USER PASSWORD: one status query, every field of the report.
int runQuery(CliContext &io, const QStringList &args);
// refresh: every stored server queried at once, one line per server in list order.
int runRefresh(CliContext &io, const QStringList &args);
// send ADDRESS USER PASSWORD COMMAND: one remote command in the login-in-path form.
int runSend(CliContext &io, const QStringList &args);

} // namespace ksbcc::cli
