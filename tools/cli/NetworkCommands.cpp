#include "NetworkCommands.h"

#include "PasswordInput.h"

#include "protocol/HttpClient.h"
#include "protocol/NoAnswerReason.h"
#include "protocol/ServerRequests.h"
#include "protocol/StatusQuery.h"
#include "protocol/StatusReport.h"
#include "protocol/UrlForms.h"
#include "servers/ServerList.h"
#include "servers/ServerRecord.h"
#include "servers/ServerTreeModel.h"
#include "support/Codepage.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonObject>

#include <memory>
#include <vector>

namespace ksbcc::cli {

namespace {

constexpr int kStatusTimeoutMs = 10000;

QCommandLineOption timeoutOption(int defaultMs, const QString &what)
{
    return QCommandLineOption(QStringLiteral("timeout"), what, QStringLiteral("MS"), QString::number(defaultMs));
}

// The time-out option as a number; false (and an error reported) when it is not one.
bool readTimeout(CliContext &io, const QCommandLineParser &parser, const QString &command, int *timeoutMs)
{
    bool ok = false;
    const int value = parser.value(QStringLiteral("timeout")).toInt(&ok);
    if (!ok || value < 0) {
        io.fail(command + QStringLiteral(": --timeout needs a number of milliseconds (0 or more)"));
        return false;
    }
    *timeoutMs = value;
    return true;
}

struct Field
{
    const char *name;
    QJsonValue value;
};

QList<Field> reportFields(const StatusReport &r)
{
    return {
        {"status", r.status},
        {"serverHeader", r.serverHeader},
        {"lookedUp", r.lookedUp},
        {"lookedUpAddress", r.lookedUpAddress},
        {"host", r.host},
        {"port", r.port},
        {"latitude", r.latitude},
        {"longitude", r.longitude},
        {"altitude", r.altitude},
        {"exitAllowed", r.exitAllowed},
        {"version", r.version},
        {"model", r.model},
        {"markerPresent", r.markerPresent},
        {"systemName", r.systemName},
        {"date", r.date},
        {"availableMemory", r.availableMemory},
        {"memory", r.memory},
        {"systemResources", r.systemResources},
        {"processor", r.processor},
        {"processorSpeed", r.processorSpeed},
        {"power", int(r.power)},
        {"administrator", r.administrator},
        {"directFileCommand", r.directFileCommand},
        {"armed", r.armed},
        {"allHeaders", r.allHeaders},
        {"collectedText", r.collectedText},
    };
}

// One value on one line: line breaks inside it are written as \r and \n.
QString oneLine(const QJsonValue &v)
{
    QString text = v.isBool() ? (v.toBool() ? QStringLiteral("true") : QStringLiteral("false"))
                 : v.isDouble() ? QString::number(v.toInt())
                                : v.toString();
    text.replace(u'\\', QStringLiteral("\\\\")).replace(u'\r', QStringLiteral("\\r")).replace(u'\n', QStringLiteral("\\n"));
    return text;
}

int cameraCount(const StatusReport &r)
{
    int n = 0;
    const QStringList lines = r.collectedText.split(QStringLiteral("\r\n"));
    for (const QString &line : lines)
        n += line.startsWith(u"CAM:") ? 1 : 0;
    return n;
}

} // namespace

int runQuery(CliContext &io, const QStringList &args)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Sends one status query (as the desktop program's refresh does) and prints every field of\n"
                       "the status report, one \"name: value\" per line (line breaks inside a value as \\r \\n),\n"
                       "and why the server did not answer (\"reason\", empty when it did).\n"
                       "Exit code 0 for status 200; 2 otherwise, with the status and the reason on standard error.\n")
        + passwordHelp());
    parser.addPositionalArgument(QStringLiteral("ADDRESS"), QStringLiteral("host:port, or a dynamic-address account."));
    parser.addPositionalArgument(QStringLiteral("USER"), QStringLiteral("User name."));
    parser.addPositionalArgument(QStringLiteral("PASSWORD"), QStringLiteral("Password, or - (see above)."), QStringLiteral("[PASSWORD]"));
    parser.addOption(timeoutOption(kStatusTimeoutMs, QStringLiteral("Time-out per phase in milliseconds (default 10000).")));
    parser.addOption(passwordStdinOption());
    QStringList sub = args;
    sub[0] = QStringLiteral("query");
    if (auto stop = parseSubcommand(io, parser, sub, 2, 3))
        return *stop;
    int timeoutMs = 0;
    if (!readTimeout(io, parser, QStringLiteral("query"), &timeoutMs))
        return ExitError;
    const QStringList pos = parser.positionalArguments();
    const std::optional<QString> password =
        readPassword(io, parser, QStringLiteral("query"), pos.size() > 2 ? std::optional(pos[2]) : std::nullopt,
                     QStringLiteral("Password for %1 at %2: ").arg(pos[1], pos[0]));
    if (!password)
        return ExitError;

    StatusQuery query(HttpClient::instance(), pos[0], pos[1], *password, timeoutMs, ParseAll);
    QEventLoop loop;
    QObject::connect(&query, &StatusQuery::finished, &loop, &QEventLoop::quit);
    query.start();
    if (!query.isFinished())
        loop.exec();
    const StatusReport &report = query.report();
    const NoAnswerReason reason = query.reason();
    QList<Field> fields = reportFields(report);
    fields.append({"reason", reason.text()});
    fields.append({"reasonCode", reason.code()});
    if (wantsJson(parser)) {
        QJsonObject o;
        for (const Field &f : fields)
            o[QString::fromLatin1(f.name)] = f.value;
        o[QStringLiteral("cameras")] = cameraCount(report);
        io.writeJson(o);
    } else {
        QString text;
        for (const Field &f : fields)
            text += QString::fromLatin1(f.name) + QStringLiteral(": ") + oneLine(f.value) + u'\n';
        io.write(text.toUtf8());
    }
    if (report.status != 200)
        return io.fail(QStringLiteral("query: %1: status %2: %3").arg(pos[0]).arg(report.status).arg(reason.text()));
    return ExitOk;
}

int runRefresh(CliContext &io, const QStringList &args)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Queries every server of servers.ini at once and prints one line per server in list order:\n"
                       "address, status, system name, version, cameras, armed, and why the server did not\n"
                       "answer (empty when it did), TAB-separated. JSON: \"reason\" (text) and \"reasonCode\".\n"
                       "Exit code 0 when every server answered with status 200, 1 when some did not\n"
                       "(usable as a monitoring check), 2 on errors."));
    parser.addOption(timeoutOption(kStatusTimeoutMs, QStringLiteral("Time-out per phase in milliseconds (default 10000).")));
    QStringList sub = args;
    sub[0] = QStringLiteral("refresh");
    if (auto stop = parseSubcommand(io, parser, sub, 0, 0))
        return *stop;
    int timeoutMs = 0;
    if (!readTimeout(io, parser, QStringLiteral("refresh"), &timeoutMs))
        return ExitError;

    ServerTreeModel model;
    LoadServers(model, serversIniPath());
    QList<ServerRecord> records;
    for (const QString &field : serverFieldsOf(model))
        records.append(decodeCodedRecord(field));

    // All in flight at once: a silent server holds nobody else up.
    HttpClient &client = HttpClient::instance();
    std::vector<std::unique_ptr<StatusQuery>> queries;
    QEventLoop loop;
    int pending = int(records.size());
    for (const ServerRecord &r : records) {
        queries.push_back(std::make_unique<StatusQuery>(client, r.address, r.user, r.password, timeoutMs, ParseAll));
        QObject::connect(queries.back().get(), &StatusQuery::finished, &loop, [&pending, &loop] {
            if (--pending == 0)
                loop.quit();
        });
    }
    for (auto &q : queries)
        q->start();
    if (pending > 0)
        loop.exec();

    int answered = 0;
    QJsonArray array;
    QString text;
    for (size_t i = 0; i < queries.size(); ++i) {
        const StatusReport &rep = queries[i]->report();
        const QString &address = records[int(i)].address;
        answered += rep.status == 200 ? 1 : 0;
        const int cameras = cameraCount(rep);
        const NoAnswerReason reason = queries[i]->reason();
        array.append(QJsonObject{{QStringLiteral("address"), address},
                                 {QStringLiteral("reason"), reason.text()},
                                 {QStringLiteral("reasonCode"), reason.code()},
                                 {QStringLiteral("status"), rep.status},
                                 {QStringLiteral("systemName"), rep.systemName},
                                 {QStringLiteral("version"), rep.version},
                                 {QStringLiteral("cameras"), cameras},
                                 {QStringLiteral("armed"), rep.armed}});
        text += QStringList{address, QString::number(rep.status), oneLine(rep.systemName), oneLine(rep.version),
                            QString::number(cameras), rep.armed ? QStringLiteral("armed") : QStringLiteral("disarmed"),
                            oneLine(reason.text())}
                    .join(u'\t')
                + u'\n';
    }
    if (wantsJson(parser))
        io.writeJson(QJsonObject{{QStringLiteral("servers"), array},
                                 {QStringLiteral("answered"), answered},
                                 {QStringLiteral("total"), int(records.size())}});
    else
        io.write(text.toUtf8());
    if (answered < records.size())
        return io.fail(QStringLiteral("refresh: %1 of %2 server(s) did not answer").arg(records.size() - answered).arg(records.size()),
                       ExitPartial);
    return ExitOk;
}

int runSend(CliContext &io, const QStringList &args)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Sends one remote command the way the desktop program does: a GET of\n"
                       "http://ADDRESS/$openlogin/USER/PASSWORD/kws_sorbelin$COMMAND (a dynamic-address account\n"
                       "in ADDRESS is looked up first), and prints the reply body as it came.\n"
                       "Exit code 0 for status 200; 2 otherwise, with the status or the reason on standard error.\n"
                       "Examples of COMMAND: reboot, shutdown, arm, disarm.\n")
        + passwordHelp() + QStringLiteral(" Without PASSWORD: ADDRESS USER COMMAND."));
    parser.addPositionalArgument(QStringLiteral("ADDRESS"), QStringLiteral("host:port, or a dynamic-address account."));
    parser.addPositionalArgument(QStringLiteral("USER"), QStringLiteral("User name."));
    parser.addPositionalArgument(QStringLiteral("PASSWORD"), QStringLiteral("Password, or - (see above)."), QStringLiteral("[PASSWORD]"));
    parser.addPositionalArgument(QStringLiteral("COMMAND"), QStringLiteral("The command, with its parameters."));
    parser.addOption(timeoutOption(0, QStringLiteral("Time-out per phase in milliseconds (default 0: the client's defaults).")));
    parser.addOption(passwordStdinOption());
    QStringList sub = args;
    sub[0] = QStringLiteral("send");
    if (auto stop = parseSubcommand(io, parser, sub, 3, 4))
        return *stop;
    int timeoutMs = 0;
    if (!readTimeout(io, parser, QStringLiteral("send"), &timeoutMs))
        return ExitError;
    const QStringList pos = parser.positionalArguments();
    const QString command = pos.last();
    const std::optional<QString> password =
        readPassword(io, parser, QStringLiteral("send"), pos.size() > 3 ? std::optional(pos[2]) : std::nullopt,
                     QStringLiteral("Password for %1 at %2: ").arg(pos[1], pos[0]));
    if (!password)
        return ExitError;

    const QString url = ResolveServerAddress(loginUrl(pos[0], pos[1], *password, command), 0);
    if (url.isEmpty())
        return io.fail(QStringLiteral("send: the dynamic address of %1 could not be looked up").arg(pos[0]));
    HttpRequest request;
    request.url = url;
    request.timeoutMs = timeoutMs;
    request.maxBytes = kLogReplyLimit;
    const HttpResponse response = HttpClient::instance().getAndWait(request);

    if (wantsJson(parser))
        io.writeJson(QJsonObject{{QStringLiteral("status"), response.status},
                                 {QStringLiteral("delivered"), response.delivered},
                                 {QStringLiteral("error"), response.error == QNetworkReply::NoError ? QString() : response.errorText},
                                 {QStringLiteral("reply"), response.text()}});
    else
        io.write(response.body);
    if (response.status == 0)
        return io.fail(QStringLiteral("send: %1: no reply (%2)").arg(pos[0], response.errorText));
    if (response.status != 200)
        return io.fail(QStringLiteral("send: %1: status %2").arg(pos[0]).arg(response.status));
    return ExitOk;
}

} // namespace ksbcc::cli
