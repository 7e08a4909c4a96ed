/*
 * Text that Qt would take for markup is escaped and wrapped in a paragraph that keeps its spacing;
 * any other text passes through unchanged.
 */
#include "support/PlainText.h"

#include <QTextDocument>

namespace ksbcc {

QString plainToolTip(const QString &text)
{
    if (!Qt::mightBeRichText(text))
        return text;
    return QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

} // namespace ksbcc
