/*
 * Gets the secrets the command-line tool needs without forcing them onto its argument list.
 * readPassword picks one source for a server's password in a fixed order, and readCommandSecret
 * fills in the value of a "chgadmp=" command. Both fall back to readLine on standard input or to
 * askWithoutEcho at a terminal, which itself reads through readLine. The two share standard input
 * and each read takes one line, so with piped input the server password must come first and the
 * new value on the next line. Every failure is reported through the context's fail before nothing
 * is returned.
 */
#include "PasswordInput.h"

#include <cstdio>
#include <termios.h>
#include <unistd.h>

namespace ksbcc::cli {

namespace {

// Option name without dashes, as QCommandLineParser expects; the same constant builds the option
// and tests it in readPassword.
const QString kStdinOption = QStringLiteral("password-stdin");
const char *const kEnvironment = "KSBCC_PASSWORD";
// A line of a password; anything longer is not one.
constexpr qint64 kLineLimit = 4096;

// One line from standard input without its line end; nothing at the end of the input.
std::optional<QString> readLine()
{
    QByteArray line;
    bool any = false;
    int c = 0;
    // Reading stops at the newline, so the next call starts on the next line; a line longer than
    // the limit is cut at 4096 bytes and the rest stays in the input.
    while (line.size() < kLineLimit && (c = std::fgetc(stdin)) != EOF) {
        any = true;
        if (c == '\n')
            break;
        line.append(char(c));
    }
    // `any` tells an empty line ("\n" gives an empty string) apart from end of input (nothing).
    if (!any)
        return std::nullopt;
    // A CRLF line end leaves its CR behind; dropping it makes CRLF input give the same password as
    // LF input.
    if (line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}

// Asks on the terminal with echo off; the terminal is left as it was found.
std::optional<QString> askWithoutEcho(const QString &prompt)
{
    termios saved{};
    // tcgetattr fails when standard input is not a terminal, and then nothing is asked.
    if (tcgetattr(STDIN_FILENO, &saved) != 0)
        return std::nullopt;
    // The prompt goes to standard error so standard output stays free for the command's result.
    std::fputs(prompt.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
    termios quiet = saved;
    quiet.c_lflag &= ~tcflag_t(ECHO);
    // ECHONL still echoes the typed newline, so later output starts on a fresh line; TCSAFLUSH
    // drops input typed before the prompt.
    quiet.c_lflag |= ECHONL;
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    const std::optional<QString> line = readLine();
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    return line;
}

} // namespace

QCommandLineOption passwordStdinOption()
{
    return QCommandLineOption(kStdinOption, QStringLiteral("Reads the password from the first line of standard input."));
}

QString passwordHelp()
{
    return QStringLiteral(
        "The password: --password-stdin reads it from standard input (one line); without it,\n"
        "$KSBCC_PASSWORD when set; PASSWORD \"-\" asks for it without echo at a terminal. A password\n"
        "given as an argument works too, but every local user can read it in the process list.");
}

std::optional<QString> readPassword(CliContext &io, const QCommandLineParser &parser, const QString &command,
                                    const std::optional<QString> &argument, const QString &prompt)
{
    // "-" is a placeholder, not a password: with --password-stdin it is accepted alongside the
    // option, otherwise it asks for a prompt.
    const bool dash = argument && *argument == u"-";
    if (parser.isSet(kStdinOption)) {
        if (argument && !dash) {
            io.fail(command + QStringLiteral(": give the password either as an argument or with --password-stdin"));
            return std::nullopt;
        }
        std::optional<QString> line = readLine();
        if (!line)
            io.fail(command + QStringLiteral(": --password-stdin: standard input is empty"));
        return line;
    }
    if (argument && !dash) {
        io.writeError(QStringLiteral("ksbcc-cli: warning: a password on the command line can be read by every local user;"
                                     " use --password-stdin or KSBCC_PASSWORD"));
        return argument;
    }
    // The environment comes before the prompt, so "-" with KSBCC_PASSWORD set returns the variable
    // and asks nothing; a left-out argument also ends up here.
    if (qEnvironmentVariableIsSet(kEnvironment))
        return qEnvironmentVariable(kEnvironment);
    if (dash && isatty(STDIN_FILENO)) {
        std::optional<QString> typed = askWithoutEcho(prompt);
        if (!typed)
            io.fail(command + QStringLiteral(": no password typed"));
        return typed;
    }
    io.fail(command + QStringLiteral(": no password (use --password-stdin, KSBCC_PASSWORD, or \"-\" at a terminal)"));
    return std::nullopt;
}

std::optional<QString> readCommandSecret(CliContext &io, const QString &command, const QString &prompt)
{
    // Matched without case, so "CHGADMP=x" counts too, and `name` keeps the case as written.
    const QLatin1StringView secretCommand("chgadmp=");
    if (!command.startsWith(secretCommand, Qt::CaseInsensitive))
        return command;
    const QString name = command.left(secretCommand.size());
    const QString value = command.mid(secretCommand.size());
    if (!value.isEmpty() && value != u"-") {
        io.writeError(QStringLiteral("ksbcc-cli: warning: a new password on the command line can be read by every local user;"
                                     " write \"chgadmp=\" and type it, or give it on standard input"));
        return command;
    }
    if (!isatty(STDIN_FILENO)) {
        // This is the line after the server password only when readPassword has already taken its
        // line from the same input.
        const std::optional<QString> line = readLine();
        if (!line || line->isEmpty()) {
            io.fail(QStringLiteral("send: no new password on standard input"));
            return std::nullopt;
        }
        return name + *line;
    }
    const std::optional<QString> typed = askWithoutEcho(prompt);
    if (!typed || typed->isEmpty()) {
        io.fail(QStringLiteral("send: no new password typed"));
        return std::nullopt;
    }
    // Asked twice at a terminal only; piped input is read once.
    if (askWithoutEcho(QStringLiteral("Repeat it: ")) != typed) {
        io.fail(QStringLiteral("send: the two new passwords differ; nothing was sent"));
        return std::nullopt;
    }
    return name + *typed;
}

} // namespace ksbcc::cli
