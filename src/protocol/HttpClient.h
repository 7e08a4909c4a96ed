#pragma once

#include "protocol/HttpReply.h"
#include "protocol/HttpTypes.h"

#include <QObject>

class QNetworkAccessManager;

namespace ksbcc {

// The one door to HTTP. GET only; escaping, time-outs and bounds happen here (HttpTypes.h).
// Must live on the thread whose event loop runs it (the GUI thread in the program).
class HttpClient : public QObject
{
    Q_OBJECT
public:
    explicit HttpClient(QObject *parent = nullptr);
    ~HttpClient() override;

    // Asynchronous: the reply emits finished() once. The caller owns it.
    HttpReply *get(const HttpRequest &request);
    // Waits in a local event loop (windows keep painting, timers keep firing) and returns the result.
    HttpResponse getAndWait(const HttpRequest &request);

    // The client of the calling thread, created on first use (the request functions use it).
    static HttpClient &instance();

private:
    QNetworkAccessManager *m_nam;
};

} // namespace ksbcc
