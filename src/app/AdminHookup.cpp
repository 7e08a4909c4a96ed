/*
 * Creates a TreeDispatch, wires it into the main window and returns it. Double-clicks, through the
 * master's handler, end in HitDoubleClick. Single clicks and keyboard moves end in nodeClick.
 * Camera menu entries 0, 2 and 3 go to camEntry, and entry 4's submenu is filled by fillSendMenu.
 * Event filters on the tree, its viewport and the window area's viewport pass the mouse, key and
 * drop events on to the dispatch.
 */
#include "app/AdminHookup.h"

#include "admin/NodeAction.h"
#include "admin/ui/TreeDispatch.h"
#include "app/Master.h"
#include "servers/ServerTreeModel.h"
#include "servers/ui/ServerTreeView.h"

#include <QAction>
#include <QMdiArea>
#include <QMenu>
#include <QTreeView>

namespace ksbcc {

TreeDispatch *installAdminExtensions(Master &master, VideoDesk *video)
{
    auto *dispatch = new TreeDispatch(master, video);
    master.setDoubleClickHandler([dispatch] { dispatch->HitDoubleClick(); });

    QTreeView *tree = master.serversView();
    if (auto *view = qobject_cast<ServerTreeView *>(tree))
        view->setDoubleClickActs([](const QString &key) { return actionForKey(key) != NodeAction::None; });
    // This goes through master.HitDoubleClick rather than calling the dispatch directly, so every
    // double-click takes the one handler set above.
    QObject::connect(tree, &QTreeView::doubleClicked, dispatch, [&master] { master.HitDoubleClick(); });
    tree->installEventFilter(dispatch);
    tree->viewport()->installEventFilter(dispatch);
    QObject::connect(tree, &QTreeView::clicked, dispatch, [dispatch](const QModelIndex &index) {
        dispatch->nodeClick(index.data(ServerTreeModel::KeyRole).toString());
    });
    // Moving through the tree with the keyboard clicks the nodes too.
    QObject::connect(&master.serverModel(), &ServerTreeModel::selectedKeyChanged, dispatch,
                     [dispatch, tree](const QString &key) {
                         // The focus test keeps a selection changed from code from counting as a
                         // click; an empty key (nothing selected) is skipped.
                         if (tree->hasFocus() && !key.isEmpty())
                             dispatch->nodeClick(key);
                     });

    for (int i : {0, 2, 3}) {
        if (QAction *entry = master.cam(i))
            QObject::connect(entry, &QAction::triggered, dispatch, [dispatch, i] { dispatch->camEntry(i); });
    }
    // If entry 4 is missing or has no submenu, no "Send to" list is filled.
    if (QAction *sendTo = master.cam(4); sendTo && sendTo->menu()) {
        QMenu *menu = sendTo->menu();
        QObject::connect(menu, &QMenu::aboutToShow, dispatch, [dispatch, menu] { dispatch->fillSendMenu(menu); });
    }

    QWidget *areaViewport = master.windowArea()->viewport();
    // Drops are enabled on the viewport because that is the widget the filter watches for drag and
    // drop events.
    areaViewport->setAcceptDrops(true);
    areaViewport->installEventFilter(dispatch);
    return dispatch;
}

} // namespace ksbcc
