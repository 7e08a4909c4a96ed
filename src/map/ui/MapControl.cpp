/*
 * Loads a map description and picture from files, keeps the parsed items and the decoded image,
 * and paints the picture scaled into the widget with each item drawn on top as a coloured marker
 * and label. pictureRect gives the fitted, centred picture area and itemCenter maps an item's
 * position into it; painting, hit testing and keyboard focus all go through itemCenter. Only
 * linked items can be chosen: with a left click near one, or by moving m_current with the arrow
 * keys or Tab and then pressing Enter or Space. Either way ItemChosen is emitted with the item's
 * node key. Marker fill is asked of the state source at every paint.
 */
#include "map/ui/MapControl.h"

#include "support/Codepage.h"
#include "support/Files.h"
#include "support/Translate.h"

#include <QBuffer>
#include <QImageReader>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace ksbcc {

namespace {

// Read limits that LoadMap passes to ReadBytesFile, one for each file.
constexpr qint64 MaxDescriptionBytes = 16 * 1024 * 1024;
constexpr qint64 MaxPictureBytes = 32 * 1024 * 1024;
// A linked item's marker radius (unlinked ones get half). A click or hover counts within
// ChooseRadius pixels of a linked item's centre.
constexpr double MarkerRadius = 7.0;
constexpr double ChooseRadius = 12.0;

// The colour depends only on the node key's prefix; a key with none of the three prefixes gets
// grey.
QColor markerColor(const QString &key)
{
    if (key.startsWith(u"CAM"))
        return QColor(0x1f, 0x6f, 0xd1);
    if (key.startsWith(u"INP"))
        return QColor(0xe0, 0x8a, 0x00);
    if (key.startsWith(u"OUT"))
        return QColor(0x2e, 0x9e, 0x3e);
    return QColor(0x70, 0x70, 0x70);
}

} // namespace

MapControl::MapControl(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
}

// Only the description decides the result; when it cannot be read, the item list is emptied. An
// unreadable or empty picture leaves m_picture null, and pictureRect then covers the whole
// control.
bool MapControl::LoadMap(const QString &descriptionPath, const QString &picturePath)
{
    bool ok = false;
    const QByteArray description = ReadBytesFile(descriptionPath, &ok, MaxDescriptionBytes);
    m_items = ok ? parseMapDescription(fromSingleByte(description)) : QList<MapItem>();

    // The picture is read into memory first so that nothing holds the file afterwards.
    bool pictureOk = false;
    QByteArray pictureBytes = ReadBytesFile(picturePath, &pictureOk, MaxPictureBytes);
    m_picture = QImage();
    if (pictureOk && !pictureBytes.isEmpty()) {
        QBuffer buffer(&pictureBytes);
        QImageReader reader(&buffer);
        reader.setAutoTransform(true);
        m_picture = reader.read();
    }
    // The keyboard position is dropped because its index referred to the previous item list.
    m_current = -1;
    update();
    return ok;
}

// Example: a 400x300 picture in an 800x400 control scales to about 533.3x400 and is offset
// (800-533.3)/2 = 133.3 from the left and 0 from the top.
QRectF MapControl::pictureRect() const
{
    const QSizeF area = size();
    if (m_picture.isNull() || area.isEmpty())
        return QRectF(QPointF(0, 0), area);
    QSizeF fitted = QSizeF(m_picture.size()).scaled(area, Qt::KeepAspectRatio);
    return QRectF(QPointF((area.width() - fitted.width()) / 2, (area.height() - fitted.height()) / 2), fitted);
}

QPoint MapControl::itemCenter(int i) const
{
    if (i < 0 || i >= m_items.size())
        return {};
    const QRectF r = pictureRect();
    // Without a picture the positions are taken as they stand.
    const double scale = m_picture.isNull() ? 1.0 : r.width() / m_picture.width();
    const QPointF p = r.topLeft() + QPointF(m_items.at(i).position) * scale;
    return p.toPoint();
}

// Compares squared distances against ChooseRadius squared (144), so no square roots are needed.
// Because the test is <=, a later item at the same distance wins a tie. Returns -1 when no linked
// item is close enough.
int MapControl::linkedItemAt(const QPointF &pos) const
{
    int best = -1;
    double bestDistance = ChooseRadius * ChooseRadius;
    for (int i = 0; i < m_items.size(); ++i) {
        if (!m_items.at(i).linked())
            continue;
        const QPointF d = QPointF(itemCenter(i)) - pos;
        const double distance = d.x() * d.x() + d.y() * d.y();
        if (distance <= bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

void MapControl::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!m_picture.isNull())
        p.drawImage(pictureRect(), m_picture);

    const QFontMetrics fm(font());
    for (int i = 0; i < m_items.size(); ++i) {
        const MapItem &item = m_items.at(i);
        const QPointF c = itemCenter(i);
        // Items whose centre lies up to 200 px outside the control sideways, or 50 px above or
        // below it, are still drawn, because their marker or label may reach into view.
        if (!rect().adjusted(-200, -50, 200, 50).contains(c.toPoint()))
            continue;
        const double radius = item.linked() ? MarkerRadius : MarkerRadius / 2;
        const MapItemState state = itemState(i);
        // Only Off is hollow. On, and None (no state source, or an unlinked item), are both drawn
        // filled.
        if (state == MapItemState::Off) {
            // Hollow: the ring in the item's colour around a white middle.
            p.setPen(QPen(markerColor(item.nodeKey), 3));
            p.setBrush(Qt::white);
            p.drawEllipse(c, radius - 1, radius - 1);
        } else {
            p.setPen(QPen(Qt::white, 1.5));
            p.setBrush(markerColor(item.nodeKey));
            p.drawEllipse(c, radius, radius);
        }
        // The focus ring shows only while the control has focus, so the current item is not marked
        // otherwise.
        if (i == m_current && hasFocus()) {
            p.setPen(QPen(palette().color(QPalette::Highlight), 2.5));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(c, radius + 4, radius + 4);
        }
        if (item.label.isEmpty())
            continue;
        // Labels are plain text from the server, drawn with a halo to stay readable on the plan.
        const QString label = fm.elidedText(item.label, Qt::ElideRight, 240);
        // The label starts just right of the marker and is lowered by half the ascent, so it sits
        // roughly centred on the marker's height.
        QPointF at = c + QPointF(radius + 4, fm.ascent() / 2.0 - 1);
        // Near the right edge the label goes to the left of its marker.
        const int labelWidth = fm.horizontalAdvance(label);
        // The label flips only when it would cross the right edge and also fits to the left of the
        // marker.
        if (at.x() + labelWidth > width() && c.x() - radius - 4 - labelWidth >= 0)
            at.setX(c.x() - radius - 4 - labelWidth);
        QPainterPath path;
        path.addText(at, font(), label);
        // The halo is the text outline stroked with a wide translucent white pen; the text itself
        // is drawn over it.
        p.setPen(QPen(QColor(255, 255, 255, 220), 3));
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
        p.setPen(item.linked() ? QColor(0x10, 0x10, 0x10) : QColor(0x50, 0x50, 0x50));
        p.drawText(at, label);
    }
}

void MapControl::mousePressEvent(QMouseEvent *event)
{
    // Other buttons go to QWidget. A left click away from any linked item does nothing and leaves
    // m_current as it was.
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const int i = linkedItemAt(event->position());
    if (i < 0)
        return;
    // A click also moves the keyboard position to the chosen item.
    m_current = i;
    update();
    emit ItemChosen(m_items.at(i).nodeKey);
}

void MapControl::setStateSource(StateSource state)
{
    m_state = std::move(state);
    update();
}

MapItemState MapControl::itemState(int i) const
{
    // Gives None when no source is set, for an index out of range (including the -1 from
    // linkedItemAt), and for unlinked items.
    if (!m_state || i < 0 || i >= m_items.size() || !m_items.at(i).linked())
        return MapItemState::None;
    return m_state(m_items.at(i).nodeKey);
}

void MapControl::mouseMoveEvent(QMouseEvent *event)
{
    const int i = linkedItemAt(event->position());
    setCursor(i >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    const MapItemState state = itemState(i);
    const QString label = i >= 0 ? m_items.at(i).label : QString();
    // The tool tip shows only for On and Off states; anywhere else it is cleared.
    setToolTip(state == MapItemState::On    ? label + QStringLiteral(": ") + Translate(QStringLiteral("on"))
               : state == MapItemState::Off ? label + QStringLiteral(": ") + Translate(QStringLiteral("off"))
                                            : QString());
    QWidget::mouseMoveEvent(event);
}

bool MapControl::moveCurrent(int step)
{
    // The walk starts one step from m_current and stops at the first linked item. Example: with
    // linked items at 2 and 5, m_current 2 and step 1, it checks 3, 4, then 5. From -1, step 1
    // starts at 0, while step -1 starts at -2 and ends at once. At either end it returns false and
    // leaves m_current unchanged.
    for (int i = m_current + step; i >= 0 && i < m_items.size(); i += step) {
        if (m_items.at(i).linked()) {
            m_current = i;
            update();
            return true;
        }
    }
    return false;
}

void MapControl::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Right:
    case Qt::Key_Down:
        moveCurrent(1);
        return;
    case Qt::Key_Left:
    case Qt::Key_Up:
        // With no current item, stepping back from -1 would find nothing, so Left/Up start at the
        // first linked item just as Right/Down do.
        if (m_current < 0)
            moveCurrent(1);
        else
            moveCurrent(-1);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // Enter and Space do nothing while no item has the keyboard.
        if (m_current >= 0 && m_current < m_items.size())
            emit ItemChosen(m_items.at(m_current).nodeKey);
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

bool MapControl::focusNextPrevChild(bool next)
{
    // Tab walks the linked items before leaving the control.
    if (hasFocus() && moveCurrent(next ? 1 : -1))
        return true;
    // Reached when the control lacks focus or the walk has run off either end, so focus moves on
    // as usual.
    return QWidget::focusNextPrevChild(next);
}

} // namespace ksbcc
