#pragma once

#include "servers/TreeSearchIndex.h"

#include <QHash>
#include <QList>
#include <QModelIndex>
#include <QSortFilterProxyModel>

namespace ksbcc {

// The tree as the find field shows it: only the nodes whose text holds the typed text (any case)
// and their ancestors. Rows keep the model's order; keys come through ServerTreeModel::KeyRole.
//
// A keystroke searches a folded copy of every node's text (TreeSearchIndex), made on the first
// keystroke after the tree changed; one that appends to the text only looks again at the nodes
// the last text found. Any change of the tree's rows or texts drops the copy and the result. While
// the result is known, a row is let through by the kept rows of its parent, found by one look-up
// per parent, so showing the filtered tree costs what the shown rows cost, not another walk of
// the whole tree. A match that arrives below hidden nodes brings them along.
class TreeFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit TreeFilterModel(QObject *parent = nullptr);

    void setSourceModel(QAbstractItemModel *source) override;
    void setFilterText(const QString &text);
    QString filterText() const { return m_text; }
    // Makes the copy of the tree's texts the search reads ahead of the first keystroke (when
    // the find field opens), or drops it while no text is set (when the field closes).
    void prepare();
    void release();
    // While the result is known, a shown node without shown children says it has none for
    // good: a view then neither asks for its children nor keeps it as a branch to open, and
    // expandAll() opens exactly the branches that lead to a match. Once the tree has changed
    // since the text was set, every node may have children again.
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // The first shown node, top to bottom, whose own text matches (not one only kept for a match
    // below it); invalid when nothing matches or no text is set.
    QModelIndex firstMatch() const;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    bool holdsText(const QModelIndex &sourceIndex) const;
    void collectMatches(const QModelIndex &sourceIndex, QList<QModelIndex> &out) const;
    void showArrivedMatches(const QModelIndex &sourceParent, int first, int last);
    void keepAncestors();
    void forgetMatches();

    QString m_text;
    TreeSearchIndex m_index;
    // Valid while m_known, that is until the source changes: the matches of m_text (nodes of
    // m_index); the nodes with shown children, each with a place in m_keptRows; the rows kept
    // below each of them, in order, from m_keptStart[place] to m_keptStart[place + 1]. The top
    // level has its place under the invalid index.
    QList<int> m_matches;
    QHash<QModelIndex, int> m_placeOf;
    QList<int> m_keptStart;
    QList<int> m_keptRows;
    mutable QModelIndex m_lastParent;
    mutable int m_lastPlace = -1;
    mutable bool m_lastParentKnown = false;
    mutable QModelIndex m_lastFlagged; // a view asks for one row's flags several times in a row
    mutable bool m_lastFlaggedIsBranch = false;
    bool m_known = false;
};

} // namespace ksbcc
