/*
 * Creates the refresh engine on the window's tree model, camera model, shared state and the shared
 * HTTP client, and makes the window its parent. Its started and finished signals set and clear the
 * wait pointer. Its progress and panelsChanged signals fill status panels 1 and 2. It becomes the
 * window's refresh handler and also a start step that reports done only when the refresh finishes.
 */
#include "app/RefreshHookup.h"

#include "app/Master.h"
#include "fleet/ServerRefresh.h"
#include "protocol/HttpClient.h"
#include "support/StartSequence.h"

#include <QPointer>

namespace ksbcc {

ServerRefresh *installRefresh(Master &master)
{
    auto *refresh = new ServerRefresh(master.serverModel(), master.cameraModel(), master.state(),
                                      HttpClient::instance(), &master);
    Master *window = &master;
    QObject::connect(refresh, &ServerRefresh::started, window, [window] { window->setCursor(Qt::WaitCursor); });
    QObject::connect(refresh, &ServerRefresh::finished, window, [window] { window->unsetCursor(); });
    // Progress text uses panel 1 until panelsChanged puts the camera count back there.
    QObject::connect(refresh, &ServerRefresh::progress, window,
                     [window](const QString &text) { window->setStatusPanelText(1, text); });
    QObject::connect(refresh, &ServerRefresh::panelsChanged, window,
                     [window](const QString &cameras, const QString &servers) {
                         window->setStatusPanelText(1, cameras);
                         window->setStatusPanelText(2, servers);
                     });
    // A raw pointer is enough here because the engine is a child of the window that holds this
    // handler.
    master.setRefreshHandler([refresh] { refresh->RefreshServers(); });
    // The session is restored on the finished tree, as after a one-after-another refresh.
    master.startSequence().addAsyncStep(StartSequence::RefreshServersOrder, QStringLiteral("RefreshServers"),
                                        [engine = QPointer<ServerRefresh>(refresh)](StartSequence::Done done) {
                                            // If the engine is gone before this step runs, the
                                            // step reports done at once so that the start sequence
                                            // does not stall.
                                            if (!engine) {
                                                done();
                                                return;
                                            }
                                            // The one-shot connection is made before the refresh
                                            // starts, so even a finish that comes during
                                            // RefreshServers() reaches done, and only once.
                                            QObject::connect(engine, &ServerRefresh::finished, engine, done,
                                                             Qt::SingleShotConnection);
                                            engine->RefreshServers();
                                        });
    return refresh;
}

} // namespace ksbcc
