#pragma once

#include "protocol/HttpTypes.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

class QNetworkReply;

namespace ksbcc {

// One request in flight. Emits finished() exactly once (also for a URL that cannot be sent,
// a time-out, an abort or a reply past its bound); response() is complete from then on.
// The caller owns it (deleteLater in the finished handler is fine).
class HttpReply : public QObject
{
    Q_OBJECT
public:
    ~HttpReply() override;

    const HttpResponse &response() const { return m_response; }
    bool isFinished() const { return m_finished; }
    // Ends the request now; finished() follows with OperationCanceledError.
    void abort();

signals:
    void finished();

private:
    friend class HttpClient;
    HttpReply(QNetworkReply *reply, const HttpRequest &request, QObject *parent);
    HttpReply(const QString &errorText, QObject *parent); // fails without a request

    void armPhase(int ms);
    void onMetaData();
    void onReadyRead();
    void onFinished();
    void fail(QNetworkReply::NetworkError error, const QString &text);
    void complete();

    QPointer<QNetworkReply> m_reply;
    HttpResponse m_response;
    QTimer m_phase;
    QTimer m_whole;
    qint64 m_maxBytes = 0;
    int m_connectMs = 0;
    int m_idleMs = 0;
    bool m_sent = false;
    bool m_gotReply = false;
    bool m_finished = false;
    QNetworkReply::NetworkError m_ownError = QNetworkReply::NoError;
    QString m_ownErrorText;
};

} // namespace ksbcc
