#pragma once

#include <QDialog>

class QSortFilterProxyModel;
class QTableView;

namespace ksbcc {

class ConnectionRecords;
class ConnectionReportModel;
class ServerTreeModel;

// Help -> "Connection report...": every server with its latest state, reason, round trip and
// last answer, sortable by any column; "Copy" puts the table as shown on the clipboard as plain
// text (for a support ticket). Not modal: it follows the refresh and the health poll while open.
class ConnectionReport : public QDialog
{
    Q_OBJECT
public:
    ConnectionReport(const ServerTreeModel &tree, const ConnectionRecords &records, QWidget *parent = nullptr);

    QTableView *table() const { return m_table; }
    QString plainText() const;
    void copyToClipboard() const;

private:
    ConnectionReportModel *m_model;
    QSortFilterProxyModel *m_sorted;
    QTableView *m_table;
};

} // namespace ksbcc
