/*
 * Shows one row per server key among the tree's top-level children, reading each cell on demand
 * from the tree and the connection records. Tree changes only schedule a reload on a zero-time
 * timer, so a burst of them costs one rebuild. The rebuild resets the model only when the list of
 * server keys changed, and otherwise marks every cell changed. Record changes refresh just their
 * server's row. The sort role gives numbers for state, round trip and last answer, and the display
 * text in the other columns.
 */
#include "servers/ConnectionReportModel.h"

#include "protocol/ConnectionRecords.h"
#include "servers/ServerList.h"
#include "servers/ServerRecord.h"
#include "servers/ServerTreeModel.h"
#include "servers/StreamHosts.h"
#include "protocol/DynamicAddress.h"
#include "support/Translate.h"

#include <QTimer>

namespace ksbcc {

ConnectionReportModel::ConnectionReportModel(const ServerTreeModel &tree, const ConnectionRecords &records,
                                             QObject *parent)
    : QAbstractTableModel(parent), m_tree(tree), m_records(records)
{
    // The tree changes in many small steps while a refresh builds it: one reload after them.
    connect(&tree, &QAbstractItemModel::modelReset, this, &ConnectionReportModel::scheduleReload);
    connect(&tree, &QAbstractItemModel::rowsInserted, this, &ConnectionReportModel::scheduleReload);
    connect(&tree, &QAbstractItemModel::rowsRemoved, this, &ConnectionReportModel::scheduleReload);
    connect(&tree, &QAbstractItemModel::dataChanged, this, &ConnectionReportModel::scheduleReload);
    connect(&records, &ConnectionRecords::changed, this, &ConnectionReportModel::recordChanged);
    // Fills m_keys at once, so the table has its rows before any tree signal arrives.
    reload();
}

void ConnectionReportModel::scheduleReload()
{
    // m_reloadPending is cleared only in reload, so signals arriving during the wait add no
    // further timers.
    if (m_reloadPending)
        return;
    m_reloadPending = true;
    QTimer::singleShot(0, this, &ConnectionReportModel::reload);
}

void ConnectionReportModel::reload()
{
    m_reloadPending = false;
    QStringList keys;
    const QStringList children = m_tree.childKeys(kRootKey);
    for (const QString &key : children) {
        if (isServerKey(key))
            keys << key;
    }
    // With the same keys in the same order, cell texts may still have changed. All cells are
    // marked changed instead of resetting, because a reset would drop the views' selection.
    if (keys == m_keys) {
        if (!m_keys.isEmpty())
            emit dataChanged(index(0, 0), index(int(m_keys.size()) - 1, ColumnCount - 1));
        return;
    }
    beginResetModel();
    m_keys = keys;
    endResetModel();
}

void ConnectionReportModel::recordChanged(const QString &key)
{
    // Keys not shown in the report are ignored.
    const int row = int(m_keys.indexOf(key));
    if (row >= 0)
        emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

int ConnectionReportModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_keys.size());
}

int ConnectionReportModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ConnectionReportModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_keys.size() || (role != Qt::DisplayRole && role != SortRole))
        return {};
    const QString &key = m_keys.at(index.row());
    const ConnectionRecord r = m_records.record(key);
    const bool sorting = role == SortRole;
    switch (index.column()) {
    case ServerColumn:
        return m_tree.text(key);
    case AddressColumn: {
        const QString address = decodeServerKey(key).address;
        // Only dynamic-address accounts whose looked-up origin is valid show both addresses.
        const ServerOrigin looked = isDynamicAccount(address) ? serverOrigin(m_tree, key) : ServerOrigin();
        if (!looked.isValid())
            return address;
        return Translate(QStringLiteral("%1 (looked up: %2)")).arg(address, looked.text());
    }
    case StateColumn:
        if (sorting)
            return !r.asked ? 0 : r.answered ? 2 : 1;
        if (!r.asked)
            return Translate(QStringLiteral("Not checked yet"));
        if (r.answered)
            return Translate(QStringLiteral("Answering"));
        return Translate(QStringLiteral("Not answering since %1")).arg(clockText(r.failingSince, m_records.now()));
    case ReasonColumn:
        return r.reason.text();
    case RoundTripColumn:
        if (sorting)
            return r.roundTripMs;
        // -1 means no measured round trip: it shows empty and sorts below every real time.
        return r.roundTripMs < 0 ? QString() : QStringLiteral("%1 ms").arg(r.roundTripMs);
    case LastAnswerColumn:
        // Servers that never answered sort as -1, before any real time.
        if (sorting)
            return r.lastAnswer.isValid() ? r.lastAnswer.toMSecsSinceEpoch() : qint64(-1);
        return r.lastAnswer.isValid() ? agoText(r.lastAnswer.secsTo(m_records.now())) : Translate(QStringLiteral("never"));
    case CamerasColumn:
        return refusedCameras(m_tree, key).join(QStringLiteral("; "));
    default:
        return {};
    }
}

QVariant ConnectionReportModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case ServerColumn: return Translate(QStringLiteral("Server"));
    case AddressColumn: return Translate(QStringLiteral("Address"));
    case StateColumn: return Translate(QStringLiteral("State"));
    case ReasonColumn: return Translate(QStringLiteral("Reason"));
    case RoundTripColumn: return Translate(QStringLiteral("Round trip"));
    case LastAnswerColumn: return Translate(QStringLiteral("Last answer"));
    case CamerasColumn: return Translate(QStringLiteral("Cameras not shown"));
    default: return {};
    }
}

QString plainTextTable(const QAbstractItemModel &model)
{
    QString text;
    // Reads only the display role, so the copy matches the window and sort values never appear.
    const int columns = model.columnCount();
    QStringList cells;
    for (int c = 0; c < columns; ++c)
        cells << model.headerData(c, Qt::Horizontal).toString();
    text += cells.join(u'\t') + u'\n';
    for (int r = 0; r < model.rowCount(); ++r) {
        cells.clear();
        for (int c = 0; c < columns; ++c) {
            QString cell = model.data(model.index(r, c)).toString();
            // One row per line whatever a server calls itself.
            cell.replace(u'\t', u' ').replace(u'\n', u' ').replace(u'\r', u' ');
            cells << cell;
        }
        text += cells.join(u'\t') + u'\n';
    }
    return text;
}

QString agoText(qint64 seconds)
{
    // A last answer later than now gives a negative span, which is shown as "0 s ago".
    const qint64 s = qMax<qint64>(0, seconds);
    if (s < 60)
        return Translate(QStringLiteral("%1 s ago")).arg(s);
    if (s < 3600)
        return Translate(QStringLiteral("%1 min ago")).arg(s / 60);
    // Hours run up to 47 before days take over, and division truncates: 5400 s gives "1 h ago" and
    // 172800 s gives "2 days ago".
    if (s < 2 * 86400)
        return Translate(QStringLiteral("%1 h ago")).arg(s / 3600);
    return Translate(QStringLiteral("%1 days ago")).arg(s / 86400);
}

} // namespace ksbcc
