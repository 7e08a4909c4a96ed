/*
 * Relays TCP connections through a delay. DelayRelay listens and creates one RelayLink for each
 * accepted socket, and each link opens its own connection to the target. Bytes read from either
 * side are queued as chunks with a due time from DelayRelay::dueTime; a single-shot timer for each
 * direction writes them out once they are due. When one side closes, its queue still drains before
 * the other side closes, while a failed socket aborts both. Each chunk passed on reports its hold
 * time and size to the relay's counters.
 */
#include "DelayRelay.h"

#include <QPointer>
#include <QQueue>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace fleetsim {

// One relayed connection: the accepted socket and the one to the target, and for each
// direction the chunks waiting for their time.
class RelayLink : public QObject
{
public:
    RelayLink(DelayRelay &relay, QTcpSocket *near, QObject *parent)
        : QObject(parent), m_relay(relay), m_near(near), m_far(new QTcpSocket(this))
    {
        // Reparenting makes the link own the accepted socket, so deleting the link deletes both
        // sockets.
        near->setParent(this);
        m_toFar.timer.setTimerType(Qt::PreciseTimer);
        m_toNear.timer.setTimerType(Qt::PreciseTimer);
        m_toFar.timer.setSingleShot(true);
        m_toNear.timer.setSingleShot(true);
        connect(&m_toFar.timer, &QTimer::timeout, this, [this] { pump(m_toFar, m_far); });
        connect(&m_toNear.timer, &QTimer::timeout, this, [this] { pump(m_toNear, m_near); });
        connect(near, &QTcpSocket::readyRead, this, [this] { take(m_near, m_toFar); });
        connect(m_far, &QTcpSocket::readyRead, this, [this] { take(m_far, m_toNear); });
        // Chunks that arrive while the target is still connecting wait in the queue until this
        // fires.
        connect(m_far, &QTcpSocket::connected, this, [this] { pump(m_toFar, m_far); });
        connect(near, &QTcpSocket::disconnected, this, [this] { ended(m_toFar, m_far); });
        connect(m_far, &QTcpSocket::disconnected, this, [this] { ended(m_toNear, m_near); });
        connect(m_far, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError e) {
            // A normal close by the target is handled by `disconnected`; any other error, such as
            // a refused connection, ends the direction toward the client.
            if (e != QAbstractSocket::RemoteHostClosedError)
                ended(m_toNear, m_near);
        });
        m_far->connectToHost(relay.m_target, relay.m_targetPort);
        // Reads any bytes the client sent before the link existed.
        take(m_near, m_toFar);
    }

private:
    struct Chunk {
        qint64 readAt;
        qint64 due;
        QByteArray bytes;
    };
    struct Direction {
        QQueue<Chunk> chunks;
        QTimer timer;
        qint64 lastDue = 0;
        bool sourceEnded = false; // close the other side once the queue is empty
    };

    void take(QTcpSocket *from, Direction &way)
    {
        if (!from || from->bytesAvailable() <= 0)
            return;
        const qint64 now = m_relay.m_clock.elapsed();
        // Using the previous due time as a floor keeps the order. With delay 100 and jitter 50, a
        // chunk read at 0 that draws +40 is due at 140; one read at 10 that draws -40 would be due
        // at 70, but gets 140.
        const qint64 due = m_relay.dueTime(way.lastDue);
        way.lastDue = due;
        way.chunks.enqueue({now, due, from->readAll()});
        schedule(way);
    }

    void schedule(Direction &way)
    {
        // Only the head chunk's due time arms the timer, since later chunks are never due earlier.
        if (way.chunks.isEmpty() || way.timer.isActive())
            return;
        way.timer.start(int(qMax<qint64>(0, way.chunks.head().due - m_relay.m_clock.elapsed())));
    }

    void pump(Direction &way, QTcpSocket *to)
    {
        if (!to)
            return;
        if (to->state() != QAbstractSocket::ConnectedState) {
            // A client that is gone, or a target whose connection failed, ends the link; a target
            // that is still connecting only returns.
            if (to == m_near || to->state() == QAbstractSocket::UnconnectedState)
                closeBoth();
            return; // still connecting: `connected` pumps again
        }
        const qint64 now = m_relay.m_clock.elapsed();
        // Writes every chunk that has come due, so a late timer catches up in one pass.
        while (!way.chunks.isEmpty() && way.chunks.head().due <= now) {
            const Chunk chunk = way.chunks.dequeue();
            to->write(chunk.bytes);
            m_relay.passed(now - chunk.readAt, chunk.bytes.size());
        }
        if (way.chunks.isEmpty() && way.sourceEnded) {
            to->disconnectFromHost();
            return;
        }
        schedule(way);
    }

    // One side closed: what it sent still goes out on time, then the other side closes.
    void ended(Direction &way, QTcpSocket *to)
    {
        // Both `disconnected` and an error may report the same close; the flag turns the second
        // report into a no-op.
        if (way.sourceEnded)
            return;
        way.sourceEnded = true;
        if (way.chunks.isEmpty()) {
            if (to && to->state() == QAbstractSocket::ConnectedState)
                to->disconnectFromHost();
            else
                closeBoth();
        }
        // The link deletes itself only once both directions have ended.
        if (m_toFar.sourceEnded && m_toNear.sourceEnded)
            deleteLater();
    }

    void closeBoth()
    {
        m_toFar.chunks.clear();
        m_toNear.chunks.clear();
        if (m_near)
            m_near->abort();
        if (m_far)
            m_far->abort();
        deleteLater();
    }

    DelayRelay &m_relay;
    QPointer<QTcpSocket> m_near;
    QPointer<QTcpSocket> m_far;
    Direction m_toFar;
    Direction m_toNear;
};

DelayRelay::DelayRelay(int delayMs, int jitterMs, quint32 seed, QObject *parent)
    : QObject(parent), m_delayMs(qMax(0, delayMs)), m_jitterMs(qBound(0, jitterMs, qMax(0, delayMs))),
      m_random(seed)
{
    m_clock.start();
}

DelayRelay::~DelayRelay() = default;

bool DelayRelay::listen(const QHostAddress &address, quint16 port, const QHostAddress &target, quint16 targetPort)
{
    // Calling listen again replaces the previous listening server; links already open belong to
    // the relay and stay.
    delete m_server;
    m_server = new QTcpServer(this);
    m_target = target;
    m_targetPort = targetPort;
    if (!m_server->listen(address, port))
        return false;
    connect(m_server, &QTcpServer::pendingConnectionAvailable, this, [this] {
        while (QTcpSocket *socket = m_server->nextPendingConnection())
            new RelayLink(*this, socket, this);
    });
    return true;
}

quint16 DelayRelay::port() const
{
    return m_server ? m_server->serverPort() : 0;
}

qint64 DelayRelay::dueTime(qint64 notBefore)
{
    // bounded(2j+1) gives 0..2j, and subtracting j centres it: jitter 20 yields -20..20.
    const int jitter = m_jitterMs ? int(m_random.bounded(2 * m_jitterMs + 1)) - m_jitterMs : 0;
    return qMax(notBefore, m_clock.elapsed() + m_delayMs + jitter);
}

void DelayRelay::passed(qint64 heldMs, qint64 size)
{
    ++m_chunks;
    m_bytes += size;
    if (m_shortestHold < 0 || heldMs < m_shortestHold)
        m_shortestHold = heldMs;
    m_longestHold = qMax(m_longestHold, heldMs);
}

} // namespace fleetsim
