#include "video/ui/VideoStreamControl.h"

#include "servers/TreeDrag.h"
#include "support/PlainText.h"
#include "support/Translate.h"
#include "video/CameraSource.h"
#include "video/CellTag.h"
#include "video/FrameFetcher.h"
#include "video/JpegDecoder.h"
#include "video/ui/SavePicture.h"
#include "video/ui/VideoPainting.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QScopeGuard>

#include <limits>
#include <utility>

namespace ksbcc {

VideoStreamControl::VideoStreamControl(int index, HttpClient *http, QWidget *parent)
    : QWidget(parent)
    , m_index(index)
    , m_fetcher(new FrameFetcher(http, this))
{
    setObjectName(QStringLiteral("SB%1").arg(index));
    setAcceptDrops(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(m_fetcher, &FrameFetcher::pictureReady, this, &VideoStreamControl::pictureReady);
    connect(m_fetcher, &FrameFetcher::pictureFailed, this, &VideoStreamControl::pictureFailed);
}

VideoStreamControl::~VideoStreamControl() = default;

void VideoStreamControl::Connect(const QString &address, const QString &caption, bool flag)
{
    Q_UNUSED(flag)
    if (address != m_fetcher->address()) {
        m_picture = QImage();
        m_received = 0;
        m_watch.restart(watchClockMs());
        m_loss.restart(watchClockMs());
        m_note.clear();
    }
    m_fetcher->setAddress(address);
    m_fetcher->setTargetSize(size());
    m_caption = caption;
    m_signal = true;
    m_refusal.clear();
    setToolTipText(caption);
    update();
}

void VideoStreamControl::showRefusal(const QString &caption, const QString &reason)
{
    Disconnect(true);
    m_caption = caption;
    m_refusal = reason;
    setToolTipText(caption + u'\n' + reason);
    update();
}

void VideoStreamControl::setToolTipText(const QString &text)
{
    m_toolTipText = text;
    setToolTip(plainToolTip(text));
}

void VideoStreamControl::RequestFrame()
{
    m_fetcher->setTargetSize(size());
    const qint64 now = watchClockMs();
    m_watch.served(now);
    // A frozen cell keeps trying at the window's rate; a request that hangs is not waited for.
    const bool sent = m_watch.requestStalled(now, m_fetcher->busy()) ? m_fetcher->retry() : m_fetcher->request();
    if (sent)
        m_watch.requestSent(now);
}

QString VideoStreamControl::overlayText() const
{
    if (!m_refusal.isEmpty())
        return Translate(QStringLiteral("Stream address refused"));
    return pictureOverlayText(!m_picture.isNull(), m_signal, !m_fetcher->address().isEmpty(), m_note);
}

void VideoStreamControl::refreshFrozenNote()
{
    const qint64 now = watchClockMs();
    const QString note = !m_fetcher->address().isEmpty() && m_watch.frozen(now) ? noSignalText(m_watch.ageMs(now))
                                                                                 : QString();
    if (note != m_note) {
        m_note = note;
        update();
    }
    if (!m_fetcher->address().isEmpty() && m_loss.check(now, m_watch.turnsWithoutPicture()) == PictureLoss::Change::Lost)
        emit pictureLossChanged(m_index, true);
}

int VideoStreamControl::FrameBytes() const
{
    return int(qMin<qint64>(m_fetcher->lastBytes(), std::numeric_limits<int>::max()));
}

bool VideoStreamControl::Disconnect(bool unused)
{
    Q_UNUSED(unused)
    m_fetcher->abort();
    m_picture = QImage();
    m_caption.clear();
    m_signal = true;
    m_received = 0;
    m_watch.restart(watchClockMs());
    // An emptied cell (or a closed window) is no lost picture.
    m_loss.restart(watchClockMs());
    m_serverKey.clear();
    m_note.clear();
    m_refusal.clear();
    update();
    return true;
}

QString VideoStreamControl::address() const
{
    return m_fetcher->address();
}

bool VideoStreamControl::requestInFlight() const
{
    return m_fetcher->busy();
}

QString VideoStreamControl::cameraName() const
{
    if (const std::optional<CameraLine> camera = cameraLineFromKey(parseCellTag(m_tag).cameraKey))
        return camera->name;
    return m_caption;
}

void VideoStreamControl::savePicture()
{
    // The cell keeps only its small decoded picture; the camera's full one is asked for now.
    savePictureWithDialog(this, cameraName(), QByteArray(), m_picture, m_fetcher->requestOriginal());
}

void VideoStreamControl::pictureReady(const QImage &picture, qint64 bytes)
{
    Q_UNUSED(bytes)
    // A picture in the place of the last, with nothing written over either: the bars beside it,
    // the caption's ends over them and the frame's sides stay as they are, so only the picture's
    // pixels are painted (and flushed to the screen) again.
    const bool samePlace = !m_picture.isNull() && m_picture.size() == picture.size() && m_signal && m_note.isEmpty()
        && !m_picture.hasAlphaChannel() && !picture.hasAlphaChannel();
    recycleDecodedPicture(std::exchange(m_picture, picture));
    m_signal = true;
    ++m_received;
    const qint64 now = watchClockMs();
    m_watch.pictureArrived(now);
    const bool back = m_loss.pictureArrived(now) == PictureLoss::Change::Back;
    m_note.clear();
    if (samePlace)
        update(pictureTarget(rect(), picture.size()));
    else
        update();
    emit pictureShown(m_index);
    if (back)
        emit pictureLossChanged(m_index, false);
}

void VideoStreamControl::pictureFailed()
{
    m_signal = false;
    update();
}

void VideoStreamControl::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const QRect exposed = event->rect();
    if (m_refusal.isEmpty())
        paintVideoPicture(painter, rect(), m_picture, m_caption, m_signal, !m_fetcher->address().isEmpty(), m_note, exposed);
    else
        paintVideoPicture(painter, rect(), QImage(), m_caption, false, true, Translate(QStringLiteral("Stream address refused")),
                          exposed);
    // The one-pixel frame as four fills: an outline drawn with a pen goes through the stroker and
    // took a fifth of the cell's paint.
    const QRect r = rect();
    const QColor frame(70, 70, 70);
    const QRect sides[] = {QRect(r.left(), r.top(), r.width(), 1), QRect(r.left(), r.bottom(), r.width(), 1),
                           QRect(r.left(), r.top() + 1, 1, r.height() - 2), QRect(r.right(), r.top() + 1, 1, r.height() - 2)};
    for (const QRect &side : sides) {
        if (side.intersects(exposed))
            painter.fillRect(side, frame);
    }
}

void VideoStreamControl::resizeEvent(QResizeEvent *)
{
    m_fetcher->setTargetSize(size());
}

void VideoStreamControl::contextMenuEvent(QContextMenuEvent *event)
{
    // On the heap: should the window close while the menu runs, it takes the menu along rather
    // than deleting an object of this stack frame.
    QPointer<VideoStreamControl> self(this);
    QPointer<QMenu> menu = new QMenu(this);
    const auto dropMenu = qScopeGuard([&menu] { delete menu; });
    QAction *quality = menu->addAction(Translate(QStringLiteral("Picture quality...")));
    QAction *rate = menu->addAction(Translate(QStringLiteral("Window frame rate...")));
    menu->addSeparator();
    QAction *refresh = menu->addAction(Translate(QStringLiteral("Refresh")));
    menu->addSeparator();
    QAction *save = menu->addAction(Translate(QStringLiteral("Save picture...")));
    save->setObjectName(QStringLiteral("SavePicture"));
    save->setEnabled(!m_picture.isNull());
    emit menuRequested(m_index, menu);
    QAction *chosen = menu->exec(event->globalPos());
    if (!self)
        return;
    // The window may react with a modal dialog; raise after the menu is gone.
    if (chosen == quality)
        emit QualityRequest(m_index);
    else if (chosen == rate)
        emit FrameRateRequest(m_index);
    else if (chosen == refresh)
        emit RefreshRequest(m_index);
    else if (chosen == save)
        savePicture();
}

void VideoStreamControl::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit zoomRequested(m_index);
}

void VideoStreamControl::dragEnterEvent(QDragEnterEvent *event)
{
    if (isTreeDrag(event->mimeData()))
        event->acceptProposedAction();
}

void VideoStreamControl::dragMoveEvent(QDragMoveEvent *event)
{
    if (isTreeDrag(event->mimeData()))
        event->acceptProposedAction();
}

void VideoStreamControl::dropEvent(QDropEvent *event)
{
    // The dragged node is the tree's selected node; the window reads it from there.
    if (!isTreeDrag(event->mimeData()))
        return;
    event->acceptProposedAction();
    emit CameraDropped(m_index);
}

} // namespace ksbcc
