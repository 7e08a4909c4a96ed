#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;

namespace ksbcc {

// The start password prompt. It closes only on the right password; Exit, Escape or closing the
// window end the program (the dialog is rejected). A wrong entry stays as typed and is answered
// under the field.
class AppLogin : public QDialog
{
    Q_OBJECT
public:
    explicit AppLogin(QWidget *parent = nullptr);

private:
    void tryPassword();

    QLineEdit *m_password;
    QLabel *m_message;
};

// Shows the prompt when a password is stored and tells whether the start may go on.
bool runPasswordCheck();

} // namespace ksbcc
