#pragma once

#include "events/EventSeverities.h"

#include <QDialog>
#include <QList>

class QComboBox;

namespace ksbcc {

// "Event severities": for each type of event, alarm, information or ignore. OK writes them to
// the settings; events that happen from then on take them.
class SeverityDialog : public QDialog
{
    Q_OBJECT
public:
    explicit SeverityDialog(QWidget *parent = nullptr);

    // What the choices say now.
    EventSeverities chosen() const;
    void showSeverities(const EventSeverities &severities);

    void accept() override;

private:
    QList<QComboBox *> m_choices; // one per type, in the order of EventType
};

} // namespace ksbcc
