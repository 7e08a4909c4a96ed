#pragma once

#include "protocol/HttpTypes.h"

#include <QString>

namespace ksbcc {

class HttpClient;

// What became of one remote command.
struct CommandDelivery {
    QString url;           // as sent, after the address look-up
    HttpResponse response;
    bool delivered = false;
    QString reason;        // for the operator when it was not delivered; "" otherwise
};

struct CommandOptions {
    bool resolve = true;        // look up a dynamic-address account in the URL first
    qint64 maxBytes = kStatusReplyLimit;
    int timeoutMs = 0;          // 0: the client's defaults
};

// Sends one command and waits for its reply in a local event loop (windows keep painting).
// Delivered means the server took the request: a reply cut off afterwards still counts, a
// refused connection, a time-out before any reply or a 401/403 does not.
CommandDelivery sendCommand(HttpClient &client, const QString &url, const CommandOptions &options = {});

// Why a reply shows the request never reached the server; "" when it did.
QString undeliveredReason(const HttpResponse &response);

} // namespace ksbcc
