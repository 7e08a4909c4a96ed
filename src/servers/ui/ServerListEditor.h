#pragma once

#include "servers/ui/AddServer.h"

#include <QObject>
#include <functional>

class QWidget;

namespace ksbcc {

class ServerTreeModel;

// The server tool bar's commands (add, edit, remove) and renaming a server node in place. Each
// change is made to the tree, then the list is refreshed (which stores it).
class ServerListEditor : public QObject
{
    Q_OBJECT
public:
    using RenameSender = std::function<void(const ServerRecord &record, const QString &newName)>;

    ServerListEditor(ServerTreeModel *model, QWidget *dialogParent, std::function<void()> refresh);

    void addServer();
    void editServer();
    void removeServer();

    void setTester(AddServer::Tester tester) { m_tester = std::move(tester); }
    void setRenameSender(RenameSender sender) { m_renameSender = std::move(sender); }

signals:
    // The dialog is about to run modally (tests drive it from here).
    void dialogOpened(AddServer *dialog);
    // An edit replaced the server node oldKey by newKey; oldBranch: every key that was below it.
    void serverReplaced(const QString &oldKey, const QString &newKey, const QStringList &oldBranch);

private:
    // The key of the server stored, "" when the dialog was left without storing.
    QString runDialog(bool edit);
    void onRenamed(const QString &key, const QString &text);

    ServerTreeModel *m_model;
    QWidget *m_dialogParent;
    std::function<void()> m_refresh;
    AddServer::Tester m_tester;
    RenameSender m_renameSender;
};

} // namespace ksbcc
