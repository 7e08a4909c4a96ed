#pragma once

#include "HttpExchange.h"
#include "ServerState.h"

#include <QObject>

class QTcpServer;

namespace fleetsim {

class Fleet;

// One simulated video server on its own port of the fleet's host (127.0.0.1 unless set).
class SimServer : public QObject
{
    Q_OBJECT
public:
    SimServer(Fleet &fleet, const ServerState &state, QObject *parent = nullptr);
    ~SimServer() override;

    // Listens on `port` (0: any free port). A refusing server only reserves a port number.
    // With a certificate in the state, it speaks HTTPS (false when the files do not load).
    bool start(quint16 port = 0);
    // Another certificate on the same port from now on (open connections are dropped).
    bool changeCertificate(const QString &certificateFile, const QString &keyFile);
    bool isHttps() const { return !m_state.tlsCertificateFile.isEmpty(); }
    void stop();

    // Changes how the server misbehaves now: going to Refuse closes the port and drops every
    // open connection; leaving it listens on the same port again.
    bool setFailure(Failure failure);

    quint16 port() const { return m_port; }
    QString address() const;       // "<fleet host>:<port>"
    ServerState &state() { return m_state; }
    const ServerState &state() const { return m_state; }
    Fleet &fleet() { return m_fleet; }

    // The status report body this server sends now.
    QByteArray statusBody() const;
    QString streamBase(const Camera &camera) const;

private:
    SimReply respond(RecordedRequest &request);
    SimReply applyFailure(SimReply reply) const;
    bool basicAuthOk(const QByteArray &authorization, QString *user, QString *password) const;

    Fleet &m_fleet;
    ServerState m_state;
    QTcpServer *m_listener = nullptr;
    quint16 m_port = 0;
    int m_heldPort = -1; // keeps a refusing server's number taken
    void releasePort();
};

} // namespace fleetsim
