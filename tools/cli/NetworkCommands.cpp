/*
 * Implements the query, refresh and send subcommands, which talk to servers through the shared
 * HttpClient. query and refresh run StatusQuery objects inside a local QEventLoop until their
 * finished signal. Each StatusReport then becomes operator lines, TAB-separated lines or JSON, and
 * the names of servers that answered with status 200 are stored through rememberNames. send builds
 * a login URL and hands it to sendCommand. query and send end in certificateFailure when TLS
 * failed, and otherwise in an exit code that depends on the status.
 */
#include "NetworkCommands.h"

#include "PasswordInput.h"
#include "TrustCommand.h"

#include "admin/CommandDelivery.h"

#include "protocol/HttpClient.h"
#include "protocol/NoAnswerReason.h"
#include "protocol/KnownServers.h"
#include "protocol/ServerOrigin.h"
#include "protocol/ServerRequests.h"
#include "protocol/StatusQuery.h"
#include "protocol/StatusReport.h"
#include "protocol/UrlForms.h"
#include "servers/KnownServerNames.h"
#include "servers/ServerList.h"
#include "servers/ServerRecord.h"
#include "servers/ServerTreeModel.h"
#include "support/Codepage.h"
#include "support/Files.h"
#include "support/Logging.h"
#include "support/Paths.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonObject>

#include <memory>
#include <vector>

namespace ksbcc::cli {

namespace {

// The default time-out per phase for query and refresh; send defaults to 0 instead.
constexpr int kStatusTimeoutMs = 10000;

QCommandLineOption timeoutOption(int defaultMs, const QString &what)
{
    // The default is given as text, so parser.value("timeout") returns it when the option is
    // absent and readTimeout always has text to parse.
    return QCommandLineOption(QStringLiteral("timeout"), what, QStringLiteral("MS"), QString::number(defaultMs));
}

// The time-out option as a number; false (and an error reported) when it is not one.
bool readTimeout(CliContext &io, const QCommandLineParser &parser, const QString &command, int *timeoutMs)
{
    bool ok = false;
    const int value = parser.value(QStringLiteral("timeout")).toInt(&ok);
    // Rejects text that is not an integer, such as "10s", and negative values; 0 passes.
    if (!ok || value < 0) {
        io.fail(command + QStringLiteral(": --timeout needs a number of milliseconds (0 or more)"));
        return false;
    }
    *timeoutMs = value;
    return true;
}

struct Field
{
    // The key used in query's JSON output, turned into a QString with fromLatin1.
    const char *name;
    QJsonValue value;
};

QList<Field> reportFields(const StatusReport &r)
{
    // Every report field paired with its JSON key; query --json writes all of them and then adds
    // answered, reason, reasonCode and cameras.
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

// One value on one line: "\" doubled, line breaks and every other control character escaped.
QString oneLine(const QJsonValue &v)
{
    // Booleans become "true" or "false", numbers go through toInt, and anything else is taken as a
    // string.
    QString text = v.isBool() ? (v.toBool() ? QStringLiteral("true") : QStringLiteral("false"))
                 : v.isDouble() ? QString::number(v.toInt())
                                : v.toString();
    // Backslashes are doubled before escaping, so a literal backslash followed by n in the text
    // cannot be mistaken for an escaped line break "\n".
    text.replace(u'\\', QStringLiteral("\\\\"));
    return escapeControls(text);
}

// The fields of the report's list lines with one key ("CAM:", "HWI:", ...): field 1 and field 2
// of each (field 0 is the key itself).
QList<QStringList> listLines(const StatusReport &r, const QString &lineKey)
{
    QList<QStringList> out;
    // The collected text is split at CR LF, and each matching line at TAB. value() gives an empty
    // string for a missing field, so "CAM:\tFront\t1" gives {"Front", "1"} and "CAM:\tFront" gives
    // {"Front", ""}.
    const QStringList lines = r.collectedText.split(QStringLiteral("\r\n"));
    for (const QString &line : lines) {
        if (line.startsWith(lineKey)) {
            const QStringList fields = line.split(u'\t');
            out.append({fields.value(1), fields.value(2)});
        }
    }
    return out;
}

int cameraCount(const StatusReport &r)
{
    // The count of lines that start with CAM:, whatever their fields hold.
    return int(listLines(r, QStringLiteral("CAM:")).size());
}

// "Front, Back" or "Door [On], Gate [Off]".
QString namesOf(const QList<QStringList> &lines, bool withState)
{
    QStringList names;
    for (const QStringList &fields : lines)
        names << (withState ? fields[0] + (fields[1] == u"1" ? QStringLiteral(" [On]") : QStringLiteral(" [Off]")) : fields[0]);
    return names.join(QStringLiteral(", "));
}

// What an operator reads in the tree, one "label: value" per line; every field is in --json.
QString operatorText(const QString &address, const StatusReport &r, const NoAnswerReason &reason)
{
    QList<std::pair<QString, QString>> lines{{QStringLiteral("address"), address}};
    // Any status other than 200 gives only the address and the reason; no report field is shown.
    if (r.status != 200) {
        lines.append({QStringLiteral("answered"), QStringLiteral("no: ") + reason.text()});
    } else {
        const QList<QStringList> cameras = listLines(r, QStringLiteral("CAM:"));
        const QList<QStringList> alerts = listLines(r, QStringLiteral("ALT:"));
        const QList<QStringList> inputs = listLines(r, QStringLiteral("HWI:"));
        const QList<QStringList> outputs = listLines(r, QStringLiteral("HWO:"));
        lines.append({{QStringLiteral("answered"), QStringLiteral("yes")},
                      {QStringLiteral("name"), r.systemName},
                      {QStringLiteral("version"), r.version},
                      {QStringLiteral("model"), r.model},
                      {QStringLiteral("system time"), r.date},
                      {QStringLiteral("alert engine"), r.armed ? QStringLiteral("armed") : QStringLiteral("disarmed")},
                      {QStringLiteral("cameras"), QString::number(cameras.size())
                                                      + (cameras.isEmpty() ? QString() : QStringLiteral(": ") + namesOf(cameras, false))},
                      {QStringLiteral("alerts"), namesOf(alerts, false)},
                      {QStringLiteral("inputs"), namesOf(inputs, true)},
                      {QStringLiteral("outputs"), namesOf(outputs, true)},
                      {QStringLiteral("administrator"), r.administrator ? QStringLiteral("yes") : QStringLiteral("no")},
                      {QStringLiteral("memory"), r.memory},
                      {QStringLiteral("available memory"), r.availableMemory},
                      {QStringLiteral("system resources"), r.systemResources},
                      {QStringLiteral("processor"), r.processor + (r.processorSpeed.isEmpty() ? QString() : QStringLiteral(", ") + r.processorSpeed)},
                      {QStringLiteral("power"), r.power == 1 ? QStringLiteral("AC") : QStringLiteral("battery/UPS")}});
        // The GPS line appears only when the server sent a GPS-Lat: header, so absent coordinates
        // are not shown as empty values.
        if (r.allHeaders.contains(QStringLiteral("GPS-Lat:")))
            lines.append({QStringLiteral("GPS"), r.latitude + QStringLiteral(", ") + r.longitude + QStringLiteral(", ") + r.altitude});
        // For a dynamic-address account, this line shows the host and port the look-up found.
        if (r.lookedUp)
            lines.append({QStringLiteral("dynamic address"), r.host + u':' + r.port});
    }
    QString text;
    for (const auto &[label, value] : lines)
        text += label + QStringLiteral(": ") + oneLine(value) + u'\n';
    return text;
}

// Keeps the names the servers reported, for "servers list". A name that cannot be stored is
// only a listing's loss.
void rememberNames(const QList<std::pair<ServerRecord, QString>> &answers)
{
    // An empty list returns before the lock is taken or the file is read.
    if (answers.isEmpty())
        return;
    const QString path = KnownServerNames::defaultPath();
    // The lock is held across the read, the update and the write, so other users of FileEditLock
    // on the same path cannot change the file in between.
    const FileEditLock lock(path);
    KnownServerNames names = KnownServerNames::read(path);
    bool changed = false;
    for (const auto &[record, name] : answers)
        changed = names.setName(record.address, record.user, name) || changed;
    // The folder and the file are written only when at least one name changed.
    if (changed) {
        createConfigFolder();
        names.write(path);
    }
}

// The HTTP status a query came back with, 0 when no reply came at all (refused, time-out, the
// address look-up failed): a report's status says 404 for both.
int httpStatusOf(const StatusQuery &query)
{
    // A failed address look-up gives 0 without consulting the response; otherwise the response's
    // own status is returned, for example 401.
    return query.lookupFailed() ? 0 : query.response().status;
}

} // namespace

int runQuery(CliContext &io, const QStringList &args)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Sends one status query (as the desktop program's refresh does) and prints what the tree\n"
                       "shows of the server, one \"label: value\" per line, or \"answered: no:\" and why it did not\n"
                       "answer. --json gives every field of the status report, \"answered\", \"reason\" and \"reasonCode\".\n"
                       "Exit code 0 for status 200; 2 otherwise, with the reason on standard error;\n"
                       "4 for an HTTPS server whose certificate is not trusted (its SHA-256 fingerprint is printed:\n"
                       "see ksbcc-cli trust), 5 when it is not the certificate accepted for it.\n")
        + passwordHelp());
    parser.addPositionalArgument(QStringLiteral("ADDRESS"), QStringLiteral("host:port, https://host:port, or a dynamic-address account."));
    parser.addPositionalArgument(QStringLiteral("USER"), QStringLiteral("User name."));
    parser.addPositionalArgument(QStringLiteral("PASSWORD"), QStringLiteral("Password, or - (see above)."), QStringLiteral("[PASSWORD]"));
    parser.addOption(timeoutOption(kStatusTimeoutMs, QStringLiteral("Time-out per phase in milliseconds (default 10000).")));
    parser.addOption(passwordStdinOption());
    QStringList sub = args;
    sub[0] = QStringLiteral("query");
    // ADDRESS and USER are required and PASSWORD is optional, so two or three positional arguments
    // are accepted.
    if (auto stop = parseSubcommand(io, parser, sub, 2, 3))
        return *stop;
    int timeoutMs = 0;
    if (!readTimeout(io, parser, QStringLiteral("query"), &timeoutMs))
        return ExitError;
    const QStringList pos = parser.positionalArguments();
    // A third positional argument, when present, is passed to readPassword; the prompt names the
    // user and the address.
    const std::optional<QString> password =
        readPassword(io, parser, QStringLiteral("query"), pos.size() > 2 ? std::optional(pos[2]) : std::nullopt,
                     QStringLiteral("Password for %1 at %2: ").arg(pos[1], pos[0]));
    if (!password)
        return ExitError;

    StatusQuery query(HttpClient::instance(), pos[0], pos[1], *password, timeoutMs, ParseAll);
    QEventLoop loop;
    // The signal is connected before start. A query that finishes during start leaves isFinished
    // true and the loop is never entered, because a quit sent before exec would not stop a later
    // exec.
    QObject::connect(&query, &StatusQuery::finished, &loop, &QEventLoop::quit);
    query.start();
    if (!query.isFinished())
        loop.exec();
    const StatusReport &report = query.report();
    const NoAnswerReason reason = query.reason();
    if (report.status != 200)
        qCInfo(lcRefresh).noquote() << pos[0] << "did not answer:" << reason.text();
    else
        rememberNames({{ServerRecord{pos[0], pos[1], QString()}, report.systemName}});
    if (wantsJson(parser)) {
        QJsonObject o;
        for (const Field &f : reportFields(report))
            o[QString::fromLatin1(f.name)] = f.value;
        o[QStringLiteral("answered")] = report.status == 200;
        o[QStringLiteral("reason")] = reason.text();
        o[QStringLiteral("reasonCode")] = reason.code();
        o[QStringLiteral("cameras")] = cameraCount(report);
        io.writeJson(o);
    } else {
        // Output is written before the exit code is settled, so a failing server still shows its
        // address and reason on standard output.
        io.write(operatorText(pos[0], report, reason).toUtf8());
    }
    // A certificate failure takes precedence over the general no-answer message and returns the
    // code from certificateFailure.
    if (reason.kind == NoAnswerReason::UntrustedCertificate || reason.kind == NoAnswerReason::CertificateChanged) {
        // For a dynamic-address account the certificate belongs to the looked-up host and port, so
        // that origin, not the account text, keys the accepted certificate.
        const ServerOrigin origin = report.lookedUp ? originOf(QStringLiteral("https://") + report.host + u':' + report.port)
                                                    : originOf(pos[0]);
        return certificateFailure(io, QStringLiteral("query"), KnownServers::hostPortKey(origin.host, origin.port),
                                  query.response().tls);
    }
    if (report.status != 200)
        return io.fail(QStringLiteral("query: %1: no answer: %2").arg(pos[0], reason.text()));
    return ExitOk;
}

int runRefresh(CliContext &io, const QStringList &args)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Queries every server of servers.ini at once and prints one line per server in list order:\n"
                       "address, HTTP status (\"no answer\" when no reply came), system name, version, cameras,\n"
                       "armed or disarmed (these four empty without a report), and why the server did not answer\n"
                       "(empty when it did), TAB-separated. JSON: \"answered\", \"reason\" (text) and \"reasonCode\".\n"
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
    // Each server line of servers.ini is decoded into a record in list order, so records[i] and
    // queries[i] stay paired through the output loop.
    for (const QString &field : serverFieldsOf(model))
        records.append(decodeCodedRecord(field));

    // All in flight at once: a silent server holds nobody else up.
    HttpClient &client = HttpClient::instance();
    std::vector<std::unique_ptr<StatusQuery>> queries;
    QEventLoop loop;
    // pending counts the queries that have not finished yet; each finished signal lowers it, and
    // the last one quits the loop.
    int pending = int(records.size());
    for (const ServerRecord &r : records) {
        queries.push_back(std::make_unique<StatusQuery>(client, r.address, r.user, r.password, timeoutMs, ParseAll));
        // The lambda captures locals by reference, which works because the loop and every query
        // live until this function returns.
        QObject::connect(queries.back().get(), &StatusQuery::finished, &loop, [&pending, &loop] {
            if (--pending == 0)
                loop.quit();
        });
    }
    // Every query is created and connected before the first one starts, so a query that finishes
    // during start is already counted.
    for (auto &q : queries)
        q->start();
    // With no servers, or with every query finished during start, pending is already 0 and the
    // loop is skipped.
    if (pending > 0)
        loop.exec();

    int answered = 0;
    QList<std::pair<ServerRecord, QString>> names;
    QJsonArray array;
    QString text;
    for (size_t i = 0; i < queries.size(); ++i) {
        const StatusReport &rep = queries[i]->report();
        const QString &address = records[int(i)].address;
        // Only status 200 counts as answered; with 4 of 5 servers answering, answered ends at 4.
        const bool ok = rep.status == 200;
        answered += ok ? 1 : 0;
        const int cameras = cameraCount(rep);
        const NoAnswerReason reason = queries[i]->reason();
        if (!ok)
            qCInfo(lcRefresh).noquote() << address << "did not answer:" << reason.text();
        else
            names.append({records[int(i)], rep.systemName});
        array.append(QJsonObject{{QStringLiteral("address"), address},
                                 {QStringLiteral("answered"), ok},
                                 {QStringLiteral("reason"), reason.text()},
                                 {QStringLiteral("reasonCode"), reason.code()},
                                 {QStringLiteral("status"), rep.status},
                                 {QStringLiteral("systemName"), rep.systemName},
                                 {QStringLiteral("version"), rep.version},
                                 {QStringLiteral("cameras"), cameras},
                                 {QStringLiteral("armed"), rep.armed}});
        const int httpStatus = httpStatusOf(*queries[i]);
        // The status column shows "200" for an answer, the HTTP status for any other reply (for
        // example "401"), and "no answer" when httpStatusOf gives 0.
        const QString status = ok || httpStatus > 0 ? QString::number(ok ? 200 : httpStatus) : QStringLiteral("no answer");
        // Both cases give seven TAB-separated columns. Without a report the four report columns
        // are empty and the reason comes last, and server text goes through oneLine.
        text += (ok ? QStringList{oneLine(address), status, oneLine(rep.systemName), oneLine(rep.version), QString::number(cameras),
                                  rep.armed ? QStringLiteral("armed") : QStringLiteral("disarmed"), QString()}
                    : QStringList{oneLine(address), status, QString(), QString(), QString(), QString(), oneLine(reason.text())})
                    .join(u'\t')
            + u'\n';
    }
    // The names of all answering servers are stored in one call, under a single lock.
    rememberNames(names);
    if (wantsJson(parser))
        io.writeJson(QJsonObject{{QStringLiteral("servers"), array},
                                 {QStringLiteral("answered"), answered},
                                 {QStringLiteral("total"), int(records.size())}});
    else
        io.write(text.toUtf8());
    // For example, with 3 of 5 servers answering this prints "refresh: 2 of 5 server(s) did not
    // answer" and exits with ExitPartial (1). An empty server list counts as all answered and
    // exits with 0.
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
                       "http://ADDRESS/$openlogin/USER/PASSWORD/kws_sorbelin$COMMAND (https:// for an https:// ADDRESS;\n"
                       "a dynamic-address account\n"
                       "in ADDRESS is looked up first), and prints the reply body (control characters escaped,\n"
                       "line breaks kept), ending in a line break.\n"
                       "Exit code 0 for status 200; 2 otherwise, with the status or the reason on standard error;\n"
                       "4 or 5 for an HTTPS server's certificate, as for query.\n"
                       "Examples of COMMAND: reboot, shutdown, arm, disarm, 'message?msg=Back in five minutes&Send=Send+Message'.\n"
                       "A new administrator password: COMMAND \"chgadmp=\", and the password comes from standard\n"
                       "input (the line after the server's password with --password-stdin) or, at a terminal,\n"
                       "is asked twice without echo.\n")
        + passwordHelp() + QStringLiteral(" Without PASSWORD: ADDRESS USER COMMAND."));
    parser.addPositionalArgument(QStringLiteral("ADDRESS"), QStringLiteral("host:port, or a dynamic-address account."));
    parser.addPositionalArgument(QStringLiteral("USER"), QStringLiteral("User name."));
    parser.addPositionalArgument(QStringLiteral("PASSWORD"), QStringLiteral("Password, or - (see above)."), QStringLiteral("[PASSWORD]"));
    parser.addPositionalArgument(QStringLiteral("COMMAND"), QStringLiteral("The command, with its parameters."));
    parser.addOption(timeoutOption(0, QStringLiteral("Time-out per phase in milliseconds (default 0: the client's defaults).")));
    parser.addOption(passwordStdinOption());
    QStringList sub = args;
    sub[0] = QStringLiteral("send");
    // Three or four positional arguments are accepted: ADDRESS USER [PASSWORD] COMMAND.
    if (auto stop = parseSubcommand(io, parser, sub, 3, 4))
        return *stop;
    int timeoutMs = 0;
    if (!readTimeout(io, parser, QStringLiteral("send"), &timeoutMs))
        return ExitError;
    const QStringList pos = parser.positionalArguments();
    // COMMAND is always the last argument, so with three arguments pos[2] is the command and no
    // password text is passed to readPassword.
    const QString command = pos.last();
    const std::optional<QString> password =
        readPassword(io, parser, QStringLiteral("send"), pos.size() > 3 ? std::optional(pos[2]) : std::nullopt,
                     QStringLiteral("Password for %1 at %2: ").arg(pos[1], pos[0]));
    if (!password)
        return ExitError;
    const std::optional<QString> fullCommand =
        readCommandSecret(io, command, QStringLiteral("New administrator password for %1 at %2: ").arg(pos[1], pos[0]));
    if (!fullCommand)
        return ExitError;

    // The desktop program's own way: the look-up, the request, and the audit line in the log.
    CommandOptions options;
    options.timeoutMs = timeoutMs;
    options.maxBytes = kLogReplyLimit;
    const CommandDelivery sent = sendCommand(HttpClient::instance(), loginUrl(pos[0], pos[1], *password, *fullCommand), options);
    // An empty URL in the delivery marks a failed dynamic-address look-up.
    if (sent.url.isEmpty())
        return io.fail(QStringLiteral("send: the dynamic address of %1 could not be looked up").arg(pos[0]));
    const HttpResponse &response = sent.response;

    if (wantsJson(parser)) {
        io.writeJson(QJsonObject{{QStringLiteral("status"), response.status},
                                 {QStringLiteral("delivered"), response.delivered},
                                 {QStringLiteral("error"), response.error == QNetworkReply::NoError ? QString() : response.errorText},
                                 {QStringLiteral("reply"), response.text()}});
    } else if (!response.body.isEmpty()) {
        // The reply with its control characters escaped, ended by a line break so that the
        // shell's prompt starts on a line of its own.
        const QString shown = escapeControls(response.text(), true);
        // A reply that already ends in a line break gets none added; an empty body prints nothing
        // at all.
        io.write((shown.endsWith(u'\n') ? shown : shown + u'\n').toUtf8());
    }
    // TLS is checked before the status, as in query, and keyed by the host and port of the URL
    // actually requested.
    if (response.tls != TlsFailure::None) {
        const ServerOrigin origin = originOf(sent.url);
        return certificateFailure(io, QStringLiteral("send"), KnownServers::hostPortKey(origin.host, origin.port),
                                  response.tls);
    }
    // Status 0 means no HTTP reply came, and the network error text says why; any other status
    // except 200 is reported as its number.
    if (response.status == 0)
        return io.fail(QStringLiteral("send: %1: no reply (%2)").arg(pos[0], response.errorText));
    if (response.status != 200)
        return io.fail(QStringLiteral("send: %1: status %2").arg(pos[0]).arg(response.status));
    return ExitOk;
}

} // namespace ksbcc::cli
