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

// A command the operator sent, as the journal keeps it: never its URL, which holds the credentials.
struct SentCommand {
    QString command;    // "reboot", "switch output Door on", ...
    QString server;     // the server node's text
    QString address;
    bool delivered = false;
    QString reason;     // why it was not delivered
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
