#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace ksbcc {

inline constexpr char kCommandPrefix[] = "kws_sorbelin$";
inline constexpr char kUserAgent[] = "KELVAROK SOFTWARE";

// "http://" + address + "/" (unless the address ends in one) + "secure/kws_sorbelin$" + command.
// A leading "http://" on the address is not repeated; an "https://" address stays HTTPS.
QString secureUrl(const QString &address, const QString &command);

// "http://" + address + "/$openlogin/" + user + "/" + password + "/kws_sorbelin$" + command;
// credentials inserted as they are. An "https://" address stays HTTPS.
QString loginUrl(const QString &address, const QString &user, const QString &password,
                 const QString &command);

// Headers of the secure form: Authorization " Basic " + base64(user:password) unless both are
// empty, then User-Agent.
QList<QPair<QByteArray, QByteArray>> secureHeaders(const QString &user, const QString &password);

} // namespace ksbcc
