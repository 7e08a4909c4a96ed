/*
 * Implements the tool's servers subcommand on the list file the desktop program also uses.
 * runServers parses the action and its arguments, then hands off to list, add or remove. Each of
 * those loads the file into a ServerTreeModel; add and remove change that model and write it back
 * whole through writeServerList while a FileEditLock on the path is in scope. A file that exists
 * but cannot be read stops add and remove before any write, so a list that could not be read is
 * not written over. Passwords are masked in list output unless --show-passwords is given.
 */
#include "ServersCommand.h"

#include "PasswordInput.h"

#include "servers/KnownServerNames.h"
#include "servers/ServerList.h"
#include "servers/ServerRecord.h"
#include "servers/ServerTreeModel.h"
#include "support/Codepage.h"
#include "support/Files.h"
#include "support/Paths.h"

#include <QJsonArray>
#include <QJsonObject>

namespace ksbcc::cli {

namespace {

// Shown in place of a password unless --show-passwords is set.
const QString kMask = QStringLiteral("***");

// The list as the desktop program's tree holds it: file order, a repeated line once. A file that
// is there but cannot be read gives no records and says why in `error`.
QList<ServerRecord> loadRecords(ServerTreeModel &model, const QString &path, QString *error = nullptr)
{
    // The model is filled here and read back through serverFieldsOf; add and remove go on editing
    // `model` and ignore the returned records, which only list prints.
    LoadServers(model, path, error);
    QList<ServerRecord> records;
    for (const QString &field : serverFieldsOf(model))
        records.append(decodeCodedRecord(field));
    return records;
}

// A record field must survive the stored form: no TAB or line break, single-byte characters only.
QString unstorable(const QString &value)
{
    // Returns the reason as text, empty when the value can be stored; the first offending
    // character decides the message.
    for (QChar c : value) {
        if (c == u'\t' || c == u'\r' || c == u'\n')
            return QStringLiteral("contains a TAB or line break");
        // A negative code means the character has no single-byte form, so it could not be written
        // back to the file.
        if (singleByteCode(c) < 0)
            return QStringLiteral("contains the character %1, which the server list cannot store").arg(c);
    }
    return QString();
}

int list(CliContext &io, const QCommandLineParser &parser)
{
    ServerTreeModel model;
    QString error;
    const QList<ServerRecord> records = loadRecords(model, serversIniPath(), &error);
    // A read failure is an error for list too, instead of printing an empty list.
    if (!error.isEmpty())
        return io.fail(QStringLiteral("servers list: cannot read ") + serversIniPath() + QStringLiteral(": ") + error);
    const bool show = parser.isSet(QStringLiteral("show-passwords"));
    // The names the servers gave at their last answer here (refresh or query).
    const KnownServerNames names = KnownServerNames::read(KnownServerNames::defaultPath());
    if (wantsJson(parser)) {
        QJsonArray array;
        // Names are looked up by address and user together, so two users on one address can show
        // different names.
        for (const ServerRecord &r : records)
            array.append(QJsonObject{{QStringLiteral("address"), r.address},
                                     {QStringLiteral("user"), r.user},
                                     {QStringLiteral("password"), show ? r.password : kMask},
                                     {QStringLiteral("name"), names.name(r.address, r.user)}});
        io.writeJson(array);
        return ExitOk;
    }
    for (const ServerRecord &r : records)
        io.writeLine(escapeControls(r.address) + u'\t' + escapeControls(r.user) + u'\t' + (show ? escapeControls(r.password) : kMask)
                     + u'\t' + escapeControls(names.name(r.address, r.user)));
    return ExitOk;
}

int add(CliContext &io, const QCommandLineParser &parser, const QStringList &pos)
{
    // pos[0] is "add", so the address is pos[1], the user pos[2] and the optional password pos[3];
    // the prompt reads "Password for USER at ADDRESS: ". The password is gathered before any
    // check, so a prompt can appear even for an empty address.
    const std::optional<QString> password =
        readPassword(io, parser, QStringLiteral("servers add"), pos.size() > 3 ? std::optional(pos[3]) : std::nullopt,
                     QStringLiteral("Password for %1 at %2: ").arg(pos.value(2), pos.value(1)));
    if (!password)
        return ExitError;
    const ServerRecord record{pos.value(1), pos.value(2), *password};
    // An address of only spaces counts as empty; the user and password may be empty.
    if (record.address.trimmed().isEmpty())
        return io.fail(QStringLiteral("servers add: the address is empty"));
    const QStringList names = {QStringLiteral("address"), QStringLiteral("user name"), QStringLiteral("password")};
    const QStringList values = {record.address, record.user, record.password};
    // All three fields are checked because each is written into the stored line; the first failing
    // field ends the command and nothing is written.
    for (int i = 0; i < 3; ++i) {
        const QString why = unstorable(values[i]);
        if (!why.isEmpty())
            return io.fail(QStringLiteral("servers add: the ") + names[i] + u' ' + why);
    }

    const QString path = serversIniPath();
    // The folder may not exist yet on a first add; remove does not create it.
    createConfigFolder();
    // A desktop program sharing the folder may be saving the list right now.
    const FileEditLock lock(path);
    ServerTreeModel model;
    QString error;
    // Loaded under the lock, so the write below starts from the list as it is now, with every
    // server already stored kept.
    loadRecords(model, path, &error);
    if (!error.isEmpty()) // writing our one server over it would lose the rest
        return io.fail(QStringLiteral("servers add: cannot read ") + path + QStringLiteral(": ") + error);
    // addNode refuses a key already under the root; the message reports that as the same address,
    // user and password.
    if (!model.addNode(kRootKey, serverKey(record), QStringLiteral("Server"), QStringLiteral("server")))
        return io.fail(QStringLiteral("servers add: this server (same address, user and password) is already listed"));
    // The lock object lives until the function returns, so load, add and write all happen while it
    // is held.
    if (!writeServerList(model, path))
        return io.fail(QStringLiteral("servers add: cannot write ") + path);
    if (wantsJson(parser))
        io.writeJson(QJsonObject{{QStringLiteral("added"), record.address}, {QStringLiteral("file"), path}});
    else
        io.writeLine(QStringLiteral("added ") + record.address);
    return ExitOk;
}

int remove(CliContext &io, const QCommandLineParser &parser, const QString &address)
{
    const QString path = serversIniPath();
    const FileEditLock lock(path);
    ServerTreeModel model;
    QString error;
    loadRecords(model, path, &error);
    if (!error.isEmpty())
        return io.fail(QStringLiteral("servers remove: cannot read ") + path + QStringLiteral(": ") + error);
    int removed = 0;
    // Matches the exact address, case-sensitively, whatever the user; nodes under the root that
    // are not server keys are left alone.
    for (const QString &key : model.childKeys(kRootKey)) {
        if (isServerKey(key) && decodeServerKey(key).address == address) {
            model.removeNode(key);
            ++removed;
        }
    }
    // Nothing removed is an error, and the file is then not rewritten.
    if (removed == 0)
        return io.fail(QStringLiteral("servers remove: no server with the address ") + address);
    if (!writeServerList(model, path))
        return io.fail(QStringLiteral("servers remove: cannot write ") + path);
    if (wantsJson(parser))
        io.writeJson(QJsonObject{{QStringLiteral("removed"), removed}, {QStringLiteral("address"), address}});
    else
        io.writeLine(QStringLiteral("removed %1 server(s) with the address %2").arg(removed).arg(address));
    return ExitOk;
}

} // namespace

int runServers(CliContext &io, const QStringList &args)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Lists, adds and removes servers in servers.ini of the program folder\n"
                       "($KSBCC_HOME/configuration when KSBCC_HOME is set), as the desktop program stores it.\n"
                       "  list                          one line per server, TAB-separated: address, user, password\n"
                       "                                (masked), and the name it gave at its last answer to refresh or query\n"
                       "  add ADDRESS USER [PASSWORD]   appends a server\n"
                       "  remove ADDRESS                removes every server with that address\n"
                       "A running desktop program keeps these changes: it merges them into its own list at its next refresh.\n")
        + passwordHelp());
    parser.addPositionalArgument(QStringLiteral("action"), QStringLiteral("list, add or remove."),
                                 QStringLiteral("list|add|remove [arguments]"));
    parser.addOption(QCommandLineOption(QStringLiteral("show-passwords"), QStringLiteral("list: show passwords in clear.")));
    parser.addOption(passwordStdinOption());
    QStringList sub = args;
    // The first argument is replaced so help and error messages name the subcommand "servers".
    sub[0] = QStringLiteral("servers");
    // When parsing already ends the command, its exit code is returned and no action runs.
    if (auto stop = parseSubcommand(io, parser, sub, 1, 4))
        return *stop;
    const QStringList pos = parser.positionalArguments();
    const QString action = pos.first();
    if (action == u"list") {
        if (pos.size() != 1)
            return io.fail(QStringLiteral("servers list: takes no arguments"));
        return list(io, parser);
    }
    if (action == u"add") {
        // The password argument may be left out because readPassword can also take it from
        // standard input, the environment or a prompt.
        if (pos.size() != 3 && pos.size() != 4)
            return io.fail(QStringLiteral("servers add: needs ADDRESS USER [PASSWORD]"));
        return add(io, parser, pos);
    }
    if (action == u"remove") {
        if (pos.size() != 2)
            return io.fail(QStringLiteral("servers remove: needs ADDRESS"));
        return remove(io, parser, pos.at(1));
    }
    return io.fail(QStringLiteral("servers: unknown action \"") + action + QStringLiteral("\" (list, add or remove)"));
}

} // namespace ksbcc::cli
