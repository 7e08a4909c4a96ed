#pragma once

#include <QHash>
#include <QObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <future>

namespace ksbcc {

class ServerTreeModel;

// Keeps the operator's place in the server tree across a rebuild (every refresh clears the tree
// and builds it again, branch by branch as the servers answer): a node that comes back gets
// the expanded flag it had, and the selected node is selected again once it is back, unless
// something else has been selected meanwhile. The flags are put back after the builder has set
// its own, so the operator's choice wins over the defaults of a fresh tree.
class TreePlaceKeeper : public QObject
{
    Q_OBJECT
public:
    explicit TreePlaceKeeper(ServerTreeModel &model, QObject *parent = nullptr);

    // Puts back what is due at once instead of at the next turn of the event loop.
    void restoreNow();
    // Inside restoreNow(): a selection made now is the old one coming back.
    bool isRestoring() const { return m_restoring; }

signals:
    // Remembered nodes came back and got their flags (and perhaps the selection).
    void restored();

private:
    void remember();
    void noteInserted(const QModelIndex &parent, int first, int last);
    void noteArrived(const QStringList &rowKeys);
    bool takeFlagsIfRead();

    // Up to this many remembered flags are looked up one by one as rows come, more are found by
    // walking the rows' branches.
    static constexpr qsizetype kLookUpEach = 32;

    ServerTreeModel &m_model;
    QHash<QString, bool> m_expanded; // branch nodes still to come back, with their flag
    std::shared_future<QHash<QString, bool>> m_pending; // the same, while the dropped tree is read
    QStringList m_unchecked;                            // rows that came meanwhile
    QTimer m_waitForFlags;
    QList<QPair<QString, bool>> m_due; // came back, flag not yet put back
    QString m_selected;              // still to come back
    bool m_scheduled = false;
    bool m_restoring = false;
};

} // namespace ksbcc
