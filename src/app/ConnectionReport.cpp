/*
 * A non-modal table of every server's connection state, with ConnectionReportModel behind a sort
 * proxy. The view shows the proxy, so both the screen and plainText follow whatever sort the
 * operator picks. A five-second timer repaints the viewport so the relative times stay current.
 * The window deletes itself when closed.
 */
#include "app/ConnectionReport.h"

#include "servers/ConnectionReportModel.h"
#include "support/Translate.h"

#include <QClipboard>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace ksbcc {

ConnectionReport::ConnectionReport(const ServerTreeModel &tree, const ConnectionRecords &records, QWidget *parent)
    : QDialog(parent)
    , m_model(new ConnectionReportModel(tree, records, this))
    , m_sorted(new QSortFilterProxyModel(this))
    , m_table(new QTableView(this))
{
    setObjectName(QStringLiteral("connectionReport"));
    setWindowTitle(Translate(QStringLiteral("Connection report")));
    // Deleting on close is what lets the hook's QPointer turn null and build a fresh report next
    // time.
    setAttribute(Qt::WA_DeleteOnClose);

    m_sorted->setSourceModel(m_model);
    // Rows are ordered by the model's SortRole data, not by the text shown in the cells.
    m_sorted->setSortRole(ConnectionReportModel::SortRole);
    // The rows sort again whenever the records change while the window is open.
    m_sorted->setDynamicSortFilter(true);
    m_table->setObjectName(QStringLiteral("connectionTable"));
    m_table->setModel(m_sorted);
    m_table->setSortingEnabled(true);
    m_table->sortByColumn(ConnectionReportModel::StateColumn, Qt::AscendingOrder); // the silent ones first
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setWordWrap(false);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *copy = buttons->addButton(Translate(QStringLiteral("Copy")), QDialogButtonBox::ActionRole);
    copy->setObjectName(QStringLiteral("copyButton"));
    QPushButton *close = buttons->addButton(QDialogButtonBox::Close);
    close->setObjectName(QStringLiteral("closeButton"));
    connect(copy, &QPushButton::clicked, this, &ConnectionReport::copyToClipboard);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_table);
    layout->addWidget(buttons);

    // "12 s ago" grows old: the view is redrawn every few seconds while open.
    auto *tick = new QTimer(this);
    tick->setInterval(5000);
    // This only repaints; the model is not reset, so the selection and scroll position stay.
    connect(tick, &QTimer::timeout, m_table->viewport(), qOverload<>(&QWidget::update));
    tick->start();
    m_table->resizeColumnsToContents();
    // Each row is one line of text plus 8 px.
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 8);
    // Wide enough for every column as it stands, within reason.
    resize(qBound(600, m_table->horizontalHeader()->length() + 40, 1400), 420);
}

QString ConnectionReport::plainText() const
{
    // The text comes from the proxy, so copied rows keep the order shown on screen.
    return plainTextTable(*m_sorted);
}

void ConnectionReport::copyToClipboard() const
{
    QGuiApplication::clipboard()->setText(plainText());
}

} // namespace ksbcc
