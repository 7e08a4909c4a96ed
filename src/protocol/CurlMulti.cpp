#include "protocol/CurlMulti.h"

#include "support/FileLimit.h"

#include <QSocketNotifier>

#include <cerrno>
#include <cstring>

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
    m_multi = curl_multi_init();
    curl_multi_setopt(m_multi, CURLMOPT_SOCKETFUNCTION, &CurlMulti::onSocket);
    curl_multi_setopt(m_multi, CURLMOPT_SOCKETDATA, this);
    curl_multi_setopt(m_multi, CURLMOPT_TIMERFUNCTION, &CurlMulti::onTimer);
    curl_multi_setopt(m_multi, CURLMOPT_TIMERDATA, this);
    curl_multi_setopt(m_multi, CURLMOPT_MAX_HOST_CONNECTIONS, kConnectionsPerHost);
    setMaxRunning(defaultMaxRunning());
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
        curl_multi_remove_handle(m_multi, it.key());
        curl_easy_cleanup(it.key());
    }
    for (auto it = m_waitingOwner.cbegin(); it != m_waitingOwner.cend(); ++it)
        curl_easy_cleanup(it.key());
    for (CURL *easy : std::as_const(m_spare))
        curl_easy_cleanup(easy);
    // Closes the kept-alive connections; curl unregisters their sockets through onSocket.
    curl_multi_cleanup(m_multi);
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
    curl_multi_setopt(m_multi, CURLMOPT_MAXCONNECTS, long(m_maxRunning));
    curl_multi_setopt(m_multi, CURLMOPT_MAX_TOTAL_CONNECTIONS, long(m_maxRunning));
}

void CurlMulti::start(CURL *easy, CurlTransfer *owner)
{
    Q_ASSERT(!m_acting);
    if (m_running.size() >= m_maxRunning || !m_waitingOwner.isEmpty()) {
        m_waiting.append(easy);
        m_waitingOwner.insert(easy, owner);
        return;
    }
    begin(easy, owner);
}

void CurlMulti::begin(CURL *easy, CurlTransfer *owner)
{
    m_running.insert(easy, owner);
    owner->transferBegins();
    curl_multi_add_handle(m_multi, easy);
    // Sent at once rather than on curl's time-out of 0: one turn of the event loop less per
    // request. What ends in here (a refused connection) is told on the next turn, once the
    // caller holds its reply.
    {
        Acting acting(m_acting);
        int running = 0;
        curl_multi_socket_action(m_multi, CURL_SOCKET_TIMEOUT, 0, &running);
    }
    holdEnded(true);
}

void CurlMulti::holdEnded(bool tellLater)
{
    const bool wasEmpty = m_ended.isEmpty();
    int queued = 0;
    while (CURLMsg *msg = curl_multi_info_read(m_multi, &queued)) {
        if (msg->msg == CURLMSG_DONE)
            m_ended.append({msg->easy_handle, msg->data.result});
    }
    if (tellLater && wasEmpty && !m_ended.isEmpty())
        QMetaObject::invokeMethod(this, &CurlMulti::drain, Qt::QueuedConnection);
}

void CurlMulti::stop(CURL *easy)
{
    Q_ASSERT(!m_acting);
    if (m_running.remove(easy)) {
        curl_multi_remove_handle(m_multi, easy);
        if (!m_waitingOwner.isEmpty() && !m_beginPosted) {
            // Begun on the next turn: this may run inside an owner's transferDone().
            m_beginPosted = true;
            QMetaObject::invokeMethod(this, &CurlMulti::beginWaiting, Qt::QueuedConnection);
        }
    } else {
        m_waitingOwner.remove(easy); // its place in m_waiting is skipped when reached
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
    while (m_running.size() < m_maxRunning && !m_waiting.isEmpty()) {
        CURL *easy = m_waiting.takeFirst();
        if (CurlTransfer *owner = m_waitingOwner.take(easy))
            begin(easy, owner);
    }
    if (m_waitingOwner.isEmpty())
        m_waiting.clear();
}

int CurlMulti::onSocket(CURL *, curl_socket_t socket, int what, void *self, void *)
{
    static_cast<CurlMulti *>(self)->watch(socket, what);
    return 0;
}

int CurlMulti::onTimer(CURLM *, long timeoutMs, void *self)
{
    // Only arms the timer: curl may not be called from inside its own callback.
    static_cast<CurlMulti *>(self)->wantTimeUp(timeoutMs);
    return 0;
}

void CurlMulti::wantTimeUp(long timeoutMs)
{
    if (timeoutMs < 0) {
        m_wantedMs = -1;
        m_timer.stop();
        return;
    }
    m_wantedMs = m_clock.elapsed() + timeoutMs;
    if (timeoutMs == 0) {
        // Every new transfer asks for this: a queued call, without a walk through Qt's timers.
        if (!m_timeUpPosted) {
            m_timeUpPosted = true;
            QMetaObject::invokeMethod(this, &CurlMulti::timeUpNow, Qt::QueuedConnection);
        }
        return;
    }
    // A timer due sooner stays and, when it fires, waits on for what curl wants then (curl does
    // not say a time again that it has said). A restart walks Qt's list of timers, which holds
    // one per request in flight.
    if (m_timer.isActive() && m_timerDueMs <= m_wantedMs)
        return;
    m_timerDueMs = m_wantedMs;
    m_timer.start(int(qMin<long>(timeoutMs, 24L * 3600 * 1000)));
}

void CurlMulti::timerFired()
{
    if (m_wantedMs < 0)
        return;
    const qint64 left = m_wantedMs - m_clock.elapsed();
    if (left > 0) {
        m_timerDueMs = m_wantedMs;
        m_timer.start(int(qMin<qint64>(left, 24LL * 3600 * 1000)));
        return;
    }
    act(CURL_SOCKET_TIMEOUT, 0);
}

void CurlMulti::timeUpNow()
{
    m_timeUpPosted = false;
    act(CURL_SOCKET_TIMEOUT, 0);
}

void CurlMulti::watch(curl_socket_t socket, int what)
{
    // Only the epoll set changes here, never a notifier: this runs inside curl.
    if (what == CURL_POLL_REMOVE) {
        if (m_watched.remove(socket))
            epoll_ctl(m_epoll, EPOLL_CTL_DEL, socket, nullptr);
        return;
    }
    epoll_event event{};
    event.events = ((what & CURL_POLL_IN) ? EPOLLIN : 0u) | ((what & CURL_POLL_OUT) ? EPOLLOUT : 0u);
    event.data.fd = socket;
    const bool known = m_watched.contains(socket);
    // A number closed without a word and opened again reads the other way round.
    if (epoll_ctl(m_epoll, known ? EPOLL_CTL_MOD : EPOLL_CTL_ADD, socket, &event) != 0)
        epoll_ctl(m_epoll, known ? EPOLL_CTL_ADD : EPOLL_CTL_MOD, socket, &event);
    m_watched.insert(socket);
}

void CurlMulti::onReady()
{
    epoll_event events[kReadyPerTurn];
    const int count = epoll_wait(m_epoll, events, kReadyPerTurn, 0);
    const std::shared_ptr<bool> alive = m_alive;
    QElapsedTimer turn;
    turn.start();
    for (int i = 0; i < count && (i == 0 || turn.elapsed() < kReadyTurnMs); ++i) {
        const uint32_t e = events[i].events;
        // A closed peer or a failed connect reads as ready: curl finds out which.
        const int bits = ((e & (EPOLLIN | EPOLLHUP | EPOLLERR)) ? CURL_CSELECT_IN : 0)
            | ((e & EPOLLOUT) ? CURL_CSELECT_OUT : 0) | ((e & EPOLLERR) ? CURL_CSELECT_ERR : 0);
        act(events[i].data.fd, bits);
        if (!*alive)
            return; // an owner deleted this multi
    }
}

void CurlMulti::act(curl_socket_t socket, int events)
{
    int running = 0;
    {
        Acting acting(m_acting);
        curl_multi_socket_action(m_multi, socket, events, &running);
    }
    drain();
}

void CurlMulti::drain()
{
    // Owners learn of the end one at a time, outside curl: each may start, stop or delete
    // transfers, or delete this multi, before the next message is read.
    const std::shared_ptr<bool> alive = m_alive;
    holdEnded(false);
    while (!m_ended.isEmpty()) {
        const auto [easy, code] = m_ended.takeFirst();
        if (CurlTransfer *owner = m_running.value(easy)) {
            owner->transferDone(code);
            if (!*alive)
                return;
        }
        holdEnded(false);
    }
}

} // namespace ksbcc
