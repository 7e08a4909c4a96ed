/*
 * A frameless, stay-on-top window the size of its picture shows the version text near the top
 * right. A single-shot timer closes it kShowMs after it is first shown, and since it deletes
 * itself on close, a splash with no parent needs no owner.
 */
#include "app/Splash.h"

#include "app/BuiltinPictures.h"
#include "support/Paths.h"
#include "support/Version.h"

#include <QLabel>
#include <QTimer>

namespace ksbcc {

Splash::Splash(QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_logo(new QLabel(this))
    , m_version(new QLabel(this))
    , m_out(new QTimer(this))
{
    setObjectName(QStringLiteral("Splash"));
    setAttribute(Qt::WA_DeleteOnClose);
    m_logo->setObjectName(QStringLiteral("logo"));
    m_version->setObjectName(QStringLiteral("version"));
    m_out->setObjectName(QStringLiteral("out"));

    // The picture from the program folder is used when it loads; otherwise the built-in picture is
    // used. The window is fixed to its size.
    const QPixmap picture = pictureOrFallback(AppFolder() + QStringLiteral("splash/splash.bmp"), builtinSplashPicture());
    m_logo->setPixmap(picture);
    m_logo->setGeometry(0, 0, picture.width(), picture.height());
    setFixedSize(picture.size());

    m_version->setText(programVersionText());
    m_version->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    m_version->adjustSize();
    // Top 10 pixels down, right edge 20 pixels in from the picture's right edge.
    m_version->move(picture.width() - m_version->width() - 20, 10);

    m_out->setSingleShot(true);
    m_out->setInterval(kShowMs);
    connect(m_out, &QTimer::timeout, this, &QWidget::close);
}

void Splash::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Showing the splash again while the countdown runs does not restart or lengthen it.
    if (!m_out->isActive())
        m_out->start();
}

} // namespace ksbcc
