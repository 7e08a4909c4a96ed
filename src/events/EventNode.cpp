/*
 * Maps an event to a key of the server tree. serverFor picks the server node under the root by
 * address, preferring one whose text equals the event's server. nodeForEvent then looks under a
 * group key, built from a prefix and that server key, for a child named as the event's subject.
 * Any step that finds nothing falls back to the server key, so only a server that cannot be found
 * gives an empty string.
 */
#include "events/EventNode.h"

#include "servers/ServerList.h"
#include "servers/ServerRecord.h"
#include "servers/ServerTreeModel.h"

namespace ksbcc {

namespace {

QString serverFor(const ServerTreeModel &tree, const Event &e)
{
    QString found;
    const QStringList keys = tree.childKeys(kRootKey);
    for (const QString &key : keys) {
        if (!isServerKey(key) || decodeServerKey(key).address != e.address)
            continue;
        // An exact text match returns at once; otherwise the first node with the address is kept,
        // so servers sharing an address are told apart by their text.
        if (tree.text(key) == e.server)
            return key;
        if (found.isEmpty())
            found = key;
    }
    return found;
}

// Inputs and outputs read "Door [On]": the name is the text before its state.
bool namedAs(const ServerTreeModel &tree, const QString &key, const QString &name, bool withState)
{
    const QString text = tree.text(key);
    if (!withState)
        return text == name;
    // With a state, "Door" matches "Door [On]" but not "Doorbell [On]", because the name must be
    // followed by " [".
    return text.startsWith(name + QStringLiteral(" [")) && text.endsWith(u']');
}

} // namespace

QString nodeForEvent(const ServerTreeModel &tree, const Event &e)
{
    const QString k = serverFor(tree, e);
    if (k.isEmpty())
        return QString();
    QString group;
    bool withState = false;
    switch (e.kind) {
    case EventKind::Camera:
    case EventKind::Picture: group = QStringLiteral("GCA"); break;
    case EventKind::Alert: group = QStringLiteral("ALR"); break;
    case EventKind::Input: group = QStringLiteral("HWI"); withState = true; break;
    case EventKind::Output: group = QStringLiteral("HWO"); withState = true; break;
    case EventKind::Engine: return tree.contains(QStringLiteral("ALE") + k) ? QStringLiteral("ALE") + k : k;
    default: return k;
    }
    if (!e.subject.isEmpty()) {
        const QStringList children = tree.childKeys(group + k);
        for (const QString &child : children) {
            if (namedAs(tree, child, e.subject, withState))
                return child;
        }
    }
    return k;
}

} // namespace ksbcc
