/*
 * Runs the command-line tool. It raises the open-file limit, removes every --log-level option
 * wherever it appears, applies the level, and starts the shared log file. It then answers help or
 * version itself, or looks up the first remaining word in a table of subcommands and returns that
 * handler's result as the exit code. An empty or unknown command goes through io.fail.
 * Folder-privacy notices are printed through io.writeError for as long as the application runs.
 */
#include "CliContext.h"
#include "EventsCommand.h"
#include "NetworkCommands.h"
#include "ServersCommand.h"
#include "ShowCommand.h"
#include "TextCommands.h"
#include "TreeCommand.h"
#include "TrustCommand.h"
#include "WatchCommand.h"
#include "support/FileLimit.h"

#include "support/Logging.h"
#include "support/Paths.h"
#include "support/Version.h"
#include "support/PrivateFiles.h"

#include <QCoreApplication>

#include <functional>
#include <map>

using namespace ksbcc::cli;

namespace {

const char *const kUsage =
    "Usage: ksbcc-cli COMMAND [options] [arguments]\n"
    "\n"
    "The command-line companion of the control center. It shares the desktop program's files\n"
    "(the program folder, or $KSBCC_HOME when set).\n"
    "\n"
    "Commands:\n"
    "  servers list|add|remove      the server list (servers.ini)\n"
    "  query ADDRESS USER [PASSWORD]  one status query; every field of the report and the reason\n"
    "  refresh                      queries every stored server at once; one line per server\n"
    "  tree                         one refresh as the desktop program runs it; prints its tree\n"
    "  watch                        checks the servers again and again; one line per change\n"
    "                               (--once: one check, monitoring-plugin exit codes 0-3)\n"
    "  events                       the desktop program's event journal (--since, --server, --kind,\n"
    "                               --alarms), read-only\n"
    "  send ADDRESS USER [PASSWORD] COMMAND   one remote command, printing the reply\n"
    "  trust ADDRESS [--fingerprint SHA256]  accepts an HTTPS server's own certificate\n"
    "  show FILE                    decodes a session file, window set or viewer file\n"
    "  codes encode|decode          three-digit byte codes (standard input to standard output)\n"
    "  base64 encode|decode         base64 (standard input to standard output)\n"
    "  urldecode                    undoes URL escapes (standard input to standard output)\n"
    "\n"
    "ksbcc-cli --version prints the version.\n"
    "\n"
    "Every command takes --json for machine-readable output and --help for its own help.\n"
    "Passwords: --password-stdin (one line), $KSBCC_PASSWORD, or PASSWORD \"-\" to be asked without\n"
    "echo at a terminal. A password given as an argument works, with a warning: every local user\n"
    "can read it in the process list.\n"
    "ADDRESS: host:port (HTTP), https://host:port (HTTPS), or a dynamic-address account.\n"
    "Exit codes: 0 success, 1 refresh or tree with servers that did not answer, 2 error,\n"
    "4 an HTTPS server's certificate is not trusted (its SHA-256 fingerprint is printed),\n"
    "5 it is not the certificate accepted for that server\n"
    "(watch --once: 0 OK, 1 WARNING, 2 CRITICAL, 3 UNKNOWN).\n"
    "Log: ksbcc.log in the per-user data folder, shared with the desktop program; warnings only\n"
    "unless --log-level debug|info|warning (before or after the command) or $KSBCC_LOG says more.\n";

} // namespace

int main(int argc, char *argv[])
{
    ksbcc::raiseOpenFileLimit(); // a refresh holds a socket per server in flight
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("ksbcc-cli"));
    CliContext io;

    // A mutable copy: the log-level options are taken out before dispatch, so no subcommand ever
    // sees them.
    QStringList args = QCoreApplication::arguments();
    // --log-level LEVEL (or =LEVEL) anywhere applies to every command.
    QString logLevel;
    // Starts at 1 to skip the program name. After a removal, i steps back so the element that
    // moved into slot i is checked too. Example: [ksbcc-cli, refresh, --log-level, debug, --json]
    // matches at i=2 and drops two entries, leaving [ksbcc-cli, refresh, --json]; i goes back to
    // 1, then up to 2, and --json is checked. A later occurrence overwrites an earlier one. A bare
    // trailing --log-level with no value is left in place for the subcommand.
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == u"--log-level" && i + 1 < args.size()) {
            logLevel = args[i + 1];
            args.remove(i, 2);
            --i;
        } else if (args[i].startsWith(u"--log-level=")) {
            // 12 is the length of "--log-level=", so "--log-level=info" gives "info" and
            // "--log-level=" gives an empty string.
            logLevel = args[i].mid(12);
            args.remove(i);
            --i;
        }
    }
    // The level is checked before the log file starts, so a bad level ends the run before anything
    // is set up.
    if (!ksbcc::applyLogLevel(logLevel))
        return io.fail(QStringLiteral("not a log level: \"") + logLevel + QStringLiteral("\" (debug, info or warning)"));
    // Connected before startLogFile, so a notice emitted while the log starts is also printed.
    const auto notPrivate = [&io](const QString &folder) { io.writeError(QStringLiteral("ksbcc-cli: warning: ") + ksbcc::PrivacyNotices::text(folder)); };
    QObject::connect(&ksbcc::PrivacyNotices::instance(), &ksbcc::PrivacyNotices::folderNotPrivate, &app, notPrivate);
    ksbcc::startLogFile(ksbcc::userDataFolder());
    // value(1) gives an empty string when only the program name is present, so no bounds check is
    // needed.
    const QString command = args.value(1);
    if (command.isEmpty())
        return io.fail(QStringLiteral("no command given (see ksbcc-cli --help)"));
    // Help and version are handled before the command table, and any further arguments are
    // ignored.
    if (command == u"--help" || command == u"-h" || command == u"help") {
        io.write(QByteArray(kUsage));
        return ExitOk;
    }
    if (command == u"--version" || command == u"-v" || command == u"version") {
        io.writeLine(QStringLiteral("ksbcc-cli ") + ksbcc::programVersionText());
        return ExitOk;
    }

    // Each entry maps an exact, case-sensitive command word to a handler with the same signature.
    // A new subcommand needs an entry here to be reachable.
    const std::map<QString, std::function<int(CliContext &, const QStringList &)>> commands = {
        {QStringLiteral("servers"), runServers}, {QStringLiteral("query"), runQuery},
        {QStringLiteral("refresh"), runRefresh}, {QStringLiteral("send"), runSend},
        {QStringLiteral("show"), runShow},       {QStringLiteral("codes"), runCodes},
        {QStringLiteral("base64"), runBase64},   {QStringLiteral("urldecode"), runUrlDecode},
        {QStringLiteral("tree"), runTree},       {QStringLiteral("watch"), runWatch},
        {QStringLiteral("events"), runEvents},
        {QStringLiteral("trust"), runTrust},
    };
    // args.mid(1) drops only the program name, so the handler gets, for example, [watch, --once].
    const auto it = commands.find(command);
    if (it == commands.end())
        return io.fail(QStringLiteral("unknown command \"") + command + QStringLiteral("\" (see ksbcc-cli --help)"));
    // The subcommand sees its own name first, then its arguments.
    return it->second(io, args.mid(1));
}
