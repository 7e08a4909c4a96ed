#include "servers/TreeFilterModel.h"

namespace ksbcc {

TreeFilterModel::TreeFilterModel(QObject *parent)
    : QSortFilterProxyModel(parent)
{
    // A node that matches brings its ancestors along; their other children stay hidden.
    setRecursiveFilteringEnabled(true);
    setDynamicSortFilter(true);
}

void TreeFilterModel::setSourceModel(QAbstractItemModel *source)
{
    if (QAbstractItemModel *old = sourceModel())
        disconnect(old, nullptr, this, nullptr);
    forgetMatches();
    // Connected before the base class's own handlers so that rows it filters as they arrive are
    // tested against their text, not against a result that does not know them.
    if (source) {
        const auto forget = [this] { forgetMatches(); };
        connect(source, &QAbstractItemModel::rowsAboutToBeInserted, this, forget);
        connect(source, &QAbstractItemModel::rowsAboutToBeRemoved, this, forget);
        connect(source, &QAbstractItemModel::rowsAboutToBeMoved, this, forget);
        connect(source, &QAbstractItemModel::layoutAboutToBeChanged, this, forget);
        connect(source, &QAbstractItemModel::modelAboutToBeReset, this, forget);
        connect(source, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex &, const QModelIndex &, const QList<int> &roles) {
                    if (roles.isEmpty() || roles.contains(Qt::DisplayRole) || roles.contains(Qt::EditRole))
                        forgetMatches();
                });
    }
    QSortFilterProxyModel::setSourceModel(source);
}

void TreeFilterModel::setFilterText(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed == m_text)
        return;
    const bool appended = m_known && !m_text.isEmpty() && trimmed.startsWith(m_text, Qt::CaseInsensitive);
    // One reset rather than the base class's row-by-row update: on a big tree that update moves
    // every persistent index (the view's open branches) once per hidden range.
    beginResetModel();
    m_text = trimmed;
    if (m_text.isEmpty() || !sourceModel()) {
        forgetMatches();
    } else if (appended) {
        narrow();
    } else {
        forgetMatches();
        scanAll(QModelIndex());
        m_matches = QSet<QModelIndex>(m_matchList.cbegin(), m_matchList.cend());
        m_known = true;
    }
    endResetModel();
}

bool TreeFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (m_text.isEmpty())
        return true;
    const QModelIndex idx = sourceModel()->index(sourceRow, 0, sourceParent);
    return m_known ? m_matches.contains(idx) : holdsText(idx);
}

bool TreeFilterModel::holdsText(const QModelIndex &sourceIndex) const
{
    return sourceIndex.data(Qt::DisplayRole).toString().contains(m_text, Qt::CaseInsensitive);
}

void TreeFilterModel::scanAll(const QModelIndex &parent)
{
    const QAbstractItemModel *source = sourceModel();
    const int rows = source->rowCount(parent);
    for (int row = 0; row < rows; ++row) {
        const QModelIndex idx = source->index(row, 0, parent);
        if (holdsText(idx))
            m_matchList.append(idx);
        scanAll(idx);
    }
}

void TreeFilterModel::narrow()
{
    // Whatever holds the longer text holds the shorter one too: only the last matches can stay.
    QList<QModelIndex> kept;
    for (const QModelIndex &idx : std::as_const(m_matchList)) {
        if (holdsText(idx))
            kept.append(idx);
        else
            m_matches.remove(idx);
    }
    m_matchList = std::move(kept);
}

void TreeFilterModel::forgetMatches()
{
    m_known = false;
    m_matchList.clear();
    m_matches.clear();
}

} // namespace ksbcc
