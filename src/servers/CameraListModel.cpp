/*
 * Keeps the camera rows in a list plus a hash from key to row, so a look-up by key is one hash
 * probe. Insertions and removals shift rows without renumbering the hash. movedFrom only lowers
 * m_rowsKnown, and rowOf rewrites the stale entries from there to the end the next time a key at
 * or past it is asked for. Every change goes through QAbstractListModel's begin/end notifications,
 * and text or tick changes emit dataChanged for their one row.
 */
#include "servers/CameraListModel.h"

#include "support/Disposal.h"
#include "support/PlainText.h"

#include <utility>


namespace ksbcc {

CameraListModel::CameraListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

bool CameraListModel::addCamera(const QString &key, const QString &text, const QString &imageKey)
{
    return insertCamera(int(m_rows.size()), key, text, imageKey);
}

bool CameraListModel::insertCamera(int row, const QString &key, const QString &text, const QString &imageKey)
{
    // An empty or already listed key changes nothing. The row is clamped to 0..count, so -1 puts
    // the camera first and a too large row puts it last.
    if (key.isEmpty() || m_rowOf.contains(key))
        return false;
    row = qBound(0, row, int(m_rows.size()));
    beginInsertRows(QModelIndex(), row, row);
    m_rows.insert(row, Row {key, text, imageKey, false});
    m_rowOf.insert(key, row);
    // The new key's entry is already right, but the rows after it now sit one lower than the hash
    // says.
    movedFrom(row);
    endInsertRows();
    return true;
}

int CameraListModel::insertCameras(int row, const QList<NewCamera> &cameras, const QString &imageKey)
{
    row = qBound(0, row, int(m_rows.size()));
    QList<Row> rows;
    rows.reserve(cameras.size());
    for (const NewCamera &camera : cameras) {
        if (camera.key.isEmpty())
            continue;
        // One look-up tells a listed (or repeated) key and takes a new one in.
        const qsizetype listed = m_rowOf.size();
        // operator[] inserts an absent key, so a grown hash marks a new key; a key listed before,
        // or earlier in this batch, leaves the size unchanged and is skipped. Example: row 2 with
        // A, B, A lists A at 2 and B at 3, and returns 2.
        int &at = m_rowOf[camera.key];
        if (m_rowOf.size() == listed)
            continue;
        at = row + int(rows.size());
        rows.append(Row {camera.key, camera.text, imageKey, false});
    }
    if (rows.isEmpty())
        return 0;
    beginInsertRows(QModelIndex(), row, row + int(rows.size()) - 1);
    // Blank rows open the gap in one insertion, and the prepared rows are then moved into it.
    m_rows.insert(row, rows.size(), Row());
    std::move(rows.begin(), rows.end(), m_rows.begin() + row);
    movedFrom(row);
    endInsertRows();
    return int(rows.size());
}

void CameraListModel::movedFrom(int row)
{
    // Only ever lowers: entries before the lowest moved row stay valid.
    m_rowsKnown = qMin(m_rowsKnown, row);
}

int CameraListModel::rowOf(const QString &key) const
{
    const auto it = m_rowOf.constFind(key);
    if (it == m_rowOf.constEnd())
        return -1;
    // Entries below m_rowsKnown are right; any other may be stale, so all remaining rows are
    // renumbered in one pass. Example: with 1000 rows and one inserted at row 0, the next look-up
    // rewrites 1001 entries and later look-ups are direct.
    if (*it < m_rowsKnown)
        return *it;
    for (; m_rowsKnown < int(m_rows.size()); ++m_rowsKnown)
        m_rowOf[m_rows.at(m_rowsKnown).key] = m_rowsKnown;
    return m_rowOf.value(key);
}

bool CameraListModel::removeCamera(const QString &key)
{
    const int row = rowOf(key);
    if (row < 0)
        return false;
    beginRemoveRows(QModelIndex(), row, row);
    // The key leaves the hash before movedFrom, so the next renumbering never meets it.
    m_rowOf.remove(key);
    m_rows.removeAt(row);
    movedFrom(row);
    endRemoveRows();
    return true;
}

void CameraListModel::clear()
{
    beginResetModel();
    // A fleet lists tens of thousands of cameras: their strings are freed off the GUI thread.
    disposeElsewhere(std::make_pair(std::exchange(m_rows, {}), std::exchange(m_rowOf, {})));
    m_rowsKnown = 0;
    endResetModel();
}

QStringList CameraListModel::keys() const
{
    QStringList out;
    out.reserve(m_rows.size());
    for (const Row &row : m_rows)
        out.append(row.key);
    return out;
}

QString CameraListModel::text(const QString &key) const
{
    const int row = rowOf(key);
    return row < 0 ? QString() : m_rows.at(row).text;
}

void CameraListModel::setText(const QString &key, const QString &text)
{
    const int row = rowOf(key);
    if (row < 0 || m_rows.at(row).text == text)
        return;
    m_rows[row].text = text;
    const QModelIndex at = index(row);
    emit dataChanged(at, at, {Qt::DisplayRole});
}

bool CameraListModel::checked(const QString &key) const
{
    const int row = rowOf(key);
    return row >= 0 && m_rows.at(row).checked;
}

void CameraListModel::setChecked(const QString &key, bool checked)
{
    const int row = rowOf(key);
    if (row < 0 || m_rows.at(row).checked == checked)
        return;
    m_rows[row].checked = checked;
    const QModelIndex idx = index(row);
    emit dataChanged(idx, idx, {Qt::CheckStateRole});
}

QStringList CameraListModel::checkedKeys() const
{
    QStringList out;
    for (const Row &row : m_rows) {
        if (row.checked)
            out.append(row.key);
    }
    return out;
}

int CameraListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant CameraListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return row.text;
    case Qt::ToolTipRole:
        // Camera and server names come from the servers: shown as they stand, never as markup.
        return plainToolTip(row.text);
    case Qt::CheckStateRole:
        return row.checked ? Qt::Checked : Qt::Unchecked;
    case Qt::DecorationRole:
        // With no provider set, rows show no icon.
        return m_iconProvider ? m_iconProvider(row.imageKey) : QVariant();
    case KeyRole:
        return row.key;
    case ImageKeyRole:
        return row.imageKey;
    default:
        return {};
    }
}

bool CameraListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::CheckStateRole)
        return false;
    // Any state other than Checked, including PartiallyChecked, clears the tick. True is returned
    // even when nothing changed.
    setChecked(m_rows.at(index.row()).key, value.toInt() == Qt::Checked);
    return true;
}

Qt::ItemFlags CameraListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsDragEnabled;
}

} // namespace ksbcc
