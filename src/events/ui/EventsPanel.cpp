/*
 * Builds the events pane: a filter field and a kind choice feed applyFilter(), which turns them
 * into an EventFilter for the list model, while buttons, keys and the list's context menu
 * acknowledge, copy, export and open the severity dialog. Acknowledging sends to the journal only
 * ids the model counts as open alarms. Going to an event selects its node in the server tree. Copy
 * and export both write CSV: the copy reads the selected events back from the journal, the export
 * takes every row the model holds.
 */
#include "events/ui/EventsPanel.h"

#include "events/EventJournal.h"
#include "events/EventListModel.h"
#include "events/EventNode.h"
#include "events/ui/SeverityDialog.h"
#include "servers/ServerTreeModel.h"
#include "servers/ui/Shell.h"
#include "support/Translate.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QSaveFile>
#include <QTreeView>
#include <QTimer>
#include <QToolButton>
#include <QSet>
#include <QVBoxLayout>

namespace ksbcc {

namespace {

// "Alarms", "Open alarms", then one entry per kind.
struct KindChoice {
    const char *title;
    int kind; // -1: every kind
    // Only alarms.
    bool alarms;
    // Only unacknowledged alarms, used together with alarms.
    bool open;
};
// Order must match the combo box entries, since applyFilter picks a choice by index.
const KindChoice kChoices[] = {
    {"All events", -1, false, false},
    {"Alarms", -1, true, false},
    {"Unacknowledged alarms", -1, true, true},
    {"Servers answering", int(EventKind::Server), false, false},
    {"Inputs", int(EventKind::Input), false, false},
    {"Outputs", int(EventKind::Output), false, false},
    {"Alert engine", int(EventKind::Engine), false, false},
    {"Power", int(EventKind::Power), false, false},
    {"Cameras", int(EventKind::Camera), false, false},
    {"Alerts", int(EventKind::Alert), false, false},
    {"Names", int(EventKind::Name), false, false},
    {"Versions", int(EventKind::Version), false, false},
    {"Administrator permission", int(EventKind::Admin), false, false},
    {"Pictures", int(EventKind::Picture), false, false},
    {"Commands", int(EventKind::Command), false, false},
};

QString csvField(const QString &text)
{
    // Quoted only when a comma, a quote or a line break would split the field; inner quotes are
    // doubled, e.g. say "hi", x becomes "say ""hi"", x".
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') && !text.contains(u'\r'))
        return text;
    return u'"' + QString(text).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

QString csvLine(const QStringList &fields)
{
    QStringList quoted;
    for (const QString &f : fields)
        quoted << csvField(f);
    // Every line, the header included, ends in CRLF.
    return quoted.join(u',') + QStringLiteral("\r\n");
}

} // namespace

EventsPanel::EventsPanel(Shell &shell, EventJournal &journal, EventListModel &model, QWidget *parent)
    : QWidget(parent), m_shell(shell), m_journal(journal), m_model(model)
{
    setObjectName(QStringLiteral("eventsPanel"));
    m_filter = new QLineEdit(this);
    m_filter->setObjectName(QStringLiteral("eventsFilter"));
    m_filter->setPlaceholderText(Translate(QStringLiteral("Filter")));
    m_filter->setClearButtonEnabled(true);
    m_kind = new QComboBox(this);
    m_kind->setObjectName(QStringLiteral("eventsKind"));
    // Only the shown title is translated; the entry's index still maps to kChoices.
    for (const KindChoice &c : kChoices)
        m_kind->addItem(Translate(QString::fromLatin1(c.title)));

    const auto button = [this](const QString &text, const QString &name) {
        auto *b = new QToolButton(this);
        b->setObjectName(name);
        b->setText(Translate(text));
        b->setAutoRaise(true);
        return b;
    };
    QToolButton *acknowledge = button(QStringLiteral("Acknowledge"), QStringLiteral("acknowledgeButton"));
    QToolButton *acknowledgeEvery = button(QStringLiteral("Acknowledge all"), QStringLiteral("acknowledgeAllButton"));
    QToolButton *exportButton = button(QStringLiteral("Export..."), QStringLiteral("exportButton"));
    QToolButton *severities = button(QStringLiteral("Severities..."), QStringLiteral("severitiesButton"));
    severities->setToolTip(Translate(QStringLiteral("Which events are alarms, which are information and which are ignored")));

    m_view = new QTreeView(this);
    m_view->setObjectName(QStringLiteral("eventsView"));
    m_view->setModel(&m_model);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setWordWrap(false);
    // Every row is one line high: the view never asks the rows it does not show for their size.
    m_view->setUniformRowHeights(true);
    m_view->setAllColumnsShowFocus(true);
    // Enter goes to the event; a burst opens with its arrow, the arrow keys or a double-click.
    m_view->setExpandsOnDoubleClick(false);
    m_view->header()->setStretchLastSection(true);
    m_view->header()->setSectionResizeMode(QHeaderView::Interactive);
    // Widths are whole multiples of a digit's width so they follow the font.
    const int digit = m_view->fontMetrics().horizontalAdvance(u'0');
    // An open alarm's time is bold, and a burst's rows stand one step in.
    QFont bold = m_view->font();
    bold.setBold(true);
    // The widest bold time plus two indentation steps and one digit of margin.
    m_view->setColumnWidth(EventListModel::TimeColumn,
                           QFontMetrics(bold).horizontalAdvance(QStringLiteral("0000-00-00 00:00:00")) + 2 * m_view->indentation() + digit);
    m_view->setColumnWidth(EventListModel::ServerColumn, 18 * digit);
    m_view->setColumnWidth(EventListModel::EventColumn, 32 * digit);

    auto *top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(m_filter, 1);
    top->addWidget(m_kind);
    top->addWidget(acknowledge);
    top->addWidget(acknowledgeEvery);
    top->addWidget(exportButton);
    top->addWidget(severities);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addLayout(top);
    layout->addWidget(m_view, 1);

    // Keys work where the list has the focus; the context menu offers the same.
    const auto action = [this](const QString &text, const QKeySequence &keys, auto slot) {
        auto *a = new QAction(Translate(text), m_view);
        a->setShortcut(keys);
        // Return and Space act only while the list or a child has focus, not while typing in the
        // filter field.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(a, &QAction::triggered, this, slot);
        m_view->addAction(a);
        return a;
    };
    action(QStringLiteral("Go to"), QKeySequence(Qt::Key_Return), [this] { goToEvent(m_view->currentIndex()); });
    action(QStringLiteral("Acknowledge"), QKeySequence(Qt::Key_Space), &EventsPanel::acknowledgeSelected);
    action(QStringLiteral("Acknowledge all"), QKeySequence(Qt::CTRL | Qt::Key_Space), &EventsPanel::acknowledgeAll);
    action(QStringLiteral("Copy"), QKeySequence::Copy, [this] { QApplication::clipboard()->setText(selectedCsv()); });
    action(QStringLiteral("Export..."), QKeySequence(), &EventsPanel::chooseExportFile);
    // The actions added to the view become its context menu.
    m_view->setContextMenuPolicy(Qt::ActionsContextMenu);

    connect(acknowledge, &QToolButton::clicked, this, &EventsPanel::acknowledgeSelected);
    connect(acknowledgeEvery, &QToolButton::clicked, this, &EventsPanel::acknowledgeAll);
    connect(exportButton, &QToolButton::clicked, this, &EventsPanel::chooseExportFile);
    connect(severities, &QToolButton::clicked, this, &EventsPanel::chooseSeverities);
    connect(m_view, &QTreeView::doubleClicked, this, &EventsPanel::goToEvent);
    // Typing filters once the operator pauses: each change reads the journal.
    m_filterLater = new QTimer(this);
    m_filterLater->setSingleShot(true);
    m_filterLater->setInterval(250);
    connect(m_filterLater, &QTimer::timeout, this, &EventsPanel::applyFilter);
    // Each keystroke restarts the 250 ms timer, so applyFilter runs once typing pauses.
    connect(m_filter, &QLineEdit::textChanged, m_filterLater, qOverload<>(&QTimer::start));
    // A kind choice applies at once; applyFilter stops any pending timer first.
    connect(m_kind, &QComboBox::currentIndexChanged, this, &EventsPanel::applyFilter);
}

void EventsPanel::applyFilter()
{
    // Stopped so a timeout still pending does not read the journal again for the same filter.
    m_filterLater->stop();
    EventFilter filter;
    filter.text = m_filter->text().trimmed();
    // Clamped since currentIndex is -1 when nothing is chosen.
    const KindChoice &c = kChoices[qBound(0, m_kind->currentIndex(), int(std::size(kChoices)) - 1)];
    if (c.kind >= 0)
        filter.kinds = {EventKind(c.kind)};
    filter.alarmsOnly = c.alarms;
    filter.unacknowledgedOnly = c.open;
    m_model.setFilter(filter);
}

QList<qint64> EventsPanel::selectedIds() const
{
    // One index per selected row, in selection order rather than display order.
    QModelIndexList rows = m_view->selectionModel()->selectedRows();
    // In the order shown: a burst's events after its row, each event once.
    std::sort(rows.begin(), rows.end(), [](const QModelIndex &a, const QModelIndex &b) {
        const int topA = a.parent().isValid() ? a.parent().row() : a.row();
        const int topB = b.parent().isValid() ? b.parent().row() : b.row();
        if (topA != topB)
            return topA < topB;
        // Example: top row 3 sorts as (3, -1) and its child 1 as (3, 1), so a burst row comes
        // before its own events.
        return (a.parent().isValid() ? a.row() : -1) < (b.parent().isValid() ? b.row() : -1);
    });
    QList<qint64> ids;
    // A burst row and one of its events can both be selected; seen keeps each id once.
    QSet<qint64> seen;
    for (const QModelIndex &index : std::as_const(rows)) {
        const QList<qint64> behind = m_model.idsAt(index);
        for (const qint64 id : behind) {
            if (!seen.contains(id)) {
                seen.insert(id);
                ids << id;
            }
        }
    }
    return ids;
}

void EventsPanel::acknowledgeSelected()
{
    QList<qint64> ids;
    const QList<qint64> selected = selectedIds();
    for (const qint64 id : selected) {
        // Only ids the model holds as open alarms are sent; any other selected id is dropped.
        if (m_model.openAlarms().contains(id))
            ids << id;
    }
    if (!ids.isEmpty())
        m_journal.acknowledge(ids);
}

void EventsPanel::acknowledgeAll()
{
    // Nothing is sent when the model shows no open alarm.
    if (!m_model.openAlarms().isEmpty())
        m_journal.acknowledgeAll();
}

void EventsPanel::goToEvent(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    // A burst row stands for several events, so it opens or closes instead of going anywhere.
    if (m_model.isGroup(index)) {
        const QModelIndex first = index.siblingAtColumn(0);
        m_view->setExpanded(first, !m_view->isExpanded(first));
        return;
    }
    const Event e = m_model.eventAt(index);
    ServerTreeModel &tree = m_shell.serverModel();
    const QString key = nodeForEvent(tree, e);
    // An event with no node in the tree leaves the tree's selection as it was.
    if (key.isEmpty())
        return;
    tree.setSelectedKey(key);
    // A camera opens as a double-click on its node would open it.
    if (key.startsWith(QLatin1String("CAM")))
        m_shell.HitDoubleClick();
}

QString EventsPanel::selectedCsv() const
{
    QString text = csvLine(EventListModel::csvHeader());
    const QList<qint64> ids = selectedIds();
    // Read back from the journal by id rather than taken from the model's rows.
    const QList<Event> events = m_journal.reader().byIds(ids);
    for (Event e : events) {
        // Acknowledged here may not have reached the journal yet.
        if (e.isAlarm() && !m_model.openAlarms().contains(e.id))
            e.acknowledged = true;
        text += csvLine(EventListModel::csvFields(e));
    }
    return text;
}

bool EventsPanel::exportCsv(const QString &path, QString *error) const
{
    // QSaveFile writes to a temporary file and replaces path only on commit(), so a failed export
    // leaves any earlier file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return false;
    }
    file.write(csvLine(EventListModel::csvHeader()).toUtf8());
    // Every event the model holds, eventCount() rows, not only the selection.
    for (int row = 0; row < m_model.eventCount(); ++row)
        file.write(csvLine(EventListModel::csvFields(m_model.eventAt(row))).toUtf8());
    if (!file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

void EventsPanel::chooseSeverities()
{
    // On the heap: should the main window close while the dialog runs, it takes the dialog along.
    QPointer<SeverityDialog> dialog = new SeverityDialog(m_shell.mainWindow());
    dialog->exec();
    // If the dialog went with its parent, the QPointer is null and delete does nothing.
    delete dialog;
}

void EventsPanel::chooseExportFile()
{
    const QString path = QFileDialog::getSaveFileName(m_shell.mainWindow(), Translate(QStringLiteral("Export events")),
                                                      QStringLiteral("events.csv"),
                                                      Translate(QStringLiteral("CSV files (*.csv)")));
    // Empty when the operator cancels the file dialog.
    if (path.isEmpty())
        return;
    QString error;
    if (!exportCsv(path, &error))
        QMessageBox::warning(m_shell.mainWindow(), Translate(QStringLiteral("Export events")),
                             Translate(QStringLiteral("The events could not be written:")) + u' ' + error);
}

} // namespace ksbcc
