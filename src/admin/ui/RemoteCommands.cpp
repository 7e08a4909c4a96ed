/*
 * Carries out the remote commands that tree nodes and the camera menu trigger. Each command first
 * asks the operator through a question or dialog, then sends a request through send(), then shows
 * a message box and sometimes edits the tree. run() passes a NodeAction to one private handler per
 * command; those handlers decode the server record from the server node's key and build the URL
 * through Commands. send() shows the wait cursor only while the blocking request runs, then emits
 * commandSent for changes. The single clock dialog persists across calls in m_clock, and
 * m_clockTicket and m_clockServer decide which server it targets.
 */
#include "admin/ui/RemoteCommands.h"

#include "admin/CommandCatalogue.h"
#include "admin/OutputChoice.h"
#include "admin/ui/ShowTxt.h"
#include "admin/ui/output.h"
#include "admin/ui/sClock.h"
#include "protocol/Encodings.h"
#include "protocol/HttpClient.h"
#include "protocol/ServerRequests.h"
#include "servers/ServerRecord.h"
#include "servers/ServerTreeModel.h"
#include "servers/StreamHosts.h"
#include "support/AppState.h"
#include "support/Settings.h"
#include "support/Translate.h"
#include "support/ui/ImageList.h"
#include "support/ui/NewPassword.h"
#include "video/CameraSource.h"

#include <QGuiApplication>
#include <QBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace ksbcc {

namespace {

QString translated(const char *text)
{
    // The literals here are Latin-1 text, converted to QString before the Translate lookup.
    return Translate(QString::fromLatin1(text));
}

// Replies may end lines in CR LF; a label shows LF alone as the line break.
QString shownText(QString text)
{
    // CR LF must be replaced before a lone CR: in the other order "a\r\nb" would become "a\n\nb",
    // a doubled break, instead of "a\nb".
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

// The operator waits for the server; the windows keep painting meanwhile.
class WaitPointer
{
public:
    // Override cursors stack, so each object pushes exactly one and its destructor pops it, even
    // on an early return or an exception. Copying is deleted so that a copy cannot pop a second
    // time.
    WaitPointer() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitPointer() { QGuiApplication::restoreOverrideCursor(); }
    WaitPointer(const WaitPointer &) = delete;
    WaitPointer &operator=(const WaitPointer &) = delete;
};

// The input box has no text of its own for this: the line naming the server goes between its
// prompt and its field.
void addServerLine(QInputDialog &input, const QString &line)
{
    input.sizeHint(); // the box lays itself out on first use
    // A layout that is not a QBoxLayout gets no server line; the dialog still works without it.
    auto *layout = qobject_cast<QBoxLayout *>(input.layout());
    if (!layout)
        return;
    auto *label = new QLabel(line, &input);
    label->setObjectName(QStringLiteral("serverLine"));
    // Plain text because the line carries a server name taken from the tree. The label is parented
    // to the dialog, so it is deleted with it.
    label->setTextFormat(Qt::PlainText);
    layout->insertWidget(1, label);
}

} // namespace

// Host is stored by value and its pointers are borrowed. Several handlers dereference tree, state
// and http without checking, so those must be set before run() or the camera entries are used.
RemoteCommands::RemoteCommands(const Host &host, QObject *parent)
    : QObject(parent)
    , m_host(host)
{
}

void RemoteCommands::run(NodeAction action, const QString &nodeKey, const QString &serverKey)
{
    // Map, the grid layouts, Camera and None land in the default branch and do nothing here.
    // Reboot, PowerOff and ExitApp share one handler, which picks its texts by action.
    switch (action) {
    case NodeAction::AdminPassword:
        changeAdminPassword(serverKey);
        break;
    case NodeAction::Message:
        sendMessage(serverKey);
        break;
    case NodeAction::Alert:
        activateAlert(nodeKey, serverKey);
        break;
    case NodeAction::AlertEngine:
        switchAlertEngine(nodeKey, serverKey);
        break;
    case NodeAction::Output:
        switchOutput(nodeKey, serverKey);
        break;
    case NodeAction::Reboot:
    case NodeAction::PowerOff:
    case NodeAction::ExitApp:
        powerCommand(action, serverKey);
        break;
    case NodeAction::Clock:
        openClock(serverKey);
        break;
    case NodeAction::StartLog:
        showStartLog(serverKey);
        break;
    default:
        break;
    }
}

CommandDelivery RemoteCommands::send(const QString &what, const ServerRecord &server, const QString &url,
                                     bool resolve, qint64 maxBytes)
{
    CommandOptions options;
    options.resolve = resolve;
    options.maxBytes = maxBytes;
    // m_timeoutMs of 0 leaves the timeout to the client's defaults.
    options.timeoutMs = m_timeoutMs;
    CommandDelivery sent;
    {
        // The scope ends the wait cursor before commandSent is emitted and before any message box
        // the caller shows.
        WaitPointer wait;
        sent = sendCommand(*m_host.http, url, options);
    }
    // An empty `what` marks a read, such as the start-up log, which is not reported.
    if (!what.isEmpty()) {
        const QString key = serverKey(server);
        // The reported name is the node's tree text. When the node is missing or its text is
        // empty, the address stands in for it.
        const QString text = m_host.tree && m_host.tree->contains(key) ? m_host.tree->text(key) : QString();
        emit commandSent(SentCommand{what, text.isEmpty() ? server.address : text, server.address, sent.delivered,
                                     sent.reason});
    }
    return sent;
}

QMessageBox::StandardButton RemoteCommands::showBox(QMessageBox::Icon icon, const QString &title,
                                                    const QString &text, QMessageBox::StandardButtons buttons,
                                                    const QString &informative)
{
    // A modal box parented to the host window; with no window it has no parent.
    QMessageBox box(icon, title, text, buttons, m_host.window);
    // Names and replies come from the servers: never read them as markup.
    box.setTextFormat(Qt::PlainText);
    box.setInformativeText(informative);
    // The informative label is found by Qt's internal object name. If it is not found, that label
    // keeps its default text format.
    if (QLabel *label = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel")))
        label->setTextFormat(Qt::PlainText);
    return QMessageBox::StandardButton(box.exec());
}

bool RemoteCommands::confirm(QMessageBox::Icon icon, const QString &question, const QString &serverKey)
{
    // Many servers have nodes of the same name: the question says which server it is about.
    return showBox(icon, appTitle(), question, QMessageBox::Yes | QMessageBox::No, serverLine(serverKey))
        == QMessageBox::Yes;
}

QString RemoteCommands::serverLine(const QString &serverKey) const
{
    const QString address = decodeServerKey(serverKey).address;
    const QString name = m_host.tree ? m_host.tree->text(serverKey) : QString();
    if (name.isEmpty() || name == address)
        return address;
    return name + QStringLiteral(" (") + address + QLatin1Char(')');
}

void RemoteCommands::warn(const QString &reason)
{
    showBox(QMessageBox::Warning, appTitle(), reason);
}

QString RemoteCommands::appTitle() const
{
    return Translate(applicationTitle());
}

QString RemoteCommands::windowCaption() const
{
    // The caption of the top-level window holding the host widget, or the application title when
    // there is no host window.
    return m_host.window ? m_host.window->window()->windowTitle() : appTitle();
}

void RemoteCommands::changeAdminPassword(const QString &serverKey)
{
    NewPassword dialog(m_host.window, serverLine(serverKey));
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Not handed back through sOutput: other dialogs read that field long after.
    const QString newPassword = dialog.password();
    // An accepted dialog with an empty password sends nothing.
    if (newPassword.isEmpty())
        return;

    const ServerRecord server = decodeServerKey(serverKey);
    const CommandDelivery sent = send(QStringLiteral("change administrator password"), server,
                                     Commands::commandUrl(server, Commands::changePassword(newPassword)), true);
    const QString notChanged = translated("Error: Password not changed.");
    // There are two failure paths. An undelivered request shows the transport reason. A delivered
    // reply that passwordChangeAccepted rejects shows the reply itself, with its line ends
    // normalised by shownText.
    if (!sent.delivered) {
        showBox(QMessageBox::Critical, windowCaption(), notChanged + QLatin1Char('\n') + sent.reason);
        return;
    }
    const QString reply = sent.response.text();
    if (!Commands::passwordChangeAccepted(reply)) {
        showBox(QMessageBox::Critical, windowCaption(), notChanged + QLatin1Char('\n') + shownText(reply));
        return;
    }
    showBox(QMessageBox::Information, windowCaption(), translated("Password sucessfully changed."));
    // The server node carries the record: its new key is what the refresh stores.
    if (m_host.tree->contains(serverKey))
        m_host.tree->setKey(serverKey, ksbcc::serverKey({server.address, server.user, newPassword}));
    // refresh is optional; when it is unset, the tree keeps the new key but nothing is stored or
    // re-queried.
    if (m_host.refresh)
        m_host.refresh();
}

void RemoteCommands::sendMessage(const QString &serverKey)
{
    QInputDialog input(m_host.window);
    input.setObjectName(QStringLiteral("messageInput"));
    input.setWindowTitle(appTitle());
    input.setLabelText(translated("Enter the message you want to send to remote machine screen:"));
    input.setTextValue(QString());
    // The server line must be added before exec(), while the dialog's layout can still be changed.
    addServerLine(input, serverLine(serverKey));
    if (input.exec() != QDialog::Accepted)
        return;
    const QString text = input.textValue();
    // A cancelled dialog or an empty message sends nothing.
    if (text.isEmpty())
        return;
    const ServerRecord server = decodeServerKey(serverKey);
    const CommandDelivery sent = send(QStringLiteral("message: ") + text, server,
                                     Commands::commandUrl(server, Commands::message(UrlDecode(text))), true);
    if (!sent.delivered)
        warn(sent.reason);
}

void RemoteCommands::activateAlert(const QString &alertKey, const QString &serverKey)
{
    // Field 0 is the id the command sends and field 1 the name shown. QStringList::value yields ""
    // for a missing field, so a short key gives an empty name instead of failing.
    const QStringList fields = listNodeFields(alertKey);
    const QString question = translated("Are you sure you want to activate alert") + QLatin1Char(' ') + fields.value(1)
        + QStringLiteral(" ?");
    if (!confirm(QMessageBox::NoIcon, question, serverKey))
        return;
    const ServerRecord server = decodeServerKey(serverKey);
    const CommandDelivery sent = send(QStringLiteral("activate alert ") + fields.value(1), server,
                                     Commands::commandUrl(server, Commands::activateAlert(fields.value(0))), true);
    if (!sent.delivered) {
        warn(sent.reason);
        return;
    }
    showBox(QMessageBox::Information, appTitle(), translated("Alert activated."));
}

void RemoteCommands::switchAlertEngine(const QString &nodeKey, const QString &serverKey)
{
    const OutputChoice choice{appTitle(), translated("Arm"), translated("Disarm"), translated("Alert System Engine:"),
                              serverLine(serverKey)};
    // An empty answer means the operator chose neither button. "1" arms, and any other answer
    // disarms.
    const QString answer = output::ask(*m_host.state, choice, m_host.window);
    if (answer.isEmpty())
        return;
    const bool arm = answer == QLatin1String("1");
    const ServerRecord server = decodeServerKey(serverKey);
    const CommandDelivery sent = send(arm ? QStringLiteral("arm alert engine") : QStringLiteral("disarm alert engine"), server,
                                     Commands::commandUrl(server, Commands::alertEngine(arm)), true);
    if (!sent.delivered) {
        warn(sent.reason);
        return;
    }
    // The status text changes only after delivery, and only when the node is still in the tree.
    if (m_host.tree->contains(nodeKey))
        m_host.tree->setText(nodeKey, translated("Status:") + QLatin1Char(' ') + (arm ? translated("Armed") : translated("Disarmed")));
}

void RemoteCommands::switchOutput(const QString &nodeKey, const QString &serverKey)
{
    const QStringList fields = listNodeFields(nodeKey);
    const QString id = fields.value(0);
    const QString name = fields.value(1);
    const OutputChoice choice{appTitle(), translated("On"), translated("Off"),
                              translated("Switch output") + QLatin1Char(' ') + name + QStringLiteral(" ?"),
                              serverLine(serverKey)};
    const QString state = output::ask(*m_host.state, choice, m_host.window);
    if (state.isEmpty())
        return;
    const ServerRecord server = decodeServerKey(serverKey);
    // The state string goes to the server unchanged. Only "1" is logged and labelled as on;
    // anything else counts as off.
    const CommandDelivery sent = send(QStringLiteral("switch output %1 %2").arg(name, state == QLatin1String("1") ? QStringLiteral("on") : QStringLiteral("off")),
                                     server, Commands::commandUrl(server, Commands::switchOutput(id, state)), true);
    if (!sent.delivered) {
        warn(sent.reason);
        return;
    }
    if (!m_host.tree->contains(nodeKey))
        return;
    // A key already used elsewhere stays as it was; the text changes either way.
    const QString newKey = outputNodeKey(id, name, state);
    // setKey() returns false when the new key cannot be used, and the text then goes on the old
    // key. Example: id "4", name "Pump", state "1" gives the label "Pump [On]" on the node with
    // the key outputNodeKey builds.
    const QString key = m_host.tree->setKey(nodeKey, newKey) ? newKey : nodeKey;
    m_host.tree->setText(key, name + QStringLiteral(" [")
                                  + (state == QLatin1String("1") ? translated("On") : translated("Off")) + QLatin1Char(']'));
}

void RemoteCommands::powerCommand(NodeAction action, const QString &serverKey)
{
    QString question;
    QString command;
    QString what;
    QString done;
    switch (action) {
    case NodeAction::Reboot:
        question = translated("Are you sure you want to reboot this server ?");
        command = Commands::reboot();
        what = QStringLiteral("reboot");
        done = translated("Rebooting...");
        break;
    case NodeAction::PowerOff:
        question = translated("Are you sure you want to shutdown this server ?");
        command = Commands::shutdown();
        what = QStringLiteral("shut down");
        done = translated("Shutting down...");
        break;
    // Covers ExitApp and any other action passed in.
    default:
        question = translated("Are you sure you want to stop the software on this server ?");
        command = Commands::exitApp();
        what = QStringLiteral("stop the software");
        done = translated("Application will be terminated...");
        break;
    }
    // The Critical icon marks these as the drastic commands. The confirm box also names the
    // server.
    if (!confirm(QMessageBox::Critical, question, serverKey))
        return;
    const CommandDelivery sent = send(what, decodeServerKey(serverKey),
                                     Commands::commandUrl(decodeServerKey(serverKey), command), true);
    if (!sent.delivered) {
        warn(sent.reason);
        return;
    }
    showBox(QMessageBox::NoIcon, appTitle(), done);
}

void RemoteCommands::openClock(const QString &serverKey)
{
    // The look-up waits in a local event loop, where another clock command can come and go:
    // the one asked for last keeps the dialog.
    const quint64 ticket = ++m_clockTicket;
    // An empty result means the server's address could not be looked up.
    const QString url = ResolveServerAddress(*m_host.http,
                                             Commands::commandUrl(decodeServerKey(serverKey), Commands::setTime()),
                                             m_timeoutMs);
    // Example: a call takes ticket 1 and waits; a second call takes ticket 2 and finishes. When
    // the first lookup returns, 1 != 2, so it leaves the dialog alone.
    if (ticket != m_clockTicket)
        return;
    if (url.isEmpty()) {
        // The open dialog still holds the server asked for before: "Set clock" must not go there now.
        if (m_clock)
            m_clock->close();
        warn(translated("Could not reach the server:") + QLatin1Char(' ')
             + translated("its dynamic address could not be looked up"));
        return;
    }
    if (!m_clock) {
        // The dialog is created once. The lambda reads m_clockServer when "Set clock" is pressed,
        // not when it is created, so it always targets the last server set below.
        m_clock = new sClock(
            [this](const QString &commandUrl, const QDateTime &when) {
                const CommandDelivery sent = send(QStringLiteral("set clock"), m_clockServer,
                                                     commandUrl + Commands::clockParameter(when), false);
                if (!sent.delivered)
                    warn(sent.reason);
            },
            m_host.window);
        // After close the dialog deletes itself and the QPointer m_clock becomes null, so the next
        // call creates a new one.
        m_clock->setAttribute(Qt::WA_DeleteOnClose);
    }
    // One dialog: the server double-clicked last is the one whose clock is set.
    m_clockServer = decodeServerKey(serverKey);
    m_clock->setCommandUrl(url, serverLine(serverKey));
    m_clock->show();
    m_clock->raise();
    m_clock->activateWindow();
}

void RemoteCommands::showStartLog(const QString &serverKey)
{
    // Sent with an empty `what`, so this read is not reported through commandSent. kLogReplyLimit
    // caps the reply size in place of the status limit.
    const CommandDelivery sent =
        send(QString(), decodeServerKey(serverKey), Commands::commandUrl(decodeServerKey(serverKey), Commands::startLog()), true,
             kLogReplyLimit);
    if (!sent.delivered) {
        warn(sent.reason);
        return;
    }
    if (sent.response.tooLarge) {
        // Past the bound: a partial log would pass for the whole one.
        warn(translated("The start-up log could not be read:") + QLatin1Char(' ') + sent.response.errorText);
        return;
    }
    // ShowTxt deletes itself when closed, so each log gets a new window.
    auto *log = new ShowTxt;
    log->setText(sent.response.text());
    log->setWindowTitle(translated("Start-up log"));
    log->setWindowIcon(imageIcon(QStringLiteral("boot")));
    // With an MDI area, the log opens as a subwindow that deletes itself on close, sized to the
    // log's own default size. Without one, it shows as a separate top-level window.
    if (m_host.area) {
        QMdiSubWindow *sub = m_host.area->addSubWindow(log);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->resize(log->size());
    }
    log->show();
}

void RemoteCommands::reconnectCamera(const QString &cameraKey)
{
    // A camera node whose source cannot be built from the tree is ignored without a message.
    const std::optional<CameraSource> source = cameraSourceFromTree(*m_host.tree, cameraKey);
    if (!source)
        return;
    // The camera's own address from the server's report: no look-up. It gets the server's
    // credentials, so only where the server's own may go.
    const QString refusal = streamRefusal(*m_host.tree, cameraKey);
    if (!refusal.isEmpty()) {
        warn(Translate(QStringLiteral("The camera was not reconnected:")) + u' ' + refusal);
        return;
    }
    // resolve is false because the URL uses the camera's streamBase, not the server's address.
    const CommandDelivery sent = send(
        QStringLiteral("reconnect camera ") + source->camera.name, source->server,
        Commands::reconnectUrl(source->camera.streamBase, source->server.user, source->server.password), false);
    if (!sent.delivered) {
        warn(sent.reason);
        return;
    }
    showBox(QMessageBox::NoIcon, appTitle(), translated("Device is reconnected."));
}

void RemoteCommands::startCameraDevice(const QString &cameraKey)
{
    const std::optional<CameraSource> source = cameraSourceFromTree(*m_host.tree, cameraKey);
    if (!source)
        return;
    // Resolved like the other commands, so a dynamic-address server is reached too.
    const CommandDelivery sent =
        send(QStringLiteral("start camera ") + source->camera.name, source->server,
             Commands::commandUrl(source->server, Commands::startDevice(source->camera.device)), true);
    if (!sent.delivered) {
        warn(sent.reason);
        return;
    }
    showBox(QMessageBox::NoIcon, appTitle(), translated("Device is now connected."));
}

} // namespace ksbcc
