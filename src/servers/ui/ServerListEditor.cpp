#include "servers/ui/ServerListEditor.h"

#include "servers/ServerNodeName.h"
#include "servers/ServerRecord.h"
#include "servers/ServerTreeModel.h"
#include "servers/ui/ServerConnection.h"
#include "support/Settings.h"
#include "support/Translate.h"

#include <QMessageBox>

namespace ksbcc {

ServerListEditor::ServerListEditor(ServerTreeModel *model, QWidget *dialogParent, std::function<void()> refresh)
    : QObject(dialogParent)
    , m_model(model)
    , m_dialogParent(dialogParent)
    , m_refresh(std::move(refresh))
    , m_tester(testServerConnection)
    , m_renameSender(sendServerName)
{
    // Queued: the request goes out once the edit has closed, never from inside the model's
    // setData, where a second Enter on the still open editor would send it again.
    connect(model, &ServerTreeModel::nodeRenamed, this, &ServerListEditor::onRenamed, Qt::QueuedConnection);
}

QString ServerListEditor::runDialog(bool edit)
{
    AddServer dialog(m_model, edit, m_dialogParent);
    dialog.setTester(m_tester);
    if (edit)
        dialog.setRecord(decodeServerKey(m_model->selectedKey()));
    emit dialogOpened(&dialog);
    return dialog.exec() == QDialog::Accepted ? serverKey(dialog.record()) : QString();
}

void ServerListEditor::addServer()
{
    // Cancel (or closing the dialog) changes nothing: no refresh either, which would fold the
    // slow servers' branches into "Connecting..." for nothing.
    if (runDialog(false).isEmpty())
        return;
    m_refresh();
}

void ServerListEditor::editServer()
{
    // Only a server node can be edited: any other key would decode to nonsense.
    const QString oldKey = m_model->selectedKey();
    if (!isServerKey(oldKey))
        return;
    // Open windows of its cameras follow the server once its new branch is in.
    const QStringList oldBranch = m_model->descendantKeys(oldKey);
    const QString newKey = runDialog(true);
    if (newKey.isEmpty())
        return; // Cancel changes nothing
    if (newKey != oldKey) {
        emit serverReplaced(oldKey, newKey, oldBranch);
        // The edit replaced the selected node: the operator's place is the server's new node,
        // which the refresh keeps selected as it rebuilds the tree.
        m_model->setSelectedKey(newKey);
    }
    m_refresh();
}

void ServerListEditor::removeServer()
{
    const QString key = m_model->selectedKey();
    // Only server nodes are removed: removing a root would drop the whole list at the next store.
    if (isServerKey(key)) {
        QMessageBox box(QMessageBox::Question, Translate(applicationTitle()),
                        Translate(QStringLiteral("Do you want to remove")) + QLatin1Char(' ') + serverNodeName(*m_model, key)
                            + QLatin1Char(' ') + Translate(QStringLiteral("server ?")),
                        QMessageBox::Yes | QMessageBox::No, m_dialogParent);
        box.setObjectName(QStringLiteral("removeQuestion"));
        box.setTextFormat(Qt::PlainText);
        if (box.exec() == QMessageBox::Yes)
            m_model->removeNode(key);
    }
    m_refresh();
}

void ServerListEditor::onRenamed(const QString &key, const QString &text)
{
    if (m_renameSender && isServerKey(key))
        m_renameSender(decodeServerKey(key), text);
}

} // namespace ksbcc
