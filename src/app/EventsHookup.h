#pragma once

namespace ksbcc {

class EventsPanel;
class Master;
class RemoteCommands;
class ServerHealth;
class ServerRefresh;
class VideoDesk;

// The live tree and its events: the health poll's and the refresh's reports keep the branches
// current, every change is an event in the journal (per-user data folder) and in the events
// panel, a dock of the main window shown by default (the tool bar's "Events" button shows and
// hides it; its place is kept from one run to the next), and alarms reach the operator.
// A camera in an open video window that loses its picture or gets it back is an event too, and
// so is every remote command the operator sends, with the operator's name.
// Install after the refresh engine, the health poll, the video desk and the tree's commands.
EventsPanel *installEvents(Master &master, ServerRefresh *refresh, ServerHealth *health, VideoDesk *video,
                           RemoteCommands *commands);

} // namespace ksbcc
