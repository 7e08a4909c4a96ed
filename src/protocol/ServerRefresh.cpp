/*
 * Refreshes every server in the tree at once. RefreshServers saves and reloads the server list,
 * makes one Slot per server key and starts one StatusQuery per slot. Each query's finished signal
 * reaches onQueryDone with that slot's index. Answers may arrive in any order, but tree lines and
 * camera items come out as if the servers had been asked one after the other in index order.
 * finish runs after the last answer, or at once when there are no servers.
 */
#include "protocol/ServerRefresh.h"

#include "protocol/HttpClient.h"
#include "protocol/ServerBranch.h"
#include "protocol/StatusQuery.h"
#include "servers/CameraListModel.h"
#include "servers/ServerList.h"
#include "servers/ServerRecord.h"
#include "servers/ServerTreeModel.h"
#include "support/AppState.h"
#include "support/Translate.h"

namespace ksbcc {

ServerRefresh::ServerRefresh(ServerTreeModel &tree, CameraListModel &cameras, AppState &state,
                             HttpClient &client, QObject *parent)
    : QObject(parent), m_tree(tree), m_cameras(cameras), m_state(state), m_client(client),
      m_iniPath(serversIniPath())
{
}

ServerRefresh::~ServerRefresh()
{
    abortQueries();
}

QString ServerRefresh::camerasPanelText() const
{
    return Translate(QStringLiteral("Monitoring")) + u' ' + QString::number(m_cameraCount) + u' '
        + Translate(QStringLiteral("cameras"));
}

QString ServerRefresh::serversPanelText() const
{
    return QString::number(m_serverCount) + u' ' + Translate(QStringLiteral("servers"));
}

QString ServerRefresh::progressText() const
{
    return Translate(QStringLiteral("Connecting...")) + u' ' + QString::number(m_finishedCount) + u'/'
        + QString::number(m_slots.size());
}

// Each query is disconnected before it is deleted, so no signal from it can reach onQueryDone with
// an index into a cleared or rebuilt slot list.
void ServerRefresh::abortQueries()
{
    for (Slot &slot : m_slots) {
        if (slot.query) {
            slot.query->disconnect(this);
            delete slot.query;
            slot.query = nullptr;
        }
    }
    m_slots.clear();
}

void ServerRefresh::RefreshServers()
{
    abortQueries();
    m_running = true;
    if (m_beforeRefresh)
        m_beforeRefresh();
    m_cameras.clear();
    emit started();
    m_serverCount = 0;
    m_cameraCount = 0;
    m_finishedCount = 0;
    m_cameraCursor = 0;
    m_lineOwner.clear();

    storeAndReloadServers(m_tree, m_iniPath, m_state);

    const QStringList keys = m_tree.keysInIndexOrder();
    for (const QString &key : keys) {
        if (isServerKey(key))
            m_slots.append(Slot{key});
    }
    m_serverCount = int(m_slots.size());

    // Every query goes out at once; each node reads "Connecting..." until its answer is in.
    const QString connecting = Translate(QStringLiteral("Connecting..."));
    for (int i = 0; i < m_slots.size(); ++i) {
        Slot &slot = m_slots[i];
        m_tree.setText(slot.key, connecting);
        const ServerRecord record = decodeServerKey(slot.key);
        slot.query = new StatusQuery(m_client, record.address, record.user, record.password,
                                     m_timeoutMs, ParseAll, this);
        // The lambda captures the slot's index, not a pointer, because m_slots is a list whose
        // elements may move.
        connect(slot.query, &StatusQuery::finished, this, [this, i] { onQueryDone(i); });
    }
    emit progress(progressText());
    // With no servers, finish still runs, so listeners get panel texts with zero counts and the
    // finished signal.
    if (m_slots.isEmpty()) {
        finish();
        return;
    }
    // Started only once every slot exists, so an early answer never meets a half-built list.
    m_clock.start();
    for (int i = 0; i < m_slots.size(); ++i) {
        m_slots[i].startedMs = m_clock.elapsed();
        m_slots[i].query->start();
    }
}

void ServerRefresh::onQueryDone(int index)
{
    // Ignores a repeated finished signal and an index left over from an earlier refresh.
    if (index >= m_slots.size() || m_slots[index].done)
        return;
    Slot &slot = m_slots[index];
    slot.done = true;
    const StatusReport report = slot.query->report();
    // The report is copied first. deleteLater is used because this runs inside the query's own
    // signal.
    slot.query->deleteLater();
    slot.query = nullptr;
    ++m_finishedCount;

    const bool answered = report.status == 200;
    if (answered && m_tree.contains(slot.key))
        applyBranch(index, buildServerBranch(slot.key, report));
    flushCameras();
    emit serverFinished(m_slots[index].key, answered, m_clock.elapsed() - m_slots[index].startedMs);
    emit progress(progressText());
    if (m_finishedCount == m_slots.size())
        finish();
}

void ServerRefresh::applyBranch(int index, const ServerBranch &branch)
{
    Slot &slot = m_slots[index];
    m_tree.setText(slot.key, branch.serverText);
    for (const BranchNode &node : branch.nodes) {
        if (isListLineKey(node.key) && m_tree.contains(node.key)) {
            // One after the other, the earlier server would have added it and the later skipped it.
            const int owner = m_lineOwner.value(node.key, -1);
            if (owner <= index)
                continue;
            m_tree.removeNode(node.key);
        }
        if (m_tree.addNode(node.parentKey, node.key, node.text, node.imageKey) && isListLineKey(node.key))
            m_lineOwner.insert(node.key, index);
    }
    m_cameraCount += branch.cameraCount;
    for (const CameraItem &item : branch.cameras)
        slot.cameras.append({item.key, item.text});
    m_tree.setExpanded(QStringLiteral("GCA") + slot.key, true);
}

// Camera items go into the list in server order: a server's items wait for those before it.
void ServerRefresh::flushCameras()
{
    // The cursor moves only over slots that are done, in order. If slot 2 finishes first, its
    // cameras wait; once slot 0 finishes, slot 0 is flushed and the cursor stops at slot 1.
    while (m_cameraCursor < m_slots.size() && m_slots[m_cameraCursor].done) {
        for (const auto &item : std::as_const(m_slots[m_cameraCursor].cameras))
            m_cameras.addCamera(item.first, item.second, QStringLiteral("camera"));
        m_slots[m_cameraCursor].cameras.clear();
        ++m_cameraCursor;
    }
}

void ServerRefresh::finish()
{
    m_running = false;
    emit panelsChanged(camerasPanelText(), serversPanelText());
    emit finished();
}

} // namespace ksbcc
