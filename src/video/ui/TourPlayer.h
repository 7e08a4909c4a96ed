#pragma once

#include "video/TourPlan.h"

#include <QObject>
#include <QPointer>

class QMenu;
class QTimer;

namespace ksbcc {

class GridWindow;
class VideoDesk;

// Plays a tour in one grid window: every few seconds the next window set's cameras go into
// its cells. A set of another grid kind takes a new window of that kind in the same place
// (full screen stays full screen). Closing the window ends the tour.
class TourPlayer : public QObject
{
    Q_OBJECT
public:
    TourPlayer(VideoDesk *desk, GridWindow *window, const TourPlan &plan);
    ~TourPlayer() override;

    // The player of a window; nullptr when no tour runs in it.
    static TourPlayer *playerOf(const GridWindow *window);

    GridWindow *window() const { return m_window; }
    const TourPlan &plan() const { return m_plan; }
    bool isPaused() const { return m_plan.isPaused(); }
    bool isRunning() const { return !m_ended; }
    // Milliseconds until the next set (the remaining time while paused).
    int remainingMs() const;

    void start();
    void pause();
    void resume();
    // Shows the next set now.
    void step();
    // Ends the tour; the window stays with the set it shows.
    void stop();

    // "Pause tour" / "Resume tour" and "Stop tour" for the window's context menu.
    void addMenuEntries(QMenu *menu);

signals:
    // A set was shown (its name) or the tour has ended.
    void shown(const QString &name);
    void ended();

private:
    void attach(GridWindow *window);
    bool show(const QString &name);
    GridWindow *windowFor(const QString &kindName);
    void updateCaption();
    void end();
    // Shows the next set after `ms`.
    void arm(int ms);

    VideoDesk *m_desk;
    QPointer<GridWindow> m_window;
    TourPlan m_plan;
    QTimer *m_timer;
    // When the set on show is due, on the program's clock; its remaining time is measured
    // there rather than read from the timer, which may round a coarse wait up.
    qint64 m_dueMs = 0;
    int m_pausedRemainingMs = -1;
    bool m_ended = false;
};

} // namespace ksbcc
