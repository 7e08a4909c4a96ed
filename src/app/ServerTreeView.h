#pragma once

#include <QTreeView>

namespace ksbcc {

class ServerTreeModel;

// The tree `Servers`: a view that keeps the model's expanded flags and selected key in step with
// what the operator sees, both ways.
class ServerTreeView : public QTreeView
{
    Q_OBJECT
public:
    explicit ServerTreeView(ServerTreeModel *model, QWidget *parent = nullptr);

    ServerTreeModel *serverModel() const { return m_model; }

private:
    void applyExpanded(const QModelIndex &parent);

    ServerTreeModel *m_model;
    bool m_syncing = false;
};

} // namespace ksbcc
