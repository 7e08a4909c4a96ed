/*
 * Builds the dialog that takes a new password: a server label or, when a start password is stored,
 * a current-password row, then the new and repeated rows, a hidden message line and OK and Cancel.
 * OK runs tryAccept, which checks the current password first and the match second. On a failure it
 * shows the reason and puts the cursor into the field to correct; it accepts only when both checks
 * pass.
 */
#include "support/ui/NewPassword.h"

#include "support/ApplicationPassword.h"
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

namespace ksbcc {
namespace {

// Appends a label and a masked edit as a new bottom row of the grid; the label is the edit's
// buddy, so its mnemonic moves focus to the edit.
QLineEdit *addPasswordRow(QGridLayout *layout, const QString &labelName, const QString &label,
                          const QString &editName)
{
    QWidget *parent = layout->parentWidget();
    auto *caption = new QLabel(Translate(label), parent);
    caption->setObjectName(labelName);
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(editName);
    edit->setMinimumWidth(220);
    setMaskCharacter(edit, QLatin1Char('+'));
    caption->setBuddy(edit);
    const int row = layout->rowCount();
    layout->addWidget(caption, row, 0);
    layout->addWidget(edit, row, 1);
    return edit;
}

// With the text selected, the next keystroke replaces the wrong entry.
void pointAt(QLineEdit *edit)
{
    edit->setFocus();
    edit->selectAll();
}

} // namespace

NewPassword::NewPassword(QWidget *parent, const QString &serverLine)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("NewPassword"));
    setWindowTitle(Translate(applicationTitle()));
    setModal(true);

    auto *layout = new QGridLayout(this);
    // One of three shapes: a server line and no current row, a current row, or neither when no
    // start password is stored; m_current stays null except in the second, and tryAccept relies on
    // that.
    if (!serverLine.isEmpty()) {
        auto *server = new QLabel(serverLine, this);
        server->setObjectName(QStringLiteral("serverLine"));
        server->setTextFormat(Qt::PlainText); // the name comes from the server
        layout->addWidget(server, 0, 0, 1, 2);
    } else if (applicationPasswordSet()) {
        m_current = addPasswordRow(layout, QStringLiteral("cTxt"), QStringLiteral("Current Password:"),
                                   QStringLiteral("current"));
    }
    m_text = addPasswordRow(layout, QStringLiteral("xTxt"), QStringLiteral("New Password:"), QStringLiteral("Text1"));
    m_repeat = addPasswordRow(layout, QStringLiteral("rTxt"), QStringLiteral("Repeat Password:"),
                              QStringLiteral("repeat"));
    m_message = makePasswordMessage(this);

    auto *ok = new QPushButton(Translate(QStringLiteral("OK")), this);
    ok->setObjectName(QStringLiteral("Command1"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(Translate(QStringLiteral("Cancel")), this);
    cancel->setObjectName(QStringLiteral("Command2"));
    connect(ok, &QPushButton::clicked, this, &NewPassword::tryAccept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addWidget(m_message, layout->rowCount(), 0, 1, 2);
    layout->addLayout(buttons, layout->rowCount(), 0, 1, 2);
    // The dialog takes the layout's size, so it grows when the message line appears.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QString NewPassword::password() const
{
    return m_text->text();
}

void NewPassword::tryAccept()
{
    if (m_current) {
        const QString entry = m_current->text();
        // The check runs inside runWhileBusy, which hands its result back; any result other than
        // Match, a damaged store included, keeps the dialog open.
        const PasswordCheck result = runWhileBusy(this, [entry] { return checkApplicationPassword(entry); });
        if (result != PasswordCheck::Match) {
            showPasswordMessage(m_message, result);
            pointAt(m_current);
            return;
        }
    }
    // Two empty fields match, so an empty new password is accepted.
    if (m_text->text() != m_repeat->text()) {
        showPasswordMessage(m_message, Translate(QStringLiteral("The passwords do not match")));
        pointAt(m_repeat);
        return;
    }
    accept();
}

} // namespace ksbcc
