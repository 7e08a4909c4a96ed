#pragma once

#include <QDialog>

class QLineEdit;

namespace ksbcc {

// The start password prompt. It closes only on the exact password; Exit, Escape or closing the
// window end the program (the dialog is rejected).
class AppLogin : public QDialog
{
    Q_OBJECT
public:
    explicit AppLogin(const QString &expected, QWidget *parent = nullptr);

private:
    void tryPassword();

    QString m_expected;
    QLineEdit *m_password;
};

// Decodes the stored value, shows the prompt and tells whether the start may go on. An empty
// stored value means no protection.
class AppState;
bool runPasswordCheck(AppState &state, const QString &storedValue);

} // namespace ksbcc
