/*
 * Builds a dialog that lists window set names as checkable items in locale-aware order, with a
 * seconds spin box limited to the TourPlan range. "Start tour" is enabled only while at least one
 * item is checked: updateOk runs once at the end of construction and again on every itemChanged,
 * including changes made through setChecked. chosenSets reads the checked names in list order, so
 * the sorted order is the order the tour plays.
 */
#include "video/ui/TourDialog.h"

#include "support/Translate.h"
#include "video/TourPlan.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace ksbcc {

TourDialog::TourDialog(const QStringList &setNames, const QStringList &checked, int seconds, QWidget *parent)
    : QDialog(parent)
    , m_sets(new QListWidget(this))
    , m_seconds(new QSpinBox(this))
{
    setObjectName(QStringLiteral("TourDialog"));
    setWindowTitle(Translate(QStringLiteral("Tour of window sets")));
    auto *label = new QLabel(Translate(QStringLiteral("Window sets shown in turn in this window:")), this);
    label->setBuddy(m_sets);
    m_sets->setObjectName(QStringLiteral("TourSets"));
    // Sorted here (the window-set menu keeps the file system's order).
    QStringList sorted = setNames;
    // localeAwareCompare orders by the user's locale rather than by code point. chosenSets walks
    // this same order, so it also fixes the order of the tour.
    std::sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) { return a.localeAwareCompare(b) < 0; });
    for (const QString &name : std::as_const(sorted)) {
        // Set names are file names: shown as they are.
        auto *item = new QListWidgetItem(name, m_sets);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        // A name in `checked` that is not in setNames matches no item, so it is dropped without
        // notice.
        item->setCheckState(checked.contains(name) ? Qt::Checked : Qt::Unchecked);
    }
    m_seconds->setObjectName(QStringLiteral("TourSeconds"));
    m_seconds->setRange(TourPlan::minimumSeconds, TourPlan::maximumSeconds);
    m_seconds->setSuffix(QStringLiteral(" s"));
    m_seconds->setValue(clampTourSeconds(seconds));

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    m_ok->setObjectName(QStringLiteral("ok"));
    m_ok->setText(Translate(QStringLiteral("Start tour")));
    buttons->button(QDialogButtonBox::Cancel)->setText(Translate(QStringLiteral("Cancel")));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // itemChanged also fires when a check box is toggled, so each check or uncheck re-evaluates
    // whether "Start tour" is enabled.
    connect(m_sets, &QListWidget::itemChanged, this, &TourDialog::updateOk);

    auto *form = new QFormLayout;
    form->addRow(Translate(QStringLiteral("Show each set for:")), m_seconds);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_sets, 1);
    layout->addLayout(form);
    layout->addWidget(buttons);
    // With no sets there is nothing to check, so "Start tour" stays disabled and only Cancel
    // applies.
    if (setNames.isEmpty())
        label->setText(Translate(QStringLiteral("There are no window sets yet. Save a window first.")));
    // Sets the initial state. If no previously checked name is still listed, "Start tour" starts
    // disabled.
    updateOk();
}

QStringList TourDialog::chosenSets() const
{
    QStringList names;
    for (int i = 0; i < m_sets->count(); ++i) {
        if (m_sets->item(i)->checkState() == Qt::Checked)
            names << m_sets->item(i)->text();
    }
    return names;
}

int TourDialog::seconds() const
{
    return m_seconds->value();
}

void TourDialog::setChecked(const QString &name, bool checked)
{
    for (int i = 0; i < m_sets->count(); ++i) {
        // The loop does not stop at the first match, so every item with that text changes, and
        // each change triggers updateOk.
        if (m_sets->item(i)->text() == name)
            m_sets->item(i)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    }
}

void TourDialog::updateOk()
{
    m_ok->setEnabled(!chosenSets().isEmpty());
}

} // namespace ksbcc
