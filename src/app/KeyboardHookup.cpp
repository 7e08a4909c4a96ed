#include "app/KeyboardHookup.h"

#include "app/MainToolbar.h"
#include "app/Master.h"
#include "app/ServersPanel.h"
#include "servers/ui/ServerListEditor.h"
#include "servers/ui/ServerTreeView.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QShortcut>
#include <QToolButton>

namespace ksbcc {

namespace {

QShortcut *addKey(QWidget *owner, const QKeySequence &keys, const QString &name, Qt::ShortcutContext context)
{
    auto *shortcut = new QShortcut(keys, owner);
    shortcut->setObjectName(name + QStringLiteral("Shortcut"));
    shortcut->setContext(context);
    return shortcut;
}

} // namespace

void installKeyboard(Master &master)
{
    Master *window = &master;
    ServersPanel *panel = master.serversPanel();

    QObject::connect(addKey(window, QKeySequence::Find, QStringLiteral("find"), Qt::WindowShortcut),
                     &QShortcut::activated, window, [window, panel] {
                         window->showServerPanel(true);
                         panel->openFind();
                     });
    QObject::connect(addKey(window, QKeySequence::HelpContents, QStringLiteral("help"), Qt::WindowShortcut),
                     &QShortcut::activated, window, [window] {
                         if (QToolButton *button = window->mainToolbar()->toolButton(QStringLiteral("help")))
                             button->showMenu();
                     });
    QObject::connect(addKey(window, QKeySequence(Qt::CTRL | Qt::Key_Q), QStringLiteral("quit"), Qt::WindowShortcut),
                     &QShortcut::activated, window, &Master::closeByOperator);

    // The tool bar's drop-downs and its password button, from the keyboard: Alt and the first
    // letter of the caption (there is no menu bar to take these).
    const QList<QPair<QKeySequence, QString>> toolKeys{{QKeySequence(Qt::ALT | Qt::Key_V), QStringLiteral("savwin")},
                                                       {QKeySequence(Qt::ALT | Qt::Key_A), QStringLiteral("tile")},
                                                       {QKeySequence(Qt::ALT | Qt::Key_P), QStringLiteral("pwd")},
                                                       {QKeySequence(Qt::ALT | Qt::Key_H), QStringLiteral("help")}};
    for (const auto &[keys, buttonKey] : toolKeys) {
        QObject::connect(addKey(window, keys, buttonKey, Qt::WindowShortcut), &QShortcut::activated, window,
                         [window, buttonKey] {
                             QToolButton *button = window->mainToolbar()->toolButton(buttonKey);
                             if (!button || !button->isVisible() || !button->isEnabled())
                                 return;
                             if (window->mainToolbar()->menu(buttonKey))
                                 button->showMenu();
                             else
                                 button->click();
                         });
    }
    // Ctrl+W closes the active video window also while the tree, the find field or the camera
    // list has the focus (inside a video window its own Ctrl+W does it).
    QObject::connect(addKey(panel, QKeySequence(Qt::CTRL | Qt::Key_W), QStringLiteral("closeWindow"),
                            Qt::WidgetWithChildrenShortcut),
                     &QShortcut::activated, window, [window] {
                         if (QMdiSubWindow *active = window->windowArea()->currentSubWindow())
                             active->close();
                     });

    // The window-set drop-down's open and save entries, which are rebuilt with the set list, so
    // they are looked up when the key is pressed. They work from a grid that stands on a monitor
    // of its own too: that is a window of its own.
    const QList<QPair<QKeySequence, QString>> entryKeys{{QKeySequence(Qt::CTRL | Qt::Key_O), QStringLiteral("opc_opn")},
                                                        {QKeySequence(Qt::CTRL | Qt::Key_S), QStringLiteral("opc_add")}};
    for (const auto &[keys, entryKey] : entryKeys) {
        QObject::connect(addKey(window, keys, entryKey, Qt::ApplicationShortcut), &QShortcut::activated, window,
                         [window, entryKey] {
                             QAction *entry = window->mainToolbar()->entry(entryKey);
                             if (entry && entry->isEnabled())
                                 entry->trigger();
                         });
    }
    if (QMenu *sets = master.mainToolbar()->menu(QStringLiteral("savwin"))) {
        // Shown beside the entries; inside the open menu only, so they never compete with the above.
        QObject::connect(sets, &QMenu::aboutToShow, window, [window, entryKeys] {
            for (const auto &[keys, entryKey] : entryKeys) {
                if (QAction *entry = window->mainToolbar()->entry(entryKey)) {
                    entry->setShortcut(keys);
                    entry->setShortcutContext(Qt::WidgetShortcut);
                }
            }
        });
    }

    // The server list keys act on the tree's selection, so they only listen while the tree has
    // the focus (Delete in a text field stays a text key).
    ServerTreeView *tree = panel->tree();
    QObject::connect(addKey(tree, QKeySequence(Qt::Key_Insert), QStringLiteral("addServer"), Qt::WidgetShortcut),
                     &QShortcut::activated, window, [window] { window->serverEditor()->addServer(); });
    QObject::connect(addKey(tree, QKeySequence(Qt::ALT | Qt::Key_Return), QStringLiteral("editServer"),
                            Qt::WidgetShortcut),
                     &QShortcut::activated, window, [window] { window->serverEditor()->editServer(); });
    QObject::connect(addKey(tree, QKeySequence::Delete, QStringLiteral("removeServer"), Qt::WidgetShortcut),
                     &QShortcut::activated, window, [window] { window->serverEditor()->removeServer(); });
}

} // namespace ksbcc
