#include "protocol/HttpReply.h"

#include <QNetworkReply>

namespace ksbcc {

HttpReply::HttpReply(QNetworkReply *reply, const HttpRequest &request, QObject *parent)
    : QObject(parent), m_reply(reply), m_maxBytes(request.maxBytes)
{
    m_connectMs = request.timeoutMs > 0 ? request.timeoutMs : kDefaultConnectTimeoutMs;
    m_idleMs = request.timeoutMs > 0 ? request.timeoutMs : kDefaultIdleTimeoutMs;
    m_phase.setSingleShot(true);
    m_phase.setTimerType(Qt::PreciseTimer); // a coarse timer may end a 10 s phase half a second early
    connect(&m_phase, &QTimer::timeout, this, [this] {
        fail(QNetworkReply::TimeoutError, QStringLiteral("timed out"));
    });
    // The phase timer restarts with every byte, so a server dripping its reply could hold the
    // request for ever; the whole exchange gets a bound as well.
    m_whole.setSingleShot(true);
    connect(&m_whole, &QTimer::timeout, this, [this] {
        fail(QNetworkReply::TimeoutError, QStringLiteral("timed out"));
    });
    m_whole.start(m_connectMs + 3 * m_idleMs);
    // Each phase (connecting, sending, every wait for more data) gets the whole time-out.
    connect(reply, &QNetworkReply::socketStartedConnecting, this, [this] { armPhase(m_connectMs); });
    connect(reply, &QNetworkReply::requestSent, this, [this] {
        m_sent = true;
        armPhase(m_idleMs);
    });
    connect(reply, &QNetworkReply::metaDataChanged, this, &HttpReply::onMetaData);
    connect(reply, &QNetworkReply::readyRead, this, &HttpReply::onReadyRead);
    connect(reply, &QNetworkReply::finished, this, &HttpReply::onFinished);
    armPhase(m_connectMs);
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
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
}

void HttpReply::abort()
{
    fail(QNetworkReply::OperationCanceledError, QStringLiteral("aborted"));
}

void HttpReply::armPhase(int ms)
{
    if (!m_finished)
        m_phase.start(ms);
}

void HttpReply::onMetaData()
{
    if (!m_reply)
        return;
    m_gotReply = true;
    m_response.status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    QString block;
    for (const auto &pair : m_reply->rawHeaderPairs())
        block += QString::fromLatin1(pair.first) + QStringLiteral(": ") + QString::fromLatin1(pair.second) + QStringLiteral("\r\n");
    m_response.headerBlock = block;
    const qint64 announced = m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
    if (block.size() > m_maxBytes || block.size() + announced > m_maxBytes) {
        fail(QNetworkReply::UnknownContentError, QStringLiteral("reply too large"));
        return;
    }
    armPhase(m_idleMs);
}

void HttpReply::onReadyRead()
{
    if (!m_reply)
        return;
    m_gotReply = true;
    m_response.body += m_reply->readAll();
    if (m_response.body.size() + m_response.headerBlock.size() > m_maxBytes) {
        fail(QNetworkReply::UnknownContentError, QStringLiteral("reply too large"));
        return;
    }
    armPhase(m_idleMs);
}

void HttpReply::onFinished()
{
    if (m_finished || !m_reply)
        return;
    onReadyRead();
    if (m_finished)
        return;
    if (m_response.status == 0)
        m_response.status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    m_response.error = m_reply->error();
    if (m_response.error != QNetworkReply::NoError)
        m_response.errorText = m_reply->errorString();
    complete();
}

void HttpReply::fail(QNetworkReply::NetworkError error, const QString &text)
{
    if (m_finished)
        return;
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
        m_reply = nullptr;
    }
    m_response.error = error;
    m_response.errorText = text;
    complete();
}

void HttpReply::complete()
{
    m_phase.stop();
    m_whole.stop();
    const int s = m_response.status;
    const bool refusedCredentials = s == 401 || s == 403;
    const bool silent = m_response.error == QNetworkReply::TimeoutError
        || m_response.error == QNetworkReply::OperationCanceledError;
    // Delivered: the server answered without refusing the credentials, or it took the request
    // and then dropped the connection or sent nonsense (a server that reboots does that).
    // A refused connection proves the server never got the request, even when a stale kept-alive
    // connection had taken it first (Qt then retries on a new connection, which is refused).
    const bool neverReached = m_response.error == QNetworkReply::ConnectionRefusedError
        || m_response.error == QNetworkReply::HostNotFoundError;
    m_response.delivered = !refusedCredentials && !neverReached && ((m_gotReply && s > 0) || (m_sent && !silent));
    if (m_reply) {
        m_reply->deleteLater();
        m_reply = nullptr;
    }
    m_finished = true;
    emit finished();
}

} // namespace ksbcc
