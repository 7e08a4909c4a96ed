// Window sets: the "savwin" menu, saving, opening and removing a set.
#include "session/ui/SessionDesk.h"

#include "servers/ServerTreeModel.h"
#include "servers/ui/Shell.h"
#include "session/ScreensFile.h"
#include "session/SessionFile.h"
#include "session/WindowSetFile.h"
#include "session/WindowSetMenu.h"
#include "session/ui/WindowPlacement.h"
#include "support/Files.h"
#include "support/Paths.h"
#include "support/Settings.h"
#include "support/Translate.h"
#include "support/ui/KeyedToolbar.h"
#include "video/CellTag.h"
#include "video/ui/GridWindow.h"
#include "video/ui/VideoDesk.h"
#include "video/ui/VideoStreamControl.h"

#include <QHash>
#include <QInputDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>

namespace ksbcc {

GridWindow *SessionDesk::openWindowSet(const QString &name)
{
    VideoDesk *desk = m_video;
    if (!desk || !isUsableWindowSetName(name))
        return nullptr;
    FormatError error;
    const WindowSetFile set = readWindowSetFile(windowSetPath(name), &error);
    m_windowSetsSeen.remember(windowSetPath(name));
    const std::optional<GridKind> kind = gridKindFromName(set.kind);
    if (!error.ok() || !kind)
        return nullptr;

    GridWindow *window = desk->createGridWindow(*kind);
    window->setWindowTitle(plainWindowTitle(name));
    window->setWindowSetName(name);
    applyChildPlacement(window, set.placement);

    ServerTreeModel &tree = m_shell.serverModel();
    QPointer<GridWindow> guard(window);
    for (int i = 0; i < set.cells.size() && guard; ++i) {
        window->cell(i)->setToolTipText(QString());
        const CellTag tag = parseCellTag(set.cells.at(i));
        if (tag.isEmpty())
            continue;
        // A camera no longer in the tree is not selected, and SendCamerasToSB then leaves the
        // cell empty.
        tree.setSelectedKey(tag.cameraKey);
        desk->SendCamerasToSB(window, i, tag.cameraKey, sessionCellQuality(tag.token, programVersionRevision()));
    }
    if (!guard)
        return nullptr;
    const ScreensFile screens = readScreensFile(windowSetScreensPath(name));
    if (const int ms = storedFrameInterval(screens, 0, set.kind))
        window->setInterval(ms);
    restoreDetachedPlace(window, storedDetachedPlace(screens, 0, set.kind));
    window->startClock();
    return guard;
}

void SessionDesk::RefreshProfiles()
{
    KeyedToolbar *bar = m_shell.mainToolbar();
    const QString button = QStringLiteral("savwin");
    // Key hints that others put on the entries stay on the rebuilt ones.
    QHash<QString, QPair<QKeySequence, Qt::ShortcutContext>> shortcuts;
    if (QMenu *menu = bar->menu(button)) {
        const QList<QAction *> old = menu->actions();
        for (QAction *a : old) {
            if (!a->shortcut().isEmpty())
                shortcuts.insert(a->objectName(), {a->shortcut(), a->shortcutContext()});
        }
    }
    bar->removeEntries(button);
    const QList<MenuEntry> entries = windowSetMenuEntries(listWindowSetNames(windowSetFolder()));
    for (const MenuEntry &e : entries) {
        const bool separator = e.text == QLatin1String("-") && !e.key.startsWith(QLatin1String("WSC"));
        QAction *action = bar->addEntry(button, e.key, separator ? e.text : QStringLiteral("?"));
        if (action && !separator) {
            // Set names come from file names: shown as they are, no mnemonics or tab stops.
            QString text = e.text;
            text.replace(QLatin1Char('&'), QStringLiteral("&&")).replace(QLatin1Char('\t'), QLatin1Char(' '));
            action->setText(text);
        }
        if (action && shortcuts.contains(e.key)) {
            action->setShortcut(shortcuts.value(e.key).first);
            action->setShortcutContext(shortcuts.value(e.key).second);
        }
    }
    updateGridEntries();
}

void SessionDesk::menuEntryChosen(const QString &key)
{
    if (key == QLatin1String("opc_opn"))
        OpenKSBCCBox();
    else if (key == QLatin1String("opc_exp"))
        exportViewerFile();
    else if (key == QLatin1String("opc_add"))
        saveThisWindow();
    else if (key == QLatin1String("opc_del"))
        removeThisWindow();
    else if (key.startsWith(QLatin1String("WSC")))
        openWindowSet(key.mid(3));
}

void SessionDesk::saveThisWindow()
{
    QPointer<GridWindow> window = activeGrid();
    if (!window) {
        RefreshProfiles();
        return;
    }
    // A window that is a set already offers its own name: saving it again keeps it up to date.
    const QString current = window->windowSetName();
    QInputDialog box(m_shell.mainWindow());
    box.setObjectName(QStringLiteral("windowSetName"));
    box.setWindowTitle(Translate(applicationTitle()));
    box.setLabelText(Translate(QStringLiteral("Enter a description:")));
    box.setTextValue(current.isEmpty() ? Translate(QStringLiteral("Sample Window")) : current);
    // Wide enough for its title, which window managers otherwise cut: the box keeps to its
    // layout's size, so the field is what is widened.
    if (auto *field = box.findChild<QLineEdit *>())
        field->setMinimumWidth(box.fontMetrics().horizontalAdvance(box.windowTitle()) * 3 / 2 + 60);
    if (box.exec() != QDialog::Accepted || !window)
        return;
    const QString name = box.textValue();
    if (name.isEmpty())
        return;
    // Another set of that name would be lost without a word.
    if (name != current && isUsableWindowSetName(name) && FileExists(windowSetPath(name))) {
        QMessageBox replace(QMessageBox::Question, Translate(applicationTitle()),
                            Translate(QStringLiteral("A window set named %1 already exists. Replace it with this window?")).arg(name),
                            QMessageBox::Yes | QMessageBox::No, m_shell.mainWindow());
        replace.setObjectName(QStringLiteral("replaceWindowSet"));
        replace.setTextFormat(Qt::PlainText);
        replace.setDefaultButton(QMessageBox::No);
        if (replace.exec() != QMessageBox::Yes || !window)
            return;
    }
    window->setWindowTitle(plainWindowTitle(name));

    const QString path = windowSetPath(name);
    if (!isUsableWindowSetName(name)) {
        // A name with a folder in it would write outside the configuration folder.
        showSaveFailure(QStringLiteral("A window set name cannot contain / or \\."), name);
        return;
    }
    WindowSetFile set;
    set.kind = window->kindName();
    set.placement = childPlacement(window);
    for (int i = 0; i <= window->GetMaxVideos(); ++i)
        set.cells.append(window->cell(i)->Tag());
    // Another instance sharing the folder changed the set since this one opened or saved it.
    if (m_windowSetsSeen.changedSince(path)) {
        QMessageBox changed(QMessageBox::Warning, Translate(applicationTitle()),
                            Translate(QStringLiteral("The window set %1 was changed by another instance of the program since this one opened or saved it. Save over that change?"))
                                .arg(name),
                            QMessageBox::Yes | QMessageBox::No, m_shell.mainWindow());
        changed.setObjectName(QStringLiteral("windowSetChanged"));
        changed.setTextFormat(Qt::PlainText);
        changed.setDefaultButton(QMessageBox::No);
        if (changed.exec() != QMessageBox::Yes || !window)
            return;
    }
    createConfigFolder();
    if (!writeWindowSetFile(path, set)) {
        showSaveFailure(QStringLiteral("The window set could not be saved."), path);
    } else {
        m_windowSetsSeen.remember(path);
        window->setWindowSetName(name);
        // The frame rate and the monitor are extras: the set itself is kept even when they cannot be.
        WindowScreen screen = detachedPlace(window);
        screen.kind = set.kind;
        screen.frameInterval = window->interval();
        writeScreensFile(windowSetScreensPath(name), {{0, screen}}, true);
    }
    RefreshProfiles();
}

void SessionDesk::removeThisWindow()
{
    QPointer<GridWindow> window = activeGrid();
    if (!window)
        return;
    const QString caption = plainTitleOf(window);
    // A window that is no saved set has nothing to delete: say so instead of naming its caption
    // (the program's title) as if it were a set.
    const bool isSet = isUsableWindowSetName(caption) && FileExists(windowSetPath(caption));
    const QString question = isSet ? Translate(QStringLiteral("Are you sure you want to delete ")) + caption + QStringLiteral(" ?")
                                   : Translate(QStringLiteral("This window is not saved as a window set, so there is nothing to delete. Close the window?"));
    QMessageBox box(QMessageBox::Information, Translate(applicationTitle()), question,
                    QMessageBox::Yes | QMessageBox::No, m_shell.mainWindow());
    box.setObjectName(QStringLiteral("removeWindowSet"));
    box.setTextFormat(Qt::PlainText);
    if (box.exec() != QMessageBox::Yes)
        return;
    // A caption that is no plain file name (one from a viewer file, say) names no set.
    if (isUsableWindowSetName(caption)) {
        DeleteFile(windowSetPath(caption));
        DeleteFile(windowSetScreensPath(caption));
    }
    RefreshProfiles();
    if (window)
        window->close();
}

} // namespace ksbcc
