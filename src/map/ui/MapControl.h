#pragma once

#include "map/MapDescription.h"
#include "map/MapLinker.h"

#include <QImage>
#include <QList>
#include <QWidget>

#include <functional>

namespace ksbcc {

// Draws a site map: the picture, fitted into the control with its proportions kept, and every
// described item at its position with its label. Linked items can be chosen with the mouse or,
// after Tab / the arrow keys have moved to them, with Enter or Space.
class MapControl : public QWidget
{
    Q_OBJECT
public:
    explicit MapControl(QWidget *parent = nullptr);

    // Reads both files before returning (the caller deletes them right after).
    // False when the description could not be read; a missing picture leaves an empty backdrop.
    bool LoadMap(const QString &descriptionPath, const QString &picturePath);
    void setMapOption(bool on) { m_mapOption = on; }
    // Inputs and outputs show their state: a filled marker on, a hollow one off ("on"/"off" in
    // the tool tip). The map asks it of `state` at every paint; update() after a change.
    using StateSource = std::function<MapItemState(const QString &nodeKey)>;
    void setStateSource(StateSource state);
    MapItemState itemState(int i) const;

    const QList<MapItem> &items() const { return m_items; }
    bool hasPicture() const { return !m_picture.isNull(); }
    QSize pictureSize() const { return m_picture.size(); }
    // Where item i is drawn, in control coordinates.
    QPoint itemCenter(int i) const;
    // Index of the linked item that has the keyboard, -1 when none.
    int currentItem() const { return m_current; }

    QSize sizeHint() const override { return {640, 480}; }

signals:
    void ItemChosen(const QString &key);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    QRectF pictureRect() const;
    int linkedItemAt(const QPointF &pos) const;
    bool moveCurrent(int step);

    StateSource m_state;
    QImage m_picture;
    QList<MapItem> m_items;
    int m_current = -1;
    bool m_mapOption = false;
};

} // namespace ksbcc
