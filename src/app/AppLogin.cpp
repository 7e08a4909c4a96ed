/*
 * The start-up password prompt. tryPassword checks the entry off the GUI thread. A match accepts;
 * any other result is shown under the field. A mismatch also locks the field and OK for
 * passwordWaitMs(n) after the nth wrong entry; a single-shot timer then calls takeEntriesAgain to
 * unlock them. runPasswordCheck skips the prompt when no password is stored, and otherwise reports
 * whether it was accepted.
 */
#include "app/AppLogin.h"

#include "support/ApplicationPassword.h"
#include "support/PasswordThrottle.h"
#include "support/Settings.h"
#include "support/Translate.h"
#include "support/ui/BusyWork.h"
#include "support/ui/MaskStyle.h"
#include "support/ui/PasswordMessage.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace ksbcc {

AppLogin::AppLogin(QWidget *parent)
    : QDialog(parent)
    , m_password(new QLineEdit(this))
    , m_message(makePasswordMessage(this))
{
    setObjectName(QStringLiteral("AppLogin"));
    setWindowTitle(Translate(applicationTitle()));
    setModal(true);

    auto *caption = new QLabel(Translate(QStringLiteral("Enter password:")), this);
    caption->setObjectName(QStringLiteral("LabelCaption"));
    m_password->setObjectName(QStringLiteral("password"));
    m_password->setMinimumWidth(220);
    setMaskCharacter(m_password, QLatin1Char('*'));
    caption->setBuddy(m_password);

    auto *ok = new QPushButton(Translate(QStringLiteral("Ok")), this);
    m_ok = ok;
    ok->setObjectName(QStringLiteral("eButton"));
    // With auto-default off, Enter reaches tryPassword only through the field's returnPressed, so
    // one keypress makes one check.
    ok->setAutoDefault(false);
    m_retry = new QTimer(this);
    m_retry->setObjectName(QStringLiteral("retry"));
    m_retry->setSingleShot(true);
    connect(m_retry, &QTimer::timeout, this, &AppLogin::takeEntriesAgain);
    auto *exit = new QPushButton(Translate(QStringLiteral("Exit")), this);
    exit->setObjectName(QStringLiteral("qButton"));
    exit->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &AppLogin::tryPassword);
    connect(m_password, &QLineEdit::returnPressed, this, &AppLogin::tryPassword);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(exit);
    auto *layout = new QGridLayout(this);
    layout->addWidget(caption, 0, 0);
    layout->addWidget(m_password, 1, 0);
    layout->addWidget(m_message, 2, 0);
    layout->addLayout(buttons, 3, 0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void AppLogin::tryPassword()
{
    // Every way in is turned away while the wait runs; disabling OK covers only the button.
    if (m_retry->isActive())
        return;
    // Exact comparison; a wrong entry stays as typed so that a slip can be mended.
    const QString entry = m_password->text();
    const PasswordCheck result = runWhileBusy(this, [entry] { return checkApplicationPassword(entry); });
    if (result == PasswordCheck::Match) {
        accept();
        return;
    }
    showPasswordMessage(m_message, result);
    // Only a mismatch starts a wait; any other failed result is shown without locking the prompt.
    if (result == PasswordCheck::Mismatch)
        waitAfterWrongEntry(m_message->text());
}

void AppLogin::waitAfterWrongEntry(const QString &why)
{
    m_why = why;
    // The count is never reset while the dialog lives, so each wrong entry asks passwordWaitMs for
    // a higher count.
    const int waitMs = passwordWaitMs(++m_wrongEntries);
    m_password->setReadOnly(true);
    m_ok->setEnabled(false);
    showPasswordMessage(m_message, why + QStringLiteral(". ")
                                       + Translate(QStringLiteral("Try again in %1 s.")).arg((waitMs + 999) / 1000));
    m_retry->start(waitMs);
}

void AppLogin::takeEntriesAgain()
{
    // The message without the countdown is shown again, since the countdown no longer holds.
    showPasswordMessage(m_message, m_why);
    m_password->setReadOnly(false);
    m_ok->setEnabled(true);
    // Selecting the old entry means new typing replaces it, while the arrow keys can still mend
    // it.
    m_password->selectAll();
    m_password->setFocus();
}

bool runPasswordCheck()
{
    // With no stored password, start-up goes on without any prompt.
    if (!applicationPasswordSet())
        return true;
    AppLogin prompt;
    return prompt.exec() == QDialog::Accepted;
}

} // namespace ksbcc
