/*
 * Creates the health poll as a child of the main window, with a permanent status bar label that
 * shows its counts. The label's right-click menu is built afresh on each request by
 * fillHealthMenu.
 */
#include "app/HealthHookup.h"

#include "app/HealthMenu.h"
#include "app/Master.h"
#include "fleet/ServerHealth.h"
#include "fleet/ServerRefresh.h"
#include "protocol/HttpClient.h"
#include "support/Translate.h"

#include <QLabel>
#include <QMenu>
#include <QStatusBar>

namespace ksbcc {

ServerHealth *installHealth(Master &master, ServerRefresh *refresh)
{
    auto *health = new ServerHealth(master.serverModel(), HttpClient::instance(), &master);

    auto *panel = new QLabel(master.statusBar());
    panel->setObjectName(QStringLiteral("healthPanel"));
    panel->setTextFormat(Qt::PlainText);
    panel->setContentsMargins(4, 0, 4, 0);
    master.statusBar()->addPermanentWidget(panel);
    panel->setToolTip(Translate(QStringLiteral("Right-click to choose how often the servers are checked")));
    // The same text update runs once at the end, so the label is filled before the first
    // countsChanged arrives.
    const auto showCounts = [health, panel] { panel->setText(health->panelText()); };
    QObject::connect(health, &ServerHealth::countsChanged, panel, showCounts);
    panel->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(panel, &QWidget::customContextMenuRequested, panel, [health, panel](const QPoint &pos) {
        auto *menu = new QMenu(panel);
        menu->setObjectName(QStringLiteral("healthMenu"));
        // A new menu is made for each right-click and deletes itself on close, so menus do not
        // pile up under the panel.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        fillHealthMenu(menu, health);
        menu->popup(panel->mapToGlobal(pos));
    });

    if (refresh)
        health->follow(*refresh);
    // The setting is kept in seconds while the poll takes milliseconds: a stored 60 becomes 60000.
    health->setIntervalMs(ServerHealth::intervalSecondsFromSettings() * 1000);
    showCounts();
    return health;
}

} // namespace ksbcc
