#pragma once

#include <QObject>
#include <QPoint>
#include <QString>

class QMenu;

namespace ksbcc {

class Master;
class RemoteCommands;

// The tree's actions: the double-click action on the selected node (double-click, Enter, a drop
// on the window area's empty part, the camera menu's "Open", Master::HitDoubleClick), the node
// click, the right-button camera menu and its entries. Every one of them acts on the tree's
// selected node; a click with either button first makes the node under the mouse the selected
// one, so a menu or command never goes to a node the operator did not point at.
class TreeDispatch : public QObject
{
    Q_OBJECT
public:
    explicit TreeDispatch(Master &master);

    // The double-click action on the selected node.
    void HitDoubleClick();
    // Server tool bar and status panel 3 for a clicked node.
    void nodeClick(const QString &key);
    // Shows the camera menu at globalPos when a camera node is selected; false otherwise.
    bool showCameraMenu(const QPoint &globalPos);
    // Entry i of the camera menu (0 "Open", 2 "Reconnect", 3 "New Remote Window").
    void camEntry(int index);

    RemoteCommands *commands() const { return m_commands; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool treeEvent(QEvent *event);
    bool areaEvent(QEvent *event);

    Master &m_master;
    // Identities of the watched widgets, never dereferenced.
    const QObject *m_treeView;
    const QObject *m_treeViewport;
    const QObject *m_areaViewport;
    RemoteCommands *m_commands;
    QString m_panelKey; // the node whose text status panel 3 shows
};

// Hooks the tree dispatch into the main window (after the video desk).
void installAdminExtensions(Master &master);

// The main window's tree dispatch (nullptr before installAdminExtensions).
TreeDispatch *treeDispatch(const Master &master);

} // namespace ksbcc
