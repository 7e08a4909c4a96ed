/*
 * Keeps a numbered list of the wall's windows at the end of the Arrange menu, rebuilt each time
 * the menu is about to show. Every action added here carries a marker property, so the next
 * rebuild removes only those and leaves the menu's own entries in place. Each entry activates its
 * window through the wall. While any window is detached, a last entry returns them all.
 */
#include "app/WindowListMenu.h"

#include "support/Translate.h"
#include "support/ui/WindowWall.h"

#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QTimer>

namespace ksbcc {

namespace {

// Dynamic property, set to true on every action this file adds.
const char listEntryProperty[] = "ksbccWindowListEntry";

// Titles come from files and servers: no mnemonics, no tab stops.
QString menuText(int number, const QString &title)
{
    QString text = title;
    text.replace(QLatin1Char('&'), QStringLiteral("&&")).replace(QLatin1Char('\t'), QLatin1Char(' '));
    text.replace(QStringLiteral("[*][*]"), QStringLiteral("[*]"));
    // The first nine entries get their digit as a keyboard mnemonic; from 10 on, the number is
    // plain text.
    return number < 10 ? QStringLiteral("&%1 %2").arg(number).arg(text) : QStringLiteral("%1 %2").arg(number).arg(text);
}

void rebuild(QMenu *menu, WindowWall *wall)
{
    const QList<QAction *> old = menu->actions();
    for (QAction *a : old) {
        if (a->property(listEntryProperty).toBool()) {
            menu->removeAction(a);
            // The action is deleted later, once control is back in the event loop.
            a->deleteLater();
        }
    }
    const QList<QMdiSubWindow *> windows = wall->windows();
    // With no windows, nothing is added, not even the separator.
    if (windows.isEmpty())
        return;
    const auto mark = [](QAction *a) {
        a->setProperty(listEntryProperty, true);
        return a;
    };
    mark(menu->addSeparator());
    QMdiSubWindow *current = wall->currentWindow();
    QStringList titles;
    for (QMdiSubWindow *window : windows)
        titles << window->windowTitle();
    int number = 0;
    for (QMdiSubWindow *window : windows) {
        QString title = window->windowTitle();
        // Windows of the same title (every new grid has the program's) say what they are.
        const QString hint = window->property("ksbccListHint").toString();
        // A hint is added only when another window shares the title and this window has a
        // ksbccListHint. For example, two windows titled X with hints A and B read "X (A)" and "X
        // (B)".
        if (titles.count(title) > 1 && !hint.isEmpty())
            title += QStringLiteral(" (") + hint + u')';
        if (wall->isDetached(window))
            title = Translate(QStringLiteral("%1 (own window)")).arg(title);
        QAction *entry = mark(menu->addAction(menuText(++number, title)));
        entry->setObjectName(QStringLiteral("WindowListEntry%1").arg(number));
        entry->setCheckable(true);
        entry->setChecked(window == current);
        // The guarded pointer goes null if the window is destroyed before its entry is chosen, and
        // the click then does nothing.
        QPointer<QMdiSubWindow> target(window);
        QObject::connect(entry, &QAction::triggered, wall, [wall, target] {
            if (target)
                wall->activate(target);
        });
    }
    if (wall->detachedWindows().isEmpty())
        return;
    mark(menu->addSeparator());
    QAction *all = mark(menu->addAction(Translate(QStringLiteral("Return all windows to the main window"))));
    all->setObjectName(QStringLiteral("ReturnAllWindows"));
    QObject::connect(all, &QAction::triggered, wall, [wall] {
        // A zero-delay timer, so attachAll runs only after the triggered signal has returned.
        QTimer::singleShot(0, wall, [wall] { wall->attachAll(); });
    });
}

} // namespace

void installWindowList(QMenu *arrangeMenu, WindowWall *wall)
{
    if (!arrangeMenu || !wall)
        return;
    // The wall is the context object, so the connection ends when the wall is destroyed. Null
    // arguments install nothing.
    QObject::connect(arrangeMenu, &QMenu::aboutToShow, wall, [arrangeMenu, wall] { rebuild(arrangeMenu, wall); });
}

} // namespace ksbcc
