#include "support/ui/ElidingLabel.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

namespace ksbcc {

ElidingLabel::ElidingLabel(QWidget *parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void ElidingLabel::setStableWidth(int pixels)
{
    m_stableWidth = qMax(0, pixels);
    updateGeometry();
}

void ElidingLabel::setElideFloor(int pixels)
{
    m_elideFloor = pixels;
    updateGeometry();
}

int ElidingLabel::textWidth() const
{
    const QMargins m = contentsMargins();
    // One pixel more than the advance: a text laid out in exactly its advance may lose its last pixel column.
    return fontMetrics().horizontalAdvance(text()) + 1 + m.left() + m.right() + 2 * margin();
}

int ElidingLabel::wantedWidth() const
{
    // An empty panel holds no place open.
    return text().isEmpty() ? textWidth() : qMax(textWidth(), m_stableWidth);
}

QSize ElidingLabel::sizeHint() const
{
    return QSize(wantedWidth(), QLabel::sizeHint().height());
}

QSize ElidingLabel::minimumSizeHint() const
{
    const int full = wantedWidth();
    const int width = m_elideFloor < 0 ? full : qMin(full, m_elideFloor);
    return QSize(width, QLabel::minimumSizeHint().height());
}

QString ElidingLabel::shownText() const
{
    const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    return fontMetrics().elidedText(text(), Qt::ElideRight, area.width());
}

bool ElidingLabel::isElided() const
{
    return shownText() != text();
}

bool ElidingLabel::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip && isElided()) {
        // The whole text, and whatever the label says of itself after it.
        const QString own = toolTip();
        QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(),
                           own.isEmpty() ? text() : text() + QLatin1Char('\n') + own, this);
        return true;
    }
    return QLabel::event(event);
}

void ElidingLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    style()->drawItemText(&painter, area, int(alignment()), palette(), isEnabled(), shownText(), foregroundRole());
}

} // namespace ksbcc
