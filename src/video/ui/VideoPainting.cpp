#include "video/ui/VideoPainting.h"

#include "support/Translate.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QHash>
#include <QPainter>
#include <QRegion>
#include <QStaticText>

namespace ksbcc {

namespace {

struct CaptionEntry {
    QFont font;
    int width = -1;
    QStaticText text;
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

// Laying a caption out (shaping, eliding) costs more than drawing the picture, and a cell
// repaints with the same caption many times a second: the laid-out text is kept (GUI thread
// only, as all painting).
const QStaticText &laidOutCaption(const QString &caption, const QFont &font, int width)
{
    CaptionCache &cache = captionCache();
    auto it = cache.find(caption);
    if (it == cache.end() || it->width != width || it->font != font) {
        if (it == cache.end()) {
            if (cache.size() >= 2048) // captions of windows long closed
                cache.clear();
            it = cache.insert(caption, CaptionEntry());
        }
        it->font = font;
        it->width = width;
        // Server texts are shown as plain text; elided so a long name never spills over.
        it->text = QStaticText(QFontMetrics(font).elidedText(caption, Qt::ElideRight, width));
        it->text.setTextFormat(Qt::PlainText);
        it->text.prepare(QTransform(), font);
    }
    return it->text;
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
                       bool signal, bool connected, const QString &note)
{
    const QString overlay = pictureOverlayText(!picture.isNull(), signal, connected, note);
    if (!note.isEmpty())
        signal = false;
    const QColor background = connected ? Qt::black : QColor(32, 32, 32);
    if (picture.isNull()) {
        painter.fillRect(area, background);
    } else {
        const QRect target = pictureTarget(area, picture.size());
        // Only the bars beside an opaque picture: each pixel is written once a picture.
        for (const QRect &bar : QRegion(area).subtracted(picture.hasAlphaChannel() ? QRect() : target))
            painter.fillRect(bar, background);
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
        const QFontMetrics metrics = painter.fontMetrics();
        const int height = metrics.height() + 4;
        if (area.height() > 2 * height) {
            const QRect strip(area.left(), area.bottom() - height + 1, area.width(), height);
            painter.fillRect(strip, QColor(0, 0, 0, 140));
            painter.setPen(Qt::white);
            painter.drawStaticText(strip.left() + 4, strip.top() + (strip.height() - metrics.height()) / 2,
                                   laidOutCaption(caption, painter.font(), strip.width() - 8));
        }
    }
}

} // namespace ksbcc
