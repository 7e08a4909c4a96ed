#pragma once

#include "protocol/HttpTypes.h"
#include "protocol/StatusReport.h"

#include <QString>

namespace ksbcc {

class HttpClient;

// The status query: look-up of a dynamic-address account, then the secure-form "ksbviewer"
// request; waits in a local event loop. Status 404 when nothing was received.
StatusReport QueryServer(const QString &address, const QString &user, const QString &password,
                         int timeoutMs, int mode);
StatusReport QueryServer(HttpClient &client, const QString &address, const QString &user,
                         const QString &password, int timeoutMs, int mode);

// The looked-up address (CR and LF removed), "" on failure, the argument itself when it is not
// a dynamic-address account.
QString LookupDynamicAddress(const QString &address, int timeoutMs);
QString LookupDynamicAddress(HttpClient &client, const QString &address, int timeoutMs);

// `text` (an address or a whole URL) with "<domain>/<account>" replaced by the looked-up address
// without "http://" and "/"; "" on failure; unchanged when it holds no account.
QString ResolveServerAddress(const QString &text, int timeoutMs);
QString ResolveServerAddress(HttpClient &client, const QString &text, int timeoutMs);

// The stream base address of one camera, "" on failure. No look-up of its own.
QString RequestLiveCamera(const QString &address, const QString &device, const QString &user,
                          const QString &password, int timeoutMs);
QString RequestLiveCamera(HttpClient &client, const QString &address, const QString &device,
                          const QString &user, const QString &password, int timeoutMs);

// Pieces for callers that run these asynchronously with HttpClient::get.
HttpRequest lookupRequest(const QString &address, int timeoutMs); // address must be an account
// CR/LF removed; "" unless status 200 and one well-formed address (lookedUpHostPort).
QString lookupResult(const HttpResponse &response);
// The look-up answer decides where credentials go, so only one address is taken: host or
// host:port, also written as the service does, "http://host:port/". Returns host[:port];
// "" for anything else (a path, user info, another scheme, a query, blanks, a bad port).
QString lookedUpHostPort(const QString &answer);
QString resolveWith(const QString &text, const QString &lookedUp); // replace the account part
HttpRequest liveCameraRequest(const QString &address, const QString &device, const QString &user,
                              const QString &password, int timeoutMs);

} // namespace ksbcc
