#pragma once

#include "video/GridKind.h"

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QStringList>

class QMdiArea;
class QMdiSubWindow;

namespace ksbcc {

class AppState;
class GridWindow;
class HttpClient;
class ServerTreeModel;
class TourPlayer;
class VideoStreamControl;
class Viewer;

// Opens the video windows in the main window's area and sends cameras to their cells. It
// acts on the server tree and its selected node, and on the shared main-window state
// (sOutput, NextWin, the viewer-file loading flag). The main window owns one.
class VideoDesk : public QObject
{
    Q_OBJECT
public:
    VideoDesk(ServerTreeModel *tree, AppState *state, QMdiArea *area, HttpClient *http, QObject *parent = nullptr);

    // Caption new windows get ("" leaves the application's display name).
    void setTitle(const QString &title) { m_title = title; }

    // A new grid window, wired and added to the area, not yet shown; its clock is stopped.
    // Session, window-set and viewer-file loaders start with this.
    GridWindow *createGridWindow(GridKind kind);
    // "Multiple Viewers" nodes: a new empty window of that kind, shown, clock running.
    GridWindow *openEmptyGrid(GridKind kind);
    GridWindow *openMultiNode(const QString &key);
    // A server node: a window chosen by the server's camera count (an empty 2 x 2 without
    // cameras) with its cameras in index order, each cell tagged with the bare camera key.
    GridWindow *openServerGrid(const QString &serverKey);
    // The camera list button: a window chosen by the count of checked cameras (none: nothing),
    // each camera selected in the tree and sent in list order.
    GridWindow *SeeCameras(const QStringList &checkedKeys);

    // One camera to one cell; the camera must be the tree's selected node. An empty token
    // means the automatic format. Sets sOutput to the token used.
    void SendCamerasToSB(GridWindow *xForm, int Index, const QString &Confirmation, const QString &xQuality);
    // The quality dialog for one cell, then the cell re-sent with the chosen token.
    void ChangeQuality(GridWindow *xForm, int Index);
    // Makes the node with key k the only bold node ("" leaves none bold).
    void sFocus(const QString &k);

    // A single viewer for the tree's selected camera node; nullptr when it is not a camera.
    Viewer *openViewer();

    // A camera into a cell without touching the tree's selection or sOutput (a tour changes
    // cells on its own, while the operator works elsewhere). A key that is no camera in the
    // tree empties the cell.
    void showCameraInCell(GridWindow *window, int index, const QString &cameraKey, const QString &token);
    // The cells of a window set into a window of its kind; cells past the list are emptied.
    void fillCells(GridWindow *window, const QStringList &cellTags);

    ServerTreeModel *tree() const { return m_tree; }
    QMdiArea *area() const;

    // Plays a tour of window sets in a window (it replaces a tour already running there).
    // nullptr when none of the sets can be opened.
    TourPlayer *startTour(GridWindow *window, const QStringList &setNames, int seconds);
    // The tour dialog for a window, then the tour.
    void askTour(GridWindow *window);

    // The first grid window goes full screen; with none open yet, the next one that opens.
    void fullScreenFirstGrid();

signals:
    // A camera in an open grid cell or viewer lost its picture or got it back; the server node
    // is the one it hung under when it was opened (the camera's node may be gone since).
    void pictureLossChanged(const QString &cameraKey, const QString &serverKey, bool lost);

private:
    void wire(GridWindow *window);
    // The camera's stream into the cell, or why its address is refused.
    void connectCell(VideoStreamControl *cell, const QString &cameraKey, const QString &address, const QString &caption);
    // The server node a camera node hangs under ("" when it is not in the tree).
    QString serverKeyOf(const QString &cameraKey) const;
    void place(QMdiSubWindow *window);
    QSize fitInArea(QSize size) const;
    void cascade(QMdiSubWindow *window) const; // width given; height for 4:3 pictures plus a caption
    void goFullScreenWhenShown(GridWindow *window, int tries);

    ServerTreeModel *m_tree;
    AppState *m_state;
    QPointer<QMdiArea> m_area;
    HttpClient *m_http;
    QString m_title;
    bool m_fullScreenPending = false;
    QStringList m_tourSets;
    int m_tourSeconds = 0;
};

} // namespace ksbcc
