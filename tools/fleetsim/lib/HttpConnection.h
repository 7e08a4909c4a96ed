#pragma once

#include "HttpExchange.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTcpSocket>

#include <functional>

namespace fleetsim {

// One accepted connection: reads requests one after another (keep-alive), asks the
// responder for each reply and writes it the way the reply says (normal, hang, cut, drip...).
class HttpConnection : public QObject
{
    Q_OBJECT
public:
    using Responder = std::function<SimReply(RecordedRequest &)>;

    HttpConnection(QTcpSocket *socket, const QString &serverName, const QElapsedTimer *clock,
                   Responder responder, QObject *parent = nullptr);
    ~HttpConnection() override;

private:
    void onReadyRead();
    void processNext();
    void send(const SimReply &reply);
    void dripNext();
    void pumpHuge();
    void finishReply();
    void closeNow();

    QPointer<QTcpSocket> m_socket;
    QString m_serverName;
    const QElapsedTimer *m_clock;
    Responder m_responder;
    QByteArray m_buffer;
    bool m_busy = false;
    bool m_closeAfterReply = false;
    QByteArray m_pending;   // bytes still to drip
    int m_dripIntervalMs = 0;
    qint64 m_hugeLeft = 0;  // body bytes still to stream
};

} // namespace fleetsim
