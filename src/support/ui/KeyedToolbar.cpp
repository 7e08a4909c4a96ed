/*
 * Keeps a tool bar's buttons, their drop-down menus and the menus' entries in hashes by key, so
 * callers address them by key and hear clicks as buttonClicked or entryClicked carrying that key.
 * addButton creates the action, its tool button and, for a drop-down, a menu the bar owns.
 * addEntry fills such a menu and removeEntries empties it again. removeAllButtons resets the whole
 * bar before it is built again.
 */
#include "support/ui/KeyedToolbar.h"

#include "support/ui/ImageList.h"

#include <QMenu>
#include <QToolButton>

namespace ksbcc {

KeyedToolbar::KeyedToolbar(const QString &objectName, QWidget *parent)
    : QToolBar(parent)
{
    setObjectName(objectName);
    setMovable(false);
    setFloatable(false);
}

// Deleting each menu also deletes the entry actions it made with addAction or addSeparator, as
// they are its children; the hashes are cleared afterwards so no lookup hands out a deleted
// pointer.
void KeyedToolbar::removeAllButtons()
{
    clear();
    qDeleteAll(m_menus);
    m_buttons.clear();
    m_menus.clear();
    m_entries.clear();
    m_order.clear();
}

// The key becomes the action's data and object name; a key added twice replaces the earlier one in
// the lookup but appears twice in buttonKeys.
QAction *KeyedToolbar::addButton(const QString &key, const QString &caption, Style style, const QString &imageKey,
                                 bool pressed)
{
    auto *action = new QAction(imageIcon(imageKey), caption, this);
    action->setObjectName(key);
    action->setData(key);
    if (style == Style::Check) {
        action->setCheckable(true);
        action->setChecked(pressed);
    }
    addAction(action);
    m_buttons.insert(key, action);
    m_order.append(key);
    // The tool button exists only after addAction, and toolButton finds the action through
    // m_buttons, so both steps must come first.
    QToolButton *tb = toolButton(key);
    if (style == Style::DropDown) {
        // Created without a parent: the bar owns it through m_menus, and removeAllButtons deletes
        // it.
        auto *menu = new QMenu(caption, nullptr);
        menu->setObjectName(key + QStringLiteral("Menu"));
        action->setMenu(menu);
        m_menus.insert(key, menu);
        // A drop-down button does nothing itself: a plain click opens its menu. (Giving the action
        // its menu made the button a split one; the mode is set after that.)
        if (tb)
            tb->setPopupMode(QToolButton::InstantPopup);
    }
    if (tb)
        tb->setObjectName(key + QStringLiteral("Button"));
    connect(action, &QAction::triggered, this, [this, key] { emit buttonClicked(key); });
    return action;
}

QAction *KeyedToolbar::addEntry(const QString &buttonKey, const QString &key, const QString &caption)
{
    // An unknown key, or the key of a button that is not a drop-down, returns null and adds
    // nothing.
    QMenu *menu = m_menus.value(buttonKey);
    if (!menu)
        return nullptr;
    QAction *action = caption == QLatin1String("-") ? menu->addSeparator() : menu->addAction(caption);
    action->setObjectName(key);
    action->setData(key);
    // Separators emit nothing but are still listed under their key.
    if (!action->isSeparator())
        connect(action, &QAction::triggered, this, [this, key] { emit entryClicked(key); });
    m_entries.insert(key, action);
    return action;
}

void KeyedToolbar::removeEntries(const QString &buttonKey)
{
    QMenu *menu = m_menus.value(buttonKey);
    if (!menu)
        return;
    const QList<QAction *> actions = menu->actions();
    for (QAction *action : actions) {
        m_entries.remove(action->data().toString());
        menu->removeAction(action);
        action->deleteLater(); // it may be the entry being triggered right now
    }
}

QToolButton *KeyedToolbar::toolButton(const QString &key) const
{
    QAction *action = m_buttons.value(key);
    // Null for an unknown key, or when the bar does not show the action as a tool button.
    return action ? qobject_cast<QToolButton *>(widgetForAction(action)) : nullptr;
}

} // namespace ksbcc
