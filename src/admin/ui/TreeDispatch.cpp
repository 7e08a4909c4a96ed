#include "admin/ui/TreeDispatch.h"

#include "admin/NodeAction.h"
#include "admin/ui/RemoteCommands.h"
#include "app/MainToolbar.h"
#include "app/Master.h"
#include "app/ServerTreeView.h"
#include "map/ui/MasterMap.h"
#include "protocol/HttpClient.h"
#include "servers/ServerTreeModel.h"
#include "servers/TreeDrag.h"
#include "video/ui/VideoDesk.h"
#include "video/ui/VideoExtensions.h"

#include <QContextMenuEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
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

TreeDispatch::TreeDispatch(Master &master)
    : QObject(&master)
    , m_master(master)
    , m_treeView(master.serversView())
    , m_treeViewport(master.serversView()->viewport())
    , m_areaViewport(master.windowArea()->viewport())
{
    setObjectName(QStringLiteral("TreeDispatch"));
    RemoteCommands::Host host;
    host.tree = &master.serverModel();
    host.state = &master.state();
    host.http = &HttpClient::instance();
    host.window = &master;
    host.area = master.windowArea();
    host.refresh = [m = &master] { m->RefreshServers(); };
    m_commands = new RemoteCommands(host, this);
    m_commands->setObjectName(QStringLiteral("RemoteCommands"));

    // A command may rename the node panel 3 shows (an output switched) or give it a new key;
    // the panel follows it rather than keep the old text. Only the panel is touched: the tree
    // also changes while the main window is being destroyed (closing viewers unbold nodes).
    ServerTreeModel *tree = &master.serverModel();
    QPointer<QLabel> panel = master.statusPanel(3);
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
    ServerTreeModel &tree = m_master.serverModel();
    const QString key = tree.selectedKey();
    const NodeAction action = actionForKey(key);
    if (key.isEmpty() || !tree.contains(key) || action == NodeAction::None)
        return;
    VideoDesk *desk = videoDesk(m_master);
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
        QPointer<Master> master(&m_master);
        openMapInMaster(m_master, key, server, [master] {
            if (master)
                master->HitDoubleClick();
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
    KeyedToolbar *bar = m_master.serverToolbar();
    const QStringList keys = bar->buttonKeys();
    for (qsizetype i = 1; i < keys.size(); ++i) {
        if (QAction *button = bar->button(keys.at(i)))
            button->setEnabled(server);
    }
    m_panelKey = key;
    m_master.setStatusPanelText(3, panelText(m_master.serverModel(), key));
}

bool TreeDispatch::showCameraMenu(const QPoint &globalPos)
{
    if (!isCameraNodeKey(m_master.serverModel().selectedKey()))
        return false;
    QMenu *menu = m_master.cameraMenu();
    menu->setDefaultAction(m_master.cam(0));
    menu->popup(globalPos);
    return true;
}

void TreeDispatch::camEntry(int index)
{
    const QString key = m_master.serverModel().selectedKey();
    if (!isCameraNodeKey(key))
        return;
    if (index == 0)
        HitDoubleClick();
    else if (index == 2)
        m_commands->reconnectCamera(key);
    else if (index == 3)
        m_commands->startCameraDevice(key);
}

bool TreeDispatch::eventFilter(QObject *watched, QEvent *event)
{
    // Compared by identity only: while the main window is being destroyed its children still
    // send events, and it is no longer a Master to ask. Only input events reach the handlers.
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
        QTreeView *tree = m_master.serversView();
        if (menuEvent->reason() == QContextMenuEvent::Keyboard) {
            tree->scrollTo(tree->currentIndex());
            const QRect rect = tree->visualRect(tree->currentIndex());
            showCameraMenu(tree->viewport()->mapToGlobal(rect.isValid() ? rect.center() : QPoint()));
        } else {
            const QModelIndex under = tree->indexAt(tree->viewport()->mapFromGlobal(menuEvent->globalPos()));
            const QString key = under.data(ServerTreeModel::KeyRole).toString();
            if (!key.isEmpty() && key == m_master.serverModel().selectedKey())
                showCameraMenu(menuEvent->globalPos());
        }
        return true;
    }
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        // Enter that ends a rename comes up from the name editor, which the delegate closes
        // after this: it belongs to the editor, not to the node.
        if (const auto *tree = qobject_cast<const ServerTreeView *>(m_master.serversView()); tree && tree->isEditing())
            return false;
        const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        if (plain && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            m_master.HitDoubleClick();
            return true;
        }
        // Shift+F10 is the menu key's twin: the node's menu, at the node.
        if (key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier) {
            QTreeView *tree = m_master.serversView();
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
        const QList<QMdiSubWindow *> windows = m_master.windowArea()->subWindowList();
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
        if (dropOpensNode(m_master.serverModel().selectedKey())) {
            // After the drag has ended: the action may open dialogs of its own.
            QPointer<Master> master(&m_master);
            QTimer::singleShot(0, this, [master] {
                if (master)
                    master->HitDoubleClick();
            });
        }
        return true;
    }
    default:
        return false;
    }
}

void installAdminExtensions(Master &master)
{
    auto *dispatch = new TreeDispatch(master);
    master.setDoubleClickHandler([dispatch] { dispatch->HitDoubleClick(); });

    QTreeView *tree = master.serversView();
    if (auto *view = qobject_cast<ServerTreeView *>(tree))
        view->setDoubleClickActs([](const QString &key) { return actionForKey(key) != NodeAction::None; });
    QObject::connect(tree, &QTreeView::doubleClicked, dispatch, [&master] { master.HitDoubleClick(); });
    tree->installEventFilter(dispatch);
    tree->viewport()->installEventFilter(dispatch);
    QObject::connect(tree, &QTreeView::clicked, dispatch, [dispatch](const QModelIndex &index) {
        dispatch->nodeClick(index.data(ServerTreeModel::KeyRole).toString());
    });
    // Moving through the tree with the keyboard clicks the nodes too.
    QObject::connect(&master.serverModel(), &ServerTreeModel::selectedKeyChanged, dispatch,
                     [dispatch, tree](const QString &key) {
                         if (tree->hasFocus() && !key.isEmpty())
                             dispatch->nodeClick(key);
                     });

    for (int i : {0, 2, 3}) {
        if (QAction *entry = master.cam(i))
            QObject::connect(entry, &QAction::triggered, dispatch, [dispatch, i] { dispatch->camEntry(i); });
    }

    QWidget *areaViewport = master.windowArea()->viewport();
    areaViewport->setAcceptDrops(true);
    areaViewport->installEventFilter(dispatch);
}

TreeDispatch *treeDispatch(const Master &master)
{
    return master.findChild<TreeDispatch *>(QStringLiteral("TreeDispatch"), Qt::FindDirectChildrenOnly);
}

} // namespace ksbcc
