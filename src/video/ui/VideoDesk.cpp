/*
 * Links the server tree to grid windows and camera viewers. It creates grid windows, sizes and
 * cascades them, and wires their signals: picture loss is forwarded with camera and server keys,
 * drops and quality requests are routed, and the cell menu gains wall and tour entries. Cells are
 * filled from tree keys through connectCell, which shows a refusal instead of connecting when
 * streamRefusal gives one. SendCamerasToSB acts only when the tree's selected key equals its
 * confirmation argument, so callers select the camera first. m_state->sOutput holds the last
 * format token used, and the tour choices persist across dialogs and through storeTourChoices.
 */
#include "video/ui/VideoDesk.h"

#include "protocol/ServerRequests.h"
#include "servers/ServerTreeModel.h"
#include "servers/StreamHosts.h"
#include "session/WindowSetFile.h"
#include "support/AppState.h"
#include "support/Translate.h"
#include "support/Twips.h"
#include "support/WindowFit.h"
#include "support/ui/WindowWall.h"
#include "support/ui/MdiPlacement.h"
#include "video/CameraSource.h"
#include "video/CellTag.h"
#include "video/QualityToken.h"
#include "video/TourPlan.h"
#include "video/ui/CameraViewControl.h"
#include "video/ui/FullScreenHost.h"
#include "video/ui/GridWindow.h"
#include "video/ui/Quality.h"
#include "video/ui/TourDialog.h"
#include "video/ui/TourPlayer.h"
#include "video/ui/VideoStreamControl.h"
#include "video/ui/Viewer.h"

#include <QGuiApplication>
#include <QMdiArea>
#include <QMenu>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>

#include <cmath>

namespace ksbcc {

VideoDesk::VideoDesk(ServerTreeModel *tree, AppState *state, QMdiArea *area, HttpClient *http, QObject *parent)
    : QObject(parent)
    , m_tree(tree)
    , m_state(state)
    , m_area(area)
    , m_http(http)
{
    // The last stored tour choices preset the next tour dialog.
    const TourChoices last = readTourChoices();
    m_tourSets = last.sets;
    m_tourSeconds = last.seconds;
}

QMdiArea *VideoDesk::area() const
{
    return m_area;
}

void VideoDesk::wire(GridWindow *window)
{
    connect(window, &GridWindow::pictureLossChanged, this, [this](GridWindow *w, int index, bool lost) {
        const VideoStreamControl *cell = w->cell(index);
        // The cell's tag may also carry a format token; only the camera key part is forwarded.
        const QString cameraKey = parseCellTag(cell->Tag()).cameraKey;
        // A cell a viewer file filled with a camera this tree does not know names no server.
        if (!cameraKey.isEmpty() && !cell->serverKey().isEmpty())
            emit pictureLossChanged(cameraKey, cell->serverKey(), lost);
    });
    connect(window, &GridWindow::cameraDropRequested, this, [this](GridWindow *w, int index) {
        // The cell receives the tree's current selection. Because the confirmation is that same
        // key, only the CAM-prefix check can reject it, and the empty quality becomes
        // autoFormatToken.
        SendCamerasToSB(w, index, m_tree->selectedKey(), QString());
    });
    connect(window, &GridWindow::qualityChangeRequested, this, &VideoDesk::ChangeQuality);
    connect(window, &GridWindow::cellMenuRequested, this, [this](GridWindow *w, int, QMenu *menu) {
        if (WindowWall *wall = WindowWall::of(m_area)) {
            menu->addSeparator();
            wall->addMenuEntries(menu, w);
        }
        menu->addSeparator();
        if (TourPlayer *player = TourPlayer::playerOf(w)) {
            player->addMenuEntries(menu);
            // A window with a running tour gets "Pause/Resume tour" and "Stop tour" instead of the
            // start entry.
            return;
        }
        QAction *tour = menu->addAction(Translate(QStringLiteral("Tour of window sets...")));
        tour->setObjectName(QStringLiteral("StartTour"));
        // The window may close between the menu click and the deferred call; QPointer turns that
        // into a skipped call.
        QPointer<GridWindow> target(w);
        // The dialog opens once the menu is gone.
        connect(tour, &QAction::triggered, this, [this, target] {
            // A zero-delay timer runs after the menu's own event loop has returned.
            QTimer::singleShot(0, this, [this, target] {
                if (target)
                    askTour(target);
            });
        });
    });
    connect(window, &GridWindow::closeRequested, this, [this] {
        // A viewer file still filling a window stops at its next step.
        m_state->viewerLoading = false;
    });
}

GridWindow *VideoDesk::createGridWindow(GridKind kind)
{
    auto *window = new GridWindow(kind, m_http);
    QString title = m_title;
    // m_title, when set, takes precedence over the main window's title.
    if (title.isEmpty() && m_area)
        title = m_area->window()->windowTitle(); // the application title the main window shows
    window->setWindowTitle(title.isEmpty() ? QGuiApplication::applicationDisplayName() : title);
    wire(window);
    if (m_area)
        m_area->addSubWindow(window);
    // Without a stored placement a window would open at its widgets' minimum: give it a size
    // that shows the pictures (4:3 cells), within the window area.
    const int columns = int(std::ceil(std::sqrt(double(window->GetMaxVideos()))));
    // A height of 0 is passed because fitInArea derives the height from the width.
    window->resize(fitInArea(QSize(qBound(480, 200 * columns, 800), 0)));
    cascadeInArea(window);
    // This flag is set by fullScreenFirstGrid when no grid existed. Only the next window created
    // consumes it.
    if (m_fullScreenPending) {
        m_fullScreenPending = false;
        goFullScreenWhenShown(window, 20);
    }
    return window;
}

// The loaders show a new window right after creating it; wait for that (a few tries).
void VideoDesk::goFullScreenWhenShown(GridWindow *window, int tries)
{
    // Both callers pass 20, so the first check runs on the next event loop turn. Up to 20 retries
    // follow at 100 ms, about two seconds in all. Using window as the context cancels pending
    // checks if it is destroyed.
    QTimer::singleShot(tries == 20 ? 0 : 100, window, [this, window, tries] {
        if (window->isVisible())
            FullScreenHost::enter(window);
        else if (tries > 0)
            goFullScreenWhenShown(window, tries - 1);
    });
}

TourPlayer *VideoDesk::startTour(GridWindow *window, const QStringList &setNames, int seconds)
{
    if (!window)
        return nullptr;
    // One player per window: stop ends the old tour and clears its property before the new player
    // attaches.
    if (TourPlayer *running = TourPlayer::playerOf(window))
        running->stop();
    auto *player = new TourPlayer(this, window, TourPlan(setNames, seconds));
    player->start();
    // start runs the first step synchronously. If no set could be shown, end has already run and
    // deleteLater is queued, so nullptr is returned.
    return player->isRunning() ? player : nullptr;
}

void VideoDesk::askTour(GridWindow *window)
{
    const QStringList names = listWindowSetNames(windowSetFolder());
    // On the heap, as the quality dialog.
    QPointer<TourDialog> dialog = new TourDialog(names, m_tourSets, m_tourSeconds, window);
    // Runs on every return path. Deleting a null QPointer does nothing.
    const auto dropDialog = qScopeGuard([&dialog] { delete dialog; });
    QPointer<GridWindow> target(window);
    if (dialog->exec() != QDialog::Accepted || !target || !dialog)
        return;
    m_tourSets = dialog->chosenSets();
    m_tourSeconds = dialog->seconds();
    // The choices are stored even when the tour then fails to start.
    storeTourChoices({m_tourSets, m_tourSeconds});
    if (!startTour(target, m_tourSets, m_tourSeconds) && m_state)
        m_state->showWarning(Translate(QStringLiteral("None of the chosen window sets could be opened.")));
}

void VideoDesk::fullScreenFirstGrid()
{
    // Only the first grid in WindowWall's order goes full screen.
    const QList<QMdiSubWindow *> windows = WindowWall::windowsOf(m_area);
    for (QMdiSubWindow *w : windows) {
        if (auto *grid = qobject_cast<GridWindow *>(w)) {
            goFullScreenWhenShown(grid, 20);
            return;
        }
    }
    m_fullScreenPending = true;
}

GridWindow *VideoDesk::openEmptyGrid(GridKind kind)
{
    GridWindow *window = createGridWindow(kind);
    window->show();
    window->startClock();
    return window;
}

GridWindow *VideoDesk::openMultiNode(const QString &key)
{
    const std::optional<GridKind> kind = gridKindForMultiNode(key);
    return kind ? openEmptyGrid(*kind) : nullptr;
}

GridWindow *VideoDesk::openServerGrid(const QString &serverKey)
{
    const QString group = QStringLiteral("GCA") + serverKey;
    // The tree group "GCA" plus the server key holds the server's cameras. Its child count picks
    // the grid kind, and a missing group counts 0.
    const int count = m_tree->contains(group) ? m_tree->childCount(group) : 0;
    GridWindow *window = createGridWindow(gridKindForCameraCount(count));
    window->setTag(serverKey);
    window->show();

    const QString serverText = m_tree->text(serverKey);
    const ServerRecord server = decodeServerKey(group);
    int i = 0;
    const QStringList keys = m_tree->keysInIndexOrder();
    for (const QString &key : keys) {
        // The loop stops once i exceeds GetMaxVideos, so indices 0 through GetMaxVideos can be
        // filled, the same range fillCells covers.
        if (i > window->GetMaxVideos())
            break;
        // Only CAM keys directly under this server's group are taken, in the tree's index order.
        if (!key.startsWith(QLatin1String("CAM")) || m_tree->parentKey(key) != group)
            continue;
        const std::optional<CameraLine> camera = cameraLineFromKey(key);
        VideoStreamControl *cell = window->cell(i);
        connectCell(cell, key, streamAddress(*camera, server, autoFormatToken()), cellCaption(camera->name, serverText));
        // The tag here is the bare key with no format token, unlike the cellTagText used
        // elsewhere.
        cell->setTag(key);
        ++i;
    }
    window->startClock();
    return window;
}

GridWindow *VideoDesk::SeeCameras(const QStringList &checkedKeys)
{
    if (checkedKeys.isEmpty())
        return nullptr;
    GridWindow *window = createGridWindow(gridKindForCameraCount(int(checkedKeys.size())));
    window->show();
    int n = 0;
    for (const QString &key : checkedKeys) {
        // SendCamerasToSB acts only when the selection equals its confirmation, so each key is
        // selected first. The last key stays selected afterwards.
        m_tree->setSelectedKey(key);
        SendCamerasToSB(window, n, key, autoFormatToken());
        ++n;
    }
    return window;
}

void VideoDesk::SendCamerasToSB(GridWindow *xForm, int Index, const QString &Confirmation, const QString &xQuality)
{
    const QString key = m_tree->selectedKey();
    if (key.isEmpty() || key != Confirmation || !key.startsWith(QLatin1String("CAM")))
        return;
    const std::optional<CameraSource> source = cameraSourceFromTree(*m_tree, key);
    if (!source)
        return;
    // sOutput is updated before the cell lookup, so the format is remembered even when Index has
    // no cell.
    m_state->sOutput = xQuality.isEmpty() ? autoFormatToken() : xQuality;
    VideoStreamControl *cell = xForm ? xForm->cell(Index) : nullptr;
    if (!cell)
        return;
    connectCell(cell, key, streamAddress(source->camera, source->server, m_state->sOutput),
                cellCaption(source->camera.name, source->serverText));
    cell->setTag(cellTagText(key, m_state->sOutput));
}

void VideoDesk::showCameraInCell(GridWindow *window, int index, const QString &cameraKey, const QString &token)
{
    VideoStreamControl *cell = window ? window->cell(index) : nullptr;
    if (!cell)
        return;
    const std::optional<CameraSource> source = cameraSourceFromTree(*m_tree, cameraKey);
    // A camera missing from the tree leaves the cell disconnected and untitled, so a window set
    // naming a removed camera shows an empty cell.
    if (!source) {
        cell->Disconnect(true);
        cell->setTag(QString());
        cell->setToolTipText(QString());
        return;
    }
    const QString used = token.isEmpty() ? autoFormatToken() : token;
    connectCell(cell, cameraKey, streamAddress(source->camera, source->server, used),
                cellCaption(source->camera.name, source->serverText));
    cell->setTag(cellTagText(cameraKey, used));
}

void VideoDesk::fillCells(GridWindow *window, const QStringList &cellTags)
{
    if (!window)
        return;
    for (int i = 0; i <= window->GetMaxVideos(); ++i) {
        // value(i) yields an empty string past the end of the list, so cells beyond the saved tags
        // are emptied rather than kept.
        const CellTag tag = parseCellTag(cellTags.value(i));
        showCameraInCell(window, i, tag.cameraKey, tag.token);
    }
}

void VideoDesk::connectCell(VideoStreamControl *cell, const QString &cameraKey, const QString &address,
                            const QString &caption)
{
    // A non-empty refusal makes the cell show it instead of connecting. The server key is set in
    // either case.
    const QString refusal = streamRefusal(*m_tree, cameraKey);
    if (refusal.isEmpty())
        cell->Connect(address, caption, true);
    else
        cell->showRefusal(caption, refusal);
    cell->setServerKey(serverKeyOf(cameraKey));
}

QString VideoDesk::serverKeyOf(const QString &cameraKey) const
{
    // Goes from camera to group, then from group to server: two levels up. A key without a parent
    // gives an empty server key.
    const QString group = m_tree->parentKey(cameraKey);
    return group.isEmpty() ? QString() : m_tree->parentKey(group);
}

void VideoDesk::ChangeQuality(GridWindow *xForm, int Index)
{
    VideoStreamControl *cell = xForm ? xForm->cell(Index) : nullptr;
    if (!cell)
        return;
    const CellTag tag = parseCellTag(cell->Tag());
    // On the heap: a window that closes while the dialog runs takes the dialog along rather than
    // deleting an object of this stack frame.
    QPointer<Quality> dialog = new Quality(m_state->sOutput, xForm);
    const auto dropDialog = qScopeGuard([&dialog] { delete dialog; });
    dialog->setWindowTitle(cell->ToolTipText());
    if (!tag.isEmpty())
        dialog->preselect(tag.token);
    QPointer<GridWindow> window(xForm);
    // Closing the dialog any other way than with its buttons changes nothing.
    if (dialog->exec() != QDialog::Accepted || !window || !dialog)
        return;
    m_state->sOutput = dialog->token();
    // A camera the tree still knows is reconnected through SendCamerasToSB, so it gets a fresh
    // address and tag. Its key is selected first to pass the confirmation check.
    if (cameraSourceFromTree(*m_tree, tag.cameraKey)) {
        m_tree->setSelectedKey(tag.cameraKey);
        SendCamerasToSB(window, Index, tag.cameraKey, m_state->sOutput);
        return;
    }
    // A cell from a viewer file names a camera this tree may not hold: its own address, with
    // the server's credentials in it, takes the new format.
    if (cell->address().isEmpty())
        return;
    // withStreamToken puts the new token into the cell's existing address, and the existing
    // caption is kept.
    cell->Connect(withStreamToken(cell->address(), m_state->sOutput), cell->caption(), true);
    if (!tag.cameraKey.isEmpty())
        cell->setTag(cellTagText(tag.cameraKey, m_state->sOutput));
}

void VideoDesk::sFocus(const QString &k)
{
    const QStringList keys = m_tree->keysInIndexOrder();
    for (const QString &key : keys) {
        // Clears bold from every other key, then bolds k if the tree has it. An empty k from
        // deactivated therefore clears all.
        if (key != k && m_tree->bold(key))
            m_tree->setBold(key, false);
    }
    if (m_tree->contains(k))
        m_tree->setBold(k, true);
}

Viewer *VideoDesk::openViewer()
{
    const QString key = m_tree->selectedKey();
    const std::optional<CameraSource> source = cameraSourceFromTree(*m_tree, key);
    if (!source)
        return nullptr;
    const QString cameraAddress = viewerCameraAddress(*source);
    auto *viewer = new Viewer(m_http);
    viewer->setTag(key);
    connect(viewer, &Viewer::activated, this, &VideoDesk::sFocus);
    connect(viewer, &Viewer::deactivated, this, [this] { sFocus(QString()); });
    // With an HttpClient available, the picture address is passed through ResolveServerAddress;
    // otherwise it is used as is.
    const QString picture = m_http ? ResolveServerAddress(*m_http, viewerPictureAddress(*source), 0)
                                   : viewerPictureAddress(*source);
    viewer->setWindowTitle(viewerCaption(*source));
    viewer->wKey = key;
    connect(viewer->OCX(), &CameraViewControl::pictureLossChanged, this,
            [this, key, server = serverKeyOf(key)](bool lost) { emit pictureLossChanged(key, server, lost); });
    if (m_area)
        m_area->addSubWindow(viewer);
    viewer->resize(fitInArea(QSize(480, 0)));
    cascadeInArea(viewer);
    viewer->show();
    viewer->OCX()->setViewMode(false);
    viewer->OCX()->OpenCamera(cameraAddress, picture);
    // Runs after show, so a placement stored by the session restore overrides the cascade
    // position.
    place(viewer);
    return viewer;
}

QSize VideoDesk::fitInArea(QSize size) const
{
    const int caption = 24;
    // The height follows a 4:3 picture plus a 24 px caption. Example: width 480 gives 360 + 24 =
    // 384.
    size.setHeight(size.width() * 3 / 4 + caption);
    // An empty viewport, one not yet laid out, bounds nothing.
    if (m_area && !m_area->viewport()->size().isEmpty()) {
        const QSize room = m_area->viewport()->size();
        if (size.width() > room.width() || size.height() > room.height())
            size = QSize(room.width(), room.width() * 3 / 4 + caption).boundedTo(room);
    }
    return size;
}

// A placement stored by the session restore (twips) for the window just opened.
void VideoDesk::place(QMdiSubWindow *window)
{
    // NextWin is the flag that a stored placement is waiting; without it the cascade position
    // stays.
    if (!m_state->NextWin)
        return;
    const QRect stored = storedPixelRect(m_state->NextWin_Left, m_state->NextWin_Top, m_state->NextWin_Width,
                                         m_state->NextWin_Height, twipsPerPixelX(), twipsPerPixelY());
    placeStoredChild(window, stored, m_state->NextWin_WindowState);
}

} // namespace ksbcc
