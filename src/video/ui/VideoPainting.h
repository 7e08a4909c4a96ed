#pragma once

#include <QImage>
#include <QRect>
#include <QString>

class QPainter;

namespace ksbcc {

// How a cell or viewer draws its picture: fitted with its aspect ratio on black, the caption
// along the bottom, and a dimmed picture with "No signal" when the last request failed. A note
// ("No signal for 12 s") dims the picture too and is shown instead.
// The text over a picture: the note, "No signal" after a failed request, "Connecting..." while
// a connected control waits for its first picture; "" otherwise.
QString pictureOverlayText(bool hasPicture, bool signal, bool connected, const QString &note = QString());

// Where a picture of this size is drawn in area: fitted with its aspect ratio, centred.
QRect pictureTarget(const QRect &area, QSize picture);

// exposed is the part of area to be painted (all of it when null): what lies outside it is left
// out rather than clipped away.
void paintVideoPicture(QPainter &painter, const QRect &area, const QImage &picture, const QString &caption,
                       bool signal, bool connected, const QString &note = QString(), const QRect &exposed = QRect());

} // namespace ksbcc
