#pragma once

#include <QList>
#include <QModelIndex>
#include <QString>

class QAbstractItemModel;

namespace ksbcc {

// Every node's text of a tree, case folded once and laid end to end, with the node's index and
// its parent's place: a search reads one block of memory instead of visiting each node (in a
// tree of 200,000 nodes, asking every node for its text costs more than the search itself).
// Nodes are numbered depth first. The indexes stay valid only while the model keeps its rows
// and texts: the owner drops the index on any change.
class TreeSearchIndex
{
public:
    void build(const QAbstractItemModel &model);
    void clear();
    bool isBuilt() const { return m_built; }
    int size() const { return int(m_index.size()); }

    // The nodes whose text holds `text` in any case, as contains(text, Qt::CaseInsensitive) would
    // find them, in node order.
    QList<int> find(QStringView text) const;
    // Those of `nodes` whose text holds `text`, in the same order.
    QList<int> narrow(const QList<int> &nodes, QStringView text) const;

    const QModelIndex &index(int node) const { return m_index.at(node); }
    int parent(int node) const { return m_parent.at(node); } // -1 at the top level

    // The text with each character folded on its own, as a comparison in any case folds it.
    static QString fold(QStringView text);

private:
    QList<QModelIndex> m_index;
    QList<int> m_parent;
    QList<qsizetype> m_start; // where each node's text starts in m_text; one more at the end
    QString m_text;
    bool m_built = false;
};

} // namespace ksbcc
