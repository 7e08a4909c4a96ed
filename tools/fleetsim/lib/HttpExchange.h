#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

namespace fleetsim {

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

// One request as it arrived on the wire.
struct RecordedRequest {
    QString server;      // fleet name of the server, "lookup" for the look-up service
    quint16 port = 0;
    quint16 clientPort = 0; // the client's end of the connection: equal ones share a connection
    QByteArray method;
    QByteArray target;   // the raw request target, exactly as sent
    HeaderList headers;  // names and values as sent (values without the blanks after the colon)
    QByteArray rawHead;  // the request line and headers, byte for byte
    qint64 receivedMs = 0; // monotonic milliseconds since the fleet started

    bool hasHeader(const QByteArray &name) const;
    QByteArray header(const QByteArray &name) const; // first match, name compared ignoring case
};

// How a reply leaves the server.
enum class Delivery {
    Normal,
    Hang,        // never answer
    Garbage,     // non-HTTP bytes, then close
    Cut,         // half of the encoded reply, then close
    Drip,        // one byte per interval
    DripBody,    // status line and headers at once, then the body one byte per interval
    HugeBody,    // status line and headers, then `hugeBytes` of body streamed
    HugeHeaders, // a header block of about `hugeBytes`
    HugeTrailers, // the body as one chunk, then trailer lines of about `hugeBytes`
    Close,       // close without a word
};

struct SimReply {
    int status = 200;
    QByteArray reason;   // empty: the usual phrase for the status
    HeaderList headers;  // Content-Length is added; Date and Server too when missing
    QByteArray body;
    Delivery delivery = Delivery::Normal;
    int latencyMs = 0;   // added to the server's latency
    int dripIntervalMs = 50;
    qint64 hugeBytes = 0;

    static SimReply text(int status, const QByteArray &body);
    void addHeader(const QByteArray &name, const QByteArray &value) { headers.append(qMakePair(name, value)); }
    QByteArray encode() const; // the whole reply as bytes (Normal, Cut, Drip)
};

} // namespace fleetsim
