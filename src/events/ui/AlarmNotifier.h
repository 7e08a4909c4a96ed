#pragma once

#include "events/AlarmDigest.h"
#include "events/Event.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

class QSystemTrayIcon;
class QWidget;

namespace ksbcc {

// Brings alarms to the operator: a desktop notification through the freedesktop notification
// service on the session bus, or the tray icon's message where no such service runs; the window
// system is asked for attention, and a sound can be played (off unless the setting "AlarmSound"
// is "bell" or a sound file). Alarms that come close together make one notification.
class AlarmNotifier : public QObject
{
    Q_OBJECT
public:
    enum class Route { None, Service, Tray };

    // `bus` names the D-Bus connection to use ("" for the session bus).
    explicit AlarmNotifier(QWidget *window, const QString &bus = QString(), QObject *parent = nullptr);
    ~AlarmNotifier() override;

    // Alarms as they happen; they are told once the burst is over.
    void notify(const QList<Event> &alarms);
    // Tells the burst under way now.
    void flush();
    // How the last notification went out.
    Route lastRoute() const { return m_lastRoute; }
    AlarmNotice lastNotice() const { return m_lastNotice; }

signals:
    void notified(const ksbcc::AlarmNotice &notice);

private:
    bool sendToService(const AlarmNotice &notice);
    void playSound();

    QPointer<QWidget> m_window;
    QString m_bus;
    QList<Event> m_burst;
    QTimer m_quiet;
    QElapsedTimer m_since; // since the burst's first alarm
    QSystemTrayIcon *m_tray = nullptr;
    Route m_lastRoute = Route::None;
    AlarmNotice m_lastNotice;
};

} // namespace ksbcc
