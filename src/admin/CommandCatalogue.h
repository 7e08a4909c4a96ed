#pragma once

#include "servers/ServerRecord.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace ksbcc {

// The texts of the remote commands and how their replies are judged. Everything
// is inserted unescaped: the HTTP layer escapes what cannot stand in a URL.
namespace Commands {

// "http://" + address + "/$openlogin/" + user + "/" + password + "/kws_sorbelin$" + command
// ("https://" for an HTTPS address)
QString commandUrl(const ServerRecord &server, const QString &command);

QString changePassword(const QString &newPassword);
QString message(const QString &text);
QString activateAlert(const QString &alertId);
QString alertEngine(bool arm);
QString switchOutput(const QString &outputId, const QString &state);
QString reboot();
QString shutdown();
QString exitApp();
QString setTime();
QString startLog();
QString startDevice(const QString &deviceNumber);

// stream base + "/" + user + ":" + password + "?reconnect"; goes to the camera's own address.
QString reconnectUrl(const QString &streamBase, const QString &user, const QString &password);

// Fourteen digits, year to second, no separators: "20240305070809".
QString clockParameter(const QDateTime &when);

// The server confirms a password change with "OK"; blanks and CR LF pairs around or
// inside it do not matter, case does.
bool passwordChangeAccepted(const QString &reply);

// Replies come bounded: the start-up log may be long, the others are a few bytes.
constexpr qint64 StartLogMaxBytes = 16 * 1024 * 1024;
constexpr qint64 CommandReplyMaxBytes = 1024 * 1024;

} // namespace Commands

// Fields of a list node ("CAM", "ALT", "INP", "OUT" + codes of a report line):
// the line without its four-character key, split at TAB.
QStringList listNodeFields(const QString &nodeKey);

// Key of an output node after it was switched: the old line's later fields are dropped.
QString outputNodeKey(const QString &outputId, const QString &outputName, const QString &state);

} // namespace ksbcc
