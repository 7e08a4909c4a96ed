#pragma once

#include <QList>
#include <QModelIndex>
#include <QSet>
#include <QSortFilterProxyModel>

namespace ksbcc {

// The tree as the find field shows it: only the nodes whose text holds the typed text (any case)
// and their ancestors. Rows keep the model's order; keys come through ServerTreeModel::KeyRole.
//
// A keystroke that appends to the text only looks again at the nodes the last text found; any
// other change of text scans the whole tree once. Any change of the tree's rows or texts drops
// that result, so the next keystroke scans afresh. While the result is known, a row is let
// through by one look-up of the nodes it keeps (matches and their ancestors), so showing the
// filtered tree costs what the shown rows cost, not another walk of the whole tree. A match
// that arrives below hidden nodes brings them along.
class TreeFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit TreeFilterModel(QObject *parent = nullptr);

    void setSourceModel(QAbstractItemModel *source) override;
    void setFilterText(const QString &text);
    QString filterText() const { return m_text; }
    // The shown nodes that have shown children (ancestors of matches), as this model's indexes:
    // what a view opens to bring every match in sight. Empty once the tree has changed since
    // the text was set (the view then opens every branch).
    QModelIndexList branchesToOpen() const;
    bool knowsMatches() const { return m_known; }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    bool holdsText(const QModelIndex &sourceIndex) const;
    void collectMatches(const QModelIndex &sourceIndex, QList<QModelIndex> &out) const;
    void scanAll();
    void showArrivedMatches(const QModelIndex &sourceParent, int first, int last);
    void narrow();
    void keepAncestors();
    void forgetMatches();

    QString m_text;
    // Matches of m_text; those with their ancestors; the ancestors alone. Valid while m_known,
    // that is until the source changes.
    QList<QModelIndex> m_matchList;
    QSet<QModelIndex> m_kept;
    QSet<QModelIndex> m_branches;
    mutable QModelIndex m_lastParent;
    mutable bool m_lastParentIsBranch = false;
    bool m_known = false;
};

} // namespace ksbcc
