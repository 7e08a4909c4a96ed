#pragma once

#include "CommandRegistry.h"
#include "FleetSpec.h"
#include "HttpExchange.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QObject>

class QTcpServer;

namespace fleetsim {

class SimServer;

// A set of simulated servers and the dynamic-address look-up service, all on 127.0.0.1,
// all on the event loop of the thread that owns the fleet.
class Fleet : public QObject
{
    Q_OBJECT
public:
    explicit Fleet(QObject *parent = nullptr);
    ~Fleet() override;

    // Starts the look-up service and every server of the fleet description on free ports.
    bool start(const FleetSpec &description, QString *error = nullptr);
    void stop();

    // Adds and starts one more server (also without start()).
    SimServer *addServer(const ServerState &state, quint16 port = 0);

    QList<SimServer *> servers() const { return m_servers; }
    SimServer *server(const QString &name) const;

    quint16 lookupPort() const;
    QString lookupUrl() const; // "http://127.0.0.1:<port>/lookup"
    // A fixed answer for `account`; "{port:NAME}" in the reply becomes that server's port.
    void setLookupAnswer(const QString &account, int status, const QString &reply);
    // Every look-up answer waits this long (a slow service).
    void setLookupLatency(int ms) { m_lookupLatencyMs = ms; }

    // Per-fleet copy of the standard endpoints: tests may add or replace handlers.
    CommandRegistry &registry() { return m_registry; }

    // Every request received by any server or the look-up service, in arrival order.
    QList<RecordedRequest> requests() const { return m_requests; }
    QList<RecordedRequest> requestsTo(const QString &serverName) const;
    void clearRequests();
    // The log keeps the newest requests that fit in this many bytes of memory (default 64 MiB;
    // 0 keeps none, requestReceived still tells each one).
    void setRecordBudget(qint64 bytes);
    qint64 recordedBytes() const { return m_recordedBytes; }

    // The host that servers' addresses name and where they listen (default 127.0.0.1; `listen`
    // differs when a relay stands in front of every server). Set before the first server starts.
    void setHost(const QHostAddress &host, const QHostAddress &listen)
    {
        m_host = host;
        m_listen = listen;
    }
    QHostAddress listenAddress() const { return m_listen; }
    QString hostText() const { return m_host.toString(); }

    const QElapsedTimer &clock() const { return m_clock; }
    void record(const RecordedRequest &request);

signals:
    void requestReceived(const fleetsim::RecordedRequest &request);
    // A server's schedule made a change (ServerState::schedule).
    void changed(const QString &server, const QString &action);

private:
    bool startLookup(QString *error);
    SimReply lookupReply(RecordedRequest &request);

    QElapsedTimer m_clock;
    QHostAddress m_host{QHostAddress::LocalHost};
    QHostAddress m_listen{QHostAddress::LocalHost};
    CommandRegistry m_registry;
    QList<SimServer *> m_servers;
    QTcpServer *m_lookup = nullptr;
    QMap<QString, LookupAnswer> m_lookupAnswers;
    int m_lookupLatencyMs = 0;
    void trimRecord();

    QList<RecordedRequest> m_requests;
    qint64 m_recordedBytes = 0;
    qint64 m_recordBudget = 64 * 1024 * 1024;
};

} // namespace fleetsim
