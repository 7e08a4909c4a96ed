#pragma once

#include <QPixmap>
#include <QWidget>

class QLabel;

namespace ksbcc {

// The logo strip under the main tool bar, with the version text VersionInfo kept 20 pixels from
// its right edge.
class TopLogo : public QWidget
{
    Q_OBJECT
public:
    explicit TopLogo(QWidget *parent = nullptr);

    void setPicture(const QPixmap &picture);
    void setVersionText(const QString &text);
    QLabel *versionInfo() const { return m_versionInfo; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeVersion();

    QPixmap m_picture;
    QColor m_fill;
    QLabel *m_versionInfo;
};

} // namespace ksbcc
