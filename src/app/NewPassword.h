#pragma once

#include <QDialog>

class QLineEdit;

namespace ksbcc {

// Asks for a new start password. The text is handed back only after OK.
class NewPassword : public QDialog
{
    Q_OBJECT
public:
    explicit NewPassword(QWidget *parent = nullptr);
    QString password() const;

private:
    QLineEdit *m_text;
};

} // namespace ksbcc
