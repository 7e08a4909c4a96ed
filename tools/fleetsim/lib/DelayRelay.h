#pragma once

#include <QElapsedTimer>
#include <QHostAddress>
#include <QObject>
#include <QRandomGenerator>

class QTcpServer;

namespace fleetsim {

// A TCP relay that holds every chunk it passes for delay +- jitter milliseconds, in each
// direction, and keeps the bytes in order (a chunk never overtakes the one before it): a slow,
// jittery link where the kernel offers no delaying queue. One relay serves one target port.
class DelayRelay : public QObject
{
    Q_OBJECT
public:
    DelayRelay(int delayMs, int jitterMs, quint32 seed, QObject *parent = nullptr);
    ~DelayRelay() override;

    // Listens on address:port (0: any free port) and passes every connection on to target.
    bool listen(const QHostAddress &address, quint16 port, const QHostAddress &target, quint16 targetPort);
    quint16 port() const;

    // Chunks and bytes passed on so far, both directions together.
    qint64 chunks() const { return m_chunks; }
    qint64 bytes() const { return m_bytes; }
    // The shortest time a chunk was held, and the longest (-1 before the first chunk).
    qint64 shortestHoldMs() const { return m_shortestHold; }
    qint64 longestHoldMs() const { return m_longestHold; }

private:
    friend class RelayLink;
    // When a chunk read now may go out: delay +- jitter from now, never before `notBefore`.
    qint64 dueTime(qint64 notBefore);
    void passed(qint64 heldMs, qint64 size);

    int m_delayMs;
    int m_jitterMs;
    QRandomGenerator m_random;
    QElapsedTimer m_clock;
    QTcpServer *m_server = nullptr;
    QHostAddress m_target;
    quint16 m_targetPort = 0;
    qint64 m_chunks = 0;
    qint64 m_bytes = 0;
    qint64 m_shortestHold = -1;
    qint64 m_longestHold = -1;
};

} // namespace fleetsim
