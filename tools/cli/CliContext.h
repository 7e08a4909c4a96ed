#pragma once

#include <QByteArray>
#include <QCommandLineParser>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <optional>

namespace ksbcc::cli {

// Exit codes shared by every subcommand.
// 4 and 5: an HTTPS server whose certificate is not trusted (yet), or not the one accepted.
enum ExitCode { ExitOk = 0, ExitPartial = 1, ExitError = 2, ExitUntrustedCertificate = 4, ExitCertificateChanged = 5 };

// Standard output and error of the command-line program. Results go to standard output as
// bytes (nothing added); errors are one line on standard error.
class CliContext
{
public:
    void write(const QByteArray &bytes);
    void writeLine(const QString &line);
    void writeJson(const QJsonValue &value);
    void writeError(const QString &line);
    // Writes "ksbcc-cli: message" on standard error and returns code.
    int fail(const QString &message, int code = ExitError);
};

// Texts from servers and files, made safe for a terminal: every control character (and each
// mark that reorders text on screen) as an escape ("\n", "\r", "\t", "\x1b", "\u202e"), so
// that no text moves the cursor, changes colours or starts a line of its own. With
// keepLineBreaks, LF and CR LF stay line breaks.
QString escapeControls(const QString &text, bool keepLineBreaks = false);

// Parses the arguments of one subcommand. args[0] names the subcommand ("servers add"), the
// rest are its arguments. Adds --help and --json. Returns an exit code when the program should
// stop here (help shown, or an error already reported), nothing when the caller goes on.
std::optional<int> parseSubcommand(CliContext &io, QCommandLineParser &parser, const QStringList &args,
                                   int minPositional, int maxPositional);

// True when --json was given (only after parseSubcommand).
bool wantsJson(const QCommandLineParser &parser);

} // namespace ksbcc::cli
