/*
 * Implements the tree subcommand: one server refresh with the desktop program's ServerRefresh
 * engine, then the resulting server tree, camera list and two panel texts. runTree copies
 * servers.ini into a temporary directory, loads the tree from that copy, points the refresh at it
 * and spins a local event loop until the refresh's finished signal. collectNodes then walks the
 * tree depth first and fills a JSON array and an indented text in the same pass. shownKey masks
 * the password inside server keys unless --show-passwords is given. The exit code compares the
 * servers that reported success with the refresh's server count.
 */
#include "TreeCommand.h"

#include "protocol/HttpClient.h"
#include "fleet/ServerRefresh.h"
#include "servers/CameraListModel.h"
#include "servers/ServerList.h"
#include "servers/ServerRecord.h"
#include "servers/ServerTreeModel.h"
#include "support/AppState.h"
#include "support/Files.h"
#include "support/Translate.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

namespace ksbcc::cli {

namespace {

// Keys below a server carry its record, password included; masked unless asked for.
QString shownKey(const QString &key, bool showPasswords)
{
    // Keys without SRV are returned unchanged. Otherwise the text before SRV is kept verbatim, and
    // the rest is rebuilt by serverKey from the decoded address and user with three asterisks as
    // the password, so the masked key keeps a server key's shape.
    const qsizetype at = key.indexOf(QLatin1String("SRV"));
    if (showPasswords || at < 0)
        return key;
    const ServerRecord record = decodeServerKey(key);
    return key.left(at) + serverKey({record.address, record.user, QStringLiteral("***")});
}

// Depth first, children in the order the tree shows them.
void collectNodes(const ServerTreeModel &tree, const QString &parent, int depth, bool showPasswords,
                  QJsonArray *nodes, QString *text)
{
    const QStringList children = tree.childKeys(parent);
    for (const QString &key : children) {
        // A top-level node is reached with an empty parent and gets a JSON null parent, not an
        // empty string; a non-empty parent key is masked the same way as the node's own key.
        nodes->append(QJsonObject{
            {QStringLiteral("key"), shownKey(key, showPasswords)},
            {QStringLiteral("parent"), parent.isEmpty() ? QJsonValue() : QJsonValue(shownKey(parent, showPasswords))},
            {QStringLiteral("text"), tree.text(key)},
            {QStringLiteral("image"), tree.imageKey(key)},
            {QStringLiteral("expanded"), tree.expanded(key)},
        });
        *text += QString(depth * 2, u' ') + escapeControls(tree.text(key)) + u'\n';
        // Each child follows its parent directly, one level deeper, so its text line is indented
        // two more spaces: depth 2 gives four spaces.
        collectNodes(tree, key, depth + 1, showPasswords, nodes, text);
    }
}

} // namespace

int runTree(CliContext &io, const QStringList &args)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Refreshes every server of servers.ini as the desktop program does (the same engine and\n"
                       "rules) and prints the server tree it builds, indented, then the camera and server counts.\n"
                       "With --json: {\"nodes\": [{key, parent, text, image, expanded}...] depth first,\n"
                       "\"cameras\": [{key, text}...] as the camera list shows them, \"panels\": [cameras, servers]}.\n"
                       "Texts are in the desktop program's language (KSBCC_LANG or the system's).\n"
                       "Exit code 0 when every server answered, 1 when some did not, 2 on errors."));
    parser.addOption(QCommandLineOption(QStringLiteral("timeout"),
                                        QStringLiteral("Time-out per phase in milliseconds (default 10000)."),
                                        QStringLiteral("MS"), QStringLiteral("10000")));
    parser.addOption(QCommandLineOption(QStringLiteral("show-passwords"),
                                        QStringLiteral("Node keys as the program holds them (they carry the passwords).")));
    QStringList sub = args;
    sub[0] = QStringLiteral("tree");
    if (auto stop = parseSubcommand(io, parser, sub, 0, 0))
        return *stop;
    bool ok = false;
    // toInt leaves ok false for text that is not an integer; a negative value is refused as well,
    // while 0 is accepted.
    const int timeoutMs = parser.value(QStringLiteral("timeout")).toInt(&ok);
    if (!ok || timeoutMs < 0)
        return io.fail(QStringLiteral("tree: --timeout needs a number of milliseconds (0 or more)"));
    // Translations are installed before any model is built, so tree texts and panel texts come out
    // in the desktop program's language.
    installTranslations(*QCoreApplication::instance());

    // The refresh stores the list and rebuilds the tree from what it stored. A command that only
    // looks runs it on a private copy of the list, so the operator's file is left as it is.
    const FileRead list = readFileWithReason(serversIniPath());
    if (!list.error.isEmpty())
        return io.fail(QStringLiteral("tree: ") + serverListReadFailedText(list.error));
    // QTemporaryDir removes itself by default, so the copy disappears when runTree returns.
    QTemporaryDir scratch;
    const QString copy = scratch.filePath(QStringLiteral("servers.ini"));
    // The copy is written for its owner only, since the server keys built from it carry passwords
    // (the ones shownKey masks).
    if (!scratch.isValid() || !WriteBytesFile(copy, list.data, FileAccess::OwnerOnly))
        return io.fail(QStringLiteral("tree: no private copy of the server list in ") + QDir::tempPath());

    ServerTreeModel tree;
    CameraListModel cameras;
    AppState state;
    // The tree is loaded from the copy, and setServersIniPath points the refresh at the same copy,
    // so whatever the refresh stores ends up in the scratch directory.
    loadServerList(tree, copy, state);
    if (!state.unreadServerList.isEmpty())
        return io.fail(QStringLiteral("tree: ") + state.unreadServerList);
    ServerRefresh refresh(tree, cameras, state, HttpClient::instance());
    refresh.setServersIniPath(copy);
    refresh.setTimeoutMs(timeoutMs);
    int answered = 0;
    // Only serverFinished signals with ok set count; the total they are compared with at the end
    // comes from serverCount.
    QObject::connect(&refresh, &ServerRefresh::serverFinished, &refresh,
                     [&answered](const QString &, bool ok) { answered += ok ? 1 : 0; });
    QEventLoop loop;
    QObject::connect(&refresh, &ServerRefresh::finished, &loop, &QEventLoop::quit);
    // finished is connected before the refresh starts. isRunning decides whether to enter the
    // loop, because a quit sent before exec would not end a later exec, and the call would never
    // return.
    refresh.RefreshServers();
    if (refresh.isRunning())
        loop.exec();

    const bool showPasswords = parser.isSet(QStringLiteral("show-passwords"));
    QJsonArray nodes;
    QString text;
    collectNodes(tree, QString(), 0, showPasswords, &nodes, &text);
    // The panel texts are read after the loop, so they show the refresh's final counts.
    const QStringList panels{refresh.camerasPanelText(), refresh.serversPanelText()};
    if (wantsJson(parser)) {
        QJsonArray list;
        const QStringList keys = cameras.keys();
        for (const QString &key : keys)
            list.append(QJsonObject{{QStringLiteral("key"), key}, {QStringLiteral("text"), cameras.text(key)}});
        io.writeJson(QJsonObject{{QStringLiteral("nodes"), nodes},
                                 {QStringLiteral("cameras"), list},
                                 {QStringLiteral("panels"), QJsonArray::fromStringList(panels)}});
    } else {
        // In text mode the indented tree is followed by a blank line and then the two panel texts,
        // one per line, passed through escapeControls with its second argument set.
        io.write((text + u'\n' + escapeControls(panels.join(u'\n'), true) + u'\n').toUtf8());
    }
    const int total = refresh.serverCount();
    // With 5 servers and 3 answers the message is "2 of 5 server(s) did not answer" and the exit
    // code is ExitPartial; the tree has already been written by then.
    if (answered < total)
        return io.fail(QStringLiteral("tree: %1 of %2 server(s) did not answer").arg(total - answered).arg(total),
                       ExitPartial);
    return ExitOk;
}

} // namespace ksbcc::cli
