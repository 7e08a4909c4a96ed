#pragma once

#include <QHash>
#include <QToolBar>

class QMenu;
class QToolButton;

namespace ksbcc {

// A tool bar whose buttons and drop-down entries are found by key, as the window's handlers and
// the other areas address them ("refresh", "savwin", "tileh", ...).
class KeyedToolbar : public QToolBar
{
    Q_OBJECT
public:
    enum class Style { Plain, Check, DropDown };

    explicit KeyedToolbar(const QString &objectName, QWidget *parent = nullptr);

    // Buttons are removed first when the bar is built again.
    void removeAllButtons();
    QAction *addButton(const QString &key, const QString &caption, Style style, const QString &imageKey,
                       bool pressed = false);
    // An entry of a drop-down button; caption "-" gives a separator line.
    QAction *addEntry(const QString &buttonKey, const QString &key, const QString &caption);
    // Empties a drop-down button's menu (the menu itself stays, for menus rebuilt when shown).
    void removeEntries(const QString &buttonKey);

    QAction *button(const QString &key) const { return m_buttons.value(key); }
    QToolButton *toolButton(const QString &key) const;
    QMenu *menu(const QString &buttonKey) const { return m_menus.value(buttonKey); }
    QAction *entry(const QString &key) const { return m_entries.value(key); }
    QStringList buttonKeys() const { return m_order; }

signals:
    void buttonClicked(const QString &key);
    void entryClicked(const QString &key);

private:
    QHash<QString, QAction *> m_buttons;
    QHash<QString, QMenu *> m_menus;
    QHash<QString, QAction *> m_entries;
    QStringList m_order;
};

} // namespace ksbcc
