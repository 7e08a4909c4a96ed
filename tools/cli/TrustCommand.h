#pragma once

#include "CliContext.h"

#include "protocol/HttpTypes.h"

namespace ksbcc::cli {

// trust ADDRESS [--fingerprint SHA256]: shows an HTTPS server's certificate and, once the
// fingerprint matches (or the operator says yes at a terminal), keeps it in known_servers.
int runTrust(CliContext &io, const QStringList &args);

// For a request that failed on the server's certificate: says so, with the certificate's
// SHA-256 fingerprint and how to trust it, and returns the exit code of that failure.
int certificateFailure(CliContext &io, const QString &command, const QString &hostPort, TlsFailure failure);

} // namespace ksbcc::cli
