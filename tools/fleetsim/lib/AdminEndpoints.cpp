/*
 * Registers the remote administration commands, each a handler that reads the command text from
 * its CommandContext, changes the server's live ServerState and returns a reply. Prefix commands
 * cut their known prefix off by length and parse what follows. Bad input gets a 400 or 404 reply,
 * except the password change, which answers 200 with an error line. Several handlers leave single
 * values or comma-joined lists in state.extra for tests to read. The power commands also take the
 * server off the network for a while, using timers on the server object.
 */
#include "AdminEndpoints.h"

#include "CommandRegistry.h"
#include "SimServer.h"

#include <QDateTime>
#include <QLocale>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

namespace fleetsim {

namespace {

SimReply ok()
{
    return SimReply::text(200, "OK\r\n");
}

void appendListValue(ServerState &state, const QString &name, const QString &value)
{
    // operator[] creates an empty entry on first use, so the first value is stored without a
    // leading comma: "a" then "b" gives "a,b".
    QString &list = state.extra[name];
    list = list.isEmpty() ? value : list + QLatin1Char(',') + value;
}

SimReply arm(CommandContext &c)
{
    c.state.armed = true;
    return ok();
}

SimReply disarm(CommandContext &c)
{
    c.state.armed = false;
    return ok();
}

// "output=<id>+<state>", state "1" on or "0" off.
SimReply switchOutput(CommandContext &c)
{
    // mid(7) drops "output=". Splitting at the last '+' keeps a '+' inside the id: "output=a+b+1"
    // gives id "a+b" and state "1". Percent decoding leaves '+' as it is.
    const QString args = c.decodedCommand().mid(7);
    const qsizetype plus = args.lastIndexOf(QLatin1Char('+'));
    if (plus < 0)
        return SimReply::text(400, "expected output=<id>+<state>");
    const QString id = args.left(plus);
    const QString value = args.mid(plus + 1);
    if (value != QLatin1String("0") && value != QLatin1String("1"))
        return SimReply::text(400, "state must be 0 or 1");
    for (Point &out : c.state.outputs) {
        if (out.id == id) {
            out.state = value;
            return ok();
        }
    }
    return SimReply::text(404, "no such output");
}

SimReply changeAdminPassword(CommandContext &c)
{
    const QString newPassword = c.decodedCommand().mid(8);
    // An empty password is refused with a 200 reply whose body carries the error, and the old
    // password stays.
    if (newPassword.isEmpty())
        return SimReply::text(200, "ERROR: empty password\r\n");
    c.state.password = newPassword;
    return ok();
}

// "settime=" + yyyyMMddHHmmss; the clock shows in the Date header from then on.
SimReply setTime(CommandContext &c)
{
    const QString digits = c.decodedCommand().mid(8);
    const QDateTime when = QDateTime::fromString(digits, QStringLiteral("yyyyMMddHHmmss"));
    // Both checks must pass: the text must be exactly 14 characters and must parse as a valid date
    // and time.
    if (digits.size() != 14 || !when.isValid())
        return SimReply::text(400, "bad time");
    // QLocale::c() keeps the day and month names in English, whatever the system locale is.
    c.state.date = QLocale::c().toString(when, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'"));
    c.state.extra[QStringLiteral("clock")] = digits;
    return ok();
}

SimReply startLog(CommandContext &c)
{
    // A non-empty "startlog" value is served as it stands; otherwise a default log is built that
    // reports the camera count and the armed state.
    QString log = c.state.extra.value(QStringLiteral("startlog"));
    if (log.isEmpty()) {
        log = QStringLiteral("Video server start-up\r\n"
                             "Loading configuration... done\r\n"
                             "Cameras found: %1\r\n"
                             "Alert engine: %2\r\n"
                             "Web service listening\r\n")
                  .arg(c.state.cameras.size())
                  .arg(c.state.armed ? QStringLiteral("armed") : QStringLiteral("disarmed"));
    }
    SimReply reply = SimReply::text(200, log.toLatin1());
    reply.addHeader("Content-Type", "text/plain");
    return reply;
}

// "message?msg=<text>&Send=Send+Message"
SimReply message(CommandContext &c)
{
    // Works on the raw bytes rather than the decoded text, so an encoded '&' inside the message
    // cannot break the tail match; decoding happens after the cut. Example:
    // "message?msg=hi%20there&Send=Send+Message" stores "hi there".
    const QByteArray raw = c.command;
    const QByteArray head = "message?msg=";
    const QByteArray tail = "&Send=Send+Message";
    if (!raw.startsWith(head) || !raw.endsWith(tail))
        return SimReply::text(400, "bad message");
    const QByteArray text = raw.mid(head.size(), raw.size() - head.size() - tail.size());
    // Every message joins the "messages" list, while "message" holds only the latest one.
    appendListValue(c.state, QStringLiteral("messages"), QString::fromLatin1(QByteArray::fromPercentEncoding(text)));
    c.state.extra[QStringLiteral("message")] = QString::fromLatin1(QByteArray::fromPercentEncoding(text));
    return ok();
}

SimReply activateAlert(CommandContext &c)
{
    // mid(14) drops "activatealert="; only an id found among the server's alerts is recorded.
    const QString id = c.decodedCommand().mid(14);
    for (const Point &alert : c.state.alerts) {
        if (alert.id == id) {
            appendListValue(c.state, QStringLiteral("activatedAlerts"), id);
            return ok();
        }
    }
    return SimReply::text(404, "no such alert");
}

SimReply startDevice(CommandContext &c)
{
    const QString device = c.decodedCommand().mid(12);
    for (const Camera &camera : c.state.cameras) {
        // The comparison is on text, so "01" does not match device 1.
        if (QString::number(camera.device) == device) {
            appendListValue(c.state, QStringLiteral("startedDevices"), device);
            return ok();
        }
    }
    return SimReply::text(404, "no such device");
}

// The server goes away as a rebooting machine does: the reply still leaves, then every
// connection closes and the port refuses until it comes back.
SimReply dropOff(CommandContext &c, const char *what)
{
    c.state.extra[QStringLiteral("lastPowerCommand")] = QLatin1String(what);
    bool ok = false;
    // A missing or non-numeric "dropOffMs" falls back to 1500 ms.
    int ms = c.state.extra.value(QStringLiteral("dropOffMs")).toInt(&ok);
    if (!ok)
        ms = 1500;
    // The QPointer lets both timers notice when the server has been deleted in the meantime, as
    // Fleet::stop does.
    QPointer<SimServer> server(&c.server);
    const quint16 port = c.server.port();
    // The zero-delay timer puts the shutdown off to a later pass of the event loop, after this
    // handler has returned its reply.
    QTimer::singleShot(0, &c.server, [server, port, ms] {
        if (!server)
            return;
        server->stop();
        const QList<QTcpSocket *> sockets = server->findChildren<QTcpSocket *>();
        for (QTcpSocket *socket : sockets)
            socket->disconnectFromHost(); // writes what is queued first
        QTimer::singleShot(ms, server.data(), [server, port] {
            if (server)
                server->start(port);
        });
    });
    return SimReply::text(200, "OK\r\n");
}

} // namespace

void registerAdminEndpoints(CommandRegistry &registry)
{
    // An exact command matches only its full text; a prefix command takes anything that starts
    // with its prefix, and the longest registered prefix wins.
    registry.addCommand("arm", arm);
    registry.addCommand("disarm", disarm);
    registry.addCommandPrefix("output=", switchOutput);
    registry.addCommandPrefix("chgadmp=", changeAdminPassword);
    registry.addCommandPrefix("settime=", setTime);
    registry.addCommand("startlog.txt", startLog);
    registry.addCommandPrefix("message?", message);
    registry.addCommandPrefix("activatealert=", activateAlert);
    registry.addCommandPrefix("startdevice=", startDevice);
    registry.addCommand("reboot", [](CommandContext &c) { return dropOff(c, "reboot"); });
    registry.addCommand("shutdown", [](CommandContext &c) { return dropOff(c, "shutdown"); });
    registry.addCommand("exitapp", [](CommandContext &c) { return dropOff(c, "exitapp"); });
}

} // namespace fleetsim
