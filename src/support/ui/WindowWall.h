#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>

#include <functional>

class QAction;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QScreen;

namespace ksbcc {

// Child windows of the main window's area that stand on their own, on any monitor. A window
// that leaves the area is the same object as before (its clock, cells and connections stay);
// it only changes parent. The main window owns one, as a child of its window area.
class WindowWall : public QObject
{
    Q_OBJECT
public:
    explicit WindowWall(QMdiArea *area);
    ~WindowWall() override;

    // The wall of an area; the wall a detached window belongs to. nullptr when there is none.
    static WindowWall *of(const QMdiArea *area);
    static WindowWall *owning(const QMdiSubWindow *window);
    // Every child window: those in the area in creation order, then those on their own in
    // the order they left. Without a wall, the area's windows.
    static QList<QMdiSubWindow *> windowsOf(const QMdiArea *area);

    QMdiArea *area() const;
    QList<QMdiSubWindow *> windows() const;
    QList<QMdiSubWindow *> detachedWindows() const;
    bool isDetached(const QMdiSubWindow *window) const;
    // The window the operator works in: a detached one while it is the active window or was the
    // last one worked in (the main window's tool bar is then used for it), else the area's
    // current window.
    QMdiSubWindow *currentWindow() const;
    // Where a detached window stood in the area before it left (for files that know no wall).
    QRect areaGeometry(const QMdiSubWindow *window) const;

    // "Move to its own window": out of the area, at the same place on the screen.
    void detach(QMdiSubWindow *window);
    // "Return to the main window": back into the area, where it stood before.
    void attach(QMdiSubWindow *window);
    void attachAll();
    // "Show on screen N": out of the area onto monitor `screenIndex` (0 is the first),
    // maximized there or full screen.
    bool showOnScreen(QMdiSubWindow *window, int screenIndex, bool fullScreen);
    // A detached window as stored: on the screen of that name, else of that index, else on the
    // main window's; at `geometry` when it lies on that screen.
    void placeDetached(QMdiSubWindow *window, const QString &screenName, int screenIndex, const QRect &geometry,
                       bool maximized, bool fullScreen);
    // A window that replaces another (a tour changing the grid kind) takes its place and state.
    void takePlaceOf(QMdiSubWindow *replacement, QMdiSubWindow *old);
    // Brings a window to the front, wherever it is (the window list).
    void activate(QMdiSubWindow *window);

    // A detached window's own full screen, on the monitor it is on.
    static bool isOwnFullScreen(const QWidget *window);
    static void setOwnFullScreen(QWidget *window, bool on);
    // The rectangle a window returns to from maximized or full screen, and whether it returns
    // to maximized.
    static QRect normalGeometry(const QWidget *window);
    static bool normallyMaximized(const QWidget *window);
    // Esc ends a detached window's full screen, unless the window uses it first itself (and
    // then ends full screen on its own).
    static void takesEscapeFirst(QWidget *window);

    // "Move to its own window" or "Return to the main window", then one "Show on screen N" and
    // one full-screen entry per monitor. The entries act once the menu has closed.
    void addMenuEntries(QMenu *menu, QMdiSubWindow *window);

    // Called before a window leaves or enters the area, to end a full screen the area's windows
    // show through a host of their own.
    void setLeaveFullScreen(std::function<void(QMdiSubWindow *)> leave) { m_leaveFullScreen = std::move(leave); }

    // A monitor has gone: windows it showed move to the nearest remaining one. `remaining` are
    // the screens still there (the gone one excluded).
    void rehome(const QRect &goneGeometry, const QList<QScreen *> &remaining);

signals:
    // A window left or entered the area, or a detached window closed.
    void windowsChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void equipSystemMenu(QMdiSubWindow *window);
    void screenRemoved(QScreen *screen);
    QScreen *mainScreen() const;
    void forget(QObject *window);

    struct Detached
    {
        QPointer<QMdiSubWindow> window;
        QRect areaGeometry;
        Qt::WindowFlags areaFlags;
        bool areaMaximized = false;
        QAction *fullScreenKey = nullptr;
    };
    QPointer<QMdiArea> m_area;
    QPointer<QMdiSubWindow> m_lastDetached;
    QPointer<QMdiSubWindow> m_lastInArea;
    QList<Detached> m_detached;
    std::function<void(QMdiSubWindow *)> m_leaveFullScreen;
};

} // namespace ksbcc
