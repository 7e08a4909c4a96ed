#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>

class QMenu;

namespace ksbcc {

class RemoteCommands;
class Shell;
class VideoDesk;

// The tree's actions: the double-click action on the selected node (double-click, Enter, a drop
// on the window area's empty part, the camera menu's "Open", the shell's HitDoubleClick), the node
// click, the right-button camera menu and its entries. Every one of them acts on the tree's
// selected node; a click with either button first makes the node under the mouse the selected
// one, so a menu or command never goes to a node the operator did not point at.
class TreeDispatch : public QObject
{
    Q_OBJECT
public:
    TreeDispatch(Shell &shell, VideoDesk *video);

    // The double-click action on the selected node.
    void HitDoubleClick();
    // Server tool bar and status panel 3 for a clicked node.
    void nodeClick(const QString &key);
    // Shows the camera menu at globalPos when a camera node is selected; false otherwise.
    bool showCameraMenu(const QPoint &globalPos);
    // Entry i of the camera menu (0 "Open", 2 "Reconnect", 3 "New Remote Window").
    void camEntry(int index);
    // Fills the camera menu's "Send to window" with every open grid window and its cells; a cell
    // chosen there gets the selected camera, as a drop on it does.
    void fillSendMenu(QMenu *menu);

    RemoteCommands *commands() const { return m_commands; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool treeEvent(QEvent *event);
    bool areaEvent(QEvent *event);

    Shell &m_shell;
    QPointer<VideoDesk> m_video;
    // Identities of the watched widgets, never dereferenced.
    const QObject *m_treeView;
    const QObject *m_treeViewport;
    const QObject *m_areaViewport;
    RemoteCommands *m_commands;
    QString m_panelKey; // the node whose text status panel 3 shows
};

} // namespace ksbcc
