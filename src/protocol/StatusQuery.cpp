#include "protocol/StatusQuery.h"

#include "protocol/DynamicAddress.h"
#include "protocol/HttpClient.h"
#include "protocol/ServerOrigin.h"
#include "protocol/ServerRequests.h"
#include "protocol/UrlForms.h"
#include "support/Translate.h"

#include <QTimer>

namespace ksbcc {

namespace {
constexpr int kStatusReceiveBuffer = 4096;
}

StatusQuery::StatusQuery(HttpClient &client, const QString &address, const QString &user,
                         const QString &password, int timeoutMs, int mode, QObject *parent)
    : QObject(parent), m_client(client), m_address(isHttpsAddress(address) ? address : withoutHttpPrefix(address)), m_user(user),
      m_password(password), m_timeoutMs(timeoutMs), m_mode(mode)
{
}

StatusQuery::~StatusQuery()
{
    delete m_reply;
}

void StatusQuery::start()
{
    if (!isDynamicAccount(m_address)) {
        sendStatusRequest();
        return;
    }
    // The look-up runs without a time-out of its own (the layer's defaults bound it), within
    // the query's total.
    HttpRequest lookup = lookupRequest(m_address, 0);
    lookup.totalTimeoutMs = kTotalPhases * phaseMs();
    m_reply = m_client.get(lookup);
    connect(m_reply, &HttpReply::finished, this, &StatusQuery::onLookupDone);
}

void StatusQuery::abort()
{
    delete m_reply;
    finish();
}

void StatusQuery::onLookupDone()
{
    m_lookupResponse = m_reply->response();
    m_lookupMs = m_lookupResponse.elapsedMs;
    const QString looked = lookupResult(m_lookupResponse);
    m_reply->deleteLater();
    m_reply = nullptr;
    if (looked.isEmpty()) {
        m_lookupFailed = true;
        finish(); // status stays 404, no server contacted
        return;
    }
    m_report.lookedUp = true;
    m_report.lookedUpAddress = looked;
    const QString address = lookedUpHostPort(looked);
    const qsizetype colon = address.lastIndexOf(u':') > address.lastIndexOf(u']') ? address.lastIndexOf(u':') : -1;
    m_report.host = colon < 0 ? address : address.left(colon);
    m_report.port = colon < 0 ? QStringLiteral("1001") : address.mid(colon + 1);
    // The stored address's scheme: the look-up says where, never how.
    m_address = isHttpsAddress(m_address) ? QStringLiteral("https://") + address : address;
    sendStatusRequest();
}

void StatusQuery::sendStatusRequest()
{
    HttpRequest request;
    request.url = secureUrl(m_address, QStringLiteral("ksbviewer"));
    request.headers = secureHeaders(m_user, m_password);
    request.timeoutMs = m_timeoutMs;
    request.maxBytes = kStatusReplyLimit;
    request.keepConnection = m_keepConnection;
    // A server's status is a few KiB: at a fleet's refresh curl's 16 KiB per query in flight
    // were a sixth of the program's peak memory.
    request.receiveBufferBytes = kStatusReceiveBuffer;
    request.totalTimeoutMs = int(qMax<qint64>(1, qint64(kTotalPhases) * phaseMs() - m_lookupMs));
    m_reply = m_client.get(request);
    connect(m_reply, &HttpReply::finished, this, &StatusQuery::onStatusDone);
}

void StatusQuery::onStatusDone()
{
    const HttpResponse &r = m_reply->response();
    m_response = r;
    if (r.status > 0) {
        // A reply that ended badly (cut off, past its bound, timed out) is not a report.
        const int status = r.error == QNetworkReply::NoError || r.status != 200 ? r.status : 0;
        if (m_parseLater && status == 200)
            m_report.status = status;
        else
            parseStatusReply(m_report, status > 0 ? status : 404, r.headerBlock, r.text(), m_mode);
    }
    m_reply->deleteLater();
    m_reply = nullptr;
    finish();
}

NoAnswerReason StatusQuery::reason() const
{
    if (m_report.status == 200)
        return {};
    if (m_lookupFailed)
        return noAnswerReason(m_response, &m_lookupResponse);
    if (!m_finished || (m_response.status == 0 && m_response.error == QNetworkReply::NoError)) {
        // Aborted before a reply came (a refresh started over).
        NoAnswerReason r;
        r.kind = NoAnswerReason::Other;
        r.detail = Translate(QStringLiteral("aborted"));
        return r;
    }
    return noAnswerReason(m_response);
}

int StatusQuery::phaseMs() const
{
    return m_timeoutMs > 0 ? m_timeoutMs : qMax(kDefaultConnectTimeoutMs, kDefaultIdleTimeoutMs);
}

void StatusQuery::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    emit finished();
}

} // namespace ksbcc
