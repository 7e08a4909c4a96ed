/*
 * Makes and fills the red message line under password fields, hidden at first; the PasswordCheck
 * overload turns a failed check into translated text and passes it to the text overload.
 */
#include "support/ui/PasswordMessage.h"

#include "support/Translate.h"

#include <QLabel>

namespace ksbcc {

QLabel *makePasswordMessage(QWidget *parent)
{
    auto *message = new QLabel(parent);
    message->setObjectName(QStringLiteral("message"));
    message->setStyleSheet(QStringLiteral("color: #b00020;"));
    message->hide();
    return message;
}

void showPasswordMessage(QLabel *message, const QString &text)
{
    message->setText(text);
    message->show();
}

void showPasswordMessage(QLabel *message, PasswordCheck failure)
{
    // Damaged has its own text; every other result reads as a wrong password.
    showPasswordMessage(message, failure == PasswordCheck::Damaged
                                     ? Translate(QStringLiteral("The stored password is damaged"))
                                     : Translate(QStringLiteral("Wrong password")));
}

} // namespace ksbcc
