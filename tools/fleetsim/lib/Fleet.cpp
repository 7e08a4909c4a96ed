/*
 * Runs the simulated servers and the look-up service, and keeps a bounded log of every request
 * they receive. The look-up service is a local TCP server whose connections go through
 * HttpConnection to lookupReply, which answers from the fixed answers first and from the servers'
 * accounts second. Each request reaches record, which appends it, adds its estimated footprint,
 * and drops the oldest entries until the total fits the budget. stop deletes the servers and the
 * look-up service; start and addServer start the look-up service again when it is missing.
 */
#include "Fleet.h"

#include "HttpConnection.h"
#include "SimServer.h"
#include "StateChanges.h"

#include <QRegularExpression>
#include <QTcpServer>

namespace fleetsim {

namespace {

// What one logged request holds in memory, its blocks' spare room included.
qint64 footprint(const RecordedRequest &r)
{
    // An estimate: the server name is a QString, counted at two bytes per reserved character, and
    // the other fields add their reserved capacity.
    qint64 bytes = qint64(sizeof r) + 2 * r.server.capacity() + r.method.capacity() + r.target.capacity()
        + r.rawHead.capacity() + r.headers.capacity() * qint64(sizeof(HeaderList::value_type));
    for (const auto &h : r.headers)
        bytes += h.first.capacity() + h.second.capacity();
    return bytes;
}

} // namespace

Fleet::Fleet(QObject *parent) : QObject(parent), m_registry(CommandRegistry::standard())
{
    m_clock.start();
    // A failure here leaves m_lookup null, and start or addServer tries again.
    startLookup(nullptr); // lookupUrl() is valid from the start
}

Fleet::~Fleet()
{
    stop();
}

bool Fleet::start(const FleetSpec &description, QString *error)
{
    QString localError;
    QString &err = error ? *error : localError;
    if (!m_lookup && !startLookup(&err))
        return false;
    // Answers from the description go in over earlier ones, so a repeated account takes the new
    // answer.
    for (auto it = description.lookup.begin(); it != description.lookup.end(); ++it)
        m_lookupAnswers.insert(it.key(), it.value());
    // Servers start in description order. The first one that cannot listen stops the loop, and the
    // ones already started stay.
    for (const ServerState &state : description.servers) {
        if (!addServer(state)) {
            err = QStringLiteral("cannot listen for ") + state.name;
            return false;
        }
    }
    return true;
}

void Fleet::stop()
{
    qDeleteAll(m_servers);
    m_servers.clear();
    delete m_lookup;
    m_lookup = nullptr;
}

SimServer *Fleet::addServer(const ServerState &state, quint16 port)
{
    if (!m_lookup && !startLookup(nullptr))
        return nullptr;
    ServerState named = state;
    if (named.name.isEmpty())
        named.name = QStringLiteral("server") + QString::number(m_servers.size() + 1);
    auto *server = new SimServer(*this, named, this);
    if (!server->start(port)) {
        delete server;
        return nullptr;
    }
    m_servers.append(server);
    // A non-empty schedule gets a ServerSchedule, whose changes are forwarded as the fleet's
    // `changed` signal.
    if (!named.schedule.isEmpty())
        connect(new ServerSchedule(*server), &ServerSchedule::changed, this, &Fleet::changed);
    return server;
}

SimServer *Fleet::server(const QString &name) const
{
    // The first server with that name wins; no match gives null.
    for (SimServer *s : m_servers) {
        if (s->state().name == name)
            return s;
    }
    return nullptr;
}

quint16 Fleet::lookupPort() const
{
    return m_lookup ? m_lookup->serverPort() : 0;
}

QString Fleet::lookupUrl() const
{
    return QStringLiteral("http://127.0.0.1:") + QString::number(lookupPort()) + QStringLiteral("/lookup");
}

void Fleet::setLookupAnswer(const QString &account, int status, const QString &reply)
{
    m_lookupAnswers.insert(account, {status, reply});
}

QList<RecordedRequest> Fleet::requestsTo(const QString &serverName) const
{
    QList<RecordedRequest> out;
    for (const RecordedRequest &r : m_requests) {
        if (r.server == serverName)
            out.append(r);
    }
    return out;
}

void Fleet::setRecordBudget(qint64 bytes)
{
    m_recordBudget = qMax<qint64>(0, bytes);
    trimRecord();
}

void Fleet::clearRequests()
{
    m_requests.clear();
    m_recordedBytes = 0;
}

void Fleet::record(const RecordedRequest &request)
{
    m_requests.append(request);
    // The signal is emitted after trimming, so even with a budget of 0 listeners see every
    // request.
    m_recordedBytes += footprint(request);
    trimRecord();
    emit requestReceived(request);
}

void Fleet::trimRecord()
{
    // Drops the oldest requests first, subtracting the same footprint that record added for each.
    while (m_recordedBytes > m_recordBudget && !m_requests.isEmpty())
        m_recordedBytes -= footprint(m_requests.takeFirst());
}

bool Fleet::startLookup(QString *error)
{
    m_lookup = new QTcpServer(this);
    if (!m_lookup->listen(QHostAddress::LocalHost, 0)) {
        if (error)
            *error = QStringLiteral("cannot listen for the look-up service");
        delete m_lookup;
        m_lookup = nullptr;
        return false;
    }
    connect(m_lookup, &QTcpServer::pendingConnectionAvailable, this, [this] {
        while (QTcpSocket *socket = m_lookup->nextPendingConnection()) {
            new HttpConnection(socket, QStringLiteral("lookup"), &m_clock,
                               [this](RecordedRequest &r) {
                                   SimReply reply = lookupReply(r);
                                   // Every answer gets the configured look-up latency added on top
                                   // of the latency the reply already carries.
                                   reply.latencyMs += m_lookupLatencyMs;
                                   return reply;
                               },
                               m_lookup);
        }
    });
    return true;
}

// GET <any path>?op=ksbviewer&account=<account>: the account's address as plain text.
SimReply Fleet::lookupReply(RecordedRequest &request)
{
    // Look-up requests go into the same log as the servers' requests.
    record(request);
    const QByteArray &target = request.target;
    const qsizetype q = target.indexOf('?');
    QByteArray op, account;
    if (q >= 0) {
        // Only the op and account pairs are read. The account is percent-decoded; op is compared
        // as sent.
        for (const QByteArray &pair : target.mid(q + 1).split('&')) {
            if (pair.startsWith("op="))
                op = pair.mid(3);
            else if (pair.startsWith("account="))
                account = QByteArray::fromPercentEncoding(pair.mid(8));
        }
    }
    if (op != "ksbviewer")
        return SimReply::text(400, "bad request");
    const QString name = QString::fromLatin1(account);
    auto fixed = m_lookupAnswers.constFind(name);
    if (fixed != m_lookupAnswers.constEnd()) {
        QString reply = fixed->reply;
        static const QRegularExpression portToken(QStringLiteral("\\{port:([^}]*)\\}"));
        QRegularExpressionMatch m;
        while ((m = portToken.match(reply)).hasMatch()) {
            const SimServer *s = server(m.captured(1));
            reply.replace(m.capturedStart(), m.capturedLength(),
                          s ? QString::number(s->port()) : QStringLiteral("0"));
        }
        return SimReply::text(fixed->status, reply.toLatin1());
    }
    for (const SimServer *s : m_servers) {
        // Without a fixed answer, the first server whose non-empty account matches
        // case-insensitively answers with its own address.
        if (!s->state().account.isEmpty() && s->state().account.compare(name, Qt::CaseInsensitive) == 0)
            return SimReply::text(200, "http://" + s->address().toLatin1() + "/\r\n");
    }
    return SimReply::text(404, "unknown account");
}

} // namespace fleetsim
