/*
 * Parses HTTP/1.1 requests from one socket's buffer one at a time, hands each to the responder and
 * writes the reply the way its delivery mode says. m_busy stops a further request from being
 * handled until finishReply clears it; finishReply then closes or schedules processNext for bytes
 * already buffered. Slow replies (latency, drip, huge body) continue from timers or bytesWritten,
 * and each step checks the QPointer socket because it may already be gone.
 */
#include "HttpConnection.h"

#include <QTimer>

namespace fleetsim {

namespace {
// A head still without its blank line beyond 64 KiB, or a Content-Length over 1 MiB, gets a 400
// and the connection closes.
constexpr qsizetype kMaxHead = 64 * 1024;
constexpr qsizetype kMaxBody = 1024 * 1024;
constexpr qint64 kHugeChunk = 64 * 1024;
}

HttpConnection::HttpConnection(QTcpSocket *socket, const QString &serverName,
                               const QElapsedTimer *clock, Responder responder, QObject *parent)
    : QObject(parent), m_socket(socket), m_serverName(serverName), m_clock(clock),
      m_responder(std::move(responder))
{
    // The connection owns the socket; on disconnect the connection is deleted later and takes the
    // socket with it.
    socket->setParent(this);
    connect(socket, &QTcpSocket::readyRead, this, &HttpConnection::onReadyRead);
    connect(socket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
    connect(socket, &QTcpSocket::bytesWritten, this, [this] {
        if (m_hugeLeft > 0)
            pumpHuge();
    });
    // Bytes that arrived before construction raise no readyRead, so they are read on the next
    // event loop pass.
    if (socket->bytesAvailable() > 0)
        QTimer::singleShot(0, this, &HttpConnection::onReadyRead);
}

HttpConnection::~HttpConnection() = default;

void HttpConnection::onReadyRead()
{
    if (!m_socket)
        return;
    m_buffer += m_socket->readAll();
    processNext();
}

void HttpConnection::processNext()
{
    if (m_busy || !m_socket)
        return;
    const qsizetype headEnd = m_buffer.indexOf("\r\n\r\n");
    if (headEnd < 0) {
        if (m_buffer.size() > kMaxHead) {
            m_closeAfterReply = true;
            send(SimReply::text(400, "request head too large"));
        }
        return;
    }
    // A copy of its own: left() of the whole buffer would share the socket's read block, and
    // the fleet's request log would keep every such block alive.
    const QByteArray head(m_buffer.constData(), headEnd + 4);
    const QList<QByteArray> lines = m_buffer.left(headEnd).split('\n');

    RecordedRequest request;
    request.server = m_serverName;
    request.port = m_socket->localPort();
    request.clientPort = m_socket->peerPort();
    request.rawHead = head;
    request.receivedMs = m_clock ? m_clock->elapsed() : 0;
    // "GET /live/3 HTTP/1.1" gives method "GET" and target "/live/3"; missing parts come out
    // empty.
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    request.target = requestLine.value(1);
    qint64 contentLength = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).endsWith('\r') ? lines.at(i).chopped(1) : lines.at(i);
        const qsizetype colon = line.indexOf(':');
        // Lines without a colon, or starting with one, are skipped.
        if (colon <= 0)
            continue;
        QByteArray value = line.mid(colon + 1);
        while (value.startsWith(' ') || value.startsWith('\t'))
            value.remove(0, 1);
        request.headers.append(qMakePair(line.left(colon), value));
        // The last Content-Length wins; a value that does not parse counts as 0.
        if (line.left(colon).compare("Content-Length", Qt::CaseInsensitive) == 0)
            contentLength = value.trimmed().toLongLong();
    }
    if (contentLength < 0 || contentLength > kMaxBody) {
        m_closeAfterReply = true;
        m_buffer.clear();
        send(SimReply::text(400, "bad body"));
        return;
    }
    // Example: the head ends at index 100 and Content-Length is 20, so 124 bytes are needed; with
    // fewer, the head is parsed again on the next readyRead.
    if (m_buffer.size() < headEnd + 4 + contentLength)
        return; // wait for the body
    // The body is dropped here; the recorded request carries none.
    m_buffer.remove(0, headEnd + 4 + contentLength);
    if (request.header("Connection").compare("close", Qt::CaseInsensitive) == 0)
        m_closeAfterReply = true;

    // Stays set through the responder and any latency delay, so pipelined requests wait in
    // m_buffer.
    m_busy = true;
    const SimReply reply = m_responder(request);
    if (reply.latencyMs > 0) {
        // The timer belongs to this object, so deleting the connection cancels a delayed reply.
        QTimer::singleShot(reply.latencyMs, this, [this, reply] { send(reply); });
    } else {
        send(reply);
    }
}

void HttpConnection::send(const SimReply &reply)
{
    if (!m_socket)
        return;
    m_busy = true;
    switch (reply.delivery) {
    case Delivery::Normal:
        m_socket->write(reply.encode());
        finishReply();
        return;
    case Delivery::Hang:
        // Nothing clears m_busy, so the connection only ends when the client closes it.
        return; // stays busy: later requests on this connection are not answered either
    case Delivery::Garbage:
        m_socket->write(QByteArray("\x01\x02 this is not HTTP \xff\xfe\r\n\r\n", 26)
                        + QByteArray(512, '\x7f'));
        closeNow();
        return;
    case Delivery::Cut: {
        QByteArray bytes = reply.encode();
        const qsizetype headLen = bytes.indexOf("\r\n\r\n") + 4;
        // Example: an 80-byte head and a 21-byte body give 80 + 10 = 90 bytes written.
        const qsizetype keep = headLen + (bytes.size() - headLen) / 2;
        m_socket->write(bytes.left(qMax<qsizetype>(keep, headLen)));
        closeNow();
        return;
    }
    case Delivery::Drip:
        m_pending = reply.encode();
        // At least 1 ms, so a zero interval does not spin.
        m_dripIntervalMs = qMax(1, reply.dripIntervalMs);
        dripNext();
        return;
    case Delivery::DripBody: {
        const QByteArray bytes = reply.encode();
        const qsizetype headLen = bytes.indexOf("\r\n\r\n") + 4;
        m_socket->write(bytes.left(headLen));
        m_pending = bytes.mid(headLen);
        m_dripIntervalMs = qMax(1, reply.dripIntervalMs);
        // The first body byte goes out one interval after the head.
        QTimer::singleShot(m_dripIntervalMs, this, &HttpConnection::dripNext);
        return;
    }
    case Delivery::HugeBody: {
        SimReply head = reply;
        head.body.clear();
        QByteArray bytes = head.encode();
        // encode writes "Content-Length: 0" for the cleared body; it is swapped for the streamed
        // size.
        bytes.replace(QByteArrayLiteral("Content-Length: 0\r\n"),
                      QByteArray("Content-Length: " + QByteArray::number(reply.hugeBytes) + "\r\n"));
        m_socket->write(bytes);
        m_hugeLeft = reply.hugeBytes;
        pumpHuge();
        return;
    }
    case Delivery::HugeHeaders: {
        SimReply big = reply;
        const QByteArray filler(1000, 'x');
        // Each filler header adds a bit over 1000 bytes; hugeBytes 5000 gives n = 0..4, five
        // headers.
        for (qint64 n = 0; n * 1010 < reply.hugeBytes; ++n)
            big.addHeader(QByteArray("X-Filler-" + QByteArray::number(n)), filler);
        m_socket->write(big.encode());
        finishReply();
        return;
    }
    case Delivery::HugeTrailers: {
        SimReply head = reply;
        head.body.clear();
        head.addHeader("Transfer-Encoding", "chunked");
        QByteArray bytes = head.encode();
        // Chunked framing replaces the Content-Length that encode adds for the cleared body.
        bytes.replace(QByteArrayLiteral("Content-Length: 0\r\n"), QByteArray());
        if (!reply.body.isEmpty())
            bytes += QByteArray::number(reply.body.size(), 16) + "\r\n" + reply.body + "\r\n";
        // The zero-size chunk ends the data; the trailer lines and a final empty line follow.
        bytes += "0\r\n";
        const QByteArray filler(1000, 'x');
        for (qint64 n = 0; n * 1012 < reply.hugeBytes; ++n)
            bytes += "X-Trailer-" + QByteArray::number(n) + ": " + filler + "\r\n";
        bytes += "\r\n";
        m_socket->write(bytes);
        finishReply();
        return;
    }
    case Delivery::Close:
        closeNow();
        return;
    }
}

void HttpConnection::dripNext()
{
    if (!m_socket)
        return;
    // finishReply runs only after the last byte has been written.
    if (m_pending.isEmpty()) {
        finishReply();
        return;
    }
    m_socket->write(m_pending.left(1));
    m_pending.remove(0, 1);
    QTimer::singleShot(m_dripIntervalMs, this, &HttpConnection::dripNext);
}

void HttpConnection::pumpHuge()
{
    if (!m_socket)
        return;
    // Keep a bounded amount queued so a huge body never sits in memory at once.
    while (m_hugeLeft > 0 && m_socket->bytesToWrite() < 4 * kHugeChunk) {
        const qint64 n = qMin(kHugeChunk, m_hugeLeft);
        m_socket->write(QByteArray(n, 'A'));
        m_hugeLeft -= n;
    }
    if (m_hugeLeft == 0)
        finishReply();
}

void HttpConnection::finishReply()
{
    m_busy = false;
    if (m_closeAfterReply) {
        closeNow();
        return;
    }
    // A pipelined request is handled on a fresh event loop pass rather than by recursion.
    if (!m_buffer.isEmpty())
        QTimer::singleShot(0, this, &HttpConnection::processNext);
}

void HttpConnection::closeNow()
{
    // disconnectFromHost first writes pending data, then the disconnected signal deletes the
    // connection.
    if (m_socket)
        m_socket->disconnectFromHost();
}

} // namespace fleetsim
