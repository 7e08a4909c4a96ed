#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkReply>
#include <QPair>
#include <QString>

namespace ksbcc {

// Bounds of what one reply may hold; past them the request counts as failed.
constexpr qint64 kStatusReplyLimit = 1024 * 1024;
constexpr qint64 kLogReplyLimit = 16 * 1024 * 1024;
constexpr qint64 kPictureReplyLimit = 32 * 1024 * 1024;
// Defaults of a request without a time-out of its own.
constexpr int kDefaultConnectTimeoutMs = 60000;
constexpr int kDefaultIdleTimeoutMs = 30000;

// A reply that has begun must keep coming: fewer than `bytes` within a window of `windowMs`
// (the first one starts with the reply's first byte) ends it as timed out. A server dripping a
// byte a second is cut off after one window; a slow but steady one runs until it is complete
// (its size has a bound of its own).
struct MinimumRate {
    qint64 bytes = 1024;
    int windowMs = 30000;
};

struct HttpRequest {
    QString url;        // as the program builds it; the layer escapes what cannot stand in a URL
    QList<QPair<QByteArray, QByteArray>> headers; // sent in this order, values as they stand
    int timeoutMs = 0;  // per phase (connect, send, each wait for data); 0: the defaults above
    qint64 maxBytes = kStatusReplyLimit; // bound of the header block plus the body
    // Bound of the whole exchange from the moment it begins (a wait in the queue does not count),
    // however steadily the reply comes: a few bytes a second meet the minimum rate for hours.
    // 0: none (a large picture or log on a slow link may take long, and its size is bounded).
    int totalTimeoutMs = 0;
    // false: the connection closes after this reply. For a query that asks every server of a
    // fleet once: thousands of idle connections would only be closed again by curl, which scans
    // all of them for each one it closes.
    bool keepConnection = true;
    // curl's receive buffer for this transfer, taken while it runs; 0: curl's own 16 KiB. A
    // refresh has thousands of small replies on their way at once.
    int receiveBufferBytes = 0;
};

// Which wait a time-out ended.
enum class HttpTimeout {
    None,
    Connect,  // no connection came up
    Reply,    // the request went out, not a byte came back
    Stalled,  // the reply began, then stopped
    TooSlow,  // the reply kept coming, but below the minimum rate or past the total time-out
};

// Why an HTTPS connection was not made: nothing was sent on it.
enum class TlsFailure {
    None,
    Untrusted, // no trusted authority vouches for the certificate, and the operator did not accept it
    Changed,   // the server shows another key than the certificate the operator accepted
};

struct HttpResponse {
    int status = 0;                 // 0 when no status line arrived
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QString errorText;
    QString headerBlock;            // "Name: value" CR LF per header, as received
    QByteArray body;
    bool delivered = false;         // the server got the request (see HttpClient)
    bool sent = false;              // the whole request went out on a connection
    bool tooLarge = false;          // the reply passed its bound (maxBytes) and was cut off there
    HttpTimeout timeout = HttpTimeout::None; // set with TimeoutError
    qint64 elapsedMs = 0;           // from the transfer's start (after any wait in the queue) to its end
    TlsFailure tls = TlsFailure::None; // set with SslHandshakeFailedError

    bool isOk() const { return error == QNetworkReply::NoError && status == 200; }
    QString text() const;           // body as single-byte text
    QString header(const QString &name) const; // "" when missing; name compared ignoring case
};

} // namespace ksbcc
