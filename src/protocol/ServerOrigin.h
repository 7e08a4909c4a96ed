#pragma once

#include <QString>

namespace ksbcc {

// Where requests go: scheme, host and port. Credentials are bound to one origin.
struct ServerOrigin {
    bool https = false;
    QString host; // lower case, without brackets around an IPv6 address
    int port = 0; // the scheme's default when the address names none

    bool isValid() const { return !host.isEmpty() && port > 0; }
    // "host:port" for HTTP, "https://host:port" for HTTPS: as the operator writes an address.
    QString text() const;

    friend bool operator==(const ServerOrigin &, const ServerOrigin &) = default;
};

// The origin an address or a whole URL names: "host", "host:port", "http://host:port/path",
// "https://host/...". Without a scheme it is HTTP, as every stored address was before HTTPS.
// Invalid for anything that is not an http or https location.
ServerOrigin originOf(const QString &addressOrUrl);

// True when the address starts with "https://" (ignoring case).
bool isHttpsAddress(const QString &address);

// Removes one leading "http://" or "https://", compared ignoring case.
QString withoutScheme(const QString &address);

// "https://" for an HTTPS address, "http://" otherwise: the scheme requests to it are sent with.
QString schemeOf(const QString &address);

} // namespace ksbcc
