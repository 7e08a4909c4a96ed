#include "servers/TreePlaceKeeper.h"

#include "servers/ServerTreeModel.h"

#include <QTimer>

#include <utility>

namespace ksbcc {

TreePlaceKeeper::TreePlaceKeeper(ServerTreeModel &model, QObject *parent)
    : QObject(parent)
    , m_model(model)
{
    connect(&model, &QAbstractItemModel::modelAboutToBeReset, this, &TreePlaceKeeper::remember);
    connect(&model, &QAbstractItemModel::modelReset, this, [this] { m_pending = m_model.droppedExpansion(); });
    // Rows that came while the dropped tree was still being read are looked at once it is.
    m_waitForFlags.setInterval(5);
    connect(&m_waitForFlags, &QTimer::timeout, this, [this] {
        if (takeFlagsIfRead())
            noteArrived(std::exchange(m_unchecked, {}));
    });
    connect(&model, &QAbstractItemModel::rowsInserted, this, &TreePlaceKeeper::noteInserted);
    // The operator chose another node before the old one came back: that choice stands.
    connect(&model, &ServerTreeModel::selectedKeyChanged, this, [this](const QString &key) {
        if (!key.isEmpty())
            m_selected.clear();
    });
}

void TreePlaceKeeper::remember()
{
    // The flags come with the dropped tree, read off this thread (a fleet's tree is a hundred
    // thousand nodes); they are taken when the first node comes back.
    m_expanded.clear();
    m_pending = {};
    m_unchecked.clear();
    m_waitForFlags.stop();
    m_due.clear();
    m_selected = m_model.selectedKey();
}

bool TreePlaceKeeper::takeFlagsIfRead()
{
    if (m_pending.valid()) {
        if (m_pending.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            return false;
        m_expanded = m_pending.get();
        m_pending = {};
    }
    m_waitForFlags.stop();
    return true;
}

void TreePlaceKeeper::noteInserted(const QModelIndex &parent, int first, int last)
{
    QStringList keys;
    for (int row = first; row <= last; ++row)
        keys.append(m_model.keyForIndex(m_model.index(row, 0, parent)));
    if (takeFlagsIfRead()) {
        // Rows that came while the flags were being read go first, in the order they came.
        noteArrived(std::exchange(m_unchecked, {}) + keys);
        return;
    }
    m_unchecked.append(keys);
    m_waitForFlags.start();
}

void TreePlaceKeeper::noteArrived(const QStringList &rowKeys)
{
    bool due = !m_selected.isEmpty();
    if (m_expanded.isEmpty() && !due)
        return;
    const auto take = [this, &due](const QString &key, bool expanded) {
        m_due.append({key, expanded});
        due = true;
    };
    if (m_expanded.size() <= kLookUpEach) {
        // A handful of nodes opened or closed by hand: each is looked up, the fleet's branches
        // are not walked as they come.
        for (auto it = m_expanded.begin(); it != m_expanded.end();) {
            if (m_model.contains(it.key())) {
                take(it.key(), it.value());
                it = m_expanded.erase(it);
            } else {
                ++it;
            }
        }
    } else {
        // A row may come with its branch below it.
        for (const QString &key : rowKeys) {
            m_model.visitBranch(key, [this, &take](const QString &k) {
                const auto flag = m_expanded.constFind(k);
                if (flag != m_expanded.cend()) {
                    take(k, *flag);
                    m_expanded.erase(flag);
                }
            });
        }
    }
    // Builders add a node and then set its flag: the remembered one goes on top afterwards.
    if (due && !m_scheduled) {
        m_scheduled = true;
        QTimer::singleShot(0, this, &TreePlaceKeeper::restoreNow);
    }
}

void TreePlaceKeeper::restoreNow()
{
    m_scheduled = false;
    bool any = false;
    for (const auto &[key, expanded] : std::as_const(m_due)) {
        if (m_model.contains(key)) {
            m_model.setExpanded(key, expanded);
            any = true;
        } else {
            m_expanded.insert(key, expanded); // gone again before its turn: kept for its return
        }
    }
    m_due.clear();
    if (!m_selected.isEmpty() && m_model.contains(m_selected) && m_model.selectedKey().isEmpty()) {
        m_restoring = true;
        m_model.setSelectedKey(m_selected); // clears m_selected through the signal
        m_restoring = false;
        any = true;
    }
    if (any)
        emit restored();
}

} // namespace ksbcc
