/*
 * Shows one camera's pictures, polling through its FrameFetcher. schedule starts the single-shot
 * m_next timer and poll sends a request. pictureReady and pictureFailed then schedule the next
 * one, so one answer leads to one next request. Requests go out only while the control is active
 * and visible. Each answer feeds m_loss, which turns long failures into pictureLossChanged
 * signals.
 */
#include "video/ui/CameraViewControl.h"

#include "video/FrameFetcher.h"
#include "video/FrameWatch.h"
#include "video/ui/VideoPainting.h"

#include <QContextMenuEvent>
#include <QPainter>

#include <limits>

namespace ksbcc {

CameraViewControl::CameraViewControl(HttpClient *http, QWidget *parent)
    : QWidget(parent)
    , m_fetcher(new FrameFetcher(http, this))
{
    setObjectName(QStringLiteral("OCX"));
    // The bytes are kept so pictureData can give a snapshot the camera's own bytes.
    m_fetcher->setKeepPictureData(true);
    // The widget paints every pixel itself, so Qt need not erase behind it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_next.setSingleShot(true);
    connect(&m_next, &QTimer::timeout, this, &CameraViewControl::poll);
    connect(m_fetcher, &FrameFetcher::pictureReady, this, &CameraViewControl::pictureReady);
    connect(m_fetcher, &FrameFetcher::pictureFailed, this, &CameraViewControl::pictureFailed);
    // A new address while the old one's picture was decoding: the new one is asked for now.
    connect(m_fetcher, &FrameFetcher::pictureDropped, this, [this] { schedule(0); });
}

CameraViewControl::~CameraViewControl() = default;

void CameraViewControl::OpenCamera(const QString &cameraAddress, const QString &pictureAddress)
{
    m_cameraAddress = cameraAddress;
    m_fetcher->setAddress(pictureAddress);
    // Setting the target size here lets the first picture decode to fit the widget.
    m_fetcher->setTargetSize(size());
    m_picture = QImage();
    m_signal = true;
    m_received = 0;
    m_failures = 0;
    // The loss time counts from opening, so a camera that never answers is reported lost only
    // lostAfterMs later.
    m_loss.restart(watchClockMs());
    schedule(0);
    update();
}

void CameraViewControl::SetActive(bool active)
{
    m_active = active;
    if (active)
        schedule(0);
    else
        m_next.stop();
}

void CameraViewControl::setViewMode(bool on)
{
    m_viewMode = on;
}

QString CameraViewControl::pictureAddress() const
{
    return m_fetcher->address();
}

int CameraViewControl::FrameBytes() const
{
    return int(qMin<qint64>(m_fetcher->lastBytes(), std::numeric_limits<int>::max()));
}

QByteArray CameraViewControl::pictureData() const
{
    return m_fetcher->lastPictureData();
}

void CameraViewControl::contextMenuEvent(QContextMenuEvent *event)
{
    emit menuRequested(event->globalPos());
}

void CameraViewControl::schedule(int delayMs)
{
    // Nothing is scheduled while a request is out; its answer schedules the next one.
    if (!m_active || !isVisible() || m_fetcher->address().isEmpty() || m_fetcher->busy())
        return;
    // A running timer is only moved earlier, never later. With 700 ms left, schedule(0) restarts
    // it at 0, while schedule(1000) leaves it alone.
    if (!m_next.isActive() || m_next.remainingTime() > delayMs)
        m_next.start(delayMs);
}

void CameraViewControl::poll()
{
    if (!m_active || !isVisible())
        return;
    // The size is read again in case the widget was resized between scheduling and now.
    m_fetcher->setTargetSize(size());
    // m_sinceRequest restarts only when a request actually went out, and pictureReady measures
    // from it.
    if (m_fetcher->request())
        m_sinceRequest.start();
}

void CameraViewControl::pictureReady(const QImage &picture)
{
    m_picture = picture;
    m_signal = true;
    ++m_received;
    m_failures = 0;
    update();
    emit pictureShown();
    if (m_loss.pictureArrived(watchClockMs()) == PictureLoss::Change::Back)
        emit pictureLossChanged(false);
    // Keeps request starts at least minimumPollMs apart. A picture 15 ms after its request waits
    // 25 ms, and one after 60 ms goes at once. Without a timed request there is no wait.
    const qint64 elapsed = m_sinceRequest.isValid() ? m_sinceRequest.elapsed() : minimumPollMs;
    schedule(int(qMax<qint64>(0, minimumPollMs - elapsed)));
}

void CameraViewControl::pictureFailed()
{
    m_signal = false;
    ++m_failures;
    update();
    // The retry is scheduled before the loss check, so a reported loss does not stop polling.
    schedule(retryMs);
    // Failures come about once a second: each is a look at how long the picture is gone.
    if (m_loss.check(watchClockMs(), m_failures) == PictureLoss::Change::Lost)
        emit pictureLossChanged(true);
}

void CameraViewControl::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintVideoPicture(painter, rect(), m_picture, QString(), m_signal, !m_fetcher->address().isEmpty());
}

void CameraViewControl::resizeEvent(QResizeEvent *)
{
    m_fetcher->setTargetSize(size());
}

void CameraViewControl::showEvent(QShowEvent *)
{
    // This only resumes polling when SetActive(true) and a picture address were set before.
    schedule(0);
}

void CameraViewControl::hideEvent(QHideEvent *)
{
    // Nothing is fetched for a hidden (minimized) viewer; showing it again resumes.
    m_next.stop();
}

} // namespace ksbcc
