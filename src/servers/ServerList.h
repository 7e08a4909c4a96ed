#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace ksbcc {

class AppState;
class ServerTreeModel;

// Fixed keys of the tree.
inline const QString kRootKey = QStringLiteral("root");
inline const QString kMultiViewKey = QStringLiteral("multi_view");

// ConfigFolder() + "servers.ini".
QString serversIniPath();

// Reads servers.ini as comma-separated fields: blanks before a field are skipped, a field ends at
// a comma or a line end, a field starting with a double quote runs to the next one. Empty fields
// are dropped.
QStringList readServerFields(const QString &content);

// Rebuilds the tree: the "root" and "multi_view" roots, the six layout nodes, then one "SRV" node
// per field (duplicates are skipped but counted). Returns the number of fields (srvNo).
int buildServerTree(ServerTreeModel &model, const QStringList &fields);
// Reads the file and rebuilds the tree from it. A missing file gives no servers; so does a file that
// is there but cannot be read, and then `error` (when given) says why.
int LoadServers(ServerTreeModel &model, const QString &path, QString *error = nullptr);
// LoadServers for the program: sets state.srvNo, and when the file is there but cannot be read,
// shows a warning and keeps the file from being replaced by the empty list (see
// storeAndReloadServers).
void loadServerList(ServerTreeModel &model, const QString &path, AppState &state);

// One line per server node in index order, CR LF after each, nothing else.
QByteArray serverListContent(const ServerTreeModel &model);
QByteArray serverListContent(const QStringList &fields);
QStringList serverFieldsOf(const ServerTreeModel &model);
// Writes the file atomically, readable by its owner only.
bool writeServerList(const ServerTreeModel &model, const QString &path);

// Writes the file from the tree and rebuilds the tree from what was written. When another
// instance has changed the file since this one read it, this instance's own additions, edits and
// removals are applied to the file's new list instead (a record both changed keeps the other's
// version, with a warning). When the file cannot
// be written the tree is rebuilt from its own servers instead, the old file stays as it was, the
// status bar warns until a later save succeeds, and the result is false. A list whose file could
// not be read is not written until the operator has put a server into it: until then the file
// is read again instead (false too). Sets state.srvNo either way.
bool storeAndReloadServers(ServerTreeModel &model, const QString &path, AppState &state);

// The warning that names the servers both instances changed, translated.
QString serverListConflictText(const QStringList &addresses);
// The warning when another instance held the list's lock past the wait, with who that is.
QString serverListLockedText(const QString &holder);
// "Could not save the server list", translated.
QString serverListSaveFailedText();
// "The server list could not be read:" + " " + reason, translated.
QString serverListReadFailedText(const QString &reason);

} // namespace ksbcc
