#pragma once

#include "protocol/HttpTypes.h"
#include "protocol/NoAnswerReason.h"
#include "protocol/StatusReport.h"

#include <QObject>
#include <QPointer>

namespace ksbcc {

class HttpClient;
class HttpReply;

// One status query in flight: the address look-up when the address is a dynamic-address
// account, then the status request. Emits finished() once; report() is complete from then on.
class StatusQuery : public QObject
{
    Q_OBJECT
public:
    // A query's requests together end within this many of its phase time-outs, however steadily
    // a server drips its reply: a refresh or a health round never waits on one server longer.
    static constexpr int kTotalPhases = 3;

    StatusQuery(HttpClient &client, const QString &address, const QString &user,
                const QString &password, int timeoutMs, int mode, QObject *parent = nullptr);
    ~StatusQuery() override;

    // Set before start(): see HttpRequest::keepConnection.
    void setKeepConnection(bool keep) { m_keepConnection = keep; }
    // Set before start(): a status 200 reply is not parsed here; report() then holds its status
    // and the look-up's fields, for the caller to parse response() where it has time to.
    void setParseLater(bool later) { m_parseLater = later; }
    void start();
    void abort(); // finishes at once with what is known (status 404 unless a status arrived)
    const StatusReport &report() const { return m_report; }
    bool isFinished() const { return m_finished; }
    // Why a report may be missing: the look-up found no address, or what the status request
    // itself came back with (nothing when it never went out).
    bool lookupFailed() const { return m_lookupFailed; }
    const HttpResponse &response() const { return m_response; }
    // Where the status request goes: the address, or the looked-up one with the address's scheme.
    QString address() const { return m_address; }
    // Why there is no report (None when the server answered with status 200).
    NoAnswerReason reason() const;

signals:
    void finished();

private:
    void onLookupDone();
    void sendStatusRequest();
    void onStatusDone();
    void finish();
    int phaseMs() const;


    HttpClient &m_client;
    QString m_address, m_user, m_password;
    int m_timeoutMs;
    int m_mode;
    qint64 m_lookupMs = 0; // what the look-up took of the query's total time-out
    StatusReport m_report;
    HttpResponse m_response;
    HttpResponse m_lookupResponse;
    bool m_lookupFailed = false;
    QPointer<HttpReply> m_reply;
    bool m_finished = false;
    bool m_keepConnection = true;
    bool m_parseLater = false;
};

} // namespace ksbcc
