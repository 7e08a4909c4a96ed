#pragma once

#include "protocol/DeadlineSchedule.h"
#include "protocol/HttpTypes.h"

#include <QObject>
#include <QPointer>

#include <memory>

struct curl_slist;

namespace ksbcc {

class CurlMulti;
class HttpTransfer;

// One request in flight. Emits finished() exactly once (also for a URL that cannot be sent,
// a time-out, an abort or a reply past its bound); response() is complete from then on.
// The caller owns it (deleteLater in the finished handler is fine, so is delete).
class HttpReply : public QObject, private DeadlineOwner
{
    Q_OBJECT
public:
    ~HttpReply() override;

    const HttpResponse &response() const { return m_response; }
    bool isFinished() const { return m_finished; }
    // Ends the request now; finished() follows with OperationCanceledError.
    void abort();

signals:
    void finished();

private:
    friend class HttpClient;
    friend class HttpTransfer;
    // url: escaped (escapeUrlText), sent byte for byte.
    // route: the host and port hashed, for the multi to keep a host's connections together.
    // files: the descriptors the transfer may hold at once (see CurlMulti::start).
    // keyPin: for HTTPS, the accepted key ("sha256//...") of a server no authority vouches for;
    // empty: the system's authorities judge.
    HttpReply(CurlMulti *multi, std::shared_ptr<DeadlineSchedule> deadlines, const QByteArray &url, bool https,
              const QByteArray &keyPin, size_t route, int files, const HttpRequest &request, const MinimumRate &rate,
              QObject *parent);
    HttpReply(const QString &errorText, QObject *parent); // fails without a request

    qint64 now() const { return m_deadlines->now(); }
    qint64 phaseEnd() const;
    qint64 windowEnd() const;
    qint64 totalEnd() const;
    void armTimer();
    void deadlineReached() override;
    void transferDone(int curlCode);
    void collect();
    void release();
    void fail(QNetworkReply::NetworkError error, const QString &text);
    void complete();

    HttpTransfer *m_transfer = nullptr; // the part curl calls back; null once curl let go
    QPointer<CurlMulti> m_multi;
    // The client's: the deadline is the nearer of the phase's end and the rate window's end.
    // Times are on its clock.
    std::shared_ptr<DeadlineSchedule> m_deadlines;
    HttpResponse m_response;
    int m_connectMs = 0;
    int m_idleMs = 0;
    int m_totalMs = 0;
    MinimumRate m_rate;
    bool m_sent = false;     // the request went out (some of it at least)
    bool m_gotReply = false; // a byte of a reply came back
    bool m_connected = false; // a connection carried the request
    bool m_finished = false;
};

} // namespace ksbcc
