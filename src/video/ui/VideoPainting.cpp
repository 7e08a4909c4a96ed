#include "video/ui/VideoPainting.h"

#include "support/Translate.h"

#include <QFontMetrics>
#include <QPainter>

namespace ksbcc {

void paintVideoPicture(QPainter &painter, const QRect &area, const QImage &picture, const QString &caption,
                       bool signal, bool connected, const QString &note)
{
    if (!note.isEmpty())
        signal = false;
    painter.fillRect(area, connected ? Qt::black : QColor(32, 32, 32));
    if (!picture.isNull()) {
        const QSize size = picture.size().scaled(area.size(), Qt::KeepAspectRatio);
        const QRect target(area.left() + (area.width() - size.width()) / 2,
                           area.top() + (area.height() - size.height()) / 2, size.width(), size.height());
        if (target.size() == picture.size()) {
            painter.drawImage(target.topLeft(), picture);
        } else {
            painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
            painter.drawImage(target, picture);
        }
        if (!signal)
            painter.fillRect(target, QColor(0, 0, 0, 150));
    }
    if (connected && !signal) {
        painter.setPen(QColor(255, 210, 80));
        const QString text = note.isEmpty() ? Translate(QStringLiteral("No signal")) : note;
        painter.drawText(area, Qt::AlignCenter,
                         painter.fontMetrics().elidedText(text, Qt::ElideRight, qMax(0, area.width() - 8)));
    }
    if (!caption.isEmpty()) {
        const QFontMetrics metrics = painter.fontMetrics();
        const int height = metrics.height() + 4;
        if (area.height() > 2 * height) {
            const QRect strip(area.left(), area.bottom() - height + 1, area.width(), height);
            painter.fillRect(strip, QColor(0, 0, 0, 140));
            painter.setPen(Qt::white);
            // Server texts are shown as plain text; elided so a long name never spills over.
            painter.drawText(strip.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft,
                             metrics.elidedText(caption, Qt::ElideRight, strip.width() - 8));
        }
    }
}

} // namespace ksbcc
