#pragma once

#include <QWidget>

class QLineEdit;
class QListView;
class QPushButton;
class QVBoxLayout;

namespace ksbcc {

class CameraListModel;
class KeyedToolbar;
class ServerTreeModel;
class ServerTreeView;

// The left panel ServersPic: the tree, the server tool bar, the camera list and the button that
// shows the ticked cameras. With the list shown the tree takes two thirds of the height and the
// list one third; without it the tree takes it all.
class ServersPanel : public QWidget
{
    Q_OBJECT
public:
    ServersPanel(ServerTreeModel *tree, CameraListModel *cameras, QWidget *parent = nullptr);

    ServerTreeView *tree() const { return m_tree; }
    KeyedToolbar *serverToolbar() const { return m_sToolbar; }
    QListView *cameraList() const { return m_cameras; }
    QPushButton *seeCamerasButton() const { return m_seeCameras; }

    // The find field above the tree (Ctrl+F): typing filters the tree, Esc clears and closes it.
    QLineEdit *findField() const { return m_find; }
    void openFind();
    void closeFind();

    void setCameraListShown(bool shown);
    bool cameraListShown() const { return m_cameraListShown; }

private:
    QLineEdit *m_find;
    ServerTreeView *m_tree;
    KeyedToolbar *m_sToolbar;
    QListView *m_cameras;
    QPushButton *m_seeCameras;
    QVBoxLayout *m_layout;
    bool m_cameraListShown = true;
};

} // namespace ksbcc
