#pragma once

#include <QTreeView>

class QTimer;

namespace ksbcc {

class ServerTreeModel;
class TreeFilterModel;

// The tree `Servers`: a view that keeps the model's expanded flags and selected key in step with
// what the operator sees, both ways. While a find text is set the view shows the filtered tree
// (every match open to view); the model's expanded flags are left alone meanwhile and come back
// when the text is cleared. Without a find text the view shows the model itself.
class ServerTreeView : public QTreeView
{
    Q_OBJECT
public:
    explicit ServerTreeView(ServerTreeModel *model, QWidget *parent = nullptr);

    ServerTreeModel *serverModel() const { return m_model; }

    void setFilterText(const QString &text);
    QString filterText() const;
    bool isFiltering() const;
    // The view's index of a model node ("" or hidden: invalid), and the key of a view index.
    QModelIndex viewIndex(const QString &key) const;
    QString keyAt(const QModelIndex &viewIndex) const;
    // A name editor is open: the keys are the editor's until it closes.
    bool isEditing() const { return state() == EditingState; }

private:
    void connectSelection();
    void applyExpanded(const QModelIndex &parent);
    void showSelectedKey();

    ServerTreeModel *m_model;
    TreeFilterModel *m_filter;
    QTimer *m_expandAll;
    bool m_syncing = false;
};

} // namespace ksbcc
