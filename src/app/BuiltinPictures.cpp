/*
 * Draws the fallback splash and logo pixmaps and chooses between a file's picture and a fallback.
 * Both pictures use the same three colours and the same ringed mark from drawMark. drawMark saves
 * and restores the painter, so the caller keeps its own pen, brush and hints.
 */
#include "app/BuiltinPictures.h"

#include "support/Files.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace ksbcc {
namespace {

const QColor kDeep(14, 36, 66);
const QColor kMid(28, 78, 128);
const QColor kAccent(236, 150, 40);

// A stylised camera eye: the product's mark.
void drawMark(QPainter &p, const QRectF &box)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c = box.center();
    const qreal r = box.width() / 2;
    p.setPen(Qt::NoPen);
    p.setBrush(kAccent);
    // The discs are drawn from largest to smallest (r, 0.68 r, 0.40 r), so each one covers the
    // middle of the last and leaves a ring.
    p.drawEllipse(c, r, r);
    p.setBrush(kDeep);
    p.drawEllipse(c, r * 0.68, r * 0.68);
    p.setBrush(QColor(90, 170, 235));
    p.drawEllipse(c, r * 0.40, r * 0.40);
    p.setBrush(Qt::white);
    // The highlight sits 0.14 r up and left of the centre; on the splash (r = 48) that is 6.72 px
    // each way, with a radius of 5.76 px.
    p.drawEllipse(c + QPointF(-r * 0.14, -r * 0.14), r * 0.12, r * 0.12);
    p.restore();
}

} // namespace

QPixmap builtinSplashPicture()
{
    QPixmap pix(480, 300);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient bg(0, 0, 0, pix.height());
    bg.setColorAt(0, kMid);
    bg.setColorAt(1, kDeep);
    p.fillRect(pix.rect(), bg);
    // A faint grid of camera cells behind the title.
    p.setPen(QColor(255, 255, 255, 22));
    // Grid lines every 40 px: 12 vertical lines at x = 0..440 across 480 px, and 8 horizontal
    // lines at y = 0..280 down 300 px.
    for (int x = 0; x < pix.width(); x += 40)
        p.drawLine(x, 0, x, pix.height());
    for (int y = 0; y < pix.height(); y += 40)
        p.drawLine(0, y, pix.width(), y);
    // The mark is centred at (88, 144) with r = 48. Its right edge is at 136, leaving 20 px before
    // the text starts at x = 156.
    drawMark(p, QRectF(40, 96, 96, 96));
    p.setPen(Qt::white);
    QFont title = p.font();
    title.setPixelSize(30);
    title.setBold(true);
    p.setFont(title);
    p.drawText(QRectF(156, 100, 310, 40), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Kelvarok Sorbelin"));
    QFont sub = title;
    sub.setPixelSize(20);
    sub.setBold(false);
    p.setFont(sub);
    p.setPen(QColor(200, 222, 245));
    p.drawText(QRectF(156, 142, 310, 30), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Control Center"));
    // A 6 px accent band runs along the bottom edge, from y 294 to 300.
    p.fillRect(QRectF(0, pix.height() - 6, pix.width(), 6), kAccent);
    return pix;
}

QPixmap builtinLogoPicture()
{
    QPixmap pix(420, 44);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient bg(0, 0, pix.width(), 0);
    bg.setColorAt(0, kMid);
    bg.setColorAt(1, kDeep);
    p.fillRect(pix.rect(), bg);
    // A 32 px mark in a 44 px strip leaves 6 px above and below it.
    drawMark(p, QRectF(8, 6, 32, 32));
    p.setPen(Qt::white);
    QFont title = p.font();
    title.setPixelSize(17);
    title.setBold(true);
    p.setFont(title);
    p.drawText(QRectF(50, 0, 366, pix.height()), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Kelvarok Sorbelin Control Center"));
    return pix;
}

QPixmap pictureOrFallback(const QString &path, const QPixmap &fallback)
{
    if (FileExists(path)) {
        QPixmap pix;
        // The format is taken from the bytes, so a file that exists but does not decode also falls
        // back.
        if (pix.loadFromData(ReadBytesFile(path)))
            return pix;
    }
    return fallback;
}

} // namespace ksbcc
