#pragma once

#include "HttpExchange.h"
#include "ServerState.h"

#include <QHash>
#include <QList>

#include <functional>

namespace fleetsim {

class SimServer;

// What a handler sees of one request.
struct CommandContext {
    SimServer &server;
    ServerState &state;           // the server's live state: handlers may change it
    const RecordedRequest &request;
    QByteArray command;           // raw text after "kws_sorbelin$" (or the whole target for paths)
    bool secureForm = false;      // "/secure/..." with Basic authentication
    QString user, password;       // the credentials the request carried (already checked)

    QString decodedCommand() const; // percent escapes undone, bytes read as Latin-1
    QString baseUrl() const;        // "http://127.0.0.1:<port>"
};

using CommandHandler = std::function<SimReply(CommandContext &)>;

// Maps command texts (after "kws_sorbelin$") and plain path prefixes to handlers.
// Command look-up: an exact command first, then the longest registered command prefix.
// Both URL forms reach the same command handlers after the credentials were checked.
class CommandRegistry
{
public:
    void addCommand(const QByteArray &command, CommandHandler handler);       // exact text
    void addCommandPrefix(const QByteArray &prefix, CommandHandler handler);  // e.g. "livecam="
    void addPath(const QByteArray &pathPrefix, CommandHandler handler);       // e.g. "/live/"

    const CommandHandler *findCommand(const QByteArray &command) const;
    const CommandHandler *findPath(const QByteArray &target) const;

    // The endpoints every fleet starts with (see Endpoints.cpp).
    static const CommandRegistry &standard();

private:
    QHash<QByteArray, CommandHandler> m_exact;
    QList<QPair<QByteArray, CommandHandler>> m_prefixes;
    QList<QPair<QByteArray, CommandHandler>> m_paths;
};

} // namespace fleetsim
