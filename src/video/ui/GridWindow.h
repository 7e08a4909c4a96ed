#pragma once

#include "video/FrameClock.h"
#include "video/GridKind.h"

#include <QElapsedTimer>
#include <QList>
#include <QMdiSubWindow>

class QMenu;

class QTimer;

namespace ksbcc {

class HttpClient;
class VideoStreamControl;

// A grid window (Sch2x2 ... Sch6x6, Sch8_1big): its cells and the frame clock that asks one
// cell per tick for its next picture and measures the window's bandwidth.
class GridWindow : public QMdiSubWindow
{
    Q_OBJECT
public:
    // Tag of a window opened from a viewer file while the main window hides its controls.
    static QString viewerFileTag() { return QStringLiteral("KSBCC"); }

    GridWindow(GridKind kind, HttpClient *http, QWidget *parent = nullptr);
    ~GridWindow() override;

    GridKind kind() const { return m_kind; }
    // The name stored in session and window-set files ("Sch3x3").
    QString kindName() const;

    // Highest cell index: 3, 8, 15, 24, 35 or 7.
    int GetMaxVideos() const;
    // Kilobits per second of the last complete frame-clock cycle.
    int Bandwidth() const { return m_clock.bandwidth(); }

    // The cell array SB; nullptr for an index beyond the window's cells.
    VideoStreamControl *cell(int index) const;
    const QList<VideoStreamControl *> &cells() const { return m_cells; }

    QString Tag() const { return m_tag; }
    // The window set this window was opened from or last saved as; "" for none.
    QString windowSetName() const { return m_windowSetName; }
    void setWindowSetName(const QString &name) { m_windowSetName = name; }
    void setTag(const QString &tag);

    // The frame clock (Timer1).
    int interval() const;
    void setInterval(int ms);
    bool clockActive() const;
    void startClock();
    void stopClock();
    // One tick: next cell, its FrameBytes into the bandwidth, then its RequestFrame.
    void tick();
    int cursor() const { return m_clock.cursor(); }

    // Closes even a viewer-file window (its own close button cannot); used at shutdown.
    void closeWithMain();

    // One cell alone over the whole window; the clock then serves only that cell and the
    // others pause. unzoom() brings the grid back.
    void zoomCell(int index);
    void unzoom();
    int zoomedIndex() const { return m_zoomed; }

signals:
    // A cell's context menu is opening: others (the tour) add their entries.
    void cellMenuRequested(GridWindow *window, int index, QMenu *menu);

    // A camera was dropped on a cell: send the tree's selected node there.
    void cameraDropRequested(GridWindow *window, int index);
    // The picture quality dialog for a cell.
    void qualityChangeRequested(GridWindow *window, int index);
    // Any close was asked (before it may be refused): stops a viewer file still loading.
    void closeRequested(GridWindow *window);
    // A cell's camera lost its picture or got it back.
    void pictureLossChanged(GridWindow *window, int index, bool lost);

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool event(QEvent *event) override;

private:
    void layoutCells();
    void frameRateRequest();
    void addCellMenuEntries(int index, QMenu *menu);
    void watchCells();

    GridKind m_kind;
    QWidget *m_canvas;
    QList<VideoStreamControl *> m_cells;
    QTimer *m_timer;
    FrameClock m_clock;
    QString m_tag;
    QString m_windowSetName;
    bool m_closingWithMain = false;
    bool m_inLayout = false;
    bool m_clockBeforeMove = false; // the clock ran when the window changed parent
    int m_zoomed = -1;
    QElapsedTimer m_sinceWatch;
};

} // namespace ksbcc
