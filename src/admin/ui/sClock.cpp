/*
 * A date-and-time picker that sends the chosen moment to one server through the Sender callback it
 * is given. While "Use system time" is checked, a one-second timer keeps the picker on the current
 * time; unchecking it stops the timer so the operator's edit stays. setCommandUrl points the same
 * dialog at another server. "Set clock" takes the URL, the picked moment and the callback, closes
 * the dialog, and only then calls the callback.
 */
#include "admin/ui/sClock.h"

#include "support/Translate.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace ksbcc {

sClock::sClock(Sender sender, QWidget *parent)
    : QDialog(parent)
    , m_sender(std::move(sender))
{
    setObjectName(QStringLiteral("sClock"));
    setWindowTitle(Translate(QStringLiteral("Adjust clock...")));

    // Only one clock dialog exists and the last clock command retargets it: say which server.
    m_server = new QLabel(this);
    m_server->setObjectName(QStringLiteral("serverLine"));
    m_server->setTextFormat(Qt::PlainText); // the name comes from the server
    m_server->setWordWrap(true);
    m_server->setVisible(false);
    QFont bold = m_server->font();
    bold.setBold(true);
    m_server->setFont(bold);

    m_msg = new QLabel(Translate(QStringLiteral("Select the date and time to set on remote machine.")), this);
    m_msg->setObjectName(QStringLiteral("msg"));
    m_msg->setWordWrap(true);

    m_xD = new QDateTimeEdit(this);
    m_xD->setObjectName(QStringLiteral("xD"));
    m_xD->setDisplayFormat(QStringLiteral("yyyy - MMM - dd     ( HH:mm:ss )"));
    m_xD->setCalendarPopup(true);
    // The wide display format needs room beyond the picker's own size hint.
    m_xD->setMinimumWidth(m_xD->fontMetrics().horizontalAdvance(QStringLiteral("0000 - MMMM - 00     ( 00:00:00 )")) + 60);

    m_mClock = new QCheckBox(Translate(QStringLiteral("Use system time")), this);
    m_mClock->setObjectName(QStringLiteral("mClock"));
    m_mClock->setChecked(true);

    m_setClock = new QPushButton(Translate(QStringLiteral("Set clock")), this);
    m_setClock->setObjectName(QStringLiteral("SetClock"));
    m_setClock->setAutoDefault(false);

    m_timer1 = new QTimer(this);
    m_timer1->setObjectName(QStringLiteral("Timer1"));
    // One second matches the whole-second resolution that tick() writes.
    m_timer1->setInterval(1000);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_mClock);
    bottom->addStretch();
    bottom->addWidget(m_setClock);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_server);
    layout->addWidget(m_msg);
    layout->addWidget(m_xD);
    layout->addLayout(bottom);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_timer1, &QTimer::timeout, this, &sClock::tick);
    connect(m_mClock, &QCheckBox::toggled, this, &sClock::followSystemTime);
    connect(m_setClock, &QPushButton::clicked, this, &sClock::setClock);

    // The picker is filled before the first timeout, so it never shows the widget's default date
    // during the first second.
    tick();
    m_timer1->start();
}

void sClock::setCommandUrl(const QString &url, const QString &server)
{
    m_commandUrl = url;
    m_server->setText(server);
    // This only replaces the target and its label; nothing is sent until "Set clock".
    m_server->setVisible(!server.isEmpty());
}

QDateTime sClock::pickedDateTime() const
{
    return m_xD->dateTime();
}

void sClock::tick()
{
    // Whole seconds only: the parameter has no finer field.
    const QDateTime now = QDateTime::currentDateTime();
    // The fraction is dropped: 14:05:37.842 becomes 14:05:37 on the same date.
    m_xD->setDateTime(QDateTime(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second())));
}

void sClock::followSystemTime(bool on)
{
    if (on) {
        tick();
        m_timer1->start();
    } else {
        // Stopping keeps whatever the operator picks; checking the box again calls tick() at once,
        // so the picker jumps back to now.
        m_timer1->stop();
    }
}

void sClock::setClock()
{
    // These are copied into locals before close(), so the send uses the values as they were at the
    // click, whatever closing sets off.
    const QDateTime when = pickedDateTime();
    const QString url = m_commandUrl;
    const Sender sender = m_sender;
    // Close first: the send waits for the server and the dialog has done its part.
    close();
    // With an empty Sender nothing is sent, but the dialog still closes.
    if (sender)
        sender(url, when);
}

} // namespace ksbcc
