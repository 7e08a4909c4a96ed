#include "video/ui/VideoPainting.h"

#include "support/Translate.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QHash>
#include <QPainter>
#include <QStaticText>
#include <QtMath>

namespace ksbcc {

namespace {

struct CaptionEntry {
    QFont font;
    QSize size;
    qreal ratio = 0;
    QImage layer;
};
using CaptionCache = QHash<QString, CaptionEntry>;

CaptionCache &captionCache()
{
    // Not a plain static: it is emptied while the application still exists, as fonts must not
    // outlive it.
    static CaptionCache *cache = [] {
        qAddPostRoutine([] { captionCache().clear(); });
        return new CaptionCache;
    }();
    return *cache;
}

// A caption's text, drawn once into a see-through layer over the strip's left part, as far as the
// text reaches: a cell repaints with the same caption many times a second, and laying the text
// out and drawing its glyphs cost more than laying the small layer over the picture (GUI thread
// only, as all painting).
const QImage &captionLayer(const QString &caption, const QFont &font, QSize strip, qreal ratio)
{
    CaptionCache &cache = captionCache();
    auto it = cache.find(caption);
    if (it == cache.end() || it->size != strip || it->ratio != ratio || it->font != font) {
        if (it == cache.end()) {
            if (cache.size() >= 2048) // captions of windows long closed
                cache.clear();
            it = cache.insert(caption, CaptionEntry());
        }
        it->font = font;
        it->size = strip;
        it->ratio = ratio;
        const QFontMetrics metrics(font);
        // Server texts are shown as plain text; elided so a long name never spills over.
        QStaticText text(metrics.elidedText(caption, Qt::ElideRight, strip.width() - 8));
        text.setTextFormat(Qt::PlainText);
        text.prepare(QTransform(), font);
        // A few pixels past the text's end for glyphs that overhang their advance.
        const int width = qMin(strip.width(), 4 + qCeil(text.size().width()) + 4);
        it->layer = QImage(QSize(width, strip.height()) * ratio, QImage::Format_ARGB32_Premultiplied);
        it->layer.setDevicePixelRatio(ratio);
        it->layer.fill(Qt::transparent);
        QPainter painter(&it->layer);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawStaticText(4, (strip.height() - metrics.height()) / 2, text);
    }
    return it->layer;
}

// Fills what of area a picture drawn at target leaves uncovered, as far as it lies in exposed.
void fillBars(QPainter &painter, const QRect &area, const QRect &target, const QRect &exposed, const QColor &color)
{
    const QRect bars[] = {
        QRect(area.topLeft(), QPoint(area.right(), target.top() - 1)),
        QRect(QPoint(area.left(), target.bottom() + 1), area.bottomRight()),
        QRect(QPoint(area.left(), target.top()), QPoint(target.left() - 1, target.bottom())),
        QRect(QPoint(target.right() + 1, target.top()), QPoint(area.right(), target.bottom())),
    };
    for (const QRect &bar : bars) {
        if (bar.intersects(exposed)) // a side without a bar is an empty rectangle
            painter.fillRect(bar, color);
    }
}

} // namespace

QString pictureOverlayText(bool hasPicture, bool signal, bool connected, const QString &note)
{
    if (!connected)
        return QString();
    if (!note.isEmpty())
        return note;
    if (!signal)
        return Translate(QStringLiteral("No signal"));
    return hasPicture ? QString() : Translate(QStringLiteral("Connecting..."));
}

QRect pictureTarget(const QRect &area, QSize picture)
{
    const QSize size = picture.scaled(area.size(), Qt::KeepAspectRatio);
    return QRect(area.left() + (area.width() - size.width()) / 2, area.top() + (area.height() - size.height()) / 2,
                 size.width(), size.height());
}

void paintVideoPicture(QPainter &painter, const QRect &area, const QImage &picture, const QString &caption,
                       bool signal, bool connected, const QString &note, const QRect &exposed)
{
    const QRect dirty = exposed.isNull() ? area : exposed & area;
    const QString overlay = pictureOverlayText(!picture.isNull(), signal, connected, note);
    if (!note.isEmpty())
        signal = false;
    const QColor background = connected ? Qt::black : QColor(32, 32, 32);
    if (picture.isNull()) {
        painter.fillRect(area, background);
    } else {
        const QRect target = pictureTarget(area, picture.size());
        // Only the bars beside an opaque picture: each pixel is written once a picture.
        if (picture.hasAlphaChannel())
            painter.fillRect(area, background);
        else
            fillBars(painter, area, target, dirty, background);
        if (target.size() == picture.size()) {
            painter.drawImage(target.topLeft(), picture);
        } else {
            painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
            painter.drawImage(target, picture);
        }
        if (!signal)
            painter.fillRect(target, QColor(0, 0, 0, 150));
    }
    if (!overlay.isEmpty()) {
        // A warning stands out; waiting for the first picture does not.
        painter.setPen(signal ? QColor(200, 200, 200) : QColor(255, 210, 80));
        painter.drawText(area, Qt::AlignCenter,
                         painter.fontMetrics().elidedText(overlay, Qt::ElideRight, qMax(0, area.width() - 8)));
    }
    if (!caption.isEmpty()) {
        const int height = painter.fontMetrics().height() + 4;
        const QRect strip(area.left(), area.bottom() - height + 1, area.width(), height);
        if (area.height() > 2 * height && strip.intersects(dirty)) {
            painter.fillRect(strip, QColor(0, 0, 0, 140));
            painter.drawImage(strip.topLeft(),
                              captionLayer(caption, painter.font(), strip.size(), painter.device()->devicePixelRatio()));
        }
    }
}

} // namespace ksbcc
