#pragma once

#include "protocol/HttpReply.h"

#include <QFutureWatcher>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSize>

#include <memory>

namespace ksbcc {

class HttpClient;

// Fetches one picture per request from a picture address and decodes it scaled to a target
// size: a small picture at once (within the thread's DecodeBudget), any other on a worker
// thread. At most one request (fetch plus decode) is ever in flight.
class FrameFetcher : public QObject
{
    Q_OBJECT
public:
    static constexpr int pictureTimeoutMs = 10000;

    explicit FrameFetcher(HttpClient *http, QObject *parent = nullptr);
    ~FrameFetcher() override;

    // A new address drops whatever is in flight for the old one.
    void setAddress(const QString &address);
    QString address() const { return m_address; }

    // Pictures are decoded to fit this size, keeping their aspect ratio.
    void setTargetSize(QSize size) { m_target = size; }
    QSize targetSize() const { return m_target; }

    // Starts one request; false when there is no address or one is still in flight.
    bool request();
    bool busy() const { return m_reply || m_decoding; }
    // Drops the request in flight (a stalled one) and sends a fresh one.
    bool retry();

    // Stops the request in flight and forgets the address.
    void abort();

    // Size in bytes of the last picture received (0 after a failure).
    qint64 lastBytes() const { return m_lastBytes; }
    // The bytes of the picture last shown, as the camera sent them (for saving it at full size),
    // when kept: a viewer keeps them; grid cells, many and small, do not.
    QByteArray lastPictureData() const { return m_lastData; }
    void setKeepPictureData(bool keep);
    // A request for the address's picture besides the stream (for saving it at full size);
    // nullptr without an address. The caller owns the reply.
    HttpReply *requestOriginal() const;

    // Pictures decoded so far by all fetchers of the process: where they arrived, and on a
    // worker thread (what a benchmark watches: the latter costs hand-offs).
    static qint64 decodedInPlace();
    static qint64 decodedOnPool();

signals:
    void pictureReady(const QImage &picture, qint64 bytes);
    void pictureFailed(const QString &reason);
    // A picture of an earlier address finished decoding and was dropped: the fetcher is free
    // again, with nothing shown for the request its owner was waiting on.
    void pictureDropped();

private:
    void replyFinished(HttpReply *reply, quint64 generation);
    void decodeFinished();
    void show(const QImage &picture, const QByteArray &data);
    void cancel();

    HttpClient *m_http;
    QString m_address;
    QSize m_target;
    QPointer<HttpReply> m_reply;
    // The decode hands its picture over through m_decoded rather than the future's result
    // store, which would keep each fetcher's last such picture alive for good.
    QFutureWatcher<void> m_decoder;
    std::shared_ptr<QImage> m_decoded;
    bool m_decoding = false;
    quint64 m_generation = 0;
    quint64 m_decodeGeneration = 0;
    qint64 m_lastBytes = 0;
    qint64 m_decodeBytes = 0;
    QByteArray m_decodeData;
    QByteArray m_lastData;
    bool m_keepData = false;
};

} // namespace ksbcc
