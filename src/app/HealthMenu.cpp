/*
 * Fills the health panel's context menu with a "Check now" action and a mutually exclusive list of
 * poll intervals. Choosing an interval applies it to the running poll and also stores it as the
 * setting.
 */
#include "app/HealthMenu.h"

#include "fleet/ServerHealth.h"
#include "support/Translate.h"

#include <QActionGroup>
#include <QMenu>

namespace ksbcc {

namespace {

// One interval entry: its seconds, the action's object name and the translated text; 0 seconds is
// the "Do not check" entry.
struct Choice {
    int seconds;
    const char *name;
    QString text;
};

QList<Choice> choices()
{
    return {{30, "healthEvery30", Translate(QStringLiteral("Check every 30 seconds"))},
            {60, "healthEvery60", Translate(QStringLiteral("Check every minute"))},
            {300, "healthEvery300", Translate(QStringLiteral("Check every 5 minutes"))},
            {900, "healthEvery900", Translate(QStringLiteral("Check every 15 minutes"))},
            {0, "healthOff", Translate(QStringLiteral("Do not check"))}};
}

} // namespace

void fillHealthMenu(QMenu *menu, ServerHealth *health)
{
    QAction *now = menu->addAction(Translate(QStringLiteral("Check now")));
    now->setObjectName(QStringLiteral("healthCheckNow"));
    // Greyed out while checking is off or a poll is already under way, so a second poll cannot be
    // started on top of one.
    now->setEnabled(health->isEnabled() && !health->isPolling());
    QObject::connect(now, &QAction::triggered, health, &ServerHealth::pollNow);
    menu->addSeparator();

    auto *group = new QActionGroup(menu);
    // Compared in whole seconds: an interval of 300000 ms ticks the 5-minute entry, and a value
    // not in the list ticks none.
    const int current = health->intervalMs() / 1000;
    for (const Choice &choice : choices()) {
        QAction *entry = menu->addAction(choice.text);
        entry->setObjectName(QLatin1String(choice.name));
        entry->setCheckable(true);
        entry->setChecked(choice.seconds == current);
        group->addAction(entry);
        QObject::connect(entry, &QAction::triggered, health, [health, seconds = choice.seconds] {
            health->setIntervalMs(seconds * 1000);
            ServerHealth::storeIntervalSeconds(seconds);
        });
    }
}

} // namespace ksbcc
