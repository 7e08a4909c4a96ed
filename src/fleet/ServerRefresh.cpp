#include "fleet/ServerRefresh.h"

#include "protocol/HttpClient.h"
#include "fleet/ServerBranch.h"
#include "protocol/StatusQuery.h"
#include "servers/CameraListModel.h"
#include "servers/ServerList.h"
#include "servers/ServerRecord.h"
#include "servers/ServerTreeModel.h"
#include "support/AppState.h"
#include "support/Disposal.h"
#include "support/Logging.h"
#include "support/Translate.h"

#include <algorithm>

namespace ksbcc {

ServerRefresh::ServerRefresh(ServerTreeModel &tree, CameraListModel &cameras, AppState &state,
                             HttpClient &client, QObject *parent)
    : QObject(parent), m_tree(tree), m_cameras(cameras), m_state(state), m_client(client),
      m_iniPath(serversIniPath())
{
    m_applyTimer.setSingleShot(true);
    m_applyTimer.setInterval(0);
    connect(&m_applyTimer, &QTimer::timeout, this, &ServerRefresh::applyPending);
    m_startTimer.setSingleShot(true);
    m_startTimer.setInterval(0);
    connect(&m_startTimer, &QTimer::timeout, this, &ServerRefresh::startSome);
    connect(&m_builder, &BranchBuilder::ready, this, &ServerRefresh::takeBuilt);
}

namespace {
// Work done on the GUI thread in one go before the window gets a turn. Every turn after new
// branches costs the tree view a layout of all its rows, so branches go in larger slices.
constexpr qint64 kStartSliceMs = 8;
constexpr qint64 kHangSliceMs = 20;
// Bounds what one odd first answer can make the refresh set aside.
constexpr qint64 kMostRoom = 1 << 21;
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
    m_builder.cancel();
    m_slots.clear();
    m_slotOf.clear();
    m_pending.clear();
    m_applyTimer.stop();
    m_startTimer.stop();
    m_nextStart = 0;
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
    // A fleet's keys are a hundred thousand strings: freed elsewhere, not at the refresh's start.
    disposeElsewhere(std::pair(std::exchange(m_lineOwner, {}), std::exchange(m_cameraOwner, {})));
    m_roomMade = false;

    storeAndReloadServers(m_tree, m_iniPath, m_state);

    const QStringList keys = m_tree.childKeys(kRootKey);
    m_slots.reserve(keys.size());
    m_slotOf.reserve(keys.size());
    for (const QString &key : keys) {
        if (isServerKey(key)) {
            m_slotOf.insert(key, int(m_slots.size()));
            m_slots.emplace_back().key = key;
        }
    }
    m_serverCount = int(m_slots.size());
    qCInfo(lcRefresh) << "refresh of" << m_serverCount << "servers";

    // Each node reads "Connecting..." until its answer is in.
    QStringList serverKeys;
    serverKeys.reserve(m_slots.size());
    for (const Slot &slot : std::as_const(m_slots))
        serverKeys.append(slot.key);
    m_tree.setTexts(serverKeys, Translate(QStringLiteral("Connecting...")));
    emit progress(progressText());
    if (m_slots.isEmpty()) {
        finish();
        return;
    }
    m_clock.start();
    // The first queries go out on the next turn: the window takes in the rebuilt list first.
    m_startTimer.start();
}

// Every query goes out at once in effect: a slice at a time, each slot timed from its own start.
void ServerRefresh::startSome()
{
    QElapsedTimer slice;
    slice.start();
    while (m_nextStart < m_slots.size() && slice.elapsed() < kStartSliceMs)
        startQuery(m_nextStart++);
    if (m_nextStart < m_slots.size())
        m_startTimer.start();
    else if (!m_pending.isEmpty() && !m_applyTimer.isActive())
        m_applyTimer.start();
}

void ServerRefresh::startQuery(int index)
{
    Slot &slot = m_slots[index];
    const ServerRecord record = decodeServerKey(slot.key);
    slot.query = new StatusQuery(m_client, record.address, record.user, record.password, m_timeoutMs, ParseAll, this);
    // One query per server: a kept connection would wait idle for nothing.
    slot.query->setKeepConnection(false);
    slot.query->setParseLater(true); // the branch builder parses it
    connect(slot.query, &StatusQuery::finished, this, [this, index] { onQueryDone(index); });
    slot.startedMs = m_clock.elapsed();
    slot.query->start();
}

void ServerRefresh::onQueryDone(int index)
{
    if (index >= m_slots.size() || m_slots[index].done)
        return;
    Slot &slot = m_slots[index];
    slot.done = true;
    const StatusReport &report = slot.query->report();
    slot.answered = report.status == 200;
    if (slot.answered) {
        m_builder.build(index, slot.key, report, slot.query->response());
        emit answerReceived(slot.key, report, slot.query->response());
    }
    const NoAnswerReason reason = slot.query->reason();
    slot.query->deleteLater();
    slot.query = nullptr;
    ++m_finishedCount;
    slot.queryMs = m_clock.elapsed() - slot.startedMs;
    noteQuery(slot.key, reason, slot.queryMs);
    if (!slot.answered)
        addPending(index);
}

void ServerRefresh::takeBuilt()
{
    QList<BranchBuilder::Built> built = m_builder.takeBuilt();
    for (BranchBuilder::Built &b : built) {
        m_slots[b.index].branch = std::move(b.branch);
        addPending(b.index);
    }
}

void ServerRefresh::addPending(int index)
{
    m_pending.append(index);
    // Until every query has gone out, answers wait: a query not sent holds back its whole
    // answer, an answer not hung only its branch.
    if (!m_applyTimer.isActive() && m_nextStart == m_slots.size())
        m_applyTimer.start();
}

// Answers that arrive together are hung into the tree a few milliseconds' worth at a time, so
// that the window keeps painting while a large fleet answers at once.
void ServerRefresh::applyPending()
{
    QElapsedTimer slice;
    slice.start();
    const QList<int> batch = m_pending.first(qMin<qsizetype>(m_batchSize, m_pending.size()));
    m_pending.remove(0, batch.size());
    hangBranches(batch);
    m_appliedCount += int(batch.size());
    for (const int index : batch) {
        const Slot &slot = m_slots.at(index);
        emit serverFinished(slot.key, slot.answered, slot.queryMs);
    }
    // The next batch is fitted to the time this one took.
    const qint64 ms = slice.elapsed();
    if (ms < kHangSliceMs / 2 && batch.size() == m_batchSize)
        m_batchSize = qMin(m_batchSize * 2, 1024);
    else if (ms > kHangSliceMs)
        m_batchSize = qMax(m_batchSize / 2, 1);
    emit progress(progressText());
    if (!m_pending.isEmpty())
        m_applyTimer.start();
    else if (m_appliedCount == m_slots.size())
        finish();
}

// Texts first, then the nodes: a text changed after an insertion makes a view lay the whole tree
// out at once, so a batch of branches costs one layout instead of one per server.
void ServerRefresh::hangBranches(const QList<int> &indexes)
{
    QList<int> hung;
    for (const int index : indexes) {
        Slot &slot = m_slots[index];
        if (slot.answered && m_tree.contains(slot.key) && !slot.built)
            hung.append(index);
        else
            slot.branch = ServerBranch();
    }
    if (m_running && !m_roomMade && !hung.isEmpty())
        makeRoomFor(m_slots.at(hung.constFirst()).branch);
    for (const int index : std::as_const(hung))
        m_tree.setText(m_slots.at(index).key, m_slots.at(index).branch.serverText);
    for (const int index : std::as_const(hung)) {
        Slot &slot = m_slots[index];
        applyBranch(index, slot.branch);
        listCameras(index, slot.branch);
        slot.built = true;
        slot.branch = ServerBranch(); // the tree and the list hold what they need of it
    }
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
    // One branch: built here, at once.
    slot.answered = slot.query->report().status == 200;
    if (slot.answered) {
        slot.branch = buildServerBranch(slot.key, slot.query->report());
        emit answerReceived(slot.key, slot.query->report(), slot.query->response());
    }
    const NoAnswerReason reason = slot.query->reason();
    slot.query->deleteLater();
    slot.query = nullptr;
    slot.queryMs = (m_clock.isValid() ? m_clock.elapsed() : 0) - slot.startedMs;
    noteQuery(slot.key, reason, slot.queryMs);
    const int cameras = m_cameraCount;
    hangBranches({index});
    emit serverFinished(slot.key, slot.answered, slot.queryMs);
    if (m_cameraCount != cameras)
        emit panelsChanged(camerasPanelText(), serversPanelText());
}

void ServerRefresh::addToCameraCount(int delta)
{
    m_cameraCount += delta;
    emit panelsChanged(camerasPanelText(), serversPanelText());
}

void ServerRefresh::noteQuery(const QString &key, const NoAnswerReason &reason, qint64 ms)
{
    if (reason.isNone())
        qCDebug(lcRefresh).noquote() << decodeServerKey(key).address << "answered in" << ms << "ms";
    else
        qCInfo(lcRefresh).noquote() << decodeServerKey(key).address << "did not answer:" << reason.text();
    emit queryEnded(key, reason, ms);
}

// A fleet's servers report much alike: the first branch tells what the rest will need. Growing
// step by step would hash every long key again at each doubling of a table.
void ServerRefresh::makeRoomFor(const ServerBranch &branch)
{
    m_roomMade = true;
    const auto room = [this](qsizetype perServer, qsizetype already = 0) {
        return int(qMin(kMostRoom, already + qint64(perServer) * m_slots.size()));
    };
    const qsizetype lines = std::count_if(branch.nodes.cbegin(), branch.nodes.cend(),
                                          [](const BranchNode &node) { return isListLineKey(node.key); });
    m_tree.reserve(room(branch.nodes.size(), m_tree.nodeCount()));
    m_lineOwner.reserve(room(lines));
    m_cameraOwner.reserve(room(branch.cameras.size()));
    m_cameras.reserve(room(branch.cameras.size(), m_cameras.count()));
}

void ServerRefresh::applyBranch(int index, ServerBranch &branch)
{
    for (BranchNode &node : branch.nodes) {
        if (!isListLineKey(node.key))
            continue;
        const auto held = m_lineOwner.constFind(node.key);
        if (held == m_lineOwner.constEnd() || !m_tree.contains(node.key))
            continue;
        // One after the other, the earlier server would have added it and the later skipped it.
        if (*held <= index)
            node.key.clear(); // left out
        else
            m_tree.removeNode(node.key);
    }
    QList<bool> added;
    m_tree.addNodes(branch.nodes, &added);
    for (qsizetype i = 0; i < branch.nodes.size(); ++i) {
        // Not in the tree before this branch: whatever is there now came with it.
        if (added.at(i) && isListLineKey(branch.nodes.at(i).key))
            m_lineOwner.insert(branch.nodes.at(i).key, index);
    }
    m_cameraCount += branch.cameraCount;
}

// A server's items go after those of the servers before it that have answered; an item key
// already listed by a later server moves to this one, as one-after-another listing would have it.
void ServerRefresh::listCameras(int index, const ServerBranch &branch)
{
    int row = 0;
    for (int i = 0; i < index; ++i)
        row += m_slots.at(i).listed;
    QList<CameraListModel::NewCamera> items;
    items.reserve(branch.cameras.size());
    for (const CameraItem &item : branch.cameras) {
        if (m_cameras.contains(item.key)) {
            const int owner = m_cameraOwner.value(item.key, -1);
            if (owner <= index)
                continue;
            m_cameras.removeCamera(item.key); // a later server's row: this one's row stays
            --m_slots[owner].listed;
        }
        items.append({item.key, item.text});
    }
    m_slots[index].listed += m_cameras.insertCameras(row, items, QStringLiteral("camera"));
    for (const CameraListModel::NewCamera &item : std::as_const(items)) {
        if (m_cameras.contains(item.key))
            m_cameraOwner.insert(item.key, index);
    }
}

void ServerRefresh::finish()
{
    m_running = false;
    qCInfo(lcRefresh) << "refresh done:" << m_finishedCount << "of" << m_serverCount << "queries ended";
    emit panelsChanged(camerasPanelText(), serversPanelText());
    emit finished();
}

} // namespace ksbcc
