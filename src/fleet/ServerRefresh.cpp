#include "fleet/ServerRefresh.h"

#include "protocol/HttpClient.h"
#include "fleet/ServerBranch.h"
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
    m_applyTimer.setSingleShot(true);
    m_applyTimer.setInterval(0);
    connect(&m_applyTimer, &QTimer::timeout, this, &ServerRefresh::applyPending);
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
    return Translate(QStringLiteral("Connecting...")) + u' ' + QString::number(m_appliedCount) + u'/'
        + QString::number(m_slots.size());
}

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
    m_slotOf.clear();
    m_pending.clear();
    m_applyTimer.stop();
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
    m_appliedCount = 0;
    m_lineOwner.clear();
    m_cameraOwner.clear();

    storeAndReloadServers(m_tree, m_iniPath, m_state);

    const QStringList keys = m_tree.keysInIndexOrder();
    for (const QString &key : keys) {
        if (isServerKey(key)) {
            Slot slot;
            slot.key = key;
            m_slotOf.insert(key, int(m_slots.size()));
            m_slots.append(slot);
        }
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
        connect(slot.query, &StatusQuery::finished, this, [this, i] { onQueryDone(i); });
    }
    emit progress(progressText());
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
    if (index >= m_slots.size() || m_slots[index].done)
        return;
    Slot &slot = m_slots[index];
    slot.done = true;
    slot.report = slot.query->report();
    slot.query->deleteLater();
    slot.query = nullptr;
    ++m_finishedCount;
    slot.queryMs = m_clock.elapsed() - slot.startedMs;
    m_pending.append(index);
    if (!m_applyTimer.isActive())
        m_applyTimer.start();
}

// Answers that arrive together are hung into the tree a few milliseconds' worth at a time, so
// that the window keeps painting while a large fleet answers at once.
void ServerRefresh::applyPending()
{
    constexpr qint64 kSliceMs = 4;
    QElapsedTimer slice;
    slice.start();
    while (!m_pending.isEmpty() && slice.elapsed() < kSliceMs)
        applyAnswer(m_pending.takeFirst());
    emit progress(progressText());
    if (!m_pending.isEmpty())
        m_applyTimer.start();
    else if (m_appliedCount == m_slots.size())
        finish();
}

void ServerRefresh::applyAnswer(int index)
{
    Slot &slot = m_slots[index];
    ++m_appliedCount;
    const bool answered = slot.report.status == 200;
    hangBranch(index);
    emit serverFinished(slot.key, answered, slot.queryMs);
}

void ServerRefresh::hangBranch(int index)
{
    Slot &slot = m_slots[index];
    if (slot.report.status == 200 && m_tree.contains(slot.key) && !slot.built) {
        const ServerBranch branch = buildServerBranch(slot.key, slot.report);
        applyBranch(index, branch);
        listCameras(index, branch);
        slot.built = true;
    }
    slot.report = StatusReport(); // the collected text can be large; it is not needed any more
}

void ServerRefresh::fetchLateBranch(const QString &key)
{
    if (m_running)
        return; // the refresh under way asks it anyway
    const int index = m_slotOf.value(key, -1);
    if (index < 0 || m_slots.at(index).built || m_slots.at(index).query || !m_tree.contains(key))
        return;
    Slot &slot = m_slots[index];
    const ServerRecord record = decodeServerKey(key);
    slot.query = new StatusQuery(m_client, record.address, record.user, record.password, m_timeoutMs, ParseAll, this);
    connect(slot.query, &StatusQuery::finished, this, [this, index] { onLateQueryDone(index); });
    slot.startedMs = m_clock.isValid() ? m_clock.elapsed() : 0;
    slot.query->start();
}

void ServerRefresh::onLateQueryDone(int index)
{
    Slot &slot = m_slots[index];
    if (!slot.query)
        return;
    slot.report = slot.query->report();
    slot.query->deleteLater();
    slot.query = nullptr;
    slot.queryMs = (m_clock.isValid() ? m_clock.elapsed() : 0) - slot.startedMs;
    const bool answered = slot.report.status == 200;
    const int cameras = m_cameraCount;
    hangBranch(index);
    emit serverFinished(slot.key, answered, slot.queryMs);
    if (m_cameraCount != cameras)
        emit panelsChanged(camerasPanelText(), serversPanelText());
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
    m_tree.setExpanded(QStringLiteral("GCA") + slot.key, true);
}

// A server's items go after those of the servers before it that have answered; an item key
// already listed by a later server moves to this one, as one-after-another listing would have it.
void ServerRefresh::listCameras(int index, const ServerBranch &branch)
{
    int row = 0;
    for (int i = 0; i < index; ++i)
        row += m_slots.at(i).listed;
    for (const CameraItem &item : branch.cameras) {
        if (m_cameras.contains(item.key)) {
            const int owner = m_cameraOwner.value(item.key, -1);
            if (owner <= index)
                continue;
            m_cameras.removeCamera(item.key);
            --m_slots[owner].listed;
        }
        if (m_cameras.insertCamera(row, item.key, item.text, QStringLiteral("camera"))) {
            ++row;
            ++m_slots[index].listed;
            m_cameraOwner.insert(item.key, index);
        }
    }
}

void ServerRefresh::finish()
{
    m_running = false;
    emit panelsChanged(camerasPanelText(), serversPanelText());
    emit finished();
}

} // namespace ksbcc
