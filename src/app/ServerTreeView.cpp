/*
 * Shows the server tree with no header and single selection, and lets nodes be dragged out but not
 * dropped in. By node key, it keeps the view's open branches and current node in step with the
 * model's expanded flags and selected key, in both directions. m_syncing is raised while the view
 * writes to the model, so the model's echo of that change is ignored instead of being written
 * back. After rows are added or the model resets, the view reopens the branches the model has
 * flagged.
 */
#include "app/ServerTreeView.h"

#include "servers/ServerTreeModel.h"

#include <QHeaderView>

namespace ksbcc {

ServerTreeView::ServerTreeView(ServerTreeModel *model, QWidget *parent)
    : QTreeView(parent)
    , m_model(model)
{
    setObjectName(QStringLiteral("Servers"));
    setModel(model);
    setHeaderHidden(true);
    setUniformRowHeights(true);
    setIconSize(QSize(16, 16));
    setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);

    // When the model changes a flag, the view follows; a key that is not in the tree is ignored.
    connect(model, &ServerTreeModel::expandedChanged, this, [this](const QString &key, bool expanded) {
        if (m_syncing)
            return;
        const QModelIndex idx = m_model->indexForKey(key);
        if (idx.isValid())
            setExpanded(idx, expanded);
    });
    // The guard stays up while the flag is written, so the expandedChanged that this write causes
    // returns at once.
    connect(this, &QTreeView::expanded, this, [this](const QModelIndex &idx) {
        m_syncing = true;
        m_model->setExpanded(m_model->keyForIndex(idx), true);
        m_syncing = false;
    });
    connect(this, &QTreeView::collapsed, this, [this](const QModelIndex &idx) {
        m_syncing = true;
        m_model->setExpanded(m_model->keyForIndex(idx), false);
        m_syncing = false;
    });
    // Nodes added with their flag already set (rebuilt branches) open as they appear.
    connect(model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &parent, int first, int last) {
        // Only the inserted rows themselves are checked here; their children are not walked.
        for (int row = first; row <= last; ++row) {
            const QModelIndex idx = m_model->index(row, 0, parent);
            if (m_model->expanded(m_model->keyForIndex(idx)))
                setExpanded(idx, true);
        }
    });
    // After a reset the whole tree is walked from the invisible root.
    connect(model, &QAbstractItemModel::modelReset, this, [this] { applyExpanded(QModelIndex()); });

    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex &current) {
        if (m_syncing)
            return;
        m_syncing = true;
        m_model->setSelectedKey(m_model->keyForIndex(current));
        m_syncing = false;
    });
    // A key with no node in the tree clears the selection instead of keeping a stale one.
    connect(model, &ServerTreeModel::selectedKeyChanged, this, [this](const QString &key) {
        if (m_syncing)
            return;
        m_syncing = true;
        const QModelIndex idx = m_model->indexForKey(key);
        if (idx.isValid())
            selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect);
        else
            selectionModel()->clearSelection();
        m_syncing = false;
    });
}

// Walks the tree depth first and visits the children of closed nodes too. For example, if A is
// unflagged and its child B is flagged, B is set open and A stays closed.
void ServerTreeView::applyExpanded(const QModelIndex &parent)
{
    const int rows = m_model->rowCount(parent);
    for (int row = 0; row < rows; ++row) {
        const QModelIndex idx = m_model->index(row, 0, parent);
        if (m_model->expanded(m_model->keyForIndex(idx)))
            setExpanded(idx, true);
        applyExpanded(idx);
    }
}

} // namespace ksbcc
