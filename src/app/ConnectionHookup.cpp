/*
 * Creates the ConnectionRecords, owned by the main window, and wires it in. The tree model asks it
 * for each server's not-answering note and refreshes a server when its record changes. Queries
 * from the refresh and the health poll feed note(). A Help entry on the tool bar opens a single
 * report window.
 */
#include "app/ConnectionHookup.h"

#include "app/ConnectionReport.h"
#include "app/MainToolbar.h"
#include "app/Master.h"
#include "fleet/ServerHealth.h"
#include "fleet/ServerRefresh.h"
#include "protocol/ConnectionRecords.h"
#include "servers/ServerTreeModel.h"
#include "support/Translate.h"

#include <QPointer>

#include <memory>

namespace ksbcc {

ConnectionRecords *installConnectionRecords(Master &master, ServerRefresh *refresh, ServerHealth *health)
{
    auto *records = new ConnectionRecords(&master);
    records->setObjectName(QStringLiteral("connectionRecords"));
    ServerTreeModel *tree = &master.serverModel();
    tree->setNoteProvider([records](const QString &key) { return records->notAnswering(key); });
    QObject::connect(records, &ConnectionRecords::changed, tree, [tree](const QString &key) { tree->noteChanged(key); });

    if (refresh)
        QObject::connect(refresh, &ServerRefresh::queryEnded, records, &ConnectionRecords::note);
    if (health)
        QObject::connect(health, &ServerHealth::queryEnded, records, &ConnectionRecords::note);

    KeyedToolbar *bar = master.mainToolbar();
    bar->addEntry(QStringLiteral("help"), QStringLiteral("connreport"), Translate(QStringLiteral("Connection report...")));
    // The shared QPointer lives on in the lambda and turns null when the report, deleted on close,
    // goes away. The next click then builds a fresh report, while a click with it open only raises
    // it.
    auto report = std::make_shared<QPointer<ConnectionReport>>();
    Master *window = &master;
    QObject::connect(bar, &KeyedToolbar::entryClicked, records, [window, records, report](const QString &key) {
        // The bar signals every entry's key; only "connreport" is handled here.
        if (key != QLatin1String("connreport"))
            return;
        if (!*report)
            *report = new ConnectionReport(window->serverModel(), *records, window);
        (*report)->show();
        (*report)->raise();
        (*report)->activateWindow();
    });
    return records;
}

} // namespace ksbcc
