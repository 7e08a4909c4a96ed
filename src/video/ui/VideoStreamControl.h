#pragma once

#include "video/FrameWatch.h"
#include "video/PictureLoss.h"

#include <QImage>
#include <QWidget>

class QMenu;

namespace ksbcc {

class FrameFetcher;
class HttpClient;

// One cell of a grid window. The window's frame clock asks it for a picture at a time
// (RequestFrame); the cell fetches the picture address, decodes it scaled to the cell off the
// GUI thread and paints it with its caption. Its context menu and drops raise the window's
// notifications, each with the cell index.
class VideoStreamControl : public QWidget
{
    Q_OBJECT
public:
    VideoStreamControl(int index, HttpClient *http, QWidget *parent = nullptr);
    ~VideoStreamControl() override;

    int index() const { return m_index; }

    // Shows the stream at address labelled with caption (also the tooltip). The flag is
    // accepted for callers that pass it; it changes nothing here.
    void Connect(const QString &address, const QString &caption, bool flag = false);
    // Shows why the cell does not fetch this camera (its stream address may not have the
    // server's credentials) instead of a picture: a short mark in the cell, the reason in the
    // tool tip. The next Connect clears it.
    void showRefusal(const QString &caption, const QString &reason);
    QString refusal() const { return m_refusal; }
    // Fetches and shows the next picture, unless one is still on its way.
    void RequestFrame();
    // Size in bytes of the last picture received.
    int FrameBytes() const;
    // Stops the stream and clears the cell.
    bool Disconnect(bool unused = true);

    QString Tag() const { return m_tag; }
    void setTag(const QString &tag) { m_tag = tag; }
    // The server node the cell's camera hangs under, kept for when that node is gone.
    QString serverKey() const { return m_serverKey; }
    void setServerKey(const QString &key) { m_serverKey = key; }
    // The text as it stands; the widget's tool tip shows it without reading it as markup.
    QString ToolTipText() const { return m_toolTipText; }
    void setToolTipText(const QString &text);

    QString address() const;
    QString caption() const { return m_caption; }
    QImage picture() const { return m_picture; }
    bool hasSignal() const { return m_signal; }
    int picturesReceived() const { return m_received; }
    bool requestInFlight() const;

    // What the cell writes over its picture: "Connecting..." before the first picture, "No
    // signal" or the frozen-cell mark; "" while pictures come in.
    QString overlayText() const;
    // The frozen-cell mark: "No signal for 12 s" while the picture is too old, else "".
    QString frozenNote() const { return m_note; }
    // Turns of the frame clock since the last picture (or the last new address).
    int turnsWithoutPicture() const { return m_watch.turnsWithoutPicture(); }
    // Brings the mark and the loss up to date (the window calls it about once a second).
    void refreshFrozenNote();
    // The camera has gone without pictures long enough to count as lost.
    bool pictureLost() const { return m_loss.lost(); }
    // The camera's name for a saved picture (from the tag, else the caption).
    QString cameraName() const;
    // "Save picture...": file dialog, then the picture written as PNG or JPEG.
    void savePicture();

signals:
    void CameraDropped(int index);
    void FrameRateRequest(int index);
    void QualityRequest(int index);
    void RefreshRequest(int index);
    // A picture was received and will be painted (for status displays and tests).
    void pictureShown(int index);
    // Double-click: show this cell alone over the window, or back to the grid.
    void zoomRequested(int index);
    // The context menu is about to open; the window adds its own entries.
    void menuRequested(int index, QMenu *menu);
    // The camera lost its picture for longer than a moment, or got it back (once each).
    void pictureLossChanged(int index, bool lost);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void pictureReady(const QImage &picture, qint64 bytes);
    void pictureFailed();

    int m_index;
    FrameFetcher *m_fetcher;
    QString m_caption;
    QString m_toolTipText;
    QString m_tag;
    QImage m_picture;
    bool m_signal = true;
    int m_received = 0;
    FrameWatch m_watch;
    PictureLoss m_loss;
    QString m_serverKey;
    QString m_note;
    QString m_refusal;
};

} // namespace ksbcc
