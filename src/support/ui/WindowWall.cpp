/*
 * Lets the child windows of one window area leave it as windows of their own, come back, go to a
 * chosen monitor maximized or full screen, and find a monitor again when theirs is unplugged. Each
 * WindowWall adds itself to a static list, so the static lookups can find the wall of an area or
 * of a window inside or outside it. A Detached record keeps what a window had in the area
 * (geometry, flags, maximized) for attach. Two properties on the window itself keep its normal
 * geometry and maximized state across its own full screen. The entries this adds to each child's
 * system menu are rebuilt whenever the menu opens, and they act only after it has closed, through
 * a zero timer.
 */
#include "support/ui/WindowWall.h"

#include "support/ScreenChoice.h"
#include "support/Translate.h"
#include "support/WindowFit.h"
#include "support/ui/MdiPlacement.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QScreen>
#include <QTimer>
#include <QWindow>

namespace ksbcc {

namespace {

// Written by setOwnFullScreen on entry and read when leaving it, by normalRect, normallyMaximized,
// takePlaceOf and rehome.
const char normalGeometryProperty[] = "ksbccNormalGeometry";
const char normalMaximizedProperty[] = "ksbccNormalMaximized";
// Marks a system menu as equipped, and marks each action this wall added to it so the next opening
// can remove them.
const char menuEntryProperty[] = "ksbccWallEntry";
// Set by windows that use Esc themselves first (a zoomed cell goes back to its grid).
const char escapeFirstProperty[] = "ksbccEscapeFirst";

// Function-local static: each wall appends itself in its constructor and removes itself in its
// destructor; of and owning search it in that order.
QList<WindowWall *> &allWalls()
{
    static QList<WindowWall *> walls;
    return walls;
}

// Kept in the order of the given screens, so an index returned by storedScreenIndex or
// nearestScreenIndex maps back into that list.
QList<ScreenInfo> infosOf(const QList<QScreen *> &screens)
{
    QList<ScreenInfo> infos;
    for (QScreen *s : screens)
        infos.append(ScreenInfo{s->name(), s->geometry(), s->availableGeometry()});
    return infos;
}

QSize smallest(const QWidget *window)
{
    return window->minimumSizeHint().expandedTo(window->minimumSize()).expandedTo(QSize(0, 0));
}

// The rectangle a window comes back to when it is neither maximized nor full screen.
QRect normalRect(const QWidget *window)
{
    // A stored rectangle is used only while in own full screen; an empty one falls back to the
    // tests below.
    if (WindowWall::isOwnFullScreen(window)) {
        const QRect stored = window->property(normalGeometryProperty).toRect();
        if (!stored.isEmpty())
            return stored;
    }
    // For a plain, not maximized window the current geometry is the normal one.
    return window->isMaximized() || window->isFullScreen() ? window->normalGeometry() : window->geometry();
}

void moveOnto(QWidget *window, QScreen *screen, const QRect &rect)
{
    // The platform takes the screen from the position as well; saying it first keeps the
    // device pixel ratio right on mixed walls.
    if (QWindow *handle = window->windowHandle())
        handle->setScreen(screen);
    window->setGeometry(rect);
}

} // namespace

// Parented to the area, so the wall is destroyed with it.
WindowWall::WindowWall(QMdiArea *area)
    : QObject(area)
    , m_area(area)
{
    allWalls().append(this);
    // A null window comes when no child is active; nothing changes then.
    connect(area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow *window) {
        if (!window)
            return;
        // The first activation equips the menu; later calls return at once because of the menu's
        // mark.
        equipSystemMenu(window);
        // The main window coming back to the front activates its current window again; only
        // another window means the operator has turned to the area.
        if (window != m_lastInArea)
            m_lastDetached = nullptr;
        m_lastInArea = window;
    });
    // A null focus, as when the application loses focus, leaves m_lastDetached as it was.
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow *focus) {
        for (const Detached &d : std::as_const(m_detached)) {
            if (d.window && focus && d.window->windowHandle() == focus)
                m_lastDetached = d.window;
        }
    });
    connect(qApp, &QGuiApplication::screenRemoved, this, &WindowWall::screenRemoved);
}

WindowWall::~WindowWall()
{
    allWalls().removeAll(this);
    // Windows on their own have no parent to take them along.
    const QList<Detached> detached = m_detached;
    m_detached.clear();
    for (const Detached &d : detached)
        delete d.window.data();
}

QMdiArea *WindowWall::area() const
{
    return m_area;
}

// A null area finds no wall, even if some wall's area has become null.
WindowWall *WindowWall::of(const QMdiArea *area)
{
    for (WindowWall *wall : std::as_const(allWalls())) {
        if (area && wall->m_area == area)
            return wall;
    }
    return nullptr;
}

WindowWall *WindowWall::owning(const QMdiSubWindow *window)
{
    if (!window)
        return nullptr;
    // A window inside an area belongs to that area's wall; otherwise to the first wall that lists
    // it as detached.
    if (QMdiArea *area = window->mdiArea())
        return of(area);
    for (WindowWall *wall : std::as_const(allWalls())) {
        if (wall->isDetached(window))
            return wall;
    }
    return nullptr;
}

QList<QMdiSubWindow *> WindowWall::windowsOf(const QMdiArea *area)
{
    if (WindowWall *wall = of(area))
        return wall->windows();
    // Without a wall, the area's own children; nothing for a null area.
    return area ? area->subWindowList(QMdiArea::CreationOrder) : QList<QMdiSubWindow *>();
}

QList<QMdiSubWindow *> WindowWall::windows() const
{
    // Area windows in creation order, then detached ones in the order they left.
    QList<QMdiSubWindow *> list = m_area ? m_area->subWindowList(QMdiArea::CreationOrder) : QList<QMdiSubWindow *>();
    return list + detachedWindows();
}

QList<QMdiSubWindow *> WindowWall::detachedWindows() const
{
    QList<QMdiSubWindow *> list;
    for (const Detached &d : m_detached) {
        if (d.window)
            list.append(d.window);
    }
    return list;
}

bool WindowWall::isDetached(const QMdiSubWindow *window) const
{
    if (!window)
        return false;
    for (const Detached &d : m_detached) {
        if (d.window == window)
            return true;
    }
    return false;
}

QMdiSubWindow *WindowWall::currentWindow() const
{
    // The active detached window wins, then the detached one used last (cleared when the operator
    // turns to another area window), then the area's current one.
    const QWidget *active = QApplication::activeWindow();
    for (const Detached &d : m_detached) {
        if (d.window && d.window == active)
            return d.window;
    }
    if (m_lastDetached && isDetached(m_lastDetached))
        return m_lastDetached;
    return m_area ? m_area->currentSubWindow() : nullptr;
}

QRect WindowWall::areaGeometry(const QMdiSubWindow *window) const
{
    for (const Detached &d : m_detached) {
        if (d.window == window)
            return d.areaGeometry;
    }
    // For a detached window, the place it had in the area before it left; otherwise its present
    // geometry.
    return window ? window->geometry() : QRect();
}

QScreen *WindowWall::mainScreen() const
{
    if (m_area && m_area->window()->screen())
        return m_area->window()->screen();
    return QGuiApplication::primaryScreen();
}

void WindowWall::detach(QMdiSubWindow *window)
{
    // Only a child of this wall's area is taken; a window already detached has no area and is left
    // as it is.
    if (!window || !m_area || window->mdiArea() != m_area)
        return;
    // When set, this callback is given the window before anything is recorded.
    if (m_leaveFullScreen)
        m_leaveFullScreen(window);
    Detached d;
    d.window = window;
    // Recorded before showNormal, which clears it; a minimized window is recorded as normal and
    // comes back normal.
    d.areaMaximized = window->isMaximized();
    if (d.areaMaximized || window->isMinimized())
        window->showNormal();
    d.areaGeometry = window->geometry();
    d.areaFlags = window->windowFlags();
    // The pictures stay where the operator saw them; only the area's frame goes.
    const QWidget *content = window->widget() ? window->widget() : window;
    // Read while the window is still in the area, since mapToGlobal needs its present parent;
    // using the content rather than the frame keeps the pictures in place once the window has its
    // own frame.
    QRect onScreen(content->mapToGlobal(QPoint(0, 0)), content->size());

    m_area->removeSubWindow(window);
    window->setParent(nullptr, Qt::Window);
    QScreen *screen = QGuiApplication::screenAt(onScreen.center());
    if (!screen)
        screen = mainScreen();
    if (screen)
        onScreen = fitInside(onScreen, screen->availableGeometry(), smallest(window));

    // A child of the window, so it dies with it; WindowShortcut makes F11 act only while this
    // window is active.
    auto *key = new QAction(window);
    key->setObjectName(QStringLiteral("OwnFullScreen"));
    key->setShortcut(QKeySequence(Qt::Key_F11));
    key->setShortcutContext(Qt::WindowShortcut);
    connect(key, &QAction::triggered, window, [window] { setOwnFullScreen(window, !isOwnFullScreen(window)); });
    window->addAction(key);
    d.fullScreenKey = key;
    m_detached.append(d);
    window->installEventFilter(this);
    // UniqueConnection keeps a window that is detached a second time from running forget twice.
    connect(window, &QObject::destroyed, this, &WindowWall::forget, Qt::UniqueConnection);

    if (screen)
        moveOnto(window, screen, onScreen);
    window->show();
    window->raise();
    window->activateWindow();
    m_lastDetached = window;
    emit windowsChanged();
}

void WindowWall::attach(QMdiSubWindow *window)
{
    // A window not listed, or a wall without an area, leaves everything unchanged.
    qsizetype at = -1;
    for (qsizetype i = 0; i < m_detached.size(); ++i) {
        if (m_detached.at(i).window == window)
            at = i;
    }
    if (at < 0 || !m_area)
        return;
    const Detached d = m_detached.takeAt(at);
    // Own full screen is left first so the window's maximized and minimized states below are its
    // normal ones.
    setOwnFullScreen(window, false);
    window->removeEventFilter(this);
    window->removeAction(d.fullScreenKey);
    delete d.fullScreenKey;
    if (window->isMaximized() || window->isMinimized())
        window->showNormal();
    // Hidden while it is moved into the area and placed, then shown once at the end in the stored
    // state.
    window->hide();
    m_area->addSubWindow(window, d.areaFlags);
    // Where it stood before it left, kept inside the area as it is now.
    window->resize(d.areaGeometry.size());
    window->move(d.areaGeometry.topLeft());
    const QRect room = m_area->viewport()->rect();
    // Before the viewport has a size, the stored place is kept as it is.
    if (!room.isEmpty())
        window->setGeometry(fitInside(window->geometry(), room, smallest(window)));
    if (d.areaMaximized)
        window->showMaximized();
    else
        window->show();
    m_area->setActiveSubWindow(window);
    emit windowsChanged();
}

void WindowWall::attachAll()
{
    // A copy, since attach removes each record from m_detached.
    const QList<QMdiSubWindow *> windows = detachedWindows();
    for (QMdiSubWindow *w : windows)
        attach(w);
}

bool WindowWall::showOnScreen(QMdiSubWindow *window, int screenIndex, bool fullScreen)
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    // The index refers to the current list of screens; anything outside it returns false.
    if (!window || screenIndex < 0 || screenIndex >= screens.size())
        return false;
    if (!isDetached(window))
        detach(window);
    // detach refuses a window that belongs to another area; this returns false then.
    if (!isDetached(window))
        return false;
    QScreen *screen = screens.at(screenIndex);
    setOwnFullScreen(window, false);
    // Read after leaving own full screen, so it is the geometry the window had before.
    const QRect normal = normalRect(window);
    if (window->isMaximized() || window->isMinimized())
        window->showNormal();
    QScreen *from = QGuiApplication::screenAt(normal.center());
    // The screen the window stood on is passed as an empty rectangle when no screen lies under its
    // centre.
    moveOnto(window, screen,
             moveToScreen(normal, from ? from->geometry() : QRect(), screen->availableGeometry(), smallest(window)));
    if (fullScreen)
        setOwnFullScreen(window, true);
    else
        window->showMaximized();
    window->raise();
    window->activateWindow();
    return true;
}

void WindowWall::placeDetached(QMdiSubWindow *window, const QString &screenName, int screenIndex, const QRect &geometry,
                               bool maximized, bool fullScreen)
{
    // An already detached window is ignored by detach and still passes the test below, so its
    // placement is applied again.
    detach(window);
    if (!isDetached(window))
        return;
    const QList<QScreen *> screens = QGuiApplication::screens();
    const int i = storedScreenIndex(infosOf(screens), screenName, screenIndex);
    // A negative index from storedScreenIndex means no stored screen fits; the main screen is used
    // then.
    QScreen *screen = i >= 0 ? screens.at(i) : mainScreen();
    if (!screen)
        return;
    // An empty stored rectangle keeps the window's present geometry.
    QRect rect = geometry.isEmpty() ? window->geometry() : geometry;
    // A rectangle of another screen (the name has gone, the index is another monitor) is
    // centred on this one instead of being pressed against its edge.
    if (!screen->geometry().contains(rect.center()))
        rect.moveCenter(screen->availableGeometry().center());
    moveOnto(window, screen, fitInside(rect, screen->availableGeometry(), smallest(window)));
    if (fullScreen)
        setOwnFullScreen(window, true);
    else if (maximized)
        window->showMaximized();
}

void WindowWall::takePlaceOf(QMdiSubWindow *replacement, QMdiSubWindow *old)
{
    if (!replacement || !isDetached(old))
        return;
    const bool full = isOwnFullScreen(old);
    // While in full screen the window's own state says nothing; the value stored on entry is used.
    const bool maximized = full ? old->property(normalMaximizedProperty).toBool() : old->isMaximized();
    QScreen *screen = old->screen();
    // indexOf gives -1 for a screen no longer listed, leaving storedScreenIndex to go by the name.
    placeDetached(replacement, screen ? screen->name() : QString(), int(QGuiApplication::screens().indexOf(screen)),
                  normalRect(old), maximized, full);
}

void WindowWall::activate(QMdiSubWindow *window)
{
    if (!window)
        return;
    // A detached window is restored and raised on its own; an area window is made current in the
    // area and the main window is brought forward.
    if (isDetached(window)) {
        if (window->isMinimized())
            window->showNormal();
        window->show();
        window->raise();
        window->activateWindow();
        return;
    }
    if (!m_area)
        return;
    if (window->isMinimized())
        window->showNormal();
    m_area->setActiveSubWindow(window);
    m_area->window()->raise();
    m_area->window()->activateWindow();
}

QRect WindowWall::normalGeometry(const QWidget *window)
{
    return normalRect(window);
}

bool WindowWall::normallyMaximized(const QWidget *window)
{
    // The state the window returns to after own full screen, or its present one otherwise.
    return isOwnFullScreen(window) ? window->property(normalMaximizedProperty).toBool() : window->isMaximized();
}

void WindowWall::takesEscapeFirst(QWidget *window)
{
    // Read by eventFilter, which then lets the window handle Esc itself.
    window->setProperty(escapeFirstProperty, true);
}

bool WindowWall::isOwnFullScreen(const QWidget *window)
{
    // Only a top-level window can be in own full screen; a child inside the area never is.
    return window && window->isWindow() && window->isFullScreen();
}

void WindowWall::setOwnFullScreen(QWidget *window, bool on)
{
    // A child window, or a request for the state the window already has, changes nothing.
    if (!window || !window->isWindow() || on == isOwnFullScreen(window))
        return;
    if (on) {
        window->setProperty(normalMaximizedProperty, window->isMaximized());
        window->setProperty(normalGeometryProperty, normalRect(window));
        // Covering the monitor even where no window manager takes the full-screen request.
        if (QScreen *screen = window->screen())
            window->setGeometry(screen->geometry());
        window->showFullScreen();
        window->raise();
        window->activateWindow();
        return;
    }
    const QRect normal = window->property(normalGeometryProperty).toRect();
    const bool maximized = window->property(normalMaximizedProperty).toBool();
    // Back to normal before the stored rectangle is applied, then maximized again if it was
    // before.
    window->showNormal();
    if (!normal.isEmpty())
        window->setGeometry(normal);
    if (maximized)
        window->showMaximized();
}

void WindowWall::addMenuEntries(QMenu *menu, QMdiSubWindow *window)
{
    if (!menu || !window)
        return;
    QPointer<QMdiSubWindow> target(window);
    // The menu may belong to the window that moves: act once it has closed.
    const auto later = [this, target](std::function<void(QMdiSubWindow *)> step) {
        return [this, target, step] {
            QTimer::singleShot(0, this, [target, step] {
                if (target)
                    step(target);
            });
        };
    };
    if (isDetached(window)) {
        QAction *back = menu->addAction(Translate(QStringLiteral("Return to the main window")));
        back->setObjectName(QStringLiteral("ReturnToMainWindow"));
        connect(back, &QAction::triggered, this, later([this](QMdiSubWindow *w) { attach(w); }));
    } else {
        QAction *out = menu->addAction(Translate(QStringLiteral("Move to its own window")));
        out->setObjectName(QStringLiteral("MoveToOwnWindow"));
        connect(out, &QAction::triggered, this, later([this](QMdiSubWindow *w) { detach(w); }));
    }
    const QList<QScreen *> screens = QGuiApplication::screens();
    if (screens.size() < 2)
        return; // the window's own full screen (F11) covers the one monitor
    // Two entries per monitor, numbered from 1 for the operator, each with the screen's name as
    // tool tip.
    for (int i = 0; i < screens.size(); ++i) {
        QAction *show = menu->addAction(Translate(QStringLiteral("Show on screen %1")).arg(i + 1));
        show->setObjectName(QStringLiteral("ShowOnScreen%1").arg(i + 1));
        show->setToolTip(screens.at(i)->name());
        connect(show, &QAction::triggered, this, later([this, i](QMdiSubWindow *w) { showOnScreen(w, i, false); }));
        QAction *full = menu->addAction(Translate(QStringLiteral("Show on screen %1, full screen")).arg(i + 1));
        full->setObjectName(QStringLiteral("FullScreenOnScreen%1").arg(i + 1));
        full->setToolTip(screens.at(i)->name());
        connect(full, &QAction::triggered, this, later([this, i](QMdiSubWindow *w) { showOnScreen(w, i, true); }));
    }
}

void WindowWall::equipSystemMenu(QMdiSubWindow *window)
{
    QMenu *menu = window->systemMenu();
    // Each menu is equipped once; the property stops a second aboutToShow connection.
    if (!menu || menu->property(menuEntryProperty).toBool())
        return;
    menu->setProperty(menuEntryProperty, true);
    QPointer<QMdiSubWindow> target(window);
    // Rebuilt each time: the monitors may have changed since.
    connect(menu, &QMenu::aboutToShow, this, [this, menu, target] {
        // Entries from the last opening are removed first; the menu's own actions carry no mark
        // and stay.
        const QList<QAction *> old = menu->actions();
        for (QAction *a : old) {
            if (a->property(menuEntryProperty).toBool())
                delete a;
        }
        if (!target)
            return;
        // Every action added after this snapshot, the separator included, is marked so the next
        // opening removes it.
        const QList<QAction *> before = menu->actions();
        menu->addSeparator();
        addMenuEntries(menu, target);
        const QList<QAction *> now = menu->actions();
        for (QAction *a : now) {
            if (!before.contains(a))
                a->setProperty(menuEntryProperty, true);
        }
    });
}

void WindowWall::rehome(const QRect &goneGeometry, const QList<QScreen *> &remaining)
{
    const QList<ScreenInfo> infos = infosOf(remaining);
    const QList<QMdiSubWindow *> windows = detachedWindows();
    // A window stays where it is when its centre lies on some remaining screen and outside the
    // gone one; the others go to the screen nearest their geometry, keeping their full-screen and
    // maximized state.
    for (QMdiSubWindow *window : windows) {
        const QPoint centre = window->geometry().center();
        bool shown = false;
        for (const ScreenInfo &s : infos)
            shown = shown || s.geometry.contains(centre);
        if (shown && !goneGeometry.contains(centre))
            continue;
        const int i = nearestScreenIndex(infos, window->geometry());
        // With no screen left there is nowhere to go; the window is left alone.
        if (i < 0)
            continue;
        const bool full = isOwnFullScreen(window);
        const bool maximized = full ? window->property(normalMaximizedProperty).toBool() : window->isMaximized();
        const QRect normal = normalRect(window);
        setOwnFullScreen(window, false);
        if (window->isMaximized())
            window->showNormal();
        moveOnto(window, remaining.at(i), moveToScreen(normal, goneGeometry, infos.at(i).available, smallest(window)));
        if (full)
            setOwnFullScreen(window, true);
        else if (maximized)
            window->showMaximized();
    }
}

void WindowWall::screenRemoved(QScreen *screen)
{
    // The geometry is read now, while the screen still exists; the lambda keeps only this
    // rectangle.
    const QRect gone = screen->geometry();
    // The platform moves the windows' handles to another screen first; their places are ours.
    QTimer::singleShot(0, this, [this, gone] { rehome(gone, QGuiApplication::screens()); });
}

void WindowWall::forget(QObject *)
{
    // Removes every record whose window has gone, not just the sender's, and signals only if the
    // list changed.
    const qsizetype before = m_detached.size();
    m_detached.removeIf([](const Detached &d) { return d.window.isNull(); });
    if (m_detached.size() != before)
        emit windowsChanged();
}

bool WindowWall::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *window = qobject_cast<QMdiSubWindow *>(watched);
        const auto *key = static_cast<QKeyEvent *>(event);
        // Esc without modifiers leaves own full screen and is consumed, unless the window asked to
        // handle Esc first; every other event goes on unchanged.
        if (window && key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier && isOwnFullScreen(window)
            && !window->property(escapeFirstProperty).toBool()) {
            setOwnFullScreen(window, false);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace ksbcc
