/*
 * Shows a block of text in a read-only QPlainTextEdit that fills the whole widget. setText and
 * text pass straight through to that editor, and the widget deletes itself when closed, so each
 * use needs a new instance.
 */
#include "admin/ui/ShowTxt.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace ksbcc {

ShowTxt::ShowTxt(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ShowTxt"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Plain text only: what a server sends is never interpreted as markup.
    m_txt = new QPlainTextEdit(this);
    m_txt->setObjectName(QStringLiteral("Txt"));
    m_txt->setReadOnly(true);
    // Lines are not wrapped, so long log lines keep their columns, and the always-on scroll bars
    // reach them.
    m_txt->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_txt->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_txt->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_txt);
    resize(560, 380);
}

void ShowTxt::setText(const QString &text)
{
    m_txt->setPlainText(text);
}

QString ShowTxt::text() const
{
    return m_txt->toPlainText();
}

} // namespace ksbcc
