/*
 * Holds the handler tables and answers look-ups: exact commands sit in a hash, while command
 * prefixes and path prefixes sit in lists that are searched for the longest match. Each handler
 * gets a CommandContext that also offers the command decoded and the server's base URL.
 */
#include "CommandRegistry.h"

#include "SimServer.h"

#include <QUrl>

namespace fleetsim {

QString CommandContext::decodedCommand() const
{
    return QString::fromLatin1(QByteArray::fromPercentEncoding(command));
}

QString CommandContext::baseUrl() const
{
    return QStringLiteral("http://") + server.address();
}

void CommandRegistry::addCommand(const QByteArray &command, CommandHandler handler)
{
    // Inserting a text that is already present replaces its handler.
    m_exact.insert(command, std::move(handler));
}

// A prefix registered again replaces its handler, as addCommand does for exact texts.
static void putPrefix(QList<QPair<QByteArray, CommandHandler>> &list, const QByteArray &prefix, CommandHandler handler)
{
    for (auto &entry : list) {
        if (entry.first == prefix) {
            entry.second = std::move(handler);
            return;
        }
    }
    list.append({prefix, std::move(handler)});
}

void CommandRegistry::addCommandPrefix(const QByteArray &prefix, CommandHandler handler)
{
    putPrefix(m_prefixes, prefix, std::move(handler));
}

void CommandRegistry::addPath(const QByteArray &pathPrefix, CommandHandler handler)
{
    putPrefix(m_paths, pathPrefix, std::move(handler));
}

static const CommandHandler *longestPrefix(const QList<QPair<QByteArray, CommandHandler>> &list,
                                           const QByteArray &text)
{
    const CommandHandler *best = nullptr;
    qsizetype bestLength = -1;
    for (const auto &entry : list) {
        // The strictly-greater test keeps the longer match whatever the list order: with "live"
        // and "livecam=" registered, "livecam=3" picks "livecam=".
        if (text.startsWith(entry.first) && entry.first.size() > bestLength) {
            best = &entry.second;
            bestLength = entry.first.size();
        }
    }
    // Null when no prefix matches. The pointer refers into the list, so it stays valid only while
    // the registry is not changed.
    return best;
}

const CommandHandler *CommandRegistry::findCommand(const QByteArray &command) const
{
    // An exact match is tried first and wins over every prefix.
    const auto it = m_exact.constFind(command);
    if (it != m_exact.constEnd())
        return &it.value();
    return longestPrefix(m_prefixes, command);
}

const CommandHandler *CommandRegistry::findPath(const QByteArray &target) const
{
    return longestPrefix(m_paths, target);
}

} // namespace fleetsim
