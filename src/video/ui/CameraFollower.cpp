/*
 * Moves the open grid cells and viewers of a replaced server from its old camera keys to the new
 * ones. serverReplaced records the old camera keys under the new server key. Each row insertion or
 * reset of the tree schedules one deferred check. The check compares each pending entry's old
 * cameras with the keys now below its server through cameraMoves. Once that gives any moves, the
 * entry is dropped and the moves are applied to every window in the desk's area. An entry whose
 * moves are still empty waits for later tree changes.
 */
#include "video/ui/CameraFollower.h"

#include "protocol/HttpClient.h"
#include "protocol/ServerRequests.h"
#include "servers/ServerTreeModel.h"
#include "support/ui/WindowWall.h"
#include "video/CameraMoves.h"
#include "video/CameraSource.h"
#include "video/CellTag.h"
#include "video/ui/CameraViewControl.h"
#include "video/ui/GridWindow.h"
#include "video/ui/VideoDesk.h"
#include "video/ui/VideoStreamControl.h"
#include "video/ui/Viewer.h"

#include <QMdiArea>
#include <QPointer>
#include <QTimer>

namespace ksbcc {

CameraFollower::CameraFollower(VideoDesk *desk)
    : QObject(desk)
    , m_desk(desk)
{
    ServerTreeModel *tree = desk->tree();
    // The refresh hangs the new branch under the edited server when its answer comes.
    connect(tree, &QAbstractItemModel::rowsInserted, this, &CameraFollower::scheduleCheck);
    connect(tree, &QAbstractItemModel::modelReset, this, &CameraFollower::scheduleCheck);
}

void CameraFollower::serverReplaced(const QString &oldKey, const QString &newKey, const QStringList &oldBranch)
{
    // A server edited again before its branch came keeps the cameras it had first.
    for (Pending &p : m_pending) {
        // Returns before oldBranch is looked at, so a server edited twice keeps one entry with its
        // first cameras.
        if (p.serverKey == oldKey) {
            p.serverKey = newKey;
            return;
        }
    }
    QStringList cameras;
    for (const QString &key : oldBranch) {
        // Only keys that cameraLineFromKey accepts are kept. A branch without cameras adds no
        // entry, but a check is still scheduled for the other entries.
        if (cameraLineFromKey(key))
            cameras.append(key);
    }
    if (!cameras.isEmpty())
        m_pending.append(Pending{newKey, cameras});
    scheduleCheck();
}

void CameraFollower::scheduleCheck()
{
    // m_checkScheduled folds many insertions in one pass of the event loop into a single check.
    if (m_pending.isEmpty() || m_checkScheduled)
        return;
    // Once the whole branch is in, not at its first node.
    m_checkScheduled = true;
    // A zero-time single shot runs after the current event is handled, so rows inserted in that
    // same pass are all in the tree by then.
    QTimer::singleShot(0, this, &CameraFollower::check);
}

void CameraFollower::check()
{
    m_checkScheduled = false;
    const ServerTreeModel &tree = *m_desk->tree();
    // i moves on only past entries that stay. When an entry is removed, the one after it moves up
    // to index i.
    for (qsizetype i = 0; i < m_pending.size();) {
        const QStringList branch = tree.descendantKeys(m_pending.at(i).serverKey);
        const QHash<QString, QString> moves = cameraMoves(m_pending.at(i).oldCameras, branch);
        if (moves.isEmpty()) {
            ++i;
            continue;
        }
        // The entry is removed before follow runs, because follow's look-ups let events run and a
        // new tree change could start another check over the same list.
        m_pending.removeAt(i);
        follow(moves);
    }
}

void CameraFollower::follow(const QHash<QString, QString> &moves)
{
    QMdiArea *area = m_desk->area();
    if (!area)
        return;
    // A viewer's look-up waits for the service: a window may close meanwhile.
    QList<QPointer<QMdiSubWindow>> windows;
    // The windows are held through QPointer so that one closed and deleted during a look-up reads
    // as null.
    for (QMdiSubWindow *window : WindowWall::windowsOf(area))
        windows.append(window);
    for (const QPointer<QMdiSubWindow> &window : std::as_const(windows)) {
        if (!window)
            continue;
        if (auto *grid = qobject_cast<GridWindow *>(window)) {
            // Cells go from 0 to GetMaxVideos inclusive. A moved cell gets the new key but keeps
            // the token from its old tag.
            for (int i = 0; i <= grid->GetMaxVideos(); ++i) {
                const CellTag tag = parseCellTag(grid->cell(i)->Tag());
                if (moves.contains(tag.cameraKey))
                    m_desk->showCameraInCell(grid, i, moves.value(tag.cameraKey), tag.token);
            }
        } else if (auto *viewer = qobject_cast<Viewer *>(window); viewer && moves.contains(viewer->Tag())) {
            // The new key's source comes from the tree as it is now. A key that gives no source
            // leaves the viewer as it was.
            const std::optional<CameraSource> source = cameraSourceFromTree(*m_desk->tree(), moves.value(viewer->Tag()));
            if (!source)
                continue;
            // As when the viewer was opened: a dynamic-address account is looked up first.
            const QString picture = ResolveServerAddress(HttpClient::instance(), viewerPictureAddress(*source), 0);
            // Checked again after the look-up, because the window may have closed while it waited,
            // and viewer would then point at a deleted window.
            if (!window)
                continue;
            // The tag takes the new key so that a later follow can find this viewer by it.
            viewer->setTag(source->key);
            viewer->wKey = source->key;
            viewer->setWindowTitle(viewerCaption(*source));
            viewer->OCX()->OpenCamera(viewerCameraAddress(*source), picture);
        }
    }
}

} // namespace ksbcc
