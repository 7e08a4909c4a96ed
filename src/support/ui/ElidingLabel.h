#pragma once

#include <QLabel>

namespace ksbcc {

// A one-line label that takes the room its text needs and, only when a layout gives it less,
// shows the text cut with "..." and the whole text in its tool tip. How far it may shrink is its
// own choice: by default never below its text; an elide floor lets a long, less important text
// give way first.
class ElidingLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ElidingLabel(QWidget *parent = nullptr);

    // While it has a text the label never asks for less than this, so a panel keeps its place
    // while its text changes.
    void setStableWidth(int pixels);
    // The narrowest the label may become, eliding its text; below the text's width only.
    void setElideFloor(int pixels);

    // True while the text is shown cut.
    bool isElided() const;
    // What is painted.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    int textWidth() const;
    int wantedWidth() const;

    int m_stableWidth = 0;
    int m_elideFloor = -1; // -1: the text's own width
};

} // namespace ksbcc
