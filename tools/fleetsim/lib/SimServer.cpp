/*
 * Runs one simulated server. start opens a plain or TLS listener on the fleet's address and hands
 * each accepted socket to an HttpConnection that calls back into respond. respond records the
 * request, routes it by target to a CommandRegistry handler working on this server's ServerState,
 * adds Date and Server headers, and passes the reply through applyFailure. Under Refuse, a bound
 * but non-listening raw socket in m_heldPort keeps the port number instead. setFailure and
 * changeCertificate move between these set-ups by restarting on the same port.
 */
#include "SimServer.h"

#include "CommandRegistry.h"
#include "Fleet.h"
#include "HttpConnection.h"

#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTcpServer>
#include <QTimeZone>

#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace fleetsim {

// Every command on the /secure/ and /$openlogin/ routes must start with this marker, and it is cut
// off before the registry lookup.
static const QByteArray kCommandPrefix = "kws_sorbelin$";

SimServer::SimServer(Fleet &fleet, const ServerState &state, QObject *parent)
    : QObject(parent), m_fleet(fleet), m_state(state)
{
}

SimServer::~SimServer()
{
    releasePort();
}

// A socket bound to the port but not listening: connections are refused, and no other program
// can take the number meanwhile (tests running side by side would otherwise answer for us).
static int holdPort(const QHostAddress &address, quint16 port)
{
    const bool v6 = address.protocol() == QAbstractSocket::IPv6Protocol;
    const int fd = ::socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_storage storage;
    // Zeroed first, so the fields not set below, such as the IPv6 flow info and scope id, are zero
    // when bound.
    std::memset(&storage, 0, sizeof storage);
    socklen_t length = 0;
    if (v6) {
        auto *in6 = reinterpret_cast<sockaddr_in6 *>(&storage);
        in6->sin6_family = AF_INET6;
        in6->sin6_port = htons(port);
        const Q_IPV6ADDR bytes = address.toIPv6Address();
        std::memcpy(&in6->sin6_addr, bytes.c, sizeof bytes.c);
        length = sizeof *in6;
    } else {
        auto *in4 = reinterpret_cast<sockaddr_in *>(&storage);
        in4->sin_family = AF_INET;
        in4->sin_port = htons(port);
        in4->sin_addr.s_addr = htonl(address.toIPv4Address());
        length = sizeof *in4;
    }
    // Returns -1 when socket or bind fails; the caller stores that value, so the number is then
    // not held.
    if (::bind(fd, reinterpret_cast<sockaddr *>(&storage), length) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void SimServer::releasePort()
{
    if (m_heldPort >= 0) {
        ::close(m_heldPort);
        m_heldPort = -1;
    }
}

// The server's own TLS set-up from PEM files; false when either does not load.
static bool tlsConfiguration(const ServerState &state, QSslConfiguration *config)
{
    QFile certFile(state.tlsCertificateFile);
    QFile keyFile(state.tlsKeyFile);
    if (!certFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly))
        return false;
    const QList<QSslCertificate> chain = QSslCertificate::fromData(certFile.readAll(), QSsl::Pem);
    // EC is tried first, then RSA; seek(0) is needed because the first readAll left the file at
    // its end.
    QSslKey key(keyFile.readAll(), QSsl::Ec, QSsl::Pem);
    if (key.isNull()) {
        keyFile.seek(0);
        key = QSslKey(keyFile.readAll(), QSsl::Rsa, QSsl::Pem);
    }
    if (chain.isEmpty() || key.isNull())
        return false;
    *config = QSslConfiguration::defaultConfiguration();
    config->setLocalCertificateChain(chain);
    config->setPrivateKey(key);
    config->setPeerVerifyMode(QSslSocket::VerifyNone);
    return true;
}

bool SimServer::start(quint16 port)
{
    // stop first closes any earlier listener and the held Refuse socket, so the same number can be
    // listened on again.
    stop();
    if (isHttps()) {
        QSslConfiguration config;
        if (!tlsConfiguration(m_state, &config))
            return false;
        auto *tls = new QSslServer(this);
        tls->setSslConfiguration(config);
        m_listener = tls;
    } else {
        m_listener = new QTcpServer(this);
    }
    // QTcpServer stops accepting once this many connections wait untaken, so the high limit lets
    // many clients connect together.
    m_listener->setMaxPendingConnections(1024);
    if (!m_listener->listen(m_fleet.listenAddress(), port)) {
        delete m_listener;
        m_listener = nullptr;
        return false;
    }
    m_port = m_listener->serverPort();
    // The listener is opened first to get or check the number, then closed while a bound socket
    // keeps the number taken; m_listener stays set, so stop deletes it later.
    if (m_state.failure == Failure::Refuse) {
        // Keep the number, close the door: connections are refused.
        m_listener->close();
        m_heldPort = holdPort(m_fleet.listenAddress(), m_port);
        return true;
    }
    // The loop drains every waiting socket on each signal. Each HttpConnection is a child of this
    // server, which is how changeCertificate and setFailure find and drop them.
    connect(m_listener, &QTcpServer::pendingConnectionAvailable, this, [this] {
        while (QTcpSocket *socket = m_listener->nextPendingConnection()) {
            new HttpConnection(socket, m_state.name, &m_fleet.clock(),
                               [this](RecordedRequest &r) { return respond(r); }, this);
        }
    });
    return true;
}

void SimServer::stop()
{
    releasePort();
    if (m_listener) {
        m_listener->close();
        delete m_listener;
        m_listener = nullptr;
    }
    // Open connections are children of this object and end with it or with their peers.
}

bool SimServer::changeCertificate(const QString &certificateFile, const QString &keyFile)
{
    // start reads these through isHttps and tlsConfiguration; an empty certificate path turns the
    // server back to plain HTTP.
    m_state.tlsCertificateFile = certificateFile;
    m_state.tlsKeyFile = keyFile;
    for (HttpConnection *connection : findChildren<HttpConnection *>(Qt::FindDirectChildrenOnly))
        connection->deleteLater();
    // Keeps the number clients already know; when the new files do not load, start returns false
    // and the server is left stopped.
    return start(m_port);
}

QString SimServer::address() const
{
    return m_fleet.hostText() + u':' + QString::number(m_port);
}

bool SimServer::setFailure(Failure failure)
{
    // Only moves into or out of Refuse touch sockets; any other change takes effect on the next
    // reply, through applyFailure.
    const Failure before = m_state.failure;
    m_state.failure = failure;
    if (failure == Failure::Refuse && before != Failure::Refuse) {
        if (m_listener)
            m_listener->close();
        // The listener is closed but kept, and a bound socket keeps the number taken while
        // connections are refused.
        m_heldPort = holdPort(m_fleet.listenAddress(), m_port);
        for (HttpConnection *connection : findChildren<HttpConnection *>(Qt::FindDirectChildrenOnly))
            connection->deleteLater();
        return true;
    }
    if (before == Failure::Refuse && failure != Failure::Refuse)
        return start(m_port); // lets the held number go first
    return true;
}

QString SimServer::streamBase(const Camera &camera) const
{
    if (!camera.streamBase.isEmpty())
        return camera.streamBase;
    return (isHttps() ? QStringLiteral("https://") : QStringLiteral("http://")) + m_fleet.hostText() + u':'
        + QString::number(m_port) + QStringLiteral("/live/")
        + QString::number(camera.device);
}

QByteArray SimServer::statusBody() const
{
    const ServerState &s = m_state;
    QStringList lines;
    // A fixed first line comes first, then KEY:value lines. The keyed fields are sent even when
    // empty; AES, CST and ADM appear only when set.
    lines << QStringLiteral("ROZIDOZID");
    auto keyed = [&lines](const char *key, const QString &value) {
        lines << QLatin1String(key) + value;
    };
    keyed("SYN:", s.systemName);
    keyed("SNM:", s.model);
    keyed("SVR:", s.version);
    keyed("CPU:", s.cpu);
    keyed("RAM:", s.ram);
    keyed("AME:", s.availableMemory);
    keyed("CPN:", s.processor);
    keyed("CPS:", s.processorSpeed);
    keyed("UPS:", s.ups);
    if (s.armed)
        lines << QStringLiteral("AES:1");
    if (s.exitAllowed)
        lines << QStringLiteral("CST:1");
    if (s.admin)
        lines << QStringLiteral("ADM:1");
    const QChar tab(u'\t');
    for (const Camera &c : s.cameras)
        lines << QStringLiteral("CAM:") + QString::number(c.device) + tab + c.name + tab + streamBase(c);
    for (const Point &a : s.alerts)
        lines << QStringLiteral("ALT:") + a.id + tab + a.name;
    for (const Point &i : s.inputs)
        lines << QStringLiteral("HWI:") + i.id + tab + i.name + tab + i.state;
    for (const Point &o : s.outputs)
        lines << QStringLiteral("HWO:") + o.id + tab + o.name + tab + o.state;
    lines << s.extraLines;
    // Servers speak a single-byte code page; Latin-1 covers what the fleet files use.
    return (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n\r\n")).toLatin1();
}

bool SimServer::basicAuthOk(const QByteArray &authorization, QString *user, QString *password) const
{
    const QByteArray value = authorization.trimmed();
    if (!value.left(6).toLower().startsWith("basic "))
        return false;
    // The decoded text is split at its first colon, so a password may hold colons; a value with no
    // colon fails.
    const QByteArray decoded = QByteArray::fromBase64(value.mid(6).trimmed());
    const qsizetype colon = decoded.indexOf(':');
    if (colon < 0)
        return false;
    *user = QString::fromLatin1(decoded.left(colon));
    *password = QString::fromLatin1(decoded.mid(colon + 1));
    return *user == m_state.user && *password == m_state.password;
}

static SimReply unauthorized()
{
    SimReply reply = SimReply::text(401, "401 Unauthorized");
    reply.addHeader("WWW-Authenticate", "Basic realm=\"server\"");
    return reply;
}

SimReply SimServer::respond(RecordedRequest &request)
{
    // Requests are recorded before routing, so rejected ones and ones answered by a failure mode
    // are recorded too.
    m_fleet.record(request);
    SimReply reply;
    const QByteArray &target = request.target;
    const CommandRegistry &registry = m_fleet.registry();
    // When both credentials are empty the server is open, and the two command routes then skip the
    // check.
    const bool open = m_state.user.isEmpty() && m_state.password.isEmpty();

    if (m_state.failure == Failure::Unauthorized) {
        reply = unauthorized();
    } else if (target.startsWith(QByteArray("/secure/" + kCommandPrefix))) {
        QString user, password;
        const bool hasAuth = request.hasHeader("Authorization");
        // A closed server answers 401 when the header is missing or wrong; an open server never
        // calls basicAuthOk.
        if (!open && !(hasAuth && basicAuthOk(request.header("Authorization"), &user, &password))) {
            reply = unauthorized();
        } else {
            CommandContext context{*this, m_state, request,
                                   target.mid(8 + kCommandPrefix.size()), true, user, password};
            const CommandHandler *handler = registry.findCommand(context.command);
            reply = handler ? (*handler)(context) : SimReply::text(404, "unknown command");
        }
    } else if (target.startsWith("/$openlogin/")) {
        // /$openlogin/<user>/<password>/kws_sorbelin$<command>; the command may hold "/".
        const QByteArray rest = target.mid(12);
        // Example: rest "admin/p%2Fw/<prefix>ksbviewer" gives slash1 5, slash2 11, user "admin"
        // and, after percent decoding, password "p/w". Only the first two slashes split, so the
        // command keeps any later ones.
        const qsizetype slash1 = rest.indexOf('/');
        const qsizetype slash2 = slash1 < 0 ? -1 : rest.indexOf('/', slash1 + 1);
        const QByteArray tail = slash2 < 0 ? QByteArray() : rest.mid(slash2 + 1);
        if (slash2 < 0 || !tail.startsWith(kCommandPrefix)) {
            reply = SimReply::text(404, "not found");
        } else {
            const QString user = QString::fromLatin1(QByteArray::fromPercentEncoding(rest.left(slash1)));
            const QString password = QString::fromLatin1(
                QByteArray::fromPercentEncoding(rest.mid(slash1 + 1, slash2 - slash1 - 1)));
            if (!open && (user != m_state.user || password != m_state.password)) {
                reply = unauthorized();
            } else {
                CommandContext context{*this, m_state, request,
                                       tail.mid(kCommandPrefix.size()), false, user, password};
                const CommandHandler *handler = registry.findCommand(context.command);
                reply = handler ? (*handler)(context) : SimReply::text(404, "unknown command");
            }
        }
    } else if (const CommandHandler *handler = registry.findPath(target)) {
        CommandContext context{*this, m_state, request, target, false, QString(), QString()};
        reply = (*handler)(context);
    } else {
        reply = SimReply::text(404, "not found");
    }

    bool hasDate = false, hasServer = false;
    for (const auto &h : reply.headers) {
        hasDate = hasDate || h.first.compare("Date", Qt::CaseInsensitive) == 0;
        hasServer = hasServer || h.first.compare("Server", Qt::CaseInsensitive) == 0;
    }
    if (!hasDate) {
        // A fixed state.date makes replies repeatable; otherwise the current UTC time is used in
        // HTTP date form, with the C locale keeping day and month names in English.
        const QString date = !m_state.date.isEmpty() ? m_state.date
            : QLocale::c().toString(QDateTime::currentDateTimeUtc(),
                                    QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'"));
        reply.addHeader("Date", date.toLatin1());
    }
    if (!hasServer && !m_state.serverHeader.isEmpty())
        reply.addHeader("Server", m_state.serverHeader.toLatin1());
    return applyFailure(reply);
}

SimReply SimServer::applyFailure(SimReply reply) const
{
    reply.latencyMs += m_state.latencyMs;
    switch (m_state.failure) {
    // Refuse and Unauthorized act before a reply exists (by closing the port, and in respond), so
    // delivery stays normal.
    case Failure::None:
    case Failure::Refuse:
    case Failure::Unauthorized:
        break;
    // The other modes keep the content and change only how HttpConnection sends it, copying the
    // drip interval or huge size from the state.
    case Failure::Hang: reply.delivery = Delivery::Hang; break;
    case Failure::Garbage: reply.delivery = Delivery::Garbage; break;
    case Failure::Cut: reply.delivery = Delivery::Cut; break;
    case Failure::Drip:
        reply.delivery = Delivery::Drip;
        reply.dripIntervalMs = m_state.dripIntervalMs;
        break;
    case Failure::DripBody:
        reply.delivery = Delivery::DripBody;
        reply.dripIntervalMs = m_state.dripIntervalMs;
        break;
    case Failure::HugeBody:
        reply.delivery = Delivery::HugeBody;
        reply.hugeBytes = m_state.hugeBytes;
        break;
    case Failure::HugeHeaders:
        reply.delivery = Delivery::HugeHeaders;
        reply.hugeBytes = m_state.hugeBytes;
        break;
    case Failure::RedirectLoop:
        // Replaces the handler's reply whole, including its latency and the Date and Server
        // headers just added, and points back at this server's /loop.
        reply = SimReply::text(302, "again");
        reply.addHeader("Location", QByteArray("http://" + m_fleet.hostText().toLatin1() + ':' + QByteArray::number(m_port) + "/loop"));
        reply.latencyMs = m_state.latencyMs;
        break;
    }
    return reply;
}

} // namespace fleetsim
