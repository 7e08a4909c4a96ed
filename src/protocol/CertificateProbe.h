#pragma once

#include "protocol/KnownServers.h"

#include <QString>

#include <optional>

namespace ksbcc {

// What a server shows: its certificate, fetched with a TLS handshake and nothing sent after it
// (no request, no credentials). Waits in a local event loop.
struct ProbeResult {
    std::optional<CertificateInfo> certificate;
    QString error; // why there is none
};
ProbeResult probeCertificate(const QString &host, int port, int timeoutMs = 10000);

// The same for an "https://host:port" or "host:port" address (port 443 when none).
ProbeResult probeAddressCertificate(const QString &address, int timeoutMs = 10000);

} // namespace ksbcc
