#include "servers/ServerList.h"

#include "servers/ServerListMerge.h"
#include "servers/ServerRecord.h"
#include "servers/ServerTreeModel.h"
#include "support/AppState.h"
#include "support/Codepage.h"
#include "support/Files.h"
#include "support/Paths.h"
#include "support/PrivateFiles.h"
#include "support/Translate.h"

#include <QFile>

namespace ksbcc {
namespace {

bool isLineEnd(QChar c)
{
    return c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

struct LayoutNode {
    const char *key;
    const char *count;
    const char *shape;
};

constexpr LayoutNode kLayouts[] = {
    {"multi_81big", "8 ", " (7 + 1)"}, {"multi_2x2", "4 ", " (2 x 2)"},   {"multi_3x3", "9 ", " (3 x 3)"},
    {"multi_4x4", "16 ", " (4 x 4)"},  {"multi_5x5", "25 ", " (5 x 5)"}, {"multi_6x6", "36 ", " (6 x 6)"},
};

} // namespace

QString serversIniPath()
{
    return ConfigFolder() + QStringLiteral("servers.ini");
}

QStringList readServerFields(const QString &content)
{
    QStringList fields;
    const qsizetype n = content.size();
    qsizetype i = 0;
    while (i < n) {
        while (i < n && content.at(i) == QLatin1Char(' '))
            ++i;
        QString field;
        if (i < n && content.at(i) == QLatin1Char('"')) {
            const qsizetype close = content.indexOf(QLatin1Char('"'), i + 1);
            const qsizetype end = close < 0 ? n : close;
            field = content.mid(i + 1, end - i - 1);
            i = close < 0 ? n : close + 1;
            // Whatever follows the closing quote up to the delimiter is not part of the field.
            while (i < n && content.at(i) != QLatin1Char(',') && !isLineEnd(content.at(i)))
                ++i;
        } else {
            const qsizetype start = i;
            while (i < n && content.at(i) != QLatin1Char(',') && !isLineEnd(content.at(i)))
                ++i;
            field = content.mid(start, i - start);
            while (field.endsWith(QLatin1Char(' ')))
                field.chop(1);
        }
        if (i < n) {
            if (content.at(i) == QLatin1Char('\r') && i + 1 < n && content.at(i + 1) == QLatin1Char('\n'))
                ++i;
            ++i;
        }
        if (!field.isEmpty())
            fields.append(field);
    }
    return fields;
}

int buildServerTree(ServerTreeModel &model, const QStringList &fields)
{
    const QString quad = QStringLiteral("quad");
    QList<ServerTreeModel::NewNode> nodes;
    nodes.reserve(fields.size() + 8);
    nodes.append({QString(), kRootKey, Translate(QStringLiteral("Servers")), QStringLiteral("servers"), true});
    nodes.append({QString(), kMultiViewKey, Translate(QStringLiteral("Multiple Viewers")), quad, true});
    const QString cameras = Translate(QStringLiteral("cameras"));
    for (const LayoutNode &layout : kLayouts) {
        nodes.append({kMultiViewKey, QString::fromLatin1(layout.key),
                      QString::fromLatin1(layout.count) + cameras + QString::fromLatin1(layout.shape), quad});
    }
    // A duplicate line cannot get a second node (addNodes leaves it out); it still counts.
    const QString serverText = QStringLiteral("Server");
    const QString serverImage = QStringLiteral("server");
    for (const QString &field : fields)
        nodes.append({kRootKey, QStringLiteral("SRV") + field, serverText, serverImage, true});
    // A tree that is already this one (the list just loaded, before its first refresh) stays as
    // it is: views would take in a fleet of thousands again for nothing.
    if (model.isExactly(nodes))
        return int(fields.size());
    model.clear();
    // One insertion for the whole list: a view lays out a fleet of thousands once.
    model.addNodes(nodes);
    return int(fields.size());
}

namespace {

// Whether the tree's servers are these list lines, in this order.
bool treeListsExactly(const ServerTreeModel &model, const QStringList &fields)
{
    const QStringList keys = model.serverKeysInIndexOrder();
    if (keys.size() != fields.size())
        return false;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        if (QStringView(keys.at(i)).mid(3) != fields.at(i))
            return false;
    }
    return true;
}

// Rebuilds the tree from the file and remembers what it held (nothing when it could not be read).
int loadAndRemember(ServerTreeModel &model, const QString &path, AppState &state, QString *error)
{
    const FileRead read = readFileWithReason(path);
    if (error)
        *error = read.error;
    state.serverListOnDisk = read.error.isEmpty() ? std::optional<QByteArray>(read.data) : std::nullopt;
    return buildServerTree(model, readServerFields(fromSingleByte(read.data)));
}

} // namespace

int LoadServers(ServerTreeModel &model, const QString &path, QString *error)
{
    const FileRead read = readFileWithReason(path);
    if (error)
        *error = read.error;
    return buildServerTree(model, readServerFields(fromSingleByte(read.data)));
}

void loadServerList(ServerTreeModel &model, const QString &path, AppState &state)
{
    QString error;
    state.srvNo = loadAndRemember(model, path, state, &error);
    if (!state.unreadServerList.isEmpty())
        state.clearWarning(state.unreadServerList);
    state.unreadServerList = error.isEmpty() ? QString() : serverListReadFailedText(error);
    if (!state.unreadServerList.isEmpty())
        state.showWarning(state.unreadServerList);
}

QStringList serverFieldsOf(const ServerTreeModel &model)
{
    QStringList fields;
    const QStringList keys = model.serverKeysInIndexOrder();
    fields.reserve(keys.size());
    for (const QString &key : keys)
        fields.append(key.mid(3));
    return fields;
}

QByteArray serverListContent(const ServerTreeModel &model)
{
    return serverListContent(serverFieldsOf(model));
}

QByteArray serverListContent(const QStringList &fields)
{
    QByteArray out;
    for (QString field : fields) {
        // Coded records are digits only. A hand-edited entry with a line end, quote or comma
        // would read back as other lines (a stray quote swallows the servers after it), so
        // those characters are not written. A character test, not a pattern: a pattern built
        // per line cost most of a refresh's start in a fleet of thousands.
        field.removeIf([](QChar c) { return c == u'\r' || c == u'\n' || c == u'"' || c == u','; });
        if (!field.isEmpty())
            out += toSingleByte(field) + "\r\n";
    }
    return out;
}

bool writeServerList(const ServerTreeModel &model, const QString &path)
{
    return WriteBytesFile(path, serverListContent(model), FileAccess::OwnerOnly);
}

QString serverListSaveFailedText()
{
    return Translate(QStringLiteral("Could not save the server list"));
}

QString serverListReadFailedText(const QString &reason)
{
    return Translate(QStringLiteral("The server list could not be read:")) + QLatin1Char(' ') + reason;
}

QString serverListConflictText(const QStringList &addresses)
{
    return Translate(QStringLiteral("Another instance changed the same servers in the server list; its version was kept:"))
        + QLatin1Char(' ') + addresses.join(QStringLiteral(", "));
}

QString serverListLockedText(const QString &holder)
{
    return Translate(QStringLiteral("The server list was saved without waiting for its lock any longer; the lock is held by")) + u' '
           + holder + u'.';
}

bool storeAndReloadServers(ServerTreeModel &model, const QString &path, AppState &state)
{
    // The empty tree of an unreadable list is no reason to empty its file: leave the file alone
    // (and look again: it may have been put right) until the operator adds a server.
    if (!state.unreadServerList.isEmpty() && serverFieldsOf(model).isEmpty()) {
        loadServerList(model, path, state);
        return false;
    }
    const FileEditLock lock(path);
    if (!lock.holder().isEmpty())
        state.showWarning(serverListLockedText(lock.holder()));
    const FileRead onDisk = readFileWithReason(path);
    const auto stored = [&state] {
        state.clearWarning(serverListSaveFailedText());
        state.clearWarning(state.unreadServerList);
        state.unreadServerList.clear();
    };
    // The usual refresh: the list changed neither here nor in the file since it was read. The
    // tree is built again from what the file holds, with nothing to merge or write.
    if (onDisk.error.isEmpty() && state.serverListOnDisk && onDisk.data == *state.serverListOnDisk) {
        const QStringList listed = readServerFields(fromSingleByte(onDisk.data));
        if (treeListsExactly(model, listed)) {
            makeOwnerOnly(path); // an older copy may have left it readable by others
            stored();
            state.srvNo = buildServerTree(model, listed);
            return true;
        }
    }
    QStringList fields = serverFieldsOf(model);
    // Another instance sharing the folder wrote the file since we read it: our own changes go
    // onto its list instead of replacing it.
    if (state.serverListOnDisk && onDisk.error.isEmpty() && onDisk.data != *state.serverListOnDisk) {
        const ServerListMerge merged = mergeServerFields(readServerFields(fromSingleByte(*state.serverListOnDisk)),
                                                         fields, readServerFields(fromSingleByte(onDisk.data)));
        fields = merged.fields;
        if (!merged.conflicts.isEmpty())
            state.showWarning(serverListConflictText(merged.conflicts));
    }
    const QByteArray content = serverListContent(fields);
    // A file that already holds the list is not written again: the write waits for the disk,
    // which on every refresh of a large fleet held the window for a moment.
    const bool unchanged = onDisk.error.isEmpty() && onDisk.data == content;
    if (unchanged)
        makeOwnerOnly(path); // an older copy may have left it readable by others
    if (unchanged || WriteBytesFile(path, content, FileAccess::OwnerOnly)) {
        stored();
        state.srvNo = loadAndRemember(model, path, state, nullptr);
        return true;
    }
    state.srvNo = buildServerTree(model, serverFieldsOf(model));
    state.showWarning(serverListSaveFailedText());
    return false;
}

} // namespace ksbcc
