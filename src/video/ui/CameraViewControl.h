#pragma once

#include "video/PictureLoss.h"

#include <QElapsedTimer>
#include <QImage>
#include <QTimer>
#include <QWidget>

namespace ksbcc {

class FrameFetcher;
class HttpClient;

// The single viewer's picture control. Once opened and active it polls its picture address
// on its own: the next request goes out when the last picture has arrived, at most 25 per
// second, and a failing address is retried once a second.
class CameraViewControl : public QWidget
{
    Q_OBJECT
public:
    static constexpr int minimumPollMs = 40;
    static constexpr int retryMs = 1000;

    explicit CameraViewControl(HttpClient *http, QWidget *parent = nullptr);
    ~CameraViewControl() override;

    void OpenCamera(const QString &cameraAddress, const QString &pictureAddress);
    void SetActive(bool active);
    bool ViewMode() const { return m_viewMode; }
    void setViewMode(bool on);

    QString cameraAddress() const { return m_cameraAddress; }
    QString pictureAddress() const;
    QImage picture() const { return m_picture; }
    bool hasSignal() const { return m_signal; }
    bool pictureLost() const { return m_loss.lost(); }
    int picturesReceived() const { return m_received; }
    int FrameBytes() const;
    bool isActive() const { return m_active; }
    // The bytes of the picture shown, as the camera sent them.
    QByteArray pictureData() const;

signals:
    void pictureShown();
    // The operator asked for a context menu at this global position (the window builds it).
    void menuRequested(const QPoint &globalPos);
    // The camera lost its picture for longer than a moment, or got it back (once each).
    void pictureLossChanged(bool lost);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void poll();
    void schedule(int delayMs);
    void pictureReady(const QImage &picture);
    void pictureFailed();

    FrameFetcher *m_fetcher;
    QTimer m_next;
    QElapsedTimer m_sinceRequest;
    QString m_cameraAddress;
    QImage m_picture;
    bool m_active = false;
    bool m_viewMode = false;
    bool m_signal = true;
    int m_received = 0;
    int m_failures = 0; // since the last picture
    PictureLoss m_loss;
};

} // namespace ksbcc
