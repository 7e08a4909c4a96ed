#pragma once

#include <QAbstractTableModel>
#include <QStringList>

namespace ksbcc {

class ConnectionRecords;
class ServerTreeModel;

// The connection report: one row per server of the tree, with what its latest query came back
// with. Display texts for the window and the copy; the sort role gives numbers and times that
// sort as such.
class ConnectionReportModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { ServerColumn, AddressColumn, StateColumn, ReasonColumn, RoundTripColumn, LastAnswerColumn,
                  CamerasColumn, ColumnCount };
    static constexpr int SortRole = Qt::UserRole + 1;

    ConnectionReportModel(const ServerTreeModel &tree, const ConnectionRecords &records, QObject *parent = nullptr);

    QString keyAt(int row) const { return m_keys.value(row); }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    void scheduleReload();
    void reload();
    void recordChanged(const QString &key);

    const ServerTreeModel &m_tree;
    const ConnectionRecords &m_records;
    QStringList m_keys;
    bool m_reloadPending = false;
};

// The model's rows as plain text, as shown (headers first, one line per row, columns apart by TAB).
QString plainTextTable(const QAbstractItemModel &model);

// "45 s ago", "12 min ago", "3 h ago", "2 days ago".
QString agoText(qint64 seconds);

} // namespace ksbcc
