#pragma once

#include <QSortFilterProxyModel>

namespace ksbcc {

// The tree as the find field shows it: only the nodes whose text holds the typed text (any case)
// and their ancestors. Rows keep the model's order; keys come through ServerTreeModel::KeyRole.
class TreeFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit TreeFilterModel(QObject *parent = nullptr);

    void setFilterText(const QString &text);
    QString filterText() const { return m_text; }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    QString m_text;
};

} // namespace ksbcc
