/*
 * Makes a line edit mask its text with a chosen character: a proxy style answers the
 * password-character hint with it and passes every other hint to the underlying style.
 */
#include "support/ui/MaskStyle.h"

#include <QLineEdit>
#include <QProxyStyle>

namespace ksbcc {
namespace {

class MaskProxyStyle : public QProxyStyle
{
public:
    explicit MaskProxyStyle(QChar mask)
        : m_mask(mask)
    {
    }
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return m_mask.unicode();
        if (hint == SH_LineEdit_PasswordMaskDelay)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

private:
    QChar m_mask;
};

} // namespace

void setMaskCharacter(QLineEdit *edit, QChar mask)
{
    auto *style = new MaskProxyStyle(mask);
    // setStyle takes no ownership; as the edit's child the style dies with it.
    style->setParent(edit);
    edit->setStyle(style);
    edit->setEchoMode(QLineEdit::Password);
}

} // namespace ksbcc
