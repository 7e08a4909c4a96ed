#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace ksbcc {

// The start password prompt. It closes only on the right password; Exit, Escape or closing the
// window end the program (the dialog is rejected). A wrong entry stays as typed and is answered
// under the field; the prompt then takes no entry for a while, longer after each wrong one. The
// check runs off the GUI thread with a busy pointer.
class AppLogin : public QDialog
{
    Q_OBJECT
public:
    explicit AppLogin(QWidget *parent = nullptr);

private:
    void tryPassword();
    void waitAfterWrongEntry(const QString &why);
    void takeEntriesAgain();

    QLineEdit *m_password;
    QLabel *m_message;
    QPushButton *m_ok;
    QTimer *m_retry;
    int m_wrongEntries = 0;
    QString m_why; // of the last wrong entry, shown again once entries are taken
};

// Shows the prompt when a password is stored and tells whether the start may go on.
bool runPasswordCheck();

} // namespace ksbcc
