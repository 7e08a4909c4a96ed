#pragma once

#include <QElapsedTimer>
#include <QPersistentModelIndex>
#include <QTreeView>

#include <functional>

class QTimer;

namespace ksbcc {

class ServerTreeModel;
class TreeFilterModel;
class TreePlaceKeeper;

// The tree `Servers`: a view that keeps the model's expanded flags and selected key in step with
// what the operator sees, both ways. While a find text is set the view shows the filtered tree
// (every match open to view); the model's expanded flags are left alone meanwhile and come back
// when the text is cleared. Without a find text the view shows the model itself. Across a
// rebuild of the tree it keeps the operator's place: expanded branches, the selected node and
// the node at the top of the view.
class ServerTreeView : public QTreeView
{
    Q_OBJECT
public:
    explicit ServerTreeView(ServerTreeModel *model, QWidget *parent = nullptr);

    ServerTreeModel *serverModel() const { return m_model; }

    void setFilterText(const QString &text);
    QString filterText() const;
    bool isFiltering() const;
    // Takes the focus on the first node that matches the find text (the tree's own current node
    // when nothing is being found or nothing matches).
    void focusFirstMatch();
    // The find field opens or closes: the filter's copy of the texts is made before the first
    // keystroke, and dropped with the field.
    void prepareFind();
    void releaseFind();
    // The view's index of a model node ("" or hidden: invalid), and the key of a view index.
    QModelIndex viewIndex(const QString &key) const;
    QString keyAt(const QModelIndex &viewIndex) const;
    // A name editor is open: the keys are the editor's until it closes.
    bool isEditing() const { return state() == EditingState; }

    // Nodes for which a double-click acts (opens a window, sends a command) instead of opening
    // or closing their branch.
    void setDoubleClickActs(std::function<bool(const QString &key)> acts) { m_doubleClickActs = std::move(acts); }
    // Answered branches waiting to be opened: they open together, a few times a second.
    bool opensLater() const { return !m_toReopen.isEmpty(); }

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    void connectSelection();
    void applyExpanded(const QModelIndex &parent);
    void openFlagged(const QModelIndex &idx);
    void openMatches();
    void showSelectedKey();
    void rememberTop();
    void keepTop();
    void reopenWaiting();

    ServerTreeModel *m_model;
    TreeFilterModel *m_filter;
    QTimer *m_expandAll;
    TreePlaceKeeper *m_place;
    QTimer *m_keepTop;
    QPersistentModelIndex m_reopen; // closed while its first rows go in, opened after
    QList<QPersistentModelIndex> m_toReopen;
    QTimer *m_reopenLater;
    QElapsedTimer m_lastReopen;
    static constexpr qint64 kReopenMs = 150;
    QString m_topKey; // the node the operator had at the top before the last rebuild
    std::function<bool(const QString &)> m_doubleClickActs;
    bool m_syncing = false;
    bool m_takingFocus = false;
};

} // namespace ksbcc
