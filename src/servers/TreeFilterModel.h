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
// that result, so the next keystroke scans afresh.
class TreeFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit TreeFilterModel(QObject *parent = nullptr);

    void setSourceModel(QAbstractItemModel *source) override;
    void setFilterText(const QString &text);
    QString filterText() const { return m_text; }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    bool holdsText(const QModelIndex &sourceIndex) const;
    void scanAll(const QModelIndex &parent);
    void narrow();
    void forgetMatches();

    QString m_text;
    // Matches of m_text while m_known; valid only until the source changes.
    QList<QModelIndex> m_matchList;
    QSet<QModelIndex> m_matches;
    bool m_known = false;
};

} // namespace ksbcc
