#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

namespace ksbcc {

class VideoDesk;

// Keeps the open grid cells and viewers of an edited server on its cameras. The edit replaces
// the server's node (its key is the stored record); once the refresh has hung the new branch
// under it, every cell and viewer that showed one of the old cameras takes the camera's key
// now and its stream address.
class CameraFollower : public QObject
{
    Q_OBJECT
public:
    explicit CameraFollower(VideoDesk *desk);

    // The server node oldKey became newKey; oldBranch: every key that was below the old node.
    void serverReplaced(const QString &oldKey, const QString &newKey, const QStringList &oldBranch);

private:
    struct Pending
    {
        QString serverKey;     // the node the cameras will appear under
        QStringList oldCameras;
    };

    void scheduleCheck();
    void check();
    void follow(const QHash<QString, QString> &moves);

    VideoDesk *m_desk;
    QList<Pending> m_pending;
    bool m_checkScheduled = false;
};

} // namespace ksbcc
