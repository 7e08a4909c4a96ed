#pragma once

#include <QWidget>

class QComboBox;
class QLineEdit;
class QTreeView;
class QTimer;

namespace ksbcc {

class EventJournal;
class EventListModel;
class Shell;

// The events panel: the journal's events, newest first, with a filter field and a kind filter.
// A burst of one type is one row that opens to its events. Open alarms stand out; they are acknowledged one, several or all at a time (Space, Ctrl+Space).
// Enter or a double-click selects the event's node in the tree and, for a camera, opens it.
// Copy (Ctrl+C) and Export give the selected or shown events as CSV. "Severities..." sets which
// types are alarms, information or ignored.
class EventsPanel : public QWidget
{
    Q_OBJECT
public:
    EventsPanel(Shell &shell, EventJournal &journal, EventListModel &model, QWidget *parent = nullptr);

    QTreeView *view() const { return m_view; }

    void acknowledgeSelected();
    void acknowledgeAll();
    // A single event's node in the tree (a burst's row opens or closes instead).
    void goToEvent(const QModelIndex &index);
    // The selected events as CSV lines (a header first), for the clipboard.
    QString selectedCsv() const;
    // Writes every event the panel shows to a CSV file; false (and the file left as it was)
    // when it cannot be written.
    bool exportCsv(const QString &path, QString *error) const;

private:
    void applyFilter();
    void chooseExportFile();
    // The severity of each type of event, from the "Severities..." button.
    void chooseSeverities();
    // The events of the selected rows (a burst's every one), newest first, each once.
    QList<qint64> selectedIds() const;

    Shell &m_shell;
    EventJournal &m_journal;
    EventListModel &m_model;
    QLineEdit *m_filter = nullptr;
    QComboBox *m_kind = nullptr;
    QTreeView *m_view = nullptr;
    QTimer *m_filterLater = nullptr;
};

} // namespace ksbcc
