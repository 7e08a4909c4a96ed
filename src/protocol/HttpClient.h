#pragma once

#include "protocol/HttpReply.h"
#include "protocol/HttpTypes.h"

#include <QObject>

#include <memory>

namespace ksbcc {

class CurlMulti;

// The one door to HTTP. GET only; escaping, time-outs and bounds happen here (HttpTypes.h).
// Must live on the thread whose event loop runs it (the GUI thread in the program).
// Connections are kept alive and reused per host:port; no request is ever sent twice.
class HttpClient : public QObject
{
    Q_OBJECT
public:
    explicit HttpClient(QObject *parent = nullptr);
    // Replies still running are deleted without finished().
    ~HttpClient() override;

    // Asynchronous: the reply emits finished() once. The caller owns it.
    HttpReply *get(const HttpRequest &request);
    // Waits in a local event loop (windows keep painting, timers keep firing) and returns the result.
    HttpResponse getAndWait(const HttpRequest &request);

    // For the requests started from now on; the default suits every caller in the program.
    void setMinimumRate(const MinimumRate &rate) { m_rate = rate; }
    MinimumRate minimumRate() const { return m_rate; }

    // The client of the calling thread, created on first use (the request functions use it).
    static HttpClient &instance();

private:
    HttpReply *send(const HttpRequest &request);

    CurlMulti *m_multi;
    // The replies' time-outs: one timer for all, shared with replies that outlive the client.
    std::shared_ptr<DeadlineSchedule> m_deadlines;
    MinimumRate m_rate;
};

} // namespace ksbcc
