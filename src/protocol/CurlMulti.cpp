#include "protocol/CurlMulti.h"

#include "support/FileLimit.h"

#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <utility>

#include <sys/epoll.h>
#include <unistd.h>

namespace ksbcc {

namespace {

constexpr long kConnectionsPerHost = 6;
constexpr qsizetype kSpareHandles = 64;
// Descriptors left for everything else: files, the display connection, pipes, video.
constexpr long long kReservedFiles = 128;
constexpr long long kMinRunning = 8;
// Sockets served per turn of the event loop, and the time they may take (closing a connection
// costs curl a walk over every host it holds one to); the rest stay ready and come on the next turn.
constexpr int kReadyPerTurn = 64;
constexpr qint64 kReadyTurnMs = 16;
// Shards of the connection cache: a closing host's walk covers one shard's hosts. One multi
// handle keeps its running and kept-alive connections within a bound by itself; shards cannot
// close each other's idle connections, so with shards half the descriptors go to transfers and
// half to the connections kept between them. Below this many descriptors the walks are short
// and one handle keeps them all.
constexpr int kShards = 16;
constexpr int kShardFromFiles = 4096;

void initCurlOnce()
{
    // Not thread-safe in every libcurl build: a function-local static runs it exactly once.
    static const CURLcode init = curl_global_init(CURL_GLOBAL_DEFAULT);
    Q_UNUSED(init);
}

// Marks a call into curl, so that a call back into us from inside it shows in debug builds.
class Acting
{
public:
    explicit Acting(bool &flag) : m_flag(flag)
    {
        Q_ASSERT(!m_flag);
        m_flag = true;
    }
    ~Acting() { m_flag = false; }

private:
    bool &m_flag;
};

} // namespace

CurlMulti::CurlMulti(QObject *parent) : QObject(parent), m_alive(std::make_shared<bool>(true))
{
    initCurlOnce();
    const int files = defaultMaxRunning();
    const int shards = files >= kShardFromFiles ? kShards : 1;
    for (int i = 0; i < shards; ++i) {
        auto shard = std::make_unique<Shard>();
        shard->self = this;
        shard->index = quint32(i);
        shard->multi = curl_multi_init();
        curl_multi_setopt(shard->multi, CURLMOPT_SOCKETFUNCTION, &CurlMulti::onSocket);
        curl_multi_setopt(shard->multi, CURLMOPT_SOCKETDATA, shard.get());
        curl_multi_setopt(shard->multi, CURLMOPT_TIMERFUNCTION, &CurlMulti::onTimer);
        curl_multi_setopt(shard->multi, CURLMOPT_TIMERDATA, shard.get());
        curl_multi_setopt(shard->multi, CURLMOPT_MAX_HOST_CONNECTIONS, kConnectionsPerHost);
        m_shards.push_back(std::move(shard));
    }
    setMaxRunning(shards > 1 ? files / 2 : files);
    m_epoll = epoll_create1(EPOLL_CLOEXEC);
    if (m_epoll < 0)
        qFatal("epoll_create1 failed: %s", strerror(errno));
    m_ready = new QSocketNotifier(m_epoll, QSocketNotifier::Read, this);
    connect(m_ready, &QSocketNotifier::activated, this, &CurlMulti::onReady);
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &CurlMulti::timerFired);
    m_clock.start();
}

CurlMulti::~CurlMulti()
{
    *m_alive = false;
    for (auto it = m_running.cbegin(); it != m_running.cend(); ++it) {
        curl_multi_remove_handle(it->shard->multi, it.key());
        curl_easy_cleanup(it.key());
    }
    for (auto it = m_waitingOwner.cbegin(); it != m_waitingOwner.cend(); ++it)
        curl_easy_cleanup(it.key());
    for (auto it = m_heldOwner.cbegin(); it != m_heldOwner.cend(); ++it)
        curl_easy_cleanup(it.key());
    for (CURL *easy : std::as_const(m_spare))
        curl_easy_cleanup(easy);
    // Closes the kept-alive connections; curl unregisters their sockets through onSocket.
    for (const auto &shard : m_shards)
        curl_multi_cleanup(shard->multi);
    delete m_ready;
    ::close(m_epoll);
}

CURL *CurlMulti::takeEasy()
{
    if (!m_spare.isEmpty())
        return m_spare.takeLast();
    return curl_easy_init();
}

int CurlMulti::defaultMaxRunning()
{
    return int(qBound<long long>(kMinRunning, openFileLimit() - kReservedFiles, 1LL << 20));
}

void CurlMulti::setMaxRunning(int count)
{
    m_maxRunning = qMax(1, count);
    // Kept-alive connections hold descriptors too: beyond the bound the oldest idle one closes.
    // Shards split as many as may run, so running and kept ones together stay within twice that.
    const long kept = qMax(1L, long(m_maxRunning) / long(m_shards.size()));
    for (const auto &shard : m_shards) {
        curl_multi_setopt(shard->multi, CURLMOPT_MAXCONNECTS, kept);
        curl_multi_setopt(shard->multi, CURLMOPT_MAX_TOTAL_CONNECTIONS, long(m_maxRunning));
    }
}

void CurlMulti::start(CURL *easy, CurlTransfer *owner, size_t route, int files)
{
    Q_ASSERT(!m_acting);
    const Transfer transfer{owner, m_shards[route % m_shards.size()].get(), route, qMax(1, files)};
    int &admitted = m_admitted[route];
    if (admitted >= kConnectionsPerHost) {
        m_held[route].append(easy);
        m_heldOwner.insert(easy, transfer);
        return;
    }
    ++admitted;
    admit(easy, transfer);
}

bool CurlMulti::hasRoomFor(const Transfer &transfer) const
{
    // One transfer runs whatever it needs: a bound below its needs must not stop everything.
    return m_running.isEmpty() || m_runningFiles + transfer.files <= m_maxRunning;
}

void CurlMulti::admit(CURL *easy, const Transfer &transfer)
{
    if (!hasRoomFor(transfer) || !m_waitingOwner.isEmpty()) {
        m_waiting.append(easy);
        m_waitingOwner.insert(easy, transfer);
        return;
    }
    begin(easy, transfer);
}

void CurlMulti::begin(CURL *easy, const Transfer &transfer)
{
    m_running.insert(easy, transfer);
    m_runningFiles += transfer.files;
    transfer.owner->transferBegins();
    curl_multi_add_handle(transfer.shard->multi, easy);
    // Sent at once rather than on curl's time-out of 0: one turn of the event loop less per
    // request. What ends in here (a refused connection) is told on the next turn, once the
    // caller holds its reply.
    {
        Acting acting(m_acting);
        int running = 0;
        curl_multi_socket_action(transfer.shard->multi, CURL_SOCKET_TIMEOUT, 0, &running);
    }
    holdEnded(*transfer.shard, true);
}

void CurlMulti::holdEnded(Shard &shard, bool tellLater)
{
    const bool wasEmpty = m_ended.isEmpty();
    int queued = 0;
    while (CURLMsg *msg = curl_multi_info_read(shard.multi, &queued)) {
        if (msg->msg == CURLMSG_DONE)
            m_ended.append({msg->easy_handle, msg->data.result});
    }
    if (tellLater && wasEmpty && !m_ended.isEmpty())
        QMetaObject::invokeMethod(this, &CurlMulti::drainAll, Qt::QueuedConnection);
}

void CurlMulti::leaveRoute(size_t route)
{
    // The host's next held transfer takes the place, behind those already waiting.
    const auto held = m_held.find(route);
    if (held != m_held.end()) {
        while (!held->isEmpty()) {
            CURL *next = held->takeFirst();
            // A handle stopped here may since have come back for another host.
            const auto owner = m_heldOwner.constFind(next);
            if (owner == m_heldOwner.cend() || owner->route != route)
                continue;
            const Transfer transfer = *owner;
            m_heldOwner.erase(owner);
            if (held->isEmpty())
                m_held.erase(held);
            m_waiting.append(next);
            m_waitingOwner.insert(next, transfer);
            return;
        }
        m_held.erase(held);
    }
    if (--m_admitted[route] <= 0)
        m_admitted.remove(route);
}

void CurlMulti::stop(CURL *easy)
{
    Q_ASSERT(!m_acting);
    if (const auto running = m_running.constFind(easy); running != m_running.cend()) {
        Shard *shard = running->shard;
        const size_t route = running->route;
        m_runningFiles -= running->files;
        m_running.erase(running);
        curl_multi_remove_handle(shard->multi, easy);
        leaveRoute(route);
    } else if (const auto waiting = m_waitingOwner.constFind(easy); waiting != m_waitingOwner.cend()) {
        const size_t route = waiting->route;
        m_waitingOwner.erase(waiting); // its place in m_waiting is skipped when reached
        leaveRoute(route);
    } else {
        m_heldOwner.remove(easy); // likewise in its host's list
    }
    if (!m_waitingOwner.isEmpty() && !m_beginPosted) {
        // Begun on the next turn: this may run inside an owner's transferDone().
        m_beginPosted = true;
        QMetaObject::invokeMethod(this, &CurlMulti::beginWaiting, Qt::QueuedConnection);
    }
    // The handle may come back for another transfer: an end held for this one is not its.
    m_ended.removeIf([easy](const QPair<CURL *, CURLcode> &e) { return e.first == easy; });
    if (m_spare.size() < kSpareHandles) {
        curl_easy_reset(easy);
        m_spare.append(easy);
    } else {
        curl_easy_cleanup(easy);
    }
}

void CurlMulti::beginWaiting()
{
    m_beginPosted = false;
    while (!m_waiting.isEmpty()) {
        CURL *easy = m_waiting.constFirst();
        const auto waiting = m_waitingOwner.constFind(easy);
        if (waiting == m_waitingOwner.cend()) {
            m_waiting.removeFirst();
            continue;
        }
        if (!hasRoomFor(*waiting))
            break; // in order: a later, smaller one does not pass it
        m_waiting.removeFirst();
        const Transfer transfer = *waiting;
        m_waitingOwner.erase(waiting);
        begin(easy, transfer);
    }
    if (m_waitingOwner.isEmpty())
        m_waiting.clear();
}

int CurlMulti::onSocket(CURL *, curl_socket_t socket, int what, void *shard, void *)
{
    const auto *s = static_cast<Shard *>(shard);
    s->self->watch(*s, socket, what);
    return 0;
}

int CurlMulti::onTimer(CURLM *, long timeoutMs, void *shard)
{
    // Only arms the timer: curl may not be called from inside its own callback.
    auto *s = static_cast<Shard *>(shard);
    s->self->wantTimeUp(*s, timeoutMs);
    return 0;
}

void CurlMulti::wantTimeUp(Shard &shard, long timeoutMs)
{
    if (timeoutMs < 0) {
        shard.wantedMs = -1;
        return; // a timer still running finds nothing due and stops
    }
    shard.wantedMs = m_clock.elapsed() + timeoutMs;
    if (timeoutMs == 0) {
        // Every new transfer asks for this: a queued call, without a walk through Qt's timers.
        shard.wantsNow = true;
        if (!m_timeUpPosted) {
            m_timeUpPosted = true;
            QMetaObject::invokeMethod(this, &CurlMulti::timeUpNow, Qt::QueuedConnection);
        }
        return;
    }
    armTimer(shard.wantedMs);
}

void CurlMulti::armTimer(qint64 dueMs)
{
    // A timer due sooner stays and, when it fires, waits on for what the shards want then
    // (curl does not say a time again that it has said).
    if (m_timer.isActive() && m_timerDueMs <= dueMs)
        return;
    m_timerDueMs = dueMs;
    m_timer.start(int(qBound<qint64>(0, dueMs - m_clock.elapsed(), 24LL * 3600 * 1000)));
}

void CurlMulti::timerFired()
{
    const qint64 now = m_clock.elapsed();
    for (const auto &shard : m_shards) {
        // A time that has passed is curl's to act on once; it says the next one.
        if (shard->wantedMs >= 0 && shard->wantedMs <= now && !act(*shard, CURL_SOCKET_TIMEOUT, 0))
            return;
    }
    qint64 next = -1;
    for (const auto &shard : m_shards) {
        if (shard->wantedMs > now && (next < 0 || shard->wantedMs < next))
            next = shard->wantedMs;
    }
    if (next >= 0)
        armTimer(next);
}

void CurlMulti::timeUpNow()
{
    m_timeUpPosted = false;
    for (const auto &shard : m_shards) {
        if (std::exchange(shard->wantsNow, false) && !act(*shard, CURL_SOCKET_TIMEOUT, 0))
            return;
    }
}

void CurlMulti::watch(const Shard &shard, curl_socket_t socket, int what)
{
    // Only the epoll set changes here, never a notifier: this runs inside curl.
    if (what == CURL_POLL_REMOVE) {
        const auto it = m_watched.constFind(socket);
        // A number another shard took since is not this shard's to drop.
        if (it != m_watched.cend() && *it == shard.index) {
            m_watched.erase(it);
            epoll_ctl(m_epoll, EPOLL_CTL_DEL, socket, nullptr);
        }
        return;
    }
    epoll_event event{};
    event.events = ((what & CURL_POLL_IN) ? EPOLLIN : 0u) | ((what & CURL_POLL_OUT) ? EPOLLOUT : 0u);
    event.data.u64 = (quint64(shard.index) << 32) | quint32(socket);
    const bool known = m_watched.contains(socket);
    // A number closed without a word and opened again reads the other way round.
    if (epoll_ctl(m_epoll, known ? EPOLL_CTL_MOD : EPOLL_CTL_ADD, socket, &event) != 0)
        epoll_ctl(m_epoll, known ? EPOLL_CTL_ADD : EPOLL_CTL_MOD, socket, &event);
    m_watched.insert(socket, shard.index);
}

void CurlMulti::onReady()
{
    epoll_event events[kReadyPerTurn];
    const int count = epoll_wait(m_epoll, events, kReadyPerTurn, 0);
    QElapsedTimer turn;
    turn.start();
    for (int i = 0; i < count && (i == 0 || turn.elapsed() < kReadyTurnMs); ++i) {
        const uint32_t e = events[i].events;
        // A closed peer or a failed connect reads as ready: curl finds out which.
        const int bits = ((e & (EPOLLIN | EPOLLHUP | EPOLLERR)) ? CURL_CSELECT_IN : 0)
            | ((e & EPOLLOUT) ? CURL_CSELECT_OUT : 0) | ((e & EPOLLERR) ? CURL_CSELECT_ERR : 0);
        const quint64 data = events[i].data.u64;
        if (!act(*m_shards[data >> 32], curl_socket_t(quint32(data)), bits))
            return; // an owner deleted this multi
    }
}

bool CurlMulti::act(Shard &shard, curl_socket_t socket, int events)
{
    int running = 0;
    {
        Acting acting(m_acting);
        curl_multi_socket_action(shard.multi, socket, events, &running);
    }
    return drain(&shard);
}

void CurlMulti::drainAll()
{
    drain(nullptr);
}

bool CurlMulti::drain(Shard *only)
{
    // Owners learn of the end one at a time, outside curl: each may start, stop or delete
    // transfers, or delete this multi, before the next message is read.
    const std::shared_ptr<bool> alive = m_alive;
    const auto hold = [this, only] {
        if (only) {
            holdEnded(*only, false);
        } else {
            for (const auto &shard : m_shards)
                holdEnded(*shard, false);
        }
    };
    hold();
    while (!m_ended.isEmpty()) {
        const auto [easy, code] = m_ended.takeFirst();
        if (CurlTransfer *owner = m_running.value(easy).owner) {
            owner->transferDone(code);
            if (!*alive)
                return false;
        }
        hold();
    }
    return true;
}

} // namespace ksbcc
