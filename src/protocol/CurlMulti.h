#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QSet>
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
    // The transfer leaves the queue and goes to curl; its time-outs count from here.
    virtual void transferBegins() {}

protected:
    ~CurlTransfer() = default;
};

// libcurl's multi interface driven by the Qt event loop of the thread it lives on: curl's
// sockets are watched by one epoll descriptor, which one QSocketNotifier watches, so a turn of
// the loop costs what is ready, not every socket in flight; curl's time-outs run on one
// single-shot QTimer.
// Connections are kept alive and reused per host:port, at most six at a time per host.
// Every connection holds a descriptor: at most maxRunning() transfers run at once (by default
// what the open-file limit leaves after a reserve for the rest of the program); later ones wait
// in order and begin as running ones end, so a low limit costs time, never a failed transfer.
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
    // Stops the transfer (if running or waiting) and takes the handle back; the caller forgets it.
    void stop(CURL *easy);

    // Also bounds the connections kept open between transfers. Applies to transfers begun later.
    void setMaxRunning(int count);
    int maxRunning() const { return m_maxRunning; }
    int runningCount() const { return int(m_running.size()); }
    int waitingCount() const { return int(m_waitingOwner.size()); }
    // What the open-file limit leaves for transfers.
    static int defaultMaxRunning();

private:
    static int onSocket(CURL *easy, curl_socket_t socket, int what, void *self, void *socketData);
    static int onTimer(CURLM *multi, long timeoutMs, void *self);
    void wantTimeUp(long timeoutMs);
    void timerFired();
    void timeUpNow();
    void watch(curl_socket_t socket, int what);
    void onReady();
    void act(curl_socket_t socket, int events);
    void drain();
    void holdEnded(bool tellLater);
    void begin(CURL *easy, CurlTransfer *owner);
    void beginWaiting();

    CURLM *m_multi = nullptr;
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_wantedMs = -1;      // when curl wants to act next (m_clock), -1: never
    qint64 m_timerDueMs = 0;     // when m_timer fires (m_clock)
    bool m_timeUpPosted = false; // curl asked to act at once: a queued call, not the timer
    int m_epoll = -1;
    QSocketNotifier *m_ready = nullptr;  // on m_epoll: some socket of curl's is ready
    QSet<curl_socket_t> m_watched;        // in m_epoll
    QHash<CURL *, CurlTransfer *> m_running;
    QList<QPair<CURL *, CURLcode>> m_ended; // ended inside start(), reported on the next turn
    QList<CURL *> m_spare;
    QList<CURL *> m_waiting;                      // in order; stopped ones are skipped when taken
    QHash<CURL *, CurlTransfer *> m_waitingOwner;
    int m_maxRunning = 0;
    bool m_beginPosted = false;
    bool m_acting = false;
    std::shared_ptr<bool> m_alive;
};

} // namespace ksbcc
