/*
 * A modal dialog that picks a grid window's frame rate on a slider from 1 to 25, with a label
 * beside it showing the current value. askInterval turns the window's clock interval into a rate,
 * runs the dialog, and turns the chosen rate back into an interval only when the operator closes
 * it with OK.
 */
#include "video/ui/ClockTimer.h"

#include "support/Translate.h"
#include "video/FrameClock.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSlider>
#include <QVBoxLayout>

namespace ksbcc {

ClockTimer::ClockTimer(int framesPerSecond, QWidget *parent)
    : QDialog(parent)
    , m_fps(new QSlider(Qt::Horizontal, this))
{
    setObjectName(QStringLiteral("ClockTimer"));
    setWindowTitle(Translate(QStringLiteral("Window frame rate")));
    auto *title = new QLabel(Translate(QStringLiteral("Enter the frame rate for this window matrix.")), this);
    title->setObjectName(QStringLiteral("TitleInfo"));
    m_fps->setObjectName(QStringLiteral("FPS"));
    m_fps->setRange(1, 25);
    m_fps->setPageStep(5);
    m_fps->setSingleStep(1);
    m_fps->setTickPosition(QSlider::TicksBelow);
    m_fps->setTickInterval(1);
    auto *value = new QLabel(this);
    // Sized for a two-digit rate so the slider does not shift when the label goes from "9 fps" to
    // "10 fps".
    value->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("00 fps")));
    connect(m_fps, &QSlider::valueChanged, value, [value](int fps) {
        value->setText(QString::number(fps) + QLatin1String(" fps"));
    });
    auto *ok = new QPushButton(Translate(QStringLiteral("OK")), this);
    ok->setObjectName(QStringLiteral("OKTimer"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto *row = new QHBoxLayout;
    row->addWidget(m_fps, 1);
    row->addWidget(value);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addLayout(row);
    layout->addLayout(buttons);

    setFramesPerSecond(framesPerSecond);
    // Set by hand because setFramesPerSecond emits no valueChanged when the slider already holds
    // that value (a requested rate of 1 or 0 leaves it at its minimum of 1), which would leave the
    // label empty.
    value->setText(QString::number(m_fps->value()) + QLatin1String(" fps"));
}

int ClockTimer::framesPerSecond() const
{
    return m_fps->value();
}

void ClockTimer::setFramesPerSecond(int fps)
{
    // Out-of-range requests are clamped, so 40 becomes 25 and 0 becomes 1.
    m_fps->setValue(fps); // the slider keeps it within 1 .. 25
}

int ClockTimer::intervalMs() const
{
    return intervalForFramesPerSecond(m_fps->value());
}

std::optional<int> ClockTimer::askInterval(int currentIntervalMs, QWidget *parent)
{
    // On the heap: a window that closes while the dialog runs takes the dialog along rather than
    // deleting an object of this stack frame.
    QPointer<ClockTimer> dialog = new ClockTimer(framesPerSecondForInterval(currentIntervalMs), parent);
    // Deletes the dialog on every return path; if the parent already deleted it, the QPointer is
    // null and the delete does nothing.
    const auto dropDialog = qScopeGuard([&dialog] { delete dialog; });
    // The result is checked before the pointer, and a dialog deleted during exec gives no interval
    // even if it reported OK.
    if (dialog->exec() != QDialog::Accepted || !dialog)
        return std::nullopt;
    return dialog->intervalMs();
}

} // namespace ksbcc
