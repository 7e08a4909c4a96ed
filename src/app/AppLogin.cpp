#include "app/AppLogin.h"

#include "app/MaskStyle.h"
#include "protocol/Encodings.h"
#include "support/AppState.h"
#include "support/Settings.h"
#include "support/Translate.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace ksbcc {

AppLogin::AppLogin(const QString &expected, QWidget *parent)
    : QDialog(parent)
    , m_expected(expected)
    , m_password(new QLineEdit(this))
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
    ok->setObjectName(QStringLiteral("eButton"));
    ok->setAutoDefault(false);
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
    layout->addLayout(buttons, 2, 0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void AppLogin::tryPassword()
{
    // Exact comparison; a wrong entry stays as typed and nothing is said.
    if (m_password->text() == m_expected)
        accept();
}

bool runPasswordCheck(AppState &state, const QString &storedValue)
{
    state.applicationPassword.clear();
    if (storedValue.isEmpty())
        return true;
    state.applicationPassword = Base64Decode(storedValue);
    AppLogin prompt(state.applicationPassword);
    return prompt.exec() == QDialog::Accepted;
}

} // namespace ksbcc
