#pragma once

#include <QMdiSubWindow>
#include <QPointer>
#include <QWidget>


namespace ksbcc {

// Shows the picture area of a grid or viewer window alone on the whole screen and gives it
// back (a window that has left the area goes full screen itself). The window itself stays in the main window's area (with a note in place of its
// pictures), so arranging, saving the session and closing treat it as before. The host is a
// child of the window: closing the window ends full screen with it.
class FullScreenHost : public QWidget
{
    Q_OBJECT
public:
    // Enters full screen for a grid window or a viewer, or leaves it; other windows are ignored.
    static void toggle(QMdiSubWindow *window);
    static void enter(QMdiSubWindow *window);
    static void leave(QMdiSubWindow *window);
    static FullScreenHost *hostOf(const QMdiSubWindow *window);
    // Full screen either way: through a host, or a window of its own shown full screen.
    static bool isShownFullScreen(const QMdiSubWindow *window);
    static bool canShow(const QMdiSubWindow *window);

    QMdiSubWindow *window() const { return m_window; }
    QWidget *content() const { return m_content; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    FullScreenHost(QMdiSubWindow *window, QWidget *content);
    void giveBack();

    QPointer<QMdiSubWindow> m_window;
    QPointer<QWidget> m_content;
    QPointer<QWidget> m_placeholder;
    bool m_givingBack = false;
};

} // namespace ksbcc
