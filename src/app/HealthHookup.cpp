#include "app/HealthHookup.h"

#include "app/Master.h"
#include "protocol/HttpClient.h"
#include "protocol/ServerHealth.h"
#include "protocol/ServerRefresh.h"

#include <QLabel>
#include <QStatusBar>

namespace ksbcc {

ServerHealth *installHealth(Master &master)
{
    auto *health = new ServerHealth(master.serverModel(), HttpClient::instance(), &master);
    health->setObjectName(QStringLiteral("serverHealth"));

    auto *panel = new QLabel(master.statusBar());
    panel->setObjectName(QStringLiteral("healthPanel"));
    panel->setTextFormat(Qt::PlainText);
    panel->setContentsMargins(4, 0, 4, 0);
    master.statusBar()->addPermanentWidget(panel);
    const auto showCounts = [health, panel] {
        panel->setVisible(health->isEnabled());
        panel->setText(health->panelText());
    };
    QObject::connect(health, &ServerHealth::countsChanged, panel, showCounts);

    if (auto *refresh = master.findChild<ServerRefresh *>(QStringLiteral("serverRefresh"))) {
        // The refresh rebuilds the tree: a round in flight would mark nodes that are gone, and
        // the refresh's own answers are fresher.
        QObject::connect(refresh, &ServerRefresh::started, health, [health] { health->setHeld(true); });
        QObject::connect(refresh, &ServerRefresh::finished, health, [health] { health->setHeld(false); });
        QObject::connect(refresh, &ServerRefresh::serverFinished, health,
                         [health](const QString &key, bool answered) { health->noteAnswer(key, answered); });
    }
    health->setIntervalMs(ServerHealth::intervalSecondsFromSettings() * 1000);
    showCounts();
    return health;
}

} // namespace ksbcc
