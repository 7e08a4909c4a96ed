#include "servers/TreeFilterModel.h"

#include <algorithm>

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
    m_index.clear();
    // Connected before the base class's own handlers so that rows it filters as they arrive are
    // tested against their text, not against a result that does not know them.
    if (source) {
        const auto forget = [this] {
            forgetMatches();
            m_index.clear();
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
        // Whatever holds the longer text holds the shorter one too: only the last matches can stay.
        m_matches = m_index.narrow(m_matches, m_text);
    } else {
        forgetMatches();
        prepare();
        m_matches = m_index.find(m_text);
        m_known = true;
    }
    if (m_known)
        keepAncestors();
    endResetModel();
    // After the reset, when the base class has no filtered rows to go over again.
    setRecursiveFilteringEnabled(false);
}

void TreeFilterModel::prepare()
{
    if (sourceModel() && !m_index.isBuilt())
        m_index.build(*sourceModel());
}

void TreeFilterModel::release()
{
    if (m_text.isEmpty())
        m_index.clear();
}

bool TreeFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (m_text.isEmpty())
        return true;
    if (!m_known)
        return holdsText(sourceModel()->index(sourceRow, 0, sourceParent));
    // The base class asks row by row, and below every row it turned down again: one look-up of
    // the parent answers for all its children.
    if (!m_lastParentKnown || sourceParent != m_lastParent) {
        m_lastParent = sourceParent;
        m_lastPlace = m_placeOf.value(sourceParent, -1);
        m_lastParentKnown = true;
    }
    if (m_lastPlace < 0)
        return false;
    const auto first = m_keptRows.cbegin() + m_keptStart.at(m_lastPlace);
    const auto last = m_keptRows.cbegin() + m_keptStart.at(m_lastPlace + 1);
    return std::binary_search(first, last, sourceRow);
}

Qt::ItemFlags TreeFilterModel::flags(const QModelIndex &index) const
{
    if (!m_known || !index.isValid())
        return QSortFilterProxyModel::flags(index);
    const QModelIndex source = mapToSource(index);
    Qt::ItemFlags f = sourceModel()->flags(source);
    if (index != m_lastFlagged) {
        m_lastFlagged = index;
        m_lastFlaggedIsBranch = m_placeOf.contains(source);
    }
    if (!m_lastFlaggedIsBranch)
        f |= Qt::ItemNeverHasChildren;
    return f;
}

QModelIndex TreeFilterModel::firstMatch() const
{
    if (m_text.isEmpty())
        return QModelIndex();
    // Depth first over the shown rows, as the view lists them.
    QList<QModelIndex> pending{QModelIndex()};
    while (!pending.isEmpty()) {
        const QModelIndex parent = pending.takeLast();
        if (parent.isValid() && holdsText(mapToSource(parent)))
            return parent;
        for (int row = rowCount(parent) - 1; row >= 0; --row)
            pending.append(index(row, 0, parent));
    }
    return QModelIndex();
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

void TreeFilterModel::keepAncestors()
{
    m_lastParentKnown = false;
    m_lastFlagged = QModelIndex();
    m_placeOf.clear();
    m_keptStart.clear();
    m_keptRows.clear();
    if (m_matches.isEmpty())
        return;
    // Marks per node of the index, never a look-up by index: matches, then the way up from each.
    // Siblings share their ancestors: the walk up stops at the first one already marked.
    enum : quint8 { Kept = 1, Branch = 2 };
    const int nodes = m_index.size();
    QList<quint8> mark(nodes, 0);
    for (const int match : std::as_const(m_matches)) {
        mark[match] |= Kept;
        for (int up = m_index.parent(match); up >= 0 && !(mark.at(up) & Branch); up = m_index.parent(up))
            mark[up] |= Kept | Branch;
    }
    // Place 0 is the top level; every branch gets the next one, in node order.
    QList<int> placeOfNode(nodes, -1);
    QList<int> branches;
    for (int node = 0; node < nodes; ++node) {
        if (mark.at(node) & Branch) {
            placeOfNode[node] = int(branches.size()) + 1;
            branches.append(node);
        }
    }
    // The kept rows of each place, counted and then laid out side by side. Depth first, a
    // parent's children come in row order.
    m_keptStart.fill(0, branches.size() + 2);
    const auto placeOfParent = [&](int node) {
        const int up = m_index.parent(node);
        return up < 0 ? 0 : placeOfNode.at(up);
    };
    for (int node = 0; node < nodes; ++node) {
        if (mark.at(node) & Kept)
            ++m_keptStart[placeOfParent(node) + 1];
    }
    for (qsizetype i = 1; i < m_keptStart.size(); ++i)
        m_keptStart[i] += m_keptStart.at(i - 1);
    m_keptRows.resize(m_keptStart.last());
    QList<int> next = m_keptStart;
    for (int node = 0; node < nodes; ++node) {
        if (mark.at(node) & Kept)
            m_keptRows[next[placeOfParent(node)]++] = m_index.index(node).row();
    }
    m_placeOf.reserve(branches.size() + 1);
    m_placeOf.insert(QModelIndex(), 0);
    for (const int node : std::as_const(branches))
        m_placeOf.insert(m_index.index(node), placeOfNode.at(node));
}

void TreeFilterModel::forgetMatches()
{
    m_known = false;
    m_lastParentKnown = false;
    m_lastFlagged = QModelIndex();
    m_matches.clear();
    m_placeOf.clear();
    m_keptStart.clear();
    m_keptRows.clear();
}

} // namespace ksbcc
