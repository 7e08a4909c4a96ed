#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;

namespace ksbcc {

// Asks for a new start password twice, and for the current one first when one is stored, so
// that neither a typo nor a passer-by can lock the operator out. OK closes the dialog only when
// both checks pass; the text is handed back only after that. An empty new password removes the
// protection.
// For a server's own password (serverLine names the server) the start password is not asked for:
// it guards this program, not the server.
class NewPassword : public QDialog
{
    Q_OBJECT
public:
    explicit NewPassword(QWidget *parent = nullptr, const QString &serverLine = QString());
    QString password() const;

private:
    void tryAccept();

    QLineEdit *m_current = nullptr;
    QLineEdit *m_text;
    QLineEdit *m_repeat;
    QLabel *m_message;
};

} // namespace ksbcc
