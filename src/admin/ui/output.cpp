/*
 * Asks a two-button question and puts the answer in the shared AppState's sOutput, not in the
 * dialog's result code. The constructor clears sOutput, and each button writes "1" or "0" before
 * it accepts. ask() runs the dialog on its own stack, then reads sOutput back once exec() returns.
 */
#include "admin/ui/output.h"

#include "admin/OutputChoice.h"
#include "support/AppState.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ksbcc {

output::output(AppState &state, const OutputChoice &choice, QWidget *parent)
    : QDialog(parent)
    , m_state(state)
{
    setObjectName(QStringLiteral("output"));
    setWindowTitle(choice.caption);
    // Cleared first so that a dialog closed by Escape or the title bar reports "" rather than the
    // answer to the previous question.
    m_state.sOutput.clear();

    m_msg = new QLabel(choice.label, this);
    m_msg->setObjectName(QStringLiteral("msg"));
    m_msg->setTextFormat(Qt::PlainText); // may hold an output name from the server
    m_server = new QLabel(choice.server, this);
    m_server->setObjectName(QStringLiteral("serverLine"));
    m_server->setTextFormat(Qt::PlainText);
    m_server->setWordWrap(true);
    // With no server name the line is hidden, so it leaves no blank gap above the buttons.
    m_server->setVisible(!choice.server.isEmpty());
    m_bon = new QPushButton(choice.onText, this);
    m_bon->setObjectName(QStringLiteral("bon"));
    m_bon->setAutoDefault(false);
    m_off = new QPushButton(choice.offText, this);
    m_off->setObjectName(QStringLiteral("off"));
    m_off->setAutoDefault(false);

    // Wide enough for the caption and a long output name; the two answers side by side, alike.
    m_msg->setWordWrap(true);
    m_msg->setMinimumWidth(280);
    for (QPushButton *button : {m_bon, m_off})
        button->setMinimumWidth(110);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_bon);
    buttons->addWidget(m_off);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_msg);
    layout->addWidget(m_server);
    layout->addSpacing(6);
    layout->addLayout(buttons);
    // The dialog takes its layout's size hint and the operator cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_bon, &QPushButton::clicked, this, [this] {
        m_state.sOutput = QStringLiteral("1");
        accept();
    });
    connect(m_off, &QPushButton::clicked, this, [this] {
        m_state.sOutput = QStringLiteral("0");
        accept();
    });
}

QString output::ask(AppState &state, const OutputChoice &choice, QWidget *parent)
{
    output dialog(state, choice, parent);
    dialog.exec();
    // The answer is read from the state because the dialog is destroyed on return. exec()'s own
    // result is not used, since both buttons accept.
    return state.sOutput;
}

} // namespace ksbcc
