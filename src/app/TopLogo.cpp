/*
 * Paints a fixed-height logo strip: the picture at the left, the rest filled with a colour taken
 * from it, and a version label placed near the right edge. setPicture sets the height and the
 * fill; resizeEvent and setVersionText place the label again.
 */
#include "app/TopLogo.h"

#include <QLabel>
#include <QPainter>

namespace ksbcc {

TopLogo::TopLogo(QWidget *parent)
    : QWidget(parent)
    , m_versionInfo(new QLabel(this))
{
    setObjectName(QStringLiteral("TopLogo"));
    m_versionInfo->setObjectName(QStringLiteral("VersionInfo"));
    m_versionInfo->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void TopLogo::setPicture(const QPixmap &picture)
{
    m_picture = picture;
    // The strip continues in the colour of the picture's right edge.
    const QImage image = picture.toImage();
    // The middle pixel of the last column; a null picture falls back to a fixed dark blue.
    m_fill = image.isNull() ? QColor(14, 36, 66) : image.pixelColor(image.width() - 1, image.height() / 2);
    // qMax keeps the strip at least 1 pixel high when the picture is empty.
    setFixedHeight(qMax(1, picture.height()));
    updateGeometry();
    update();
}

void TopLogo::setVersionText(const QString &text)
{
    m_versionInfo->setText(text);
    placeVersion();
}

QSize TopLogo::sizeHint() const
{
    return QSize(m_picture.width(), qMax(1, m_picture.height()));
}

void TopLogo::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), m_fill);
    p.drawPixmap(0, 0, m_picture);
}

void TopLogo::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeVersion();
}

void TopLogo::placeVersion()
{
    // The label is sized first, so the width of the new text is used.
    m_versionInfo->adjustSize();
    // The label's x is the width minus the label's width minus 20: a width of 800 and a label of
    // 120 give 660.
    m_versionInfo->move(width() - m_versionInfo->width() - 20, (height() - m_versionInfo->height()) / 2);
}

} // namespace ksbcc
