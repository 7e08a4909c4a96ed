#include "admin/ui/TreeDispatch.h"

#include "admin/NodeAction.h"
#include "admin/ui/RemoteCommands.h"
#include "map/ui/MasterMap.h"
#include "protocol/HttpClient.h"
#include "servers/ServerTreeModel.h"
#include "servers/TreeDrag.h"
#include "servers/ui/ServerTreeView.h"
#include "servers/ui/Shell.h"
#include "support/Translate.h"
#include "support/ui/KeyedToolbar.h"
#include "support/ui/WindowWall.h"
#include "video/ui/GridWindow.h"
#include "video/ui/VideoDesk.h"
#include "video/ui/VideoStreamControl.h"

#include <QContextMenuEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QTreeView>

namespace ksbcc {

namespace {

// The server node of an action: `levels` steps up from the node, "" when the tree is not that deep.
QString serverNodeOf(const ServerTreeModel &tree, const QString &key, int levels)
{
    QString k = key;
    for (int i = 0; i < levels && !k.isEmpty(); ++i)
        k = tree.parentKey(k);
    return k;
}

// Panel 3: the node's text, and beside it why a server does not answer.
QString panelText(const ServerTreeModel &tree, const QString &key)
{
    const QString note = tree.note(key);
    return note.isEmpty() ? tree.text(key) : tree.text(key) + QStringLiteral(" \u2014 ") + note;
}

} // namespace

TreeDispatch::TreeDispatch(Shell &shell, VideoDesk *video)
    : QObject(shell.mainWindow())
    , m_shell(shell)
    , m_video(video)
    , m_treeView(shell.serversView())
    , m_treeViewport(shell.serversView()->viewport())
    , m_areaViewport(shell.windowArea()->viewport())
{
    RemoteCommands::Host host;
    host.tree = &shell.serverModel();
    host.state = &shell.state();
    host.http = &HttpClient::instance();
    host.window = shell.mainWindow();
    host.area = shell.windowArea();
    host.refresh = [s = &shell] { s->RefreshServers(); };
    m_commands = new RemoteCommands(host, this);
    m_commands->setObjectName(QStringLiteral("RemoteCommands"));

    // A command may rename the node panel 3 shows (an output switched) or give it a new key;
    // the panel follows it rather than keep the old text. Only the panel is touched: the tree
    // also changes while the main window is being destroyed (closing viewers unbold nodes).
    ServerTreeModel *tree = &shell.serverModel();
    QPointer<QLabel> panel = shell.statusPanel(3);
    connect(tree, &QAbstractItemModel::dataChanged, this, [this, tree, panel] {
        if (panel && tree->contains(m_panelKey))
            panel->setText(panelText(*tree, m_panelKey));
    });
    connect(tree, &ServerTreeModel::selectedKeyChanged, this, [this, tree, panel](const QString &key) {
        if (panel && !m_panelKey.isEmpty() && !tree->contains(m_panelKey) && tree->contains(key)) {
            m_panelKey = key;
            panel->setText(panelText(*tree, key));
        }
    });
}

void TreeDispatch::HitDoubleClick()
{
    ServerTreeModel &tree = m_shell.serverModel();
    const QString key = tree.selectedKey();
    const NodeAction action = actionForKey(key);
    if (key.isEmpty() || !tree.contains(key) || action == NodeAction::None)
        return;
    VideoDesk *desk = m_video;
    if (const std::optional<GridKind> kind = gridKindForAction(action)) {
        if (desk)
            desk->openEmptyGrid(*kind);
        return;
    }
    const QString server = serverNodeOf(tree, key, serverNodeLevel(action));
    if (server.isEmpty())
        return;

    switch (action) {
    case NodeAction::Map: {
        QPointer<QMainWindow> window(m_shell.mainWindow());
        openMapInMaster(m_shell, key, server, [window, shell = &m_shell] {
            if (window)
                shell->HitDoubleClick();
        });
        break;
    }
    case NodeAction::ServerGrid:
        if (desk)
            desk->openServerGrid(key);
        break;
    case NodeAction::Camera:
        if (desk)
            desk->openViewer();
        break;
    default:
        m_commands->run(action, key, server);
        break;
    }
}

void TreeDispatch::nodeClick(const QString &key)
{
    // "add" stays as it is; the others act on a server node only.
    const bool server = isServerNodeKey(key);
    KeyedToolbar *bar = m_shell.serverToolbar();
    const QStringList keys = bar->buttonKeys();
    for (qsizetype i = 1; i < keys.size(); ++i) {
        if (QAction *button = bar->button(keys.at(i)))
            button->setEnabled(server);
    }
    m_panelKey = key;
    m_shell.setStatusPanelText(3, panelText(m_shell.serverModel(), key));
}

bool TreeDispatch::showCameraMenu(const QPoint &globalPos)
{
    if (!isCameraNodeKey(m_shell.serverModel().selectedKey()))
        return false;
    QMenu *menu = m_shell.cameraMenu();
    menu->setDefaultAction(m_shell.cam(0));
    menu->popup(globalPos);
    return true;
}

void TreeDispatch::camEntry(int index)
{
    const QString key = m_shell.serverModel().selectedKey();
    if (!isCameraNodeKey(key))
        return;
    if (index == 0)
        HitDoubleClick();
    else if (index == 2)
        m_commands->reconnectCamera(key);
    else if (index == 3)
        m_commands->startCameraDevice(key);
}

void TreeDispatch::fillSendMenu(QMenu *menu)
{
    menu->clear();
    const QString camera = m_shell.serverModel().selectedKey();
    QList<GridWindow *> grids;
    for (QMdiSubWindow *window : WindowWall::windowsOf(m_shell.windowArea())) {
        if (auto *grid = qobject_cast<GridWindow *>(window))
            grids.append(grid);
    }
    if (grids.isEmpty() || !m_video || !isCameraNodeKey(camera)) {
        menu->addAction(Translate(QStringLiteral("No video window is open")))->setEnabled(false);
        return;
    }
    for (int w = 0; w < grids.size(); ++w) {
        GridWindow *grid = grids.at(w);
        // Windows often share a title: the number and the layout tell them apart.
        QString title = QStringLiteral("%1. %2 (%3)").arg(w + 1).arg(grid->windowTitle(), grid->property("ksbccListHint").toString());
        title.replace(QStringLiteral("[*][*]"), QStringLiteral("[*]")).replace(u'&', QStringLiteral("&&"));
        QMenu *cells = menu->addMenu(title);
        for (int i = 0; i <= grid->GetMaxVideos(); ++i) {
            const QString caption = grid->cell(i)->caption();
            QString text = caption.isEmpty() ? Translate(QStringLiteral("Cell %1 (empty)")).arg(i + 1)
                                             : Translate(QStringLiteral("Cell %1: %2")).arg(i + 1).arg(caption);
            text.replace(u'&', QStringLiteral("&&"));
            QAction *cell = cells->addAction(text);
            cell->setObjectName(QStringLiteral("sendToCell%1").arg(i));
            QPointer<GridWindow> target(grid);
            connect(cell, &QAction::triggered, this, [this, target, i, camera] {
                if (target && m_video && m_shell.serverModel().contains(camera))
                    m_video->SendCamerasToSB(target, i, camera, QString());
            });
        }
    }
}

bool TreeDispatch::eventFilter(QObject *watched, QEvent *event)
{
    // Compared by identity only: while the main window is being destroyed its children still
    // send events, and its shell is no longer there to ask. Only input events reach the handlers.
    if (watched == m_treeView || watched == m_treeViewport)
        return treeEvent(event);
    if (watched == m_areaViewport)
        return areaEvent(event);
    return QObject::eventFilter(watched, event);
}

bool TreeDispatch::treeEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonDblClick:
        // A right double-click is no double-click: it must not run the node's action.
        return static_cast<QMouseEvent *>(event)->button() == Qt::RightButton;
    case QEvent::ContextMenu: {
        // The right press has made the node under the mouse the selected one, as a left press
        // does; the menu is about that node and no other. The menu key opens it at the node.
        auto *menuEvent = static_cast<QContextMenuEvent *>(event);
        QTreeView *tree = m_shell.serversView();
        if (menuEvent->reason() == QContextMenuEvent::Keyboard) {
            tree->scrollTo(tree->currentIndex());
            const QRect rect = tree->visualRect(tree->currentIndex());
            showCameraMenu(tree->viewport()->mapToGlobal(rect.isValid() ? rect.center() : QPoint()));
        } else {
            const QModelIndex under = tree->indexAt(tree->viewport()->mapFromGlobal(menuEvent->globalPos()));
            const QString key = under.data(ServerTreeModel::KeyRole).toString();
            if (!key.isEmpty() && key == m_shell.serverModel().selectedKey())
                showCameraMenu(menuEvent->globalPos());
        }
        return true;
    }
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        // Enter that ends a rename comes up from the name editor, which the delegate closes
        // after this: it belongs to the editor, not to the node.
        if (const auto *tree = qobject_cast<const ServerTreeView *>(m_shell.serversView()); tree && tree->isEditing())
            return false;
        const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        if (plain && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            m_shell.HitDoubleClick();
            return true;
        }
        // Shift+F10 is the menu key's twin: the node's menu, at the node.
        if (key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier) {
            QTreeView *tree = m_shell.serversView();
            const QRect rect = tree->visualRect(tree->currentIndex());
            QContextMenuEvent menuEvent(QContextMenuEvent::Keyboard, rect.center(),
                                        tree->viewport()->mapToGlobal(rect.isValid() ? rect.center() : QPoint()));
            return treeEvent(&menuEvent);
        }
        return false;
    }
    default:
        return false;
    }
}

bool TreeDispatch::areaEvent(QEvent *event)
{
    auto overEmptyArea = [this](const QPoint &pos) {
        const QList<QMdiSubWindow *> windows = m_shell.windowArea()->subWindowList();
        for (const QMdiSubWindow *w : windows) {
            if (w->isVisible() && w->geometry().contains(pos))
                return false;
        }
        return true;
    };
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *drag = static_cast<QDragMoveEvent *>(event);
        if (isTreeDrag(drag->mimeData()) && overEmptyArea(drag->position().toPoint()))
            drag->acceptProposedAction();
        else
            drag->ignore();
        return true;
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        if (!isTreeDrag(drop->mimeData()) || !overEmptyArea(drop->position().toPoint())) {
            drop->ignore();
            return true;
        }
        drop->acceptProposedAction();
        // The dragged node is the selected one; the dropped text is not read.
        if (dropOpensNode(m_shell.serverModel().selectedKey())) {
            // After the drag has ended: the action may open dialogs of its own.
            QPointer<QMainWindow> window(m_shell.mainWindow());
            QTimer::singleShot(0, this, [window, shell = &m_shell] {
                if (window)
                    shell->HitDoubleClick();
            });
        }
        return true;
    }
    default:
        return false;
    }
}

} // namespace ksbcc
