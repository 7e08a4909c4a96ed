/*
 * Asks the operator the questions around viewer files before anything is sent or saved. When
 * opening, a file that is not recognised lists up to twelve of the servers it would contact and
 * needs an explicit Open; the answer is then remembered for those bytes. Passwords missing from
 * the file are filled next, from a matching entry in the operator's own server list or from a
 * prompt for each server. When saving, a three-way box decides whether passwords are kept, left
 * out or the save is cancelled.
 */
#include "session/ui/ViewerQuestions.h"

#include "servers/ServerList.h"
#include "servers/ServerRecord.h"
#include "servers/ServerTreeModel.h"
#include "session/ViewerPasswords.h"
#include "session/ViewerTrust.h"
#include "support/Settings.h"
#include "support/Translate.h"

#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace ksbcc {

namespace {

// Enough to see what a file is about; the rest is counted.
constexpr int kHostsShown = 12;

// Only the root's children that are server keys are decoded; the root's other children are
// skipped.
QList<ServerRecord> ownServers(const ServerTreeModel &tree)
{
    QList<ServerRecord> own;
    const QStringList keys = tree.childKeys(kRootKey);
    for (const QString &key : keys) {
        if (isServerKey(key))
            own.append(decodeServerKey(key));
    }
    return own;
}

} // namespace

bool mayContactViewerHosts(QWidget *parent, const QByteArray &bytes, const ViewerFile &file)
{
    const QStringList hosts = viewerFileHosts(file);
    // A file that names no hosts, or whose contents were already approved, opens without a
    // question.
    if (hosts.isEmpty() || isKnownViewerFile(bytes))
        return true;
    // At most twelve hosts are listed. For example, 15 hosts show 12 lines followed by "and 3
    // more".
    QStringList shown = hosts.mid(0, kHostsShown);
    if (hosts.size() > kHostsShown)
        shown << Translate(QStringLiteral("and %1 more")).arg(hosts.size() - kHostsShown);
    QMessageBox box(QMessageBox::Warning, Translate(applicationTitle()),
                    Translate(QStringLiteral("This viewer file was not saved by this program on this computer. Opening it sends the user names and passwords it holds to these servers:")),
                    QMessageBox::NoButton, parent);
    box.setObjectName(QStringLiteral("viewerHosts"));
    box.setTextFormat(Qt::PlainText);
    box.setInformativeText(QStringLiteral("  ") + shown.join(QStringLiteral("\n  ")) + QStringLiteral("\n\n")
                           + Translate(QStringLiteral("Open it only if you trust whoever gave it to you. Open it?")));
    QPushButton *open = box.addButton(Translate(QStringLiteral("Open")), QMessageBox::AcceptRole);
    open->setObjectName(QStringLiteral("open"));
    QPushButton *cancel = box.addButton(QMessageBox::Cancel);
    // Cancel is the default button, so pressing Enter does not open the file.
    box.setDefaultButton(cancel);
    box.exec();
    // Closing the box without a button press also counts as a refusal.
    if (box.clickedButton() != open)
        return false;
    // Approval is remembered for these exact contents, so the same file opens later without the
    // question.
    rememberViewerFile(bytes);
    return true;
}

void fillViewerPasswords(QWidget *parent, const ServerTreeModel &tree, ViewerFile &file)
{
    const QList<ServerRecord> servers = serversWithoutPassword(file);
    if (servers.isEmpty())
        return;
    const QList<ServerRecord> own = ownServers(tree);
    for (const ServerRecord &server : servers) {
        // A server with a matching entry in the operator's own list is never prompted for.
        std::optional<ServerRecord> credentials = ownRecordFor(own, server);
        if (!credentials) {
            QInputDialog box(parent);
            box.setObjectName(QStringLiteral("viewerPassword"));
            box.setWindowTitle(Translate(applicationTitle()));
            box.setLabelText(Translate(QStringLiteral("This viewer file was saved without passwords. Password of %1 at %2:"))
                                 .arg(server.user, server.address));
            box.setTextEchoMode(QLineEdit::Password);
            // If the prompt is cancelled, credentials stays empty and giveViewerPassword receives
            // std::nullopt for that server.
            if (box.exec() == QDialog::Accepted)
                credentials = ServerRecord{server.address, server.user, box.textValue()};
        }
        giveViewerPassword(file, server, credentials);
    }
}

ViewerPasswordChoice askViewerPasswordChoice(QWidget *parent)
{
    QMessageBox box(QMessageBox::Question, Translate(applicationTitle()),
                    Translate(QStringLiteral("A viewer file holds the user name and password of every server in it, and anyone who gets the file can read them.")),
                    QMessageBox::NoButton, parent);
    box.setObjectName(QStringLiteral("viewerPasswords"));
    box.setTextFormat(Qt::PlainText);
    box.setInformativeText(Translate(QStringLiteral("Leave the passwords out? Whoever opens the file is then asked for each server's password, unless it is in their own server list.")));
    QPushButton *leaveOut = box.addButton(Translate(QStringLiteral("Leave Passwords Out")), QMessageBox::AcceptRole);
    leaveOut->setObjectName(QStringLiteral("leaveOut"));
    QPushButton *keep = box.addButton(Translate(QStringLiteral("Keep Passwords")), QMessageBox::DestructiveRole);
    keep->setObjectName(QStringLiteral("keep"));
    box.addButton(QMessageBox::Cancel);
    // Leaving the passwords out is the default, so pressing Enter does not write them into the
    // file.
    box.setDefaultButton(leaveOut);
    box.exec();
    if (box.clickedButton() == leaveOut)
        return ViewerPasswordChoice::LeaveOut;
    if (box.clickedButton() == keep)
        return ViewerPasswordChoice::Keep;
    // Both the Cancel button and closing the box end here.
    return ViewerPasswordChoice::Cancel;
}

} // namespace ksbcc
