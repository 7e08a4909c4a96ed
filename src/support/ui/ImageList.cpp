/*
 * Draws the program's small icons with QPainter on a 16 by 16 design grid, scaled to each
 * requested pixel size, so no image files are needed. draw picks the picture by key, and render
 * turns it into one transparent square pixmap. builtinImageIcon caches one icon per known key,
 * holding 16, 24 and 32 pixel renderings. imageIcon prefers a desktop theme icon when a theme is
 * set and the key has a theme name, with the drawn icon as the fallback.
 */
#include "support/ui/ImageList.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace ksbcc {
namespace {

const QColor kInk(40, 52, 70);
const QColor kBlue(42, 120, 200);
const QColor kGreen(46, 160, 80);
const QColor kRed(210, 52, 48);
const QColor kAmber(232, 160, 30);
const QColor kGrey(150, 160, 172);

// Round caps and joins keep thin strokes even when scaled; the width is in grid units, so 1.2 is
// 1.2 sixteenths of the icon.
QPen pen(const QColor &c, qreal w = 1.2)
{
    return QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Draws one rack unit: a filled box, a green lamp near its right end, and a grey slot line across
// the rest.
void serverBox(QPainter &p, const QRectF &r)
{
    p.setPen(pen(kInk));
    p.setBrush(QColor(214, 220, 228));
    p.drawRoundedRect(r, 1.5, 1.5);
    p.setPen(Qt::NoPen);
    p.setBrush(kGreen);
    // The lamp sits 2.5 units left of the right edge, and the slot stops 5 units short of it, so
    // the slot does not reach the lamp.
    p.drawEllipse(QPointF(r.right() - 2.5, r.center().y()), 1.1, 1.1);
    p.setPen(pen(kGrey, 1));
    p.drawLine(QPointF(r.left() + 2, r.center().y()), QPointF(r.right() - 5, r.center().y()));
}

// The body is drawn first, then the lens to its right, then the glass and a red dot on top; later
// shapes cover earlier ones.
void camera(QPainter &p)
{
    p.setPen(pen(kInk));
    p.setBrush(QColor(70, 80, 96));
    p.drawRoundedRect(QRectF(1.5, 4.5, 10, 7), 1.5, 1.5);
    p.setBrush(QColor(70, 80, 96));
    QPolygonF lens({QPointF(11.5, 6.5), QPointF(14.5, 4.5), QPointF(14.5, 11.5), QPointF(11.5, 9.5)});
    p.drawPolygon(lens);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(120, 200, 255));
    p.drawEllipse(QPointF(6.5, 8), 2.2, 2.2);
    p.setBrush(kRed);
    p.drawEllipse(QPointF(3.3, 6.2), 0.8, 0.8);
}

// A filled disc with one bold white character centred on it. The pixel size of 11 is in grid
// units, so the letter scales with the icon.
void circleGlyph(QPainter &p, const QColor &fill, const QString &glyph)
{
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(QRectF(1, 1, 14, 14));
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setPixelSize(11);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRectF(1, 1, 14, 14), Qt::AlignCenter, glyph);
}

// inward draws a green arrow that enters the box from the left. Otherwise an amber arrow runs
// rightward across the box to its right edge.
void arrowBox(QPainter &p, bool inward)
{
    p.setPen(pen(kInk));
    p.setBrush(QColor(230, 234, 240));
    p.drawRect(QRectF(7.5, 2.5, 7, 11));
    p.setPen(pen(inward ? kGreen : kAmber, 1.8));
    if (inward) {
        p.drawLine(QPointF(1.5, 8), QPointF(10, 8));
        p.drawPolyline(QPolygonF({QPointF(7, 5), QPointF(10, 8), QPointF(7, 11)}));
    } else {
        p.drawLine(QPointF(6, 8), QPointF(14.5, 8));
        p.drawPolyline(QPolygonF({QPointF(11.5, 5), QPointF(14.5, 8), QPointF(11.5, 11)}));
    }
}

// Each key draws its own picture in grid units, and a key with no branch leaves the pixmap
// transparent. imageKeys must list a key before an icon is built for it.
void draw(QPainter &p, const QString &key)
{
    if (key == QLatin1String("servers")) {
        // Three stacked units; the last is half a unit thinner, so it ends at 15, inside the grid.
        serverBox(p, QRectF(1.5, 1.5, 13, 4));
        serverBox(p, QRectF(1.5, 6.5, 13, 4));
        serverBox(p, QRectF(1.5, 11.5, 13, 3.5));
    } else if (key == QLatin1String("server")) {
        p.setPen(pen(kInk));
        p.setBrush(QColor(214, 220, 228));
        p.drawRoundedRect(QRectF(3.5, 1.5, 9, 13), 1.5, 1.5);
        p.setPen(pen(kGrey, 1));
        for (qreal y : {4.5, 6.5, 8.5})
            p.drawLine(QPointF(5.5, y), QPointF(10.5, y));
        p.setPen(Qt::NoPen);
        p.setBrush(kGreen);
        p.drawEllipse(QPointF(8, 12), 1.2, 1.2);
    } else if (key == QLatin1String("offline")) {
        // A server that stopped answering: the server box, dimmed, with a red cross.
        p.setPen(pen(kGrey));
        p.setBrush(QColor(200, 200, 200));
        // Uses the same rectangle as the server picture, and the cross covers its lower right.
        p.drawRoundedRect(QRectF(3.5, 1.5, 9, 13), 1.5, 1.5);
        p.setPen(pen(kRed, 2.2));
        p.drawLine(QPointF(7, 7.5), QPointF(14.5, 15));
        p.drawLine(QPointF(14.5, 7.5), QPointF(7, 15));
    } else if (key == QLatin1String("camera")) {
        camera(p);
    } else if (key == QLatin1String("alert")) {
        // A triangle with its apex at the top centre and its base along the bottom, holding a
        // white bar and dot that form an exclamation mark.
        QPainterPath tri;
        tri.moveTo(8, 1.5);
        tri.lineTo(15, 14.5);
        tri.lineTo(1, 14.5);
        tri.closeSubpath();
        p.setPen(pen(QColor(150, 30, 30)));
        p.setBrush(kRed);
        p.drawPath(tri);
        p.setPen(pen(Qt::white, 1.8));
        p.drawLine(QPointF(8, 6), QPointF(8, 10));
        p.drawPoint(QPointF(8, 12.6));
    } else if (key == QLatin1String("internet")) {
        p.setPen(pen(kBlue));
        p.setBrush(QColor(210, 232, 250));
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        p.setBrush(Qt::NoBrush);
        // The narrower ellipse gives the meridians; together with the two lines it forms the
        // globe's grid.
        p.drawEllipse(QRectF(5, 1.5, 6, 13));
        p.drawLine(QPointF(1.5, 8), QPointF(14.5, 8));
        p.drawLine(QPointF(8, 1.5), QPointF(8, 14.5));
    } else if (key == QLatin1String("license")) {
        p.setPen(pen(kInk));
        p.setBrush(QColor(252, 248, 230));
        p.drawRect(QRectF(2.5, 1.5, 10, 12));
        p.setPen(pen(kGrey, 1));
        for (qreal y : {4.5, 6.5, 8.5})
            p.drawLine(QPointF(4.5, y), QPointF(10.5, y));
        p.setPen(Qt::NoPen);
        p.setBrush(kRed);
        p.drawEllipse(QPointF(11.5, 12), 2.6, 2.6);
    } else if (key == QLatin1String("clock")) {
        p.setPen(pen(kInk));
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        p.setPen(pen(kInk, 1.5));
        // The hands start at the centre: one points up, the other to the right and slightly down.
        p.drawLine(QPointF(8, 8), QPointF(8, 3.8));
        p.drawLine(QPointF(8, 8), QPointF(11, 9.5));
    } else if (key == QLatin1String("settings")) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(100, 112, 128));
        // Eight teeth, each drawn upright and then rotated in 45 degree steps around the centre;
        // save and restore keep one rotation from adding to the next.
        for (int i = 0; i < 8; ++i) {
            p.save();
            p.translate(8, 8);
            p.rotate(i * 45);
            p.drawRect(QRectF(-1.5, -7.5, 3, 4));
            p.restore();
        }
        p.drawEllipse(QPointF(8, 8), 5, 5);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(8, 8), 2, 2);
    } else if (key == QLatin1String("input")) {
        arrowBox(p, true);
    } else if (key == QLatin1String("output")) {
        arrowBox(p, false);
    } else if (key == QLatin1String("refresh")) {
        p.setPen(pen(kGreen, 2));
        p.setBrush(Qt::NoBrush);
        // Qt measures angles in sixteenths of a degree. The arc starts at 60 degrees and runs for
        // 280, leaving a gap at the top right where the arrow head is drawn.
        p.drawArc(QRectF(2.5, 2.5, 11, 11), 60 * 16, 280 * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(kGreen);
        p.drawPolygon(QPolygonF({QPointF(9, 0.5), QPointF(13.5, 3.5), QPointF(9, 6.5)}));
    } else if (key == QLatin1String("windows")) {
        p.setPen(pen(kInk));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(1.5, 1.5, 9, 8));
        p.drawRect(QRectF(5.5, 6.5, 9, 8));
        p.setPen(Qt::NoPen);
        p.setBrush(kBlue);
        // Blue title bars run along the top of each window, inset half a unit inside the outlines.
        p.drawRect(QRectF(2, 2, 8, 2));
        p.drawRect(QRectF(6, 7, 8, 2));
    } else if (key == QLatin1String("button")) {
        p.setPen(pen(kInk));
        p.setBrush(QColor(225, 230, 238));
        p.drawRoundedRect(QRectF(1.5, 4.5, 13, 7), 2, 2);
        p.setPen(Qt::NoPen);
        p.setBrush(kRed);
        p.drawEllipse(QPointF(8, 8), 2.3, 2.3);
    } else if (key == QLatin1String("quad")) {
        p.setPen(pen(kInk, 1));
        p.setBrush(QColor(60, 70, 86));
        p.drawRect(QRectF(1.5, 1.5, 13, 13));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(120, 190, 240));
        // Four 5 by 5 panes start at 2.5 and 8.5 on each axis, leaving one unit between them.
        for (qreal x : {2.5, 8.5})
            for (qreal y : {2.5, 8.5})
                p.drawRect(QRectF(x, y, 5, 5));
    } else if (key == QLatin1String("info")) {
        circleGlyph(p, kBlue, QStringLiteral("i"));
    } else if (key == QLatin1String("help")) {
        circleGlyph(p, QColor(90, 110, 190), QStringLiteral("?"));
    } else if (key == QLatin1String("msg")) {
        QPainterPath bubble;
        bubble.addRoundedRect(QRectF(1.5, 2.5, 13, 9), 2.5, 2.5);
        bubble.moveTo(4, 11);
        bubble.lineTo(4, 14.5);
        bubble.lineTo(7.5, 11);
        p.setPen(pen(kBlue));
        p.setBrush(QColor(220, 236, 252));
        // simplified merges the rounded box and the tail into one outline, so no seam is stroked
        // where they meet.
        p.drawPath(bubble.simplified());
        p.setPen(pen(kBlue, 1));
        p.drawLine(QPointF(4, 5.5), QPointF(12, 5.5));
        p.drawLine(QPointF(4, 8.5), QPointF(10, 8.5));
    } else if (key == QLatin1String("plug")) {
        p.setPen(pen(kInk, 1.6));
        p.drawLine(QPointF(6, 1.5), QPointF(6, 5));
        p.drawLine(QPointF(10, 1.5), QPointF(10, 5));
        p.setPen(pen(kInk));
        p.setBrush(kAmber);
        p.drawRoundedRect(QRectF(3.5, 5, 9, 5.5), 1.5, 1.5);
        p.setPen(pen(kInk, 1.6));
        p.drawLine(QPointF(8, 10.5), QPointF(8, 14.5));
    } else if (key == QLatin1String("users")) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(120, 140, 170));
        p.drawEllipse(QPointF(10.5, 5), 2.4, 2.4);
        // A 180 degree pie starting at angle 0 is the upper half of a circle and forms the
        // shoulders. The front figure is drawn last, so it covers the back one.
        p.drawPie(QRectF(6.5, 8, 8, 8), 0, 180 * 16);
        p.setBrush(kBlue);
        p.drawEllipse(QPointF(6, 5.5), 2.8, 2.8);
        p.drawPie(QRectF(1.5, 9, 9, 9), 0, 180 * 16);
    } else if (key == QLatin1String("boot")) {
        p.setPen(pen(kRed, 2));
        p.setBrush(Qt::NoBrush);
        // The arc starts at 120 degrees and runs for 300, leaving the top open for the vertical
        // bar.
        p.drawArc(QRectF(2.5, 3, 11, 11), 120 * 16, 300 * 16);
        p.drawLine(QPointF(8, 1.5), QPointF(8, 7.5));
    } else if (key == QLatin1String("map")) {
        p.setPen(pen(kInk, 1));
        const QPolygonF folds[] = {
            QPolygonF({QPointF(1.5, 3), QPointF(5.5, 1.5), QPointF(5.5, 13), QPointF(1.5, 14.5)}),
            QPolygonF({QPointF(5.5, 1.5), QPointF(10.5, 3), QPointF(10.5, 14.5), QPointF(5.5, 13)}),
            QPolygonF({QPointF(10.5, 3), QPointF(14.5, 1.5), QPointF(14.5, 13), QPointF(10.5, 14.5)}),
        };
        // The two outer folds are darker than the middle one.
        const QColor fills[] = {QColor(170, 215, 150), QColor(215, 235, 200), QColor(170, 215, 150)};
        for (int i = 0; i < 3; ++i) {
            p.setBrush(fills[i]);
            p.drawPolygon(folds[i]);
        }
        p.setPen(Qt::NoPen);
        p.setBrush(kRed);
        p.drawEllipse(QPointF(8, 7), 1.8, 1.8);
    }
}

QPixmap render(const QString &key, int size)
{
    // The transparent fill means only the drawn shapes show. Scaling by size / 16 maps the grid
    // onto the pixmap: the factor is 2 for 32 pixels.
    QPixmap pix(size, size);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 16.0, size / 16.0);
    draw(p, key);
    return pix;
}

QString themeName(const QString &key)
{
    // Only these keys have a theme name; every other key always uses the drawn picture.
    static const QHash<QString, QString> names {
        {QStringLiteral("refresh"), QStringLiteral("view-refresh")},
        {QStringLiteral("help"), QStringLiteral("help-browser")},
        {QStringLiteral("info"), QStringLiteral("dialog-information")},
        {QStringLiteral("clock"), QStringLiteral("preferences-system-time")},
        {QStringLiteral("internet"), QStringLiteral("applications-internet")},
        {QStringLiteral("users"), QStringLiteral("system-users")},
        {QStringLiteral("boot"), QStringLiteral("system-shutdown")},
        {QStringLiteral("camera"), QStringLiteral("camera-web")},
    };
    return names.value(key);
}

} // namespace

QStringList imageKeys()
{
    return {QStringLiteral("servers"), QStringLiteral("server"), QStringLiteral("camera"), QStringLiteral("alert"),
            QStringLiteral("internet"), QStringLiteral("license"), QStringLiteral("clock"), QStringLiteral("settings"),
            QStringLiteral("input"), QStringLiteral("output"), QStringLiteral("refresh"), QStringLiteral("windows"),
            QStringLiteral("button"), QStringLiteral("quad"), QStringLiteral("info"), QStringLiteral("msg"),
            QStringLiteral("plug"), QStringLiteral("users"), QStringLiteral("boot"), QStringLiteral("help"),
            QStringLiteral("map"), QStringLiteral("offline")};
}

QIcon builtinImageIcon(const QString &key)
{
    static QHash<QString, QIcon> cache;
    // An unknown key gives a null icon, which is never cached.
    if (!imageKeys().contains(key))
        return {};
    auto it = cache.find(key);
    if (it == cache.end()) {
        QIcon icon;
        // Having three sizes lets QIcon pick the nearest rendering rather than scale a single one.
        for (int size : {16, 24, 32})
            icon.addPixmap(render(key, size));
        it = cache.insert(key, icon);
    }
    return *it;
}

QIcon imageIcon(const QString &key)
{
    const QIcon builtin = builtinImageIcon(key);
    const QString name = themeName(key);
    // With no theme set, or no theme name for the key, the drawn icon is used; fromTheme also
    // falls back to it when the theme lacks the name.
    if (name.isEmpty() || QIcon::themeName().isEmpty())
        return builtin;
    return QIcon::fromTheme(name, builtin);
}

} // namespace ksbcc
