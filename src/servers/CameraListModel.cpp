#include "servers/CameraListModel.h"

#include <QSet>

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
    if (key.isEmpty() || m_rowOf.contains(key))
        return false;
    row = qBound(0, row, int(m_rows.size()));
    beginInsertRows(QModelIndex(), row, row);
    m_rows.insert(row, Row {key, text, imageKey, false});
    reindexFrom(row);
    endInsertRows();
    return true;
}

int CameraListModel::insertCameras(int row, const QList<NewCamera> &cameras, const QString &imageKey)
{
    QList<Row> rows;
    QSet<QString> seen;
    for (const NewCamera &camera : cameras) {
        if (camera.key.isEmpty() || m_rowOf.contains(camera.key) || seen.contains(camera.key))
            continue;
        seen.insert(camera.key);
        rows.append(Row {camera.key, camera.text, imageKey, false});
    }
    if (rows.isEmpty())
        return 0;
    row = qBound(0, row, int(m_rows.size()));
    beginInsertRows(QModelIndex(), row, row + int(rows.size()) - 1);
    m_rows.insert(row, rows.size(), Row());
    std::move(rows.begin(), rows.end(), m_rows.begin() + row);
    reindexFrom(row);
    endInsertRows();
    return int(rows.size());
}

void CameraListModel::reindexFrom(int row)
{
    for (int i = row; i < int(m_rows.size()); ++i)
        m_rowOf.insert(m_rows.at(i).key, i);
}

bool CameraListModel::removeCamera(const QString &key)
{
    const int row = m_rowOf.value(key, -1);
    if (row < 0)
        return false;
    beginRemoveRows(QModelIndex(), row, row);
    m_rowOf.remove(key);
    m_rows.removeAt(row);
    reindexFrom(row);
    endRemoveRows();
    return true;
}

void CameraListModel::clear()
{
    beginResetModel();
    m_rows.clear();
    m_rowOf.clear();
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
    const int row = m_rowOf.value(key, -1);
    return row < 0 ? QString() : m_rows.at(row).text;
}

bool CameraListModel::checked(const QString &key) const
{
    const int row = m_rowOf.value(key, -1);
    return row >= 0 && m_rows.at(row).checked;
}

void CameraListModel::setChecked(const QString &key, bool checked)
{
    const int row = m_rowOf.value(key, -1);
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
        return row.text;
    case Qt::CheckStateRole:
        return row.checked ? Qt::Checked : Qt::Unchecked;
    case Qt::DecorationRole:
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
