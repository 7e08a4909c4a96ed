#pragma once

namespace ksbcc {

class Master;
class ServerRefresh;
class SessionDesk;
class TreeDispatch;
class VideoDesk;

// Sessions, window sets, viewer files and the bandwidth status: the closing question's Yes, the
// LoadSession and OpenKSBCC start steps, the "savwin" menu and the Status timer. The session
// reopens windows through the video desk and the tree dispatch, and rereads the window sets when
// a refresh starts; any of them may be nullptr.
SessionDesk *installSessionExtensions(Master &master, ServerRefresh *refresh, VideoDesk *video,
                                      TreeDispatch *dispatch);

} // namespace ksbcc
