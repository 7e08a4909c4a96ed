/*
 * Builds the command texts that commandUrl appends to a server's login URL, and judges the reply
 * to a password change. clockParameter formats a date and time as the settime argument.
 * listNodeFields and outputNodeKey move between a list node's key and its report line through the
 * code form of Encodings: the key is a three-letter kind followed by the codes of the line. None
 * of these functions escapes what it is given.
 */
#include "admin/CommandCatalogue.h"

#include "protocol/Encodings.h"
#include "protocol/UrlForms.h"

namespace ksbcc {
namespace Commands {

QString commandUrl(const ServerRecord &server, const QString &command)
{
    return loginUrl(server.address, server.user, server.password, command);
}

QString changePassword(const QString &newPassword)
{
    return QLatin1String("chgadmp=") + newPassword;
}

QString message(const QString &text)
{
    return QLatin1String("message?msg=") + text + QLatin1String("&Send=Send+Message");
}

QString activateAlert(const QString &alertId)
{
    return QLatin1String("activatealert=") + alertId;
}

QString alertEngine(bool arm)
{
    return arm ? QStringLiteral("arm") : QStringLiteral("disarm");
}

QString switchOutput(const QString &outputId, const QString &state)
{
    return QLatin1String("output=") + outputId + QLatin1Char('+') + state;
}

QString reboot()
{
    return QStringLiteral("reboot");
}

QString shutdown()
{
    return QStringLiteral("shutdown");
}

QString exitApp()
{
    return QStringLiteral("exitapp");
}

QString setTime()
{
    return QStringLiteral("settime=");
}

QString startLog()
{
    return QStringLiteral("startlog.txt");
}

QString startDevice(const QString &deviceNumber)
{
    return QLatin1String("startdevice=") + deviceNumber;
}

QString reconnectUrl(const QString &streamBase, const QString &user, const QString &password)
{
    // User and password go into the URL as they are, between the stream base and the query.
    return streamBase + QLatin1Char('/') + user + QLatin1Char(':') + password + QLatin1String("?reconnect");
}

QString clockParameter(const QDateTime &when)
{
    const QDate d = when.date();
    const QTime t = when.time();
    // The year is padded to four digits and every other part to two, so a four-digit year always
    // gives fourteen characters.
    const auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    return QStringLiteral("%1").arg(d.year(), 4, 10, QLatin1Char('0')) + two(d.month()) + two(d.day())
        + two(t.hour()) + two(t.minute()) + two(t.second());
}

bool passwordChangeAccepted(const QString &reply)
{
    QString rest = reply;
    // Blanks and CR LF pairs are removed anywhere in the reply, so " O K\r\n" passes, but a lone
    // CR or LF stays in and the reply fails.
    rest.remove(QLatin1Char(' '));
    rest.remove(QStringLiteral("\r\n"));
    return rest == QLatin1String("OK");
}

} // namespace Commands

QStringList listNodeFields(const QString &nodeKey)
{
    // The key's three-letter kind is dropped before decoding and the line's four-character key is
    // dropped before splitting; an empty line still gives one empty field.
    const QString line = CodesToText(nodeKey.mid(3));
    return line.mid(4).split(QLatin1Char('\t'));
}

QString outputNodeKey(const QString &outputId, const QString &outputName, const QString &state)
{
    // The rebuilt line has only id, name and state, so listNodeFields on the new key returns
    // exactly those three fields.
    return QLatin1String("OUT")
        + TextToCodes(QLatin1String("HWO:") + outputId + QLatin1Char('\t') + outputName + QLatin1Char('\t') + state);
}

} // namespace ksbcc
