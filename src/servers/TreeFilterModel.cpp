#include "servers/TreeFilterModel.h"

namespace ksbcc {

TreeFilterModel::TreeFilterModel(QObject *parent)
    : QSortFilterProxyModel(parent)
{
    // A node that matches brings its ancestors along; their other children stay hidden. The
    // known result holds the ancestors already, so the base class need not walk below every row
    // it turns down (a walk of the whole tree): it filters only the branches a view opens. The
    // walk is switched on only while rows are tested by their own text.
    setRecursiveFilteringEnabled(false);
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
        const auto forget = [this] {
            forgetMatches();
            setRecursiveFilteringEnabled(!m_text.isEmpty());
        };
        connect(source, &QAbstractItemModel::rowsAboutToBeInserted, this, forget);
        connect(source, &QAbstractItemModel::rowsAboutToBeRemoved, this, forget);
        connect(source, &QAbstractItemModel::rowsAboutToBeMoved, this, forget);
        connect(source, &QAbstractItemModel::layoutAboutToBeChanged, this, forget);
        connect(source, &QAbstractItemModel::modelAboutToBeReset, this, forget);
        connect(source, &QAbstractItemModel::dataChanged, this,
                [forget](const QModelIndex &, const QModelIndex &, const QList<int> &roles) {
                    if (roles.isEmpty() || roles.contains(Qt::DisplayRole) || roles.contains(Qt::EditRole))
                        forget();
                });
    }
    QSortFilterProxyModel::setSourceModel(source);
    // After the base class's handler: it leaves out a match that arrives below a node it had
    // filtered while hidden (a look-up of a hidden node files its branch as empty).
    if (source)
        connect(source, &QAbstractItemModel::rowsInserted, this, &TreeFilterModel::showArrivedMatches);
}

void TreeFilterModel::showArrivedMatches(const QModelIndex &sourceParent, int first, int last)
{
    if (m_text.isEmpty())
        return;
    QList<QModelIndex> arrived;
    for (int row = first; row <= last; ++row)
        collectMatches(sourceModel()->index(row, 0, sourceParent), arrived);
    // A node maps even below a hidden one: the whole way up must map.
    for (const QModelIndex &match : std::as_const(arrived)) {
        for (QModelIndex idx = match; idx.isValid(); idx = idx.parent()) {
            if (!mapFromSource(idx).isValid()) {
                invalidate();
                return;
            }
        }
    }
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
        scanAll();
        m_known = true;
    }
    if (m_known)
        keepAncestors();
    endResetModel();
    // After the reset, when the base class has no filtered rows to go over again.
    setRecursiveFilteringEnabled(false);
}

bool TreeFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (m_text.isEmpty())
        return true;
    if (!m_known)
        return holdsText(sourceModel()->index(sourceRow, 0, sourceParent));
    // The base class asks row by row, and below every row it turned down again: one look at
    // the parent answers for all its children when it leads to no match.
    if (sourceParent.isValid() && sourceParent != m_lastParent) {
        m_lastParent = sourceParent;
        m_lastParentIsBranch = m_branches.contains(sourceParent);
    }
    if (sourceParent.isValid() && !m_lastParentIsBranch)
        return false;
    return m_kept.contains(sourceModel()->index(sourceRow, 0, sourceParent));
}

bool TreeFilterModel::holdsText(const QModelIndex &sourceIndex) const
{
    return sourceIndex.data(Qt::DisplayRole).toString().contains(m_text, Qt::CaseInsensitive);
}

void TreeFilterModel::collectMatches(const QModelIndex &sourceIndex, QList<QModelIndex> &out) const
{
    if (holdsText(sourceIndex))
        out.append(sourceIndex);
    const QAbstractItemModel *source = sourceModel();
    const int rows = source->rowCount(sourceIndex);
    for (int row = 0; row < rows; ++row)
        collectMatches(source->index(row, 0, sourceIndex), out);
}

void TreeFilterModel::scanAll()
{
    const QAbstractItemModel *source = sourceModel();
    const int rows = source->rowCount();
    for (int row = 0; row < rows; ++row)
        collectMatches(source->index(row, 0), m_matchList);
}

void TreeFilterModel::narrow()
{
    // Whatever holds the longer text holds the shorter one too: only the last matches can stay.
    QList<QModelIndex> kept;
    for (const QModelIndex &idx : std::as_const(m_matchList)) {
        if (holdsText(idx))
            kept.append(idx);
    }
    m_matchList = std::move(kept);
}

void TreeFilterModel::keepAncestors()
{
    m_lastParent = QModelIndex();
    m_kept.clear();
    m_branches.clear();
    m_kept.reserve(m_matchList.size());
    for (const QModelIndex &match : std::as_const(m_matchList)) {
        m_kept.insert(match);
        // Siblings share their ancestors: the walk up stops at the first one already there.
        for (QModelIndex idx = match.parent(); idx.isValid(); idx = idx.parent()) {
            if (m_branches.contains(idx))
                break;
            m_branches.insert(idx);
            m_kept.insert(idx);
        }
    }
}

QModelIndexList TreeFilterModel::branchesToOpen() const
{
    QModelIndexList out;
    if (!m_known)
        return out;
    out.reserve(m_branches.size());
    for (const QModelIndex &idx : m_branches)
        out.append(mapFromSource(idx));
    return out;
}

void TreeFilterModel::forgetMatches()
{
    m_known = false;
    m_lastParent = QModelIndex();
    m_matchList.clear();
    m_kept.clear();
    m_branches.clear();
}

} // namespace ksbcc
