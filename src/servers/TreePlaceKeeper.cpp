#include "servers/TreePlaceKeeper.h"

#include "servers/ServerTreeModel.h"

#include <QTimer>

namespace ksbcc {

TreePlaceKeeper::TreePlaceKeeper(ServerTreeModel &model, QObject *parent)
    : QObject(parent)
    , m_model(model)
{
    connect(&model, &QAbstractItemModel::modelAboutToBeReset, this, &TreePlaceKeeper::remember);
    connect(&model, &QAbstractItemModel::rowsInserted, this, &TreePlaceKeeper::noteInserted);
    // The operator chose another node before the old one came back: that choice stands.
    connect(&model, &ServerTreeModel::selectedKeyChanged, this, [this](const QString &key) {
        if (!key.isEmpty())
            m_selected.clear();
    });
}

void TreePlaceKeeper::remember()
{
    m_expanded.clear();
    m_due.clear();
    const QStringList keys = m_model.keysInIndexOrder();
    for (const QString &key : keys) {
        if (m_model.childCount(key) > 0)
            m_expanded.insert(key, m_model.expanded(key));
    }
    m_selected = m_model.selectedKey();
}

void TreePlaceKeeper::noteInserted(const QModelIndex &parent, int first, int last)
{
    bool due = !m_selected.isEmpty();
    if (m_expanded.isEmpty() && !due)
        return;
    // A row may come with its branch below it.
    for (int row = first; row <= last; ++row) {
        const QString key = m_model.keyForIndex(m_model.index(row, 0, parent));
        QStringList keys = m_model.descendantKeys(key);
        keys.prepend(key);
        for (const QString &k : std::as_const(keys)) {
            if (m_expanded.contains(k)) {
                m_due.insert(k);
                due = true;
            }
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
    for (const QString &key : std::as_const(m_due)) {
        if (m_model.contains(key)) {
            m_model.setExpanded(key, m_expanded.take(key));
            any = true;
        }
    }
    m_due.clear();
    if (!m_selected.isEmpty() && m_model.contains(m_selected) && m_model.selectedKey().isEmpty()) {
        m_model.setSelectedKey(m_selected); // clears m_selected through the signal
        any = true;
    }
    if (any)
        emit restored();
}

} // namespace ksbcc
