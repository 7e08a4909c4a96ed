#include "map/ui/MapAction.h"

#include "map/MapChoice.h"
#include "map/MapLinker.h"
#include "map/SiteMapFetch.h"
#include "map/ui/MapControl.h"
#include "map/ui/WinMap.h"
#include "protocol/HttpClient.h"
#include "servers/ServerRecord.h"
#include "servers/ServerTreeModel.h"
#include "support/ui/MdiPlacement.h"
#include "support/AppState.h"
#include "support/Codepage.h"
#include "support/Files.h"
#include "support/Translate.h"
#include "support/Twips.h"
#include "support/WindowFit.h"

#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTemporaryDir>

namespace ksbcc {

namespace {

constexpr int DefaultMapWidth = 720;

// Qt reads "[*]" in a window title as the modified marker; a server name may hold it.
QString plainTitle(const QString &text)
{
    QString t = text;
    return t.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
}

void setContentHeight(QMdiSubWindow *sub, QWidget *content, int height)
{
    const int frame = sub->height() - content->height();
    sub->resize(sub->width(), frame + height);
}

// Hands the files to the control through a private folder that is removed right after.
void loadIntoControl(MapControl *control, const QByteArray &picture, const QString &description)
{
    QTemporaryDir dir;
    if (!dir.isValid()) {
        control->LoadMap(QString(), QString());
        return;
    }
    const QString picturePath = dir.filePath(QStringLiteral("map.tmp"));
    const QString descriptionPath = dir.filePath(QStringLiteral("mapini.tmp"));
    WriteBytesFile(picturePath, picture, FileAccess::OwnerOnly);
    WriteBytesFile(descriptionPath, toSingleByte(description), FileAccess::OwnerOnly);
    control->LoadMap(descriptionPath, picturePath);
    dir.remove();
}

// A width that shows the whole picture at the given window height, within the window area.
int fittedWidth(QMdiSubWindow *sub, WinMap *window, QMdiArea *area, int height)
{
    const QSize picture = window->MAP()->pictureSize();
    if (picture.isEmpty())
        return sub->width();
    // The frame is what the subwindow adds around its widget once its layout has settled.
    if (sub->layout())
        sub->layout()->activate();
    const int frameWidth = sub->width() - window->width();
    const int frameHeight = sub->height() - window->height();
    const int mapHeight = height - frameHeight - 6;
    const int wanted = int(double(mapHeight) * picture.width() / picture.height()) + 6 + frameWidth;
    return qBound(DefaultMapWidth / 2, wanted, qMax(DefaultMapWidth / 2, area->viewport()->width()));
}

void applyStoredPlacement(QMdiSubWindow *sub, const AppState &state)
{
    const QRect stored = storedPixelRect(state.NextWin_Left, state.NextWin_Top, state.NextWin_Width,
                                         state.NextWin_Height, twipsPerPixelX(), twipsPerPixelY());
    placeStoredChild(sub, stored, state.NextWin_WindowState);
}

} // namespace

WinMap *openMapWindow(const MapWindowHost &host, const QString &mapNodeKey, const QString &serverKey)
{
    if (!host.area || !host.tree)
        return nullptr;
    const QString server = serverKey.isEmpty() ? host.tree->parentKey(mapNodeKey) : serverKey;

    auto *window = new WinMap;
    window->Tag = mapNodeKey;
    window->setWindowTitle(Translate(QStringLiteral("Retrieving map information...")));
    QMdiSubWindow *sub = host.area->addSubWindow(window);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->resize(DefaultMapWidth, sub->height());
    cascadeInArea(sub);
    sub->show();
    setContentHeight(sub, window, 0);

    // The operator may close the window, or the whole program, while the map is on its way.
    QPointer<WinMap> guard(window);
    QPointer<ServerTreeModel> tree(host.tree);
    HttpClient &http = host.http ? *host.http : HttpClient::instance();
    const SiteMapData data = fetchSiteMap(http, decodeServerKey(server));
    if (!guard || !tree)
        return nullptr;

    loadIntoControl(window->MAP(), data.picture, linkMapDescription(data.description, server, *tree));
    // Inputs and outputs show their state as the tree has it, now and after each change.
    MapControl *control = window->MAP();
    control->setStateSource([tree](const QString &key) { return tree ? mapItemState(*tree, key) : MapItemState::None; });
    QObject::connect(tree, &QAbstractItemModel::dataChanged, control, [control] { control->update(); });

    if (host.mainWindow)
        sub->resize(fittedWidth(sub, window, host.area, int(0.8 * host.mainWindow->height())),
                    int(0.8 * host.mainWindow->height()));
    cascadeInArea(sub);
    window->Tag = server;
    window->setWindowTitle(plainTitle(tree->text(server)));
    if (host.state && host.state->NextWin)
        applyStoredPlacement(sub, *host.state);

    const std::function<void()> hit = host.hitDoubleClick;
    QObject::connect(window, &WinMap::ItemChosen, window, [tree, hit](const QString &key) {
        if (!tree)
            return;
        const QString target = chosenMapNode(key, [&](const QString &k) { return tree->contains(k); });
        // An item whose node is gone does nothing (rather than acting on some other selection).
        if (target.isEmpty())
            return;
        tree->setSelectedKey(target);
        if (hit)
            hit();
    });
    return window;
}

} // namespace ksbcc
