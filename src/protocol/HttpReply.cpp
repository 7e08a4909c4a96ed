#include "protocol/HttpReply.h"

#include "protocol/CurlMulti.h"
#include "support/Codepage.h"

#include <QTimer>

#include <cerrno>
#include <limits>
#include <utility>

namespace ksbcc {

namespace {

constexpr long kMaxRedirects = 5;
// A connection idle for longer is not reused: the server may be closing it just then, and a
// request lost that way cannot be sent again (it may have been a command).
constexpr long kReuseIdleSeconds = 5;
// Curl refuses larger header blocks by itself (with errors that do not say why); ours is the
// bound that speaks first.
constexpr qint64 kHeaderBlockLimit = 256 * 1024;
// Room taken at once for an announced body; a larger one grows as it comes.
constexpr curl_off_t kReserveLimit = 4 * 1024 * 1024;

struct ErrorOf {
    QNetworkReply::NetworkError error;
    QString text;
};

// The codes Qt's own HTTP client used for these statuses; callers and users know them.
QNetworkReply::NetworkError statusError(int status)
{
    switch (status) {
    case 400: return QNetworkReply::ProtocolInvalidOperationError;
    case 401: return QNetworkReply::AuthenticationRequiredError;
    case 403: return QNetworkReply::ContentAccessDenied;
    case 404: return QNetworkReply::ContentNotFoundError;
    case 405: return QNetworkReply::ContentOperationNotPermittedError;
    case 407: return QNetworkReply::ProxyAuthenticationRequiredError;
    case 409: return QNetworkReply::ContentConflictError;
    case 410: return QNetworkReply::ContentGoneError;
    case 418: return QNetworkReply::ProtocolInvalidOperationError;
    case 500: return QNetworkReply::InternalServerError;
    case 501: return QNetworkReply::OperationNotImplementedError;
    case 503: return QNetworkReply::ServiceUnavailableError;
    default:
        if (status > 500)
            return QNetworkReply::UnknownServerError;
        if (status >= 400)
            return QNetworkReply::UnknownContentError;
        return QNetworkReply::NoError;
    }
}

ErrorOf curlError(CURLcode code, long osErrno, const char *detail)
{
    const QString said = *detail ? QString::fromLocal8Bit(detail) : QString::fromLatin1(curl_easy_strerror(code));
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
        return {QNetworkReply::HostNotFoundError, QStringLiteral("Host not found")};
    case CURLE_COULDNT_CONNECT:
        if (osErrno == ECONNREFUSED)
            return {QNetworkReply::ConnectionRefusedError, QStringLiteral("Connection refused")};
        if (osErrno == ETIMEDOUT)
            return {QNetworkReply::TimeoutError, QStringLiteral("timed out")};
        return {QNetworkReply::UnknownNetworkError, said};
    case CURLE_OPERATION_TIMEDOUT:
        return {QNetworkReply::TimeoutError, QStringLiteral("timed out")};
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
        return {QNetworkReply::RemoteHostClosedError, QStringLiteral("the server closed the connection before the reply was complete")};
    case CURLE_OUT_OF_MEMORY: // a single header line past curl's own bound
        return {QNetworkReply::UnknownContentError, QStringLiteral("reply too large")};
    case CURLE_TOO_MANY_REDIRECTS:
        return {QNetworkReply::TooManyRedirectsError, QStringLiteral("too many redirects")};
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
        return {QNetworkReply::SslHandshakeFailedError, said};
    case CURLE_UNSUPPORTED_PROTOCOL: // also an answer that is not HTTP at all
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_BAD_CONTENT_ENCODING:
        return {QNetworkReply::ProtocolFailure, QStringLiteral("the reply is not valid HTTP")};
    case CURLE_URL_MALFORMAT:
        return {QNetworkReply::ProtocolInvalidOperationError, QStringLiteral("invalid URL")};
    case CURLE_ABORTED_BY_CALLBACK:
        return {QNetworkReply::OperationCanceledError, QStringLiteral("aborted")};
    default:
        return {QNetworkReply::UnknownNetworkError, said};
    }
}

// Certificates are checked against the system's authorities ($KSBCC_CA_FILE instead, for a
// site's own authority or a test's). A server whose certificate the operator accepted is
// checked by its key alone: a changed key fails the handshake, before anything is sent.
void setTlsOptions(CURL *easy, const QByteArray &keyPin)
{
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    const QByteArray authorities = qgetenv("KSBCC_CA_FILE");
    if (!authorities.isEmpty())
        curl_easy_setopt(easy, CURLOPT_CAINFO, authorities.constData());
    if (!keyPin.isEmpty()) {
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 0L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 0L);
        curl_easy_setopt(easy, CURLOPT_PINNEDPUBLICKEY, keyPin.constData());
    }
}

} // namespace

// The part of a reply that curl calls back while the transfer runs. Callbacks only record:
// they never call into curl or emit anything.
class HttpTransfer final : public CurlTransfer
{
public:
    HttpTransfer(HttpReply *reply, CURL *easy, qint64 maxBytes) : reply(reply), easy(easy), maxBytes(maxBytes) {}
    ~HttpTransfer() { curl_slist_free_all(headers); }

    void transferDone(CURLcode code) override { reply->transferDone(code); }
    void transferBegins() override
    {
        touch(); // a wait in the queue is no part of the connect phase
        beganMs = lastActivityMs;
        reply->armTimer();
    }

    static size_t onHeader(char *data, size_t size, size_t count, void *self);
    static size_t onBody(char *data, size_t size, size_t count, void *self);
    static int onPrereq(void *self, char *, char *, int, int);

    void touch() { lastActivityMs = reply->now(); }
    void received(size_t n)
    {
        touch();
        gotReply = true;
        receivedBytes += qint64(n);
        if (windowStartMs < 0) {
            // The reply has begun: from now on it must keep its pace.
            windowStartMs = lastActivityMs;
            reply->armTimer();
        }
    }
    size_t tooLarge()
    {
        pastBound = true;
        ownError = QNetworkReply::UnknownContentError;
        ownErrorText = QStringLiteral("reply too large");
        return 0; // any other count than given ends the transfer
    }

    HttpReply *reply;
    CURL *easy;
    curl_slist *headers = nullptr;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    qint64 maxBytes;
    QByteArray block;           // "Name: value" CR LF per header of the latest response
    QByteArray body;
    qint64 trailerBytes = 0;    // trailer lines after a chunked body, counted, not kept
    int status = 0;
    qint64 lastActivityMs = 0;  // the latest byte, or the start of the current phase
    qint64 beganMs = -1;        // when the transfer left the queue; -1 until then
    qint64 receivedBytes = 0;   // header lines and body, over every response
    qint64 windowStartMs = -1;  // the current rate window; -1 until the first byte
    qint64 windowStartBytes = 0;
    bool connected = false;     // a connection carries the request: waits are for data now
    bool headersDone = false;
    bool gotReply = false;
    bool https = false;
    bool pastBound = false;
    int attempts = 0;           // requests curl was about to send (one per redirect)
    bool statusInAttempt = false;
    QNetworkReply::NetworkError ownError = QNetworkReply::NoError;
    QString ownErrorText;
};

size_t HttpTransfer::onHeader(char *data, size_t size, size_t count, void *self)
{
    auto *t = static_cast<HttpTransfer *>(self);
    const size_t n = size * count;
    t->received(n);
    QByteArrayView line(data, qsizetype(n));
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    if (line.startsWith("HTTP/")) {
        // A new response: an interim one, or the next after a redirect. Only the last counts.
        t->block.clear();
        t->body.clear();
        t->trailerBytes = 0;
        t->headersDone = false;
        t->statusInAttempt = true;
        const qsizetype blank = line.indexOf(' ');
        t->status = blank < 0 ? 0 : line.sliced(blank + 1, qMin<qsizetype>(3, line.size() - blank - 1)).toInt();
        return n;
    }
    if (t->headersDone) {
        // Trailers after a chunked body: not kept, but bytes of the reply all the same.
        t->trailerBytes += qint64(n);
        if (t->block.size() + t->body.size() + t->trailerBytes > t->maxBytes)
            return t->tooLarge();
        return n;
    }
    if (line.isEmpty()) {
        t->headersDone = true;
        curl_off_t announced = -1;
        curl_easy_getinfo(t->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
        const bool redirect = t->status >= 300 && t->status < 400; // its body is skipped
        if (announced > 0 && t->status >= 200 && !redirect) {
            if (t->block.size() + announced > t->maxBytes)
                return t->tooLarge();
            t->body.reserve(qsizetype(qMin<curl_off_t>(announced, kReserveLimit)));
        }
        return n;
    }
    if ((line.startsWith(' ') || line.startsWith('\t')) && !t->block.isEmpty()) {
        // A folded line continues the previous header's value.
        t->block.chop(2);
        t->block.append(' ').append(line.trimmed()).append("\r\n");
    } else {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0) {
            t->block.append(line.first(colon)).append(": ").append(line.sliced(colon + 1).trimmed()).append("\r\n");
        }
    }
    if (t->block.size() > qMin(t->maxBytes, kHeaderBlockLimit))
        return t->tooLarge();
    return n;
}

size_t HttpTransfer::onBody(char *data, size_t size, size_t count, void *self)
{
    auto *t = static_cast<HttpTransfer *>(self);
    const size_t n = size * count;
    t->received(n);
    if (t->block.size() + t->body.size() + qint64(n) > t->maxBytes)
        return t->tooLarge();
    t->body.append(data, qsizetype(n));
    return n;
}

int HttpTransfer::onPrereq(void *self, char *, char *, int, int)
{
    auto *t = static_cast<HttpTransfer *>(self);
    if (t->attempts > 0 && !t->statusInAttempt) {
        // Curl sends a request again on a new connection when a reused one closed without a
        // byte of reply. The server may have acted on it all the same (a command): no retry.
        t->ownError = QNetworkReply::RemoteHostClosedError;
        t->ownErrorText = QStringLiteral("the server closed the connection before the reply was complete");
        return CURL_PREREQFUNC_ABORT;
    }
    if (t->attempts > 0 && t->https) {
        char *scheme = nullptr;
        curl_easy_getinfo(t->easy, CURLINFO_SCHEME, &scheme);
        if (scheme && qstricmp(scheme, "https") != 0) {
            t->ownError = QNetworkReply::InsecureRedirectError;
            t->ownErrorText = QStringLiteral("redirected from https to plain http");
            return CURL_PREREQFUNC_ABORT;
        }
    }
    ++t->attempts;
    t->statusInAttempt = false;
    t->connected = true;
    t->touch();
    t->reply->armTimer(); // the wait for data may end sooner than the connect phase would
    return CURL_PREREQFUNC_OK;
}

HttpReply::HttpReply(CurlMulti *multi, std::shared_ptr<DeadlineSchedule> deadlines, const QByteArray &url,
                     bool https, const QByteArray &keyPin, size_t route, int files, const HttpRequest &request,
                     const MinimumRate &rate, QObject *parent)
    : QObject(parent), m_multi(multi), m_deadlines(std::move(deadlines)), m_rate(rate)
{
    m_connectMs = request.timeoutMs > 0 ? request.timeoutMs : kDefaultConnectTimeoutMs;
    m_idleMs = request.timeoutMs > 0 ? request.timeoutMs : kDefaultIdleTimeoutMs;
    m_totalMs = qMax(0, request.totalTimeoutMs);

    CURL *easy = multi->takeEasy();
    auto *t = new HttpTransfer(this, easy, request.maxBytes);
    m_transfer = t;
    t->https = https;
    for (const auto &header : request.headers) {
        // "Name;" is curl's way of sending a header with an empty value.
        QByteArray line = header.first;
        if (header.second.isEmpty())
            line.append(';');
        else
            line.append(": ").append(header.second);
        t->headers = curl_slist_append(t->headers, line.constData());
    }
    curl_easy_setopt(easy, CURLOPT_URL, url.constData());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_PATH_AS_IS, 1L); // the path goes as the program built it
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, t->headers);
    curl_easy_setopt(easy, CURLOPT_PROXY, ""); // servers are reached directly, whatever the environment says
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(easy, CURLOPT_MAXAGE_CONN, kReuseIdleSeconds);
    // No name cache: curl scans all of it on every look-up, which with thousands of servers costs
    // more than the look-up; a name is looked up afresh for each connection, so a server whose
    // address changed is found at its new one.
    curl_easy_setopt(easy, CURLOPT_DNS_CACHE_TIMEOUT, 0L);
    curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, request.keepConnection ? 0L : 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, long(m_connectMs));
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t->errorBuffer);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &HttpTransfer::onHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, t);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &HttpTransfer::onBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, t);
    curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, &HttpTransfer::onPrereq);
    if (https)
        setTlsOptions(easy, keyPin);
    curl_easy_setopt(easy, CURLOPT_PREREQDATA, t);
    if (request.receiveBufferBytes > 0)
        curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, long(request.receiveBufferBytes));
    multi->start(easy, t, route, files); // arms the timer when the transfer begins
}

HttpReply::HttpReply(const QString &errorText, QObject *parent) : QObject(parent)
{
    m_response.error = QNetworkReply::ProtocolInvalidOperationError;
    m_response.errorText = errorText;
    QTimer::singleShot(0, this, [this] {
        m_finished = true;
        emit finished();
    });
}

HttpReply::~HttpReply()
{
    release();
}

void HttpReply::abort()
{
    fail(QNetworkReply::OperationCanceledError, QStringLiteral("aborted"));
}

qint64 HttpReply::phaseEnd() const
{
    // Each phase (connecting, every wait for more data) gets the whole time-out.
    return m_transfer->lastActivityMs + (m_transfer->connected ? m_idleMs : m_connectMs);
}

qint64 HttpReply::windowEnd() const
{
    // The phase restarts with every byte, so a server dripping its reply could hold the request
    // for ever: the rate window bounds it. Without a window (or before the reply begins) never.
    if (m_rate.bytes <= 0 || m_rate.windowMs <= 0 || m_transfer->windowStartMs < 0)
        return std::numeric_limits<qint64>::max();
    return m_transfer->windowStartMs + m_rate.windowMs;
}

qint64 HttpReply::totalEnd() const
{
    if (m_totalMs <= 0 || m_transfer->beganMs < 0)
        return std::numeric_limits<qint64>::max();
    return m_transfer->beganMs + m_totalMs;
}

void HttpReply::armTimer()
{
    if (!m_transfer)
        return;
    const qint64 due = qMin(qMin(phaseEnd(), windowEnd()), totalEnd());
    // A deadline due sooner stays: it finds the end moved and is set again. Every byte moves the
    // phase's end; a move in the schedule for each would cost more than the few early wakes.
    if (m_deadlines->isSet(this) && m_deadlines->due(this) <= due)
        return;
    m_deadlines->set(this, due);
}

void HttpReply::deadlineReached()
{
    HttpTransfer *t = m_transfer;
    if (!t)
        return;
    const qint64 now = this->now();
    if (now >= phaseEnd()) {
        fail(QNetworkReply::TimeoutError, QStringLiteral("timed out"));
        return;
    }
    if (now >= totalEnd()) {
        // Silent all along, it is an ordinary time-out of its phase; otherwise the reply dragged.
        if (t->gotReply)
            m_response.timeout = HttpTimeout::TooSlow;
        fail(QNetworkReply::TimeoutError, t->gotReply ? QStringLiteral("timed out: the reply came too slowly")
                                                      : QStringLiteral("timed out"));
        return;
    }
    if (now >= windowEnd()) {
        if (t->receivedBytes - t->windowStartBytes < m_rate.bytes) {
            m_response.timeout = HttpTimeout::TooSlow;
            fail(QNetworkReply::TimeoutError, QStringLiteral("timed out: the reply came too slowly"));
            return;
        }
        t->windowStartMs = now;
        t->windowStartBytes = t->receivedBytes;
    }
    armTimer();
}

void HttpReply::collect()
{
    HttpTransfer *t = m_transfer;
    long requestBytes = 0;
    curl_easy_getinfo(t->easy, CURLINFO_REQUEST_SIZE, &requestBytes);
    m_sent = requestBytes > 0;
    m_gotReply = t->gotReply;
    m_connected = t->connected;
    m_response.status = t->status;
    m_response.headerBlock = fromSingleByte(t->block); // the servers' code page, as for bodies
    m_response.body = std::move(t->body);
    m_response.tooLarge = t->pastBound;
    m_response.elapsedMs = t->beganMs < 0 ? 0 : now() - t->beganMs;
}

void HttpReply::transferDone(int curlCode)
{
    if (m_finished || !m_transfer)
        return;
    const auto code = CURLcode(curlCode);
    collect();
    HttpTransfer *t = m_transfer;
    if (t->ownError != QNetworkReply::NoError) {
        m_response.error = t->ownError;
        m_response.errorText = t->ownErrorText;
    } else if (code != CURLE_OK) {
        long osErrno = 0;
        curl_easy_getinfo(t->easy, CURLINFO_OS_ERRNO, &osErrno);
        const ErrorOf e = curlError(code, osErrno, t->errorBuffer);
        m_response.error = e.error;
        m_response.errorText = e.text;
        m_response.tooLarge = code == CURLE_OUT_OF_MEMORY;
        if (code == CURLE_PEER_FAILED_VERIFICATION)
            m_response.tls = TlsFailure::Untrusted;
        else if (code == CURLE_SSL_PINNEDPUBKEYNOTMATCH)
            m_response.tls = TlsFailure::Changed;
    } else {
        m_response.error = statusError(m_response.status);
        if (m_response.error != QNetworkReply::NoError)
            m_response.errorText = QStringLiteral("server replied: HTTP ") + QString::number(m_response.status);
    }
    release();
    complete();
}

void HttpReply::release()
{
    HttpTransfer *t = std::exchange(m_transfer, nullptr);
    if (!t)
        return;
    m_deadlines->clear(this);
    if (m_multi)
        m_multi->stop(t->easy);
    delete t;
}

void HttpReply::fail(QNetworkReply::NetworkError error, const QString &text)
{
    if (m_finished)
        return;
    if (m_transfer && m_multi)
        collect();
    release();
    m_response.error = error;
    m_response.errorText = text;
    complete();
}

void HttpReply::complete()
{
    if (m_response.error == QNetworkReply::TimeoutError && m_response.timeout == HttpTimeout::None)
        m_response.timeout = !m_connected ? HttpTimeout::Connect : !m_gotReply ? HttpTimeout::Reply : HttpTimeout::Stalled;
    const int s = m_response.status;
    const bool refusedCredentials = s == 401 || s == 403;
    const bool silent = m_response.error == QNetworkReply::TimeoutError
        || m_response.error == QNetworkReply::OperationCanceledError;
    // Delivered: the server answered without refusing the credentials, or it took the request
    // and then dropped the connection or sent nonsense (a server that reboots does that).
    // A refused connection proves the server never got the request (no request is ever sent
    // twice, so it cannot be a second try after a first that arrived).
    const bool neverReached = m_response.error == QNetworkReply::ConnectionRefusedError
        || m_response.error == QNetworkReply::HostNotFoundError;
    m_response.delivered = !refusedCredentials && !neverReached && ((m_gotReply && s > 0) || (m_sent && !silent));
    m_response.sent = m_sent && !neverReached;
    m_finished = true;
    emit finished();
}

} // namespace ksbcc
