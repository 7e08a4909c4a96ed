/*
 * Shows one combo box per event type, starting from the stored severities, and saves the
 * operator's choice when OK is pressed. Each box's item index is a Severity value: chosen() reads
 * the boxes, showSeverities() sets them, and Restore Defaults shows a default-constructed
 * EventSeverities without saving it. accept() closes the dialog only after store() succeeds;
 * otherwise it warns and leaves the choices as they are.
 */
#include "events/ui/SeverityDialog.h"

#include "support/Translate.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ksbcc {

SeverityDialog::SeverityDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("SeverityDialog"));
    setWindowTitle(Translate(QStringLiteral("Event severities")));
    auto *form = new QFormLayout;
    for (int i = 0; i < kEventTypeCount; ++i) {
        const EventType type = EventType(i);
        auto *choice = new QComboBox(this);
        // Each box is named after its type, so every type's box has its own object name.
        choice->setObjectName(QStringLiteral("severity_") + eventTypeName(type));
        // In the order of Severity.
        choice->addItem(Translate(QStringLiteral("Alarm")));
        choice->addItem(Translate(QStringLiteral("Information")));
        choice->addItem(Translate(QStringLiteral("Ignore")));
        form->addRow(eventTypeTitle(type), choice);
        // Entry i of m_choices belongs to EventType(i); chosen() and showSeverities() both index
        // by that.
        m_choices << choice;
    }
    auto *rows = new QWidget;
    rows->setLayout(form);
    auto *scroll = new QScrollArea(this);
    scroll->setWidget(rows);
    // Lets the rows widget take the scroll area's width; when the list is taller than the window
    // it scrolls.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);

    auto *note = new QLabel(Translate(QStringLiteral("Alarms raise a notification and wait for acknowledgement; ignored events are not kept.")), this);
    note->setWordWrap(true);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::RestoreDefaults, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &SeverityDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &SeverityDialog::reject);
    connect(buttons->button(QDialogButtonBox::RestoreDefaults), &QPushButton::clicked, this,
            [this] { showSeverities(EventSeverities()); });

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(note);
    layout->addWidget(scroll, 1);
    layout->addWidget(buttons);
    // The height is fixed at 560 and the width is the hint plus 40.
    resize(sizeHint().width() + 40, 560);
    showSeverities(EventSeverities::fromSettings());
}

EventSeverities SeverityDialog::chosen() const
{
    EventSeverities severities;
    for (int i = 0; i < kEventTypeCount; ++i)
        severities.set(EventType(i), Severity(qBound(0, m_choices.at(i)->currentIndex(), 2)));
    return severities;
}

void SeverityDialog::showSeverities(const EventSeverities &severities)
{
    for (int i = 0; i < kEventTypeCount; ++i)
        m_choices.at(i)->setCurrentIndex(int(severities.of(EventType(i))));
}

void SeverityDialog::accept()
{
    // On failure the dialog stays open with the operator's choices intact.
    if (!chosen().store()) {
        QMessageBox::warning(this, windowTitle(), Translate(QStringLiteral("The severities could not be saved in the settings.")));
        return;
    }
    QDialog::accept();
}

} // namespace ksbcc
