#pragma once

#include "admin/CommandDelivery.h"
#include "admin/NodeAction.h"
#include "admin/ui/sClock.h"
#include "servers/ServerRecord.h"

#include <QMessageBox>
#include <QObject>
#include <QPointer>

#include <functional>

class QMdiArea;
class QWidget;

namespace ksbcc {

class AppState;
class HttpClient;
class ServerTreeModel;
class ShowTxt;

// The remote commands behind the tree's command nodes and the camera menu: the question or
// dialog first, then the request, then what the operator is told and what changes in the tree.
// A request that never reached the server is reported with its reason and changes nothing.
class RemoteCommands : public QObject
{
    Q_OBJECT
public:
    struct Host {
        ServerTreeModel *tree = nullptr;
        AppState *state = nullptr;
        HttpClient *http = nullptr;
        QWidget *window = nullptr;   // parent of the dialogs; its caption titles some messages
        QMdiArea *area = nullptr;    // start-up log windows open here
        std::function<void()> refresh; // stores the server list and queries every server again
    };

    explicit RemoteCommands(const Host &host, QObject *parent = nullptr);

    // 0 uses the client's defaults.
    void setRequestTimeout(int ms) { m_timeoutMs = ms; }

    // One command row of the tree: nodeKey is the double-clicked node, serverKey the key of the
    // server node it acts on.
    void run(NodeAction action, const QString &nodeKey, const QString &serverKey);

    // Camera menu entries for a camera node.
    void reconnectCamera(const QString &cameraKey);
    void startCameraDevice(const QString &cameraKey);

    // The one clock dialog, while it is open.
    sClock *clockDialog() const { return m_clock; }

signals:
    // Every command that changes something on a server, delivered or not.
    void commandSent(const ksbcc::SentCommand &command);

private:
    void changeAdminPassword(const QString &serverKey);
    void sendMessage(const QString &serverKey);
    void activateAlert(const QString &alertKey, const QString &serverKey);
    void switchAlertEngine(const QString &nodeKey, const QString &serverKey);
    void switchOutput(const QString &nodeKey, const QString &serverKey);
    void powerCommand(NodeAction action, const QString &serverKey);
    void openClock(const QString &serverKey);
    void showStartLog(const QString &serverKey);

    // `what` names the command for commandSent(); "" sends nothing there (a read, not a change).
    CommandDelivery send(const QString &what, const ServerRecord &server, const QString &url, bool resolve,
                         qint64 maxBytes = kStatusReplyLimit);
    QMessageBox::StandardButton showBox(QMessageBox::Icon icon, const QString &title, const QString &text,
                                        QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                        const QString &informative = QString());
    // A Yes/No question about the server: true for Yes.
    bool confirm(QMessageBox::Icon icon, const QString &question, const QString &serverKey);
    // Names a server for the operator: the name the tree shows and the stored address.
    QString serverLine(const QString &serverKey) const;
    void warn(const QString &reason);
    QString appTitle() const;
    QString windowCaption() const;

    Host m_host;
    int m_timeoutMs = 0;
    QPointer<sClock> m_clock;
    quint64 m_clockTicket = 0;
    ServerRecord m_clockServer; // the server the clock dialog sets
};

} // namespace ksbcc
