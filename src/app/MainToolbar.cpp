#include "app/MainToolbar.h"

#include "app/ImageList.h"
#include "support/Translate.h"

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

void KeyedToolbar::removeAllButtons()
{
    clear();
    qDeleteAll(m_menus);
    m_buttons.clear();
    m_menus.clear();
    m_entries.clear();
    m_order.clear();
}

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
    QToolButton *tb = toolButton(key);
    if (style == Style::DropDown) {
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
    QMenu *menu = m_menus.value(buttonKey);
    if (!menu)
        return nullptr;
    QAction *action = caption == QLatin1String("-") ? menu->addSeparator() : menu->addAction(caption);
    action->setObjectName(key);
    action->setData(key);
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
    return action ? qobject_cast<QToolButton *>(widgetForAction(action)) : nullptr;
}

void buildMainToolbar(KeyedToolbar &bar)
{
    using S = KeyedToolbar::Style;
    const auto caption = [](const char *text) { return Translate(QString::fromLatin1(text), kToolbarHint); };
    const auto entry = [](const char *text) { return Translate(QString::fromLatin1(text)); };

    bar.removeAllButtons();
    bar.setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    bar.setIconSize(QSize(24, 24));
    bar.addButton(QStringLiteral("servers"), caption("Servers"), S::Check, QStringLiteral("servers"), true);
    bar.addButton(QStringLiteral("cams"), caption("See Cameras"), S::Check, QStringLiteral("camera"), true);
    bar.addSeparator();
    bar.addButton(QStringLiteral("refresh"), caption("Refresh"), S::Plain, QStringLiteral("refresh"));
    bar.addSeparator();
    bar.addButton(QStringLiteral("savwin"), caption("Video Windows"), S::DropDown, QStringLiteral("camera"));
    bar.addSeparator();
    bar.addButton(QStringLiteral("tile"), caption("Arrange"), S::DropDown, QStringLiteral("windows"));
    bar.addEntry(QStringLiteral("tile"), QStringLiteral("tileh"), entry("Tile Horizontal"));
    bar.addEntry(QStringLiteral("tile"), QStringLiteral("tilev"), entry("Tile Vertical"));
    bar.addEntry(QStringLiteral("tile"), QStringLiteral("cascade"), entry("Cascade"));
    bar.addSeparator();
    bar.addButton(QStringLiteral("pwd"), caption("Password"), S::Plain, QStringLiteral("users"));
    bar.addSeparator();
    bar.addButton(QStringLiteral("help"), caption("Help"), S::DropDown, QStringLiteral("help"));
    bar.addEntry(QStringLiteral("help"), QStringLiteral("about"), entry("About..."));
    bar.addEntry(QStringLiteral("help"), QStringLiteral("sep"), QStringLiteral("-"));
    bar.addEntry(QStringLiteral("help"), QStringLiteral("guide"), entry("Operator's guide"));
}

void buildServerToolbar(KeyedToolbar &bar)
{
    using S = KeyedToolbar::Style;
    bar.removeAllButtons();
    bar.setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bar.setIconSize(QSize(16, 16));
    bar.addButton(QStringLiteral("add"), Translate(QStringLiteral("Add server"), kToolbarHint), S::Plain,
                  QStringLiteral("server"));
    bar.addButton(QStringLiteral("edit"), Translate(QStringLiteral("Edit server"), kToolbarHint), S::Plain,
                  QStringLiteral("server"));
    bar.addButton(QStringLiteral("remove"), Translate(QStringLiteral("Remove"), kToolbarHint), S::Plain,
                  QStringLiteral("server"));
}

} // namespace ksbcc
