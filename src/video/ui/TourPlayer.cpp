#include "video/ui/TourPlayer.h"

#include "session/WindowSetFile.h"
#include "support/Clock.h"
#include "support/Translate.h"
#include "support/ui/WindowWall.h"
#include "video/GridKind.h"
#include "video/ui/FullScreenHost.h"
#include "video/ui/GridWindow.h"
#include "video/ui/VideoDesk.h"

#include <QApplication>
#include <QMdiArea>
#include <QMenu>
#include <QTimer>

#include <algorithm>

namespace ksbcc {

namespace {
const char *const playerProperty = "ksbccTourPlayer";

// How soon a step that fell due while the operator was busy in the window looks again.
constexpr int busyRetryMs = 250;

// A menu or dialog opened from the window (a cell's menu, "Save picture...", the frame rate, the
// picture quality) runs an event loop of its own inside the window's code: the window must
// neither close nor change under it.
bool operatorBusyIn(const QWidget *window)
{
    for (const QWidget *open : {QApplication::activePopupWidget(), QApplication::activeModalWidget()}) {
        for (const QWidget *w = open; w; w = w->parentWidget()) {
            if (w == window)
                return true;
        }
    }
    return false;
}

// Qt reads "[*]" in a window title as the modified marker; a set name may hold it.
QString literalTitle(QString text)
{
    return text.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
}
} // namespace

TourPlayer::TourPlayer(VideoDesk *desk, GridWindow *window, const TourPlan &plan)
    : QObject(desk)
    , m_desk(desk)
    , m_plan(plan)
    , m_timer(new QTimer(this))
{
    setObjectName(QStringLiteral("TourPlayer"));
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &TourPlayer::step);
    attach(window);
}

void TourPlayer::attach(GridWindow *window)
{
    m_window = window;
    if (!window)
        return;
    window->setProperty(playerProperty, QVariant::fromValue<QObject *>(this));
    // The operator closed the tour's window. It is half destroyed by now (only its QObject part
    // is left), so it is forgotten before the tour ends rather than touched.
    connect(window, &QObject::destroyed, this, [this] {
        m_window = nullptr;
        end();
    });
}

TourPlayer::~TourPlayer()
{
    if (m_window)
        m_window->setProperty(playerProperty, QVariant());
}

TourPlayer *TourPlayer::playerOf(const GridWindow *window)
{
    return window ? qobject_cast<TourPlayer *>(window->property(playerProperty).value<QObject *>()) : nullptr;
}

int TourPlayer::remainingMs() const
{
    if (isPaused())
        return m_pausedRemainingMs;
    if (!m_timer->isActive())
        return -1;
    const qint64 left = m_dueMs - Clock::instance().nowMs();
    return int(std::clamp<qint64>(left, 0, qint64(m_plan.seconds()) * 1000));
}

void TourPlayer::arm(int ms)
{
    m_dueMs = Clock::instance().nowMs() + ms;
    m_timer->start(ms);
}

void TourPlayer::start()
{
    step();
}

void TourPlayer::pause()
{
    if (isPaused() || !m_window)
        return;
    m_pausedRemainingMs = qMax(0, remainingMs());
    m_timer->stop();
    m_plan.setPaused(true);
    updateCaption();
}

void TourPlayer::resume()
{
    if (!isPaused() || !m_window)
        return;
    m_plan.setPaused(false);
    // The set on show gets the rest of its time, not a fresh interval.
    arm(qMax(0, m_pausedRemainingMs));
    m_pausedRemainingMs = -1;
    updateCaption();
}

void TourPlayer::step()
{
    if (!m_window || isPaused())
        return;
    if (operatorBusyIn(m_window)) {
        m_timer->start(busyRetryMs);
        return;
    }
    // Each set at most once per step, so that a tour whose sets are all gone ends.
    for (int tries = int(m_plan.names().size()); tries > 0 && !m_plan.isEmpty(); --tries) {
        if (show(m_plan.advance())) {
            arm(m_plan.seconds() * 1000);
            return;
        }
        m_plan.dropCurrent();
    }
    end();
}

bool TourPlayer::show(const QString &name)
{
    FormatError error;
    const WindowSetFile set = readWindowSetFile(windowSetPath(name), &error);
    if (!error.ok() || !gridKindFromName(set.kind))
        return false;
    GridWindow *window = windowFor(set.kind);
    if (!window)
        return false;
    m_desk->fillCells(window, set.cells);
    updateCaption();
    emit shown(name);
    return true;
}

// The tour's window for a kind: the same window, or a new one of that kind in its place.
GridWindow *TourPlayer::windowFor(const QString &kindName)
{
    GridWindow *old = m_window;
    const std::optional<GridKind> kind = gridKindFromName(kindName);
    if (!old || !kind || old->kind() == *kind)
        return old;

    GridWindow *window = m_desk->createGridWindow(*kind);
    WindowWall *wall = WindowWall::owning(old);
    const bool detached = wall && wall->isDetached(old);
    const bool fullScreen = !detached && FullScreenHost::hostOf(old);
    if (detached) {
        // On the monitor the tour plays on, as large as before.
        wall->takePlaceOf(window, old);
    } else {
        window->setGeometry(old->geometry());
        if (old->isMaximized())
            window->showMaximized();
        else
            window->show();
    }
    window->setInterval(old->interval());
    window->startClock();
    if (QMdiArea *area = m_desk->area(); area && !detached)
        area->setActiveSubWindow(window);

    old->disconnect(this);
    old->setProperty(playerProperty, QVariant());
    if (fullScreen)
        FullScreenHost::leave(old);
    old->close();

    attach(window);
    if (fullScreen)
        FullScreenHost::enter(window);
    return window;
}

void TourPlayer::updateCaption()
{
    if (m_window && m_plan.position() >= 0)
        m_window->setWindowTitle(literalTitle(tourCaption(m_plan)));
}

void TourPlayer::addMenuEntries(QMenu *menu)
{
    QAction *toggle = menu->addAction(isPaused() ? Translate(QStringLiteral("Resume tour"))
                                                 : Translate(QStringLiteral("Pause tour")));
    toggle->setObjectName(QStringLiteral("PauseTour"));
    connect(toggle, &QAction::triggered, this, [this] {
        if (isPaused())
            resume();
        else
            pause();
    });
    QAction *stop = menu->addAction(Translate(QStringLiteral("Stop tour")));
    stop->setObjectName(QStringLiteral("StopTour"));
    connect(stop, &QAction::triggered, this, &TourPlayer::stop);
}

void TourPlayer::stop()
{
    end();
}

void TourPlayer::end()
{
    if (m_ended)
        return;
    m_ended = true;
    m_timer->stop();
    if (m_window) {
        m_window->setProperty(playerProperty, QVariant());
        if (m_plan.position() >= 0)
            m_window->setWindowTitle(m_plan.current().isEmpty() ? m_window->windowTitle() : literalTitle(m_plan.current()));
    }
    if (m_window)
        m_window->disconnect(this);
    m_window = nullptr;
    emit ended();
    deleteLater();
}

} // namespace ksbcc
