#pragma once

#include "CliContext.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>

#include <optional>

namespace ksbcc::cli {

// --password-stdin, for the commands that take a server's password.
QCommandLineOption passwordStdinOption();

// Help text on where the password may come from (for the commands' descriptions).
QString passwordHelp();

// The password for a command, from (in this order) --password-stdin (one line), the argument
// when it is not "-", $KSBCC_PASSWORD, or a prompt without echo when the argument is "-" and
// standard input is a terminal. `argument` is the password argument, or nothing when it was
// left out. A password given as an argument still works, with a one-line warning on standard
// error: every local user can read a process's arguments. Nothing (and the error reported)
// when there is no password to be had.
std::optional<QString> readPassword(CliContext &io, const QCommandLineParser &parser, const QString &command,
                                    const std::optional<QString> &argument, const QString &prompt);

// A command whose value is a secret (the new administrator password of "chgadmp="): written as
// "chgadmp=" (or "chgadmp=-"), the value comes from standard input (the line after the
// password's with --password-stdin) or, at a terminal, from a prompt without echo asked twice.
// A value on the command line still works, with the same warning as a password there. Other
// commands come back unchanged. Nothing (and the error reported) when no value is to be had.
std::optional<QString> readCommandSecret(CliContext &io, const QString &command, const QString &prompt);

} // namespace ksbcc::cli
