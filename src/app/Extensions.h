#pragma once

#include <QPointer>

namespace ksbcc {

class EventsPanel;
class Master;
class ServerHealth;
class ServerRefresh;
class SessionDesk;
class TreeDispatch;
class VideoDesk;

// The areas' services of one main window, as installExtensions built them. Each is handed to
// the parts that need it when they are built; nothing looks them up later.
struct Extensions
{
    QPointer<ServerRefresh> refresh;
    QPointer<ServerHealth> health;
    QPointer<VideoDesk> video;
    QPointer<TreeDispatch> dispatch;
    QPointer<SessionDesk> session;
    QPointer<EventsPanel> events;
};

// Builds every area for the main window and wires them to it and to each other: start steps,
// refresh engine, tree actions, session. Each area adds one call here.
void installExtensions(Master &master);

// The main window's services (nullptr before installExtensions, or once deleted).
ServerRefresh *serverRefresh(const Master &master);
ServerHealth *serverHealth(const Master &master);
VideoDesk *videoDesk(const Master &master);
TreeDispatch *treeDispatch(const Master &master);
SessionDesk *sessionDesk(const Master &master);
EventsPanel *eventsPanel(const Master &master);

} // namespace ksbcc
