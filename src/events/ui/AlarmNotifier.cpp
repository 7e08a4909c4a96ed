/*
 * Gathers alarms into bursts and tells each burst once. notify() appends to m_burst and restarts
 * the single-shot quiet timer, whose timeout calls flush(); a burst older than kBurstLongestMs is
 * flushed at once. flush() digests the burst into one notice, sends it to the freedesktop
 * notification service or else as a tray message, asks the window system for attention, plays the
 * configured sound and emits notified().
 */
#include "events/ui/AlarmNotifier.h"

#include "support/Settings.h"
#include "support/Translate.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QFileInfo>
#include <QProcess>
#include <QSystemTrayIcon>
#include <QWidget>

namespace ksbcc {

namespace {
const char *const kService = "org.freedesktop.Notifications";
const char *const kPath = "/org/freedesktop/Notifications";
}

AlarmNotifier::AlarmNotifier(QWidget *window, const QString &bus, QObject *parent)
    : QObject(parent), m_window(window), m_bus(bus)
{
    m_quiet.setSingleShot(true);
    m_quiet.setInterval(kBurstQuietMs);
    connect(&m_quiet, &QTimer::timeout, this, &AlarmNotifier::flush);
}

AlarmNotifier::~AlarmNotifier() = default;

void AlarmNotifier::notify(const QList<Event> &alarms)
{
    if (alarms.isEmpty())
        return;
    // The burst's clock starts with its first alarm only; later alarms do not reset it.
    if (m_burst.isEmpty())
        m_since.start();
    m_burst.append(alarms);
    // A burst that never pauses is still told now and then.
    if (m_since.elapsed() >= kBurstLongestMs)
        flush();
    else
        m_quiet.start();
}

void AlarmNotifier::flush()
{
    m_quiet.stop();
    if (m_burst.isEmpty())
        return;
    // exchange empties m_burst before the notice goes out, so alarms arriving afterwards start a
    // new burst.
    const AlarmNotice notice = digestAlarms(std::exchange(m_burst, {}));
    m_lastNotice = notice;
    if (sendToService(notice)) {
        m_lastRoute = Route::Service;
    } else if (QSystemTrayIcon::isSystemTrayAvailable()) {
        // The tray icon is made on first need and kept for later messages, owned by this object.
        if (!m_tray) {
            m_tray = new QSystemTrayIcon(QApplication::windowIcon(), this);
            m_tray->show();
        }
        m_tray->showMessage(notice.summary, notice.body, QSystemTrayIcon::Warning);
        m_lastRoute = Route::Tray;
    } else {
        m_lastRoute = Route::None;
    }
    if (m_window)
        QApplication::alert(m_window->window());
    playSound();
    emit notified(notice);
}

bool AlarmNotifier::sendToService(const AlarmNotice &notice)
{
    QDBusConnection bus = m_bus.isEmpty() ? QDBusConnection::sessionBus() : QDBusConnection(m_bus);
    // Without a connected bus or a registered service the caller falls back to the tray.
    if (!bus.isConnected() || !bus.interface()
        || !bus.interface()->isServiceRegistered(QString::fromLatin1(kService)).value())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                                                       QString::fromLatin1(kService), QStringLiteral("Notify"));
    QVariantMap hints;
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue(uchar(2))); // critical: stays until read
    hints.insert(QStringLiteral("category"), QStringLiteral("device.error"));
    // Notify's arguments in order: application name, 0 for a new notification rather than a
    // replacement, icon, summary, the body escaped since the service may read markup, no actions,
    // hints, and -1 for the server's own timeout.
    call << QApplication::applicationDisplayName() << uint(0) << QStringLiteral("dialog-warning") << notice.summary
         << notice.body.toHtmlEscaped() << QStringList() << hints << int(-1);
    // Sent without waiting: a slow service never holds up the window.
    bus.asyncCall(call);
    return true;
}

void AlarmNotifier::playSound()
{
    const QString sound = readSetting(QStringLiteral("AlarmSound")).trimmed();
    if (sound.isEmpty())
        return;
    if (sound == QLatin1String("bell")) {
        QApplication::beep();
        return;
    }
    // Any other value is a file path played by paplay without waiting; a path that is not a file
    // plays nothing.
    if (QFileInfo(sound).isFile())
        QProcess::startDetached(QStringLiteral("paplay"), {sound});
}

} // namespace ksbcc
