#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QTimer>

#include <curl/curl.h>

#include <memory>

class QSocketNotifier;

namespace ksbcc {

// What a transfer run by CurlMulti hears back: once, after curl has let go of the handle's
// callbacks, so it may emit signals that delete itself, other transfers or the multi's owner.
class CurlTransfer
{
public:
    virtual void transferDone(CURLcode code) = 0;

protected:
    ~CurlTransfer() = default;
};

// libcurl's multi interface driven by the Qt event loop of the thread it lives on: curl's
// sockets are watched with QSocketNotifier, its time-outs with one single-shot QTimer.
// Connections are kept alive and reused per host:port, at most six at a time per host.
// Never call into it from a curl callback.
class CurlMulti : public QObject
{
    Q_OBJECT
public:
    explicit CurlMulti(QObject *parent = nullptr);
    // Transfers still running are stopped without a word to their owners.
    ~CurlMulti() override;

    // A reset easy handle for a new transfer (reused from finished ones where possible).
    CURL *takeEasy();
    // Runs the configured handle; owner->transferDone() follows unless stop() comes first.
    void start(CURL *easy, CurlTransfer *owner);
    // Stops the transfer (if running) and takes the handle back; the caller forgets it.
    void stop(CURL *easy);

private:
    struct Watch {
        QSocketNotifier *read = nullptr;
        QSocketNotifier *write = nullptr;
    };

    static int onSocket(CURL *easy, curl_socket_t socket, int what, void *self, void *socketData);
    static int onTimer(CURLM *multi, long timeoutMs, void *self);
    void watch(curl_socket_t socket, int what);
    void act(curl_socket_t socket, int events);
    void drain();
    void holdEnded(bool tellLater);

    CURLM *m_multi = nullptr;
    QTimer m_timer;
    QHash<curl_socket_t, Watch> m_watches; // kept per descriptor; disabled while curl has no use
    QHash<CURL *, CurlTransfer *> m_running;
    QList<QPair<CURL *, CURLcode>> m_ended; // ended inside start(), reported on the next turn
    QList<CURL *> m_spare;
    bool m_acting = false;
    std::shared_ptr<bool> m_alive;
};

} // namespace ksbcc
