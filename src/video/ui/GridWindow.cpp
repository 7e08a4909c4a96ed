/*
 * A grid window that places its VideoStreamControl cells by hand on a black canvas and drives them
 * with one QTimer. Each timeout runs tick, which advances the FrameClock to the cell whose turn it
 * is (or to the zoomed cell), adds that cell's frame bytes to the bandwidth count, and asks it for
 * a picture. layoutCells reacts to every resize and state change. It stops the timer, positions
 * the cells (or one zoomed cell over the whole canvas), and restarts the timer only while the
 * window is visible and not minimized. A window tagged as opened from a viewer file is kept
 * maximized and refuses to close until closeWithMain. The ParentAboutToChange and showEvent pair
 * restores a running clock after the window moves between parents.
 */
#include "video/ui/GridWindow.h"

#include "support/Translate.h"
#include "support/ui/WindowWall.h"
#include "video/GridLayout.h"
#include "video/ui/ClockTimer.h"
#include "video/ui/FullScreenHost.h"
#include "video/ui/VideoStreamControl.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QTimer>

namespace ksbcc {

namespace {
// The cells are placed by hand over this area, which fills the window's content.
class GridCanvas : public QWidget
{
public:
    using QWidget::QWidget;
    // Stays empty until the constructor has made every cell, so resizes during construction
    // (setWidget) do not lay out a partial cell list.
    std::function<void()> onResize;

protected:
    void resizeEvent(QResizeEvent *) override
    {
        if (onResize)
            onResize();
    }
};
} // namespace

GridWindow::GridWindow(GridKind kind, HttpClient *http, QWidget *parent)
    : QMdiSubWindow(parent)
    , m_kind(kind)
    , m_canvas(new GridCanvas(this))
    , m_timer(new QTimer(this))
    , m_clock(gridMaxVideos(kind))
{
    // Grid windows share the program's title: the window list tells them apart by their layout.
    const QString name = gridKindName(kind);
    // "Sch8_1big" gets "7 + 1"; other names drop their first three characters and space out the x,
    // so "Sch3x3" becomes "3 x 3".
    setProperty("ksbccListHint", name == u"Sch8_1big" ? QStringLiteral("7 + 1")
                                                      : name.mid(3).replace(u'x', QStringLiteral(" x ")));
    setObjectName(gridKindName(kind));
    setAttribute(Qt::WA_DeleteOnClose);
    WindowWall::takesEscapeFirst(this);
    m_canvas->setObjectName(QStringLiteral("SBArea"));
    m_canvas->setAutoFillBackground(true);
    QPalette palette = m_canvas->palette();
    palette.setColor(QPalette::Window, Qt::black);
    m_canvas->setPalette(palette);
    // Grids of 25 or more cells get a larger minimum canvas, 240 x 180 instead of 160 x 120.
    m_canvas->setMinimumSize(gridCellCount(kind) >= 25 ? 240 : 160, gridCellCount(kind) >= 25 ? 180 : 120);
    setWidget(m_canvas);

    for (int i = 0; i < gridCellCount(kind); ++i) {
        auto *cell = new VideoStreamControl(i, http, m_canvas);
        connect(cell, &VideoStreamControl::CameraDropped, this, [this](int index) {
            emit cameraDropRequested(this, index);
        });
        connect(cell, &VideoStreamControl::QualityRequest, this, [this](int index) {
            emit qualityChangeRequested(this, index);
        });
        connect(cell, &VideoStreamControl::FrameRateRequest, this, &GridWindow::frameRateRequest);
        connect(cell, &VideoStreamControl::pictureLossChanged, this, [this](int index, bool lost) {
            emit pictureLossChanged(this, index, lost);
        });
        // A cell's refresh request runs a tick out of schedule, which also advances the clock's
        // cycle.
        connect(cell, &VideoStreamControl::RefreshRequest, this, &GridWindow::tick);
        connect(cell, &VideoStreamControl::zoomRequested, this, [this](int index) {
            // While any cell is zoomed, a zoom request returns to the grid; otherwise it zooms the
            // requesting cell.
            if (m_zoomed >= 0)
                unzoom();
            else
                zoomCell(index);
        });
        connect(cell, &VideoStreamControl::menuRequested, this, &GridWindow::addCellMenuEntries);
        m_cells.append(cell);
    }
    // Set only now, after the cells exist, so layoutCells always sees the full list.
    static_cast<GridCanvas *>(m_canvas)->onResize = [this] { layoutCells(); };

    // Created stopped; the layout and the openers start it.
    m_timer->setObjectName(QStringLiteral("Timer1"));
    m_timer->setInterval(gridInitialIntervalMs(kind));
    connect(m_timer, &QTimer::timeout, this, &GridWindow::tick);
}

GridWindow::~GridWindow()
{
    m_timer->stop();
}

QString GridWindow::kindName() const
{
    return gridKindName(m_kind);
}

int GridWindow::GetMaxVideos() const
{
    return gridMaxVideos(m_kind);
}

VideoStreamControl *GridWindow::cell(int index) const
{
    return index >= 0 && index < m_cells.size() ? m_cells.at(index) : nullptr;
}

void GridWindow::setTag(const QString &tag)
{
    m_tag = tag;
    // The layout is queued for the next event-loop pass, where layoutCells maximizes the window
    // for its viewer-file tag.
    if (m_tag == viewerFileTag())
        QTimer::singleShot(0, this, [this] { layoutCells(); });
}

int GridWindow::interval() const
{
    return m_timer->interval();
}

void GridWindow::setInterval(int ms)
{
    // Zero or negative intervals become 1 ms.
    m_timer->setInterval(qMax(1, ms));
}

bool GridWindow::clockActive() const
{
    return m_timer->isActive();
}

void GridWindow::startClock()
{
    // A minimized window keeps its clock stopped; layoutCells starts it once the window is
    // restored.
    if (!isMinimized())
        m_timer->start();
}

void GridWindow::stopClock()
{
    m_timer->stop();
}

void GridWindow::tick()
{
    // If the returned index lies beyond the cells, cell() returns null and this tick requests no
    // picture.
    const int index = m_clock.advance(m_timer->interval());
    // A zoomed cell takes every tick; the cycle and the bandwidth count on as before.
    if (VideoStreamControl *c = cell(m_zoomed >= 0 ? m_zoomed : index)) {
        // The frame bytes are counted before the next picture is requested.
        m_clock.addFrameBytes(c->FrameBytes());
        c->RequestFrame();
    }
    // The elapsed timer is invalid before the first watch, so the first tick refreshes the notes
    // at once.
    if (!m_sinceWatch.isValid() || m_sinceWatch.elapsed() >= 1000)
        watchCells();
}

// Once a second is enough for a mark that counts seconds.
void GridWindow::watchCells()
{
    m_sinceWatch.start();
    if (m_zoomed >= 0) {
        // Only the zoomed cell is visible, so only its note is refreshed.
        m_cells[m_zoomed]->refreshFrozenNote();
        return;
    }
    for (VideoStreamControl *c : std::as_const(m_cells))
        c->refreshFrozenNote();
}

void GridWindow::zoomCell(int index)
{
    // Unknown indexes and a repeat zoom of the same cell change nothing.
    if (!cell(index) || m_zoomed == index)
        return;
    m_zoomed = index;
    layoutCells();
}

void GridWindow::unzoom()
{
    if (m_zoomed < 0)
        return;
    m_zoomed = -1;
    layoutCells();
}

void GridWindow::addCellMenuEntries(int index, QMenu *menu)
{
    menu->addSeparator();
    // The entry toggles in the same way as a cell's zoom request, so its text depends on the
    // current zoom.
    QAction *zoom = menu->addAction(m_zoomed >= 0 ? Translate(QStringLiteral("Back to all cells"))
                                                  : Translate(QStringLiteral("Show this cell alone")));
    zoom->setObjectName(QStringLiteral("ZoomCell"));
    connect(zoom, &QAction::triggered, this, [this, index] {
        if (m_zoomed >= 0)
            unzoom();
        else
            zoomCell(index);
    });
    QAction *full = menu->addAction(Translate(QStringLiteral("Full screen")));
    full->setObjectName(QStringLiteral("FullScreen"));
    full->setCheckable(true);
    // The check mark reflects both kinds of full screen, through a host or as a window of its own.
    full->setChecked(FullScreenHost::isShownFullScreen(this));
    full->setShortcut(QKeySequence(Qt::Key_F11));
    connect(full, &QAction::triggered, this, [this] { FullScreenHost::toggle(this); });
    // Emitted last, so other listeners' entries appear below this window's own entries.
    emit cellMenuRequested(this, index, menu);
}

void GridWindow::keyPressEvent(QKeyEvent *event)
{
    // Esc with any modifier goes straight to the base class.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // A zoomed cell goes back first; then a window of its own leaves full screen.
        if (m_zoomed >= 0) {
            unzoom();
            return;
        }
        if (WindowWall::isOwnFullScreen(this)) {
            WindowWall::setOwnFullScreen(this, false);
            return;
        }
    }
    QMdiSubWindow::keyPressEvent(event);
}

// A window that moves between the main window and a monitor of its own is hidden on the way,
// which stops its clock; it runs again once the window shows.
bool GridWindow::event(QEvent *event)
{
    // Recorded before the move hides the window and stops the clock, so showEvent knows whether to
    // restart it.
    if (event->type() == QEvent::ParentAboutToChange)
        m_clockBeforeMove = m_timer->isActive();
    return QMdiSubWindow::event(event);
}

void GridWindow::showEvent(QShowEvent *event)
{
    QMdiSubWindow::showEvent(event);
    // The flag is cleared on every show, so later ordinary shows do not restart a clock that was
    // stopped on purpose.
    if (m_clockBeforeMove && !isMinimized())
        m_timer->start();
    m_clockBeforeMove = false;
}

void GridWindow::closeWithMain()
{
    // The flag lets closeEvent go ahead for a viewer-file window and stops layoutCells from
    // maximizing it again.
    m_closingWithMain = true;
    close();
}

void GridWindow::frameRateRequest()
{
    // The QPointer guards against the window being deleted while the modal dialog runs.
    QPointer<GridWindow> self(this);
    const std::optional<int> ms = ClockTimer::askInterval(m_timer->interval(), this);
    if (ms && self)
        setInterval(*ms);
}

void GridWindow::closeEvent(QCloseEvent *event)
{
    // Emitted before a possible refusal, so listeners hear every attempt to close.
    emit closeRequested(this);
    if (m_tag == viewerFileTag() && !m_closingWithMain) {
        // A viewer-file window can be closed only through closeWithMain.
        event->ignore();
        return;
    }
    m_timer->stop();
    for (VideoStreamControl *c : std::as_const(m_cells))
        c->Disconnect(true);
    QMdiSubWindow::closeEvent(event);
}

void GridWindow::resizeEvent(QResizeEvent *event)
{
    QMdiSubWindow::resizeEvent(event);
    // Runs after the base class has resized, so the canvas already has its new size.
    layoutCells();
}

void GridWindow::changeEvent(QEvent *event)
{
    QMdiSubWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        layoutCells();
}

// Runs on every resize and state change: the clock pauses while minimized, and a viewer-file
// window returns to maximized whatever the operator does.
void GridWindow::layoutCells()
{
    // Guards against re-entry: showMaximized and setGeometry raise resize and state events that
    // call back into layoutCells.
    if (m_inLayout)
        return;
    m_inLayout = true;
    // The clock stays stopped while the cells move; it restarts further down only for a visible,
    // unminimized window.
    m_timer->stop();
    if (m_tag == viewerFileTag() && !isMaximized() && !m_closingWithMain)
        showMaximized();
    if (!isMinimized()) {
        const QList<QRect> rects = gridCellPixelRects(m_kind, m_canvas->size());
        // Bounded by both lists, so a short rectangle list leaves the remaining cells where they
        // are.
        for (int i = 0; i < m_cells.size() && i < rects.size(); ++i) {
            if (m_zoomed >= 0) {
                m_cells[i]->setVisible(i == m_zoomed);
                if (i == m_zoomed)
                    m_cells[i]->setGeometry(m_canvas->rect());
            } else {
                m_cells[i]->setGeometry(rects[i]);
                m_cells[i]->setVisible(true);
            }
        }
        if (isVisible())
            m_timer->start();
    }
    m_inLayout = false;
}

} // namespace ksbcc
