/*
 * A modal dialog asks for a new password in one masked field with OK and Cancel beside it, and is
 * sized to its layout. The caller runs exec() and reads password() only when the result is
 * Accepted, as Master::changePassword does.
 */
#include "app/NewPassword.h"

#include "app/MaskStyle.h"
#include "support/Settings.h"
#include "support/Translate.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace ksbcc {

NewPassword::NewPassword(QWidget *parent)
    : QDialog(parent)
    , m_text(new QLineEdit(this))
{
    setObjectName(QStringLiteral("NewPassword"));
    setWindowTitle(Translate(applicationTitle()));
    setModal(true);

    auto *label = new QLabel(Translate(QStringLiteral("New Password:")), this);
    label->setObjectName(QStringLiteral("xTxt"));
    m_text->setObjectName(QStringLiteral("Text1"));
    m_text->setMinimumWidth(220);
    // Typed characters show as '+' instead of the clear text.
    setMaskCharacter(m_text, QLatin1Char('+'));
    label->setBuddy(m_text);

    auto *ok = new QPushButton(Translate(QStringLiteral("OK")), this);
    ok->setObjectName(QStringLiteral("Command1"));
    // As the default button, OK is what Enter in the field presses, so Enter accepts the dialog.
    ok->setDefault(true);
    auto *cancel = new QPushButton(Translate(QStringLiteral("Cancel")), this);
    cancel->setObjectName(QStringLiteral("Command2"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QGridLayout(this);
    layout->addWidget(label, 0, 0);
    layout->addWidget(m_text, 0, 1);
    layout->addLayout(buttons, 1, 0, 1, 2);
    // The dialog takes exactly its layout's size hint, and the operator cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// Returns whatever is in the field, however the dialog was closed; only the caller's check of
// exec()'s result keeps a cancelled text from being used.
QString NewPassword::password() const
{
    return m_text->text();
}

} // namespace ksbcc
