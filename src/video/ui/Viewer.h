#pragma once

#include <QMdiSubWindow>

namespace ksbcc {

class CameraViewControl;
class HttpClient;

// The single-camera window: one CameraViewControl filling the window. While it is the active
// window its camera's tree node is shown in bold (the owner listens to activated/deactivated).
class Viewer : public QMdiSubWindow
{
    Q_OBJECT
public:
    explicit Viewer(HttpClient *http, QWidget *parent = nullptr);

    // The camera node key the window shows.
    QString wKey;

    QString Tag() const { return m_tag; }
    void setTag(const QString &tag) { m_tag = tag; }

    CameraViewControl *OCX() const { return m_ocx; }

    // The camera's name for a saved picture (from wKey, else the caption).
    QString cameraName() const;
    // "Save picture...": file dialog, then the picture shown written as PNG or JPEG.
    void savePicture();

signals:
    void activated(const QString &cameraKey);
    void deactivated();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void showMenu(const QPoint &globalPos);
    void stateChanged(Qt::WindowStates oldState, Qt::WindowStates newState);

    CameraViewControl *m_ocx;
    QString m_tag;
};

} // namespace ksbcc
