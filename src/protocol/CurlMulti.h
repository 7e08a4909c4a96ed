#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QTimer>

#include <curl/curl.h>

#include <memory>
#include <vector>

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
// Transfers are spread by host:port over several curl multi handles ("shards"): curl 7.88
// walks every host of a handle's connection cache whenever a host's last connection closes,
// which for thousands of servers in one handle costs more than the transfers themselves. A
// host's transfers all go to one shard, so its connections are reused as before.
// Connections are kept alive and reused per host:port, at most six at a time per host. A host's
// further transfers wait here rather than in curl, so that their time-outs start only when they
// begin (a wait in curl's queue would count as connecting).
// Every connection holds a descriptor: transfers run while the descriptors they may hold add up
// to at most maxRunning() (by default what the open-file limit leaves after a reserve for the
// rest of the program, half of it where there are shards, the other half being for kept-alive
// connections); later ones wait in order and begin as running ones end, so a low limit costs
// time, never a failed transfer.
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
    // Descriptors a transfer to a host given by name may hold at once: the threaded look-up's
    // socket pair, the resolver's socket and the files it reads, then a connection for each
    // address family tried at the same time. (Counted as 2, a slow name server still ran a
    // limit of 256 out.)
    static constexpr int kFilesForName = 4;

    // Runs the configured handle; owner->transferDone() follows unless stop() comes first.
    // route: a hash of the host and port, the same for every transfer that may share a connection.
    // files: the descriptors it may hold at once (1 for an address, kFilesForName for a name).
    void start(CURL *easy, CurlTransfer *owner, size_t route, int files = 1);
    // Stops the transfer (if running or waiting) and takes the handle back; the caller forgets it.
    void stop(CURL *easy);

    // Also bounds the connections kept open between transfers (each shard keeps its share of
    // count, at least one). Applies to transfers begun later.
    void setMaxRunning(int count);
    int maxRunning() const { return m_maxRunning; }
    int runningCount() const { return int(m_running.size()); }
    int waitingCount() const { return int(m_waitingOwner.size() + m_heldOwner.size()); }
    // What the open-file limit leaves for connections.
    static int defaultMaxRunning();

private:
    struct Shard {
        CurlMulti *self = nullptr;
        CURLM *multi = nullptr;
        quint32 index = 0;
        qint64 wantedMs = -1;   // when curl wants to act next (m_clock), -1: never
        bool wantsNow = false;  // curl asked to act at once
    };
    struct Transfer {
        CurlTransfer *owner = nullptr;
        Shard *shard = nullptr;
        size_t route = 0;
        int files = 1;
    };

    static int onSocket(CURL *easy, curl_socket_t socket, int what, void *self, void *socketData);
    static int onTimer(CURLM *multi, long timeoutMs, void *self);
    void wantTimeUp(Shard &shard, long timeoutMs);
    void armTimer(qint64 dueMs);
    void timerFired();
    void timeUpNow();
    void watch(const Shard &shard, curl_socket_t socket, int what);
    void onReady();
    bool act(Shard &shard, curl_socket_t socket, int events);
    void drainAll();
    bool drain(Shard *only);
    void holdEnded(Shard &shard, bool tellLater);
    bool hasRoomFor(const Transfer &transfer) const;
    void admit(CURL *easy, const Transfer &transfer);
    void leaveRoute(size_t route);
    void begin(CURL *easy, const Transfer &transfer);
    void beginWaiting();

    std::vector<std::unique_ptr<Shard>> m_shards;
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_timerDueMs = 0;     // when m_timer fires (m_clock)
    bool m_timeUpPosted = false; // curl asked to act at once: a queued call, not the timer
    int m_epoll = -1;
    QSocketNotifier *m_ready = nullptr;  // on m_epoll: some socket of curl's is ready
    QHash<curl_socket_t, quint32> m_watched; // in m_epoll, with the shard that watches it
    QHash<CURL *, Transfer> m_running;
    QList<QPair<CURL *, CURLcode>> m_ended; // ended inside start(), reported on the next turn
    QList<CURL *> m_spare;
    QList<CURL *> m_waiting;                  // in order; stopped ones are skipped when taken
    QHash<CURL *, Transfer> m_waitingOwner;
    // Per host:port: transfers running or in m_waiting (at most six), and those held back
    // behind them, in order (stopped ones are skipped when reached).
    QHash<size_t, int> m_admitted;
    QHash<size_t, QList<CURL *>> m_held;
    QHash<CURL *, Transfer> m_heldOwner;
    int m_maxRunning = 0;
    int m_runningFiles = 0; // what the running transfers may hold
    bool m_beginPosted = false;
    bool m_acting = false;
    std::shared_ptr<bool> m_alive;
};

} // namespace ksbcc
