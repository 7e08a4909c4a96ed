#pragma once

#include <QLoggingCategory>
#include <QString>

// The program's log categories. Warnings only unless a log level, $KSBCC_LOG or
// QT_LOGGING_RULES turns more on. The stream operators run only for enabled messages.
Q_DECLARE_LOGGING_CATEGORY(lcHttp)     // ksbcc.http: requests and their outcome
Q_DECLARE_LOGGING_CATEGORY(lcRefresh)  // ksbcc.refresh: refresh and health checks, per server
Q_DECLARE_LOGGING_CATEGORY(lcVideo)    // ksbcc.video: pictures and streams
Q_DECLARE_LOGGING_CATEGORY(lcFiles)    // ksbcc.files: files read and written
Q_DECLARE_LOGGING_CATEGORY(lcCommands) // ksbcc.commands: remote commands sent (the audit trail, at info)

namespace ksbcc {

// The largest log file before it is rotated, and how many files are kept with it.
constexpr qint64 kLogFileLimit = 1024 * 1024;
constexpr int kLogFilesKept = 3;

// "debug", "info" or "warning" (the default); "" keeps what is set. False for anything else.
bool isLogLevel(const QString &level);
// Applies a level to every ksbcc.* category; "" takes $KSBCC_LOG (an unknown value there is
// passed over with a warning). QT_LOGGING_RULES still has the last word. False (and nothing
// changed) for an unknown level.
bool applyLogLevel(const QString &level);

// Sends every ksbcc.* message, and every warning from anywhere, to `folder`/ksbcc.log as well
// (readable by the owner only; at kLogFileLimit it becomes ksbcc.log.1, the one before .2).
// Only a plain file of this user's own is written: a symbolic link or another user's file in
// its place is left alone, and nothing is logged (said once on standard error).
// Other messages still reach the handler that was installed before; ksbcc.* ones only the file.
void startLogFile(const QString &folder);
// Back to the previous handler; the file is closed.
void stopLogFile();
// Path of the current log file ("" when none).
QString logFilePath();

// A request target as the log shows it, rebuilt from its parts with the credentials left out:
// scheme, host and port without user information; a login-in-path target with its user name
// and command but "***" for the password; any other target only up to the folder before its
// first ":" or "@" (where a stream address's "user:password" begins); a new password "***".
QString redactedUrl(const QString &url);

} // namespace ksbcc
