#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include "fleet/BranchBuilder.h"
#include "fleet/ServerBranch.h"
#include "protocol/NoAnswerReason.h"

#include <functional>

namespace ksbcc {

class AppState;
class CameraListModel;
class HttpClient;
class ServerTreeModel;
class StatusQuery;

// The refresh cycle: stores the server list, rebuilds the tree from it, queries every server at
// once and hangs each answer under its server node. Queries go out and answers go in a few
// milliseconds' worth at a time, so the window keeps painting while thousands of servers answer;
// each answer's branch is built on a worker as it arrives, and hung once every query has gone
// out. Whatever order the answers come in, the tree, the camera list and the counts end up as
// querying one server after the other would leave them: a line key two servers share belongs to
// the earlier server, and camera items are listed in server order as each answer comes in.
// Asking again while a refresh runs starts it over.
class ServerRefresh : public QObject
{
    Q_OBJECT
public:
    ServerRefresh(ServerTreeModel &tree, CameraListModel &cameras, AppState &state,
                  HttpClient &client, QObject *parent = nullptr);
    ~ServerRefresh() override;

    void setServersIniPath(const QString &path) { m_iniPath = path; }
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }
    // Runs first on every refresh (the window-set menu is rebuilt there).
    void setBeforeRefresh(std::function<void()> hook) { m_beforeRefresh = std::move(hook); }

    void RefreshServers();
    bool isRunning() const { return m_running; }
    // A server that did not answer the last refresh answers now (a health check): its branch is
    // fetched and hung in where an answer in time would have put it. Does nothing while a
    // refresh runs, when the branch is in or when it is being fetched.
    void fetchLateBranch(const QString &key);

    // Cameras that came or went on a branch since it was hung (the live state).
    void addToCameraCount(int delta);
    int serverCount() const { return m_serverCount; }
    int cameraCount() const { return m_cameraCount; }
    int answered() const { return m_finishedCount; }
    // Queries of the refresh under way that have gone out so far.
    int queriesSent() const { return m_nextStart; }
    // "Monitoring N cameras" and "N servers".
    QString camerasPanelText() const;
    QString serversPanelText() const;
    // "Connecting... done/total".
    QString progressText() const;

signals:
    void started();
    void progress(const QString &text);
    // One server's answer is in the tree (or it failed); `ms` from sending to the end of its query.
    void serverFinished(const QString &key, bool answered, qint64 ms);
    // A server's query ended (before its branch is hung in): why there is no report, if there is none.
    void queryEnded(const QString &key, const ksbcc::NoAnswerReason &reason, qint64 ms);
    // A server's status 200 reply, unparsed, and the look-up's fields in `lookup`.
    void answerReceived(const QString &key, const ksbcc::StatusReport &lookup, const ksbcc::HttpResponse &reply);
    // Also emitted at the end of every refresh.
    void panelsChanged(const QString &camerasText, const QString &serversText);
    void finished();

private:
    struct Slot {
        QString key;
        StatusQuery *query = nullptr;
        qint64 startedMs = 0;
        qint64 queryMs = 0;
        bool done = false;
        bool answered = false; // status 200
        bool built = false; // its branch is in the tree
        int listed = 0; // camera items of this server now in the list
        ServerBranch branch; // built, waiting to be hung
    };

    void abortQueries();
    void startSome();
    void startQuery(int index);
    void onQueryDone(int index);
    void takeBuilt();
    void addPending(int index);
    void applyPending();
    void hangBranches(const QList<int> &indexes);
    void onLateQueryDone(int index);
    void noteQuery(const QString &key, const NoAnswerReason &reason, qint64 ms);
    void makeRoomFor(const ServerBranch &branch);
    void applyBranch(int index, ServerBranch &branch);
    void listCameras(int index, const ServerBranch &branch);
    void finish();

    ServerTreeModel &m_tree;
    CameraListModel &m_cameras;
    AppState &m_state;
    HttpClient &m_client;
    QString m_iniPath;
    int m_timeoutMs = 10000;
    std::function<void()> m_beforeRefresh;

    QList<Slot> m_slots;
    QHash<QString, int> m_slotOf;     // server key -> its slot
    QElapsedTimer m_clock;
    QHash<QString, int> m_lineOwner; // list-line node key -> index of the server that holds it
    QList<int> m_pending;             // answered slots not yet in the tree
    QTimer m_applyTimer;
    int m_nextStart = 0;              // the first slot whose query has not gone out yet
    int m_batchSize = 8;              // answers hung per slice, fitted to the time they take
    QTimer m_startTimer;
    BranchBuilder m_builder;
    QHash<QString, int> m_cameraOwner; // camera item key -> index of the server that lists it
    int m_finishedCount = 0;
    int m_appliedCount = 0;
    int m_serverCount = 0;
    int m_cameraCount = 0;
    bool m_running = false;
    bool m_roomMade = false;          // the tree and the lists were sized for this fleet
};

} // namespace ksbcc
