// A simulated fleet, its server list and a main window that has refreshed it, for the session,
// window-set and viewer-file tests.
#pragma once

#include "../OwnSettings.h"
#include "Fleet.h"
#include "SimServer.h"

#include "app/Master.h"
#include "servers/ServerList.h"
#include "servers/ServerRecord.h"
#include "servers/ServerTreeModel.h"
#include "support/Files.h"
#include "support/Paths.h"
#include "support/StartSequence.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

namespace sessiontest {

inline fleetsim::ServerState server(const QString &name, const QString &system, int cameras)
{
    fleetsim::ServerState s;
    s.name = name;
    s.user = QStringLiteral("admin");
    s.password = QStringLiteral("pw ") + name;
    s.systemName = system;
    s.version = QStringLiteral("5.3.0.1854");
    for (int i = 1; i <= cameras; ++i)
        s.cameras.append({i, QStringLiteral("%1 %2").arg(system).arg(i), QString()});
    return s;
}

inline ksbcc::ServerRecord recordOf(const fleetsim::SimServer *s)
{
    return ksbcc::ServerRecord{s->address(), s->state().user, s->state().password};
}

// Writes servers.ini naming the given servers, in order.
inline bool writeServerList(const QList<const fleetsim::SimServer *> &servers)
{
    ksbcc::createConfigFolder();
    QString text;
    for (const fleetsim::SimServer *s : servers)
        text += ksbcc::codedRecord(recordOf(s)) + QStringLiteral("\r\n");
    return ksbcc::WriteWholeFile(ksbcc::serversIniPath(), text);
}

// Camera node keys of a server, in tree order.
inline QStringList cameraKeys(const ksbcc::ServerTreeModel &tree, const fleetsim::SimServer *s)
{
    return tree.childKeys(QStringLiteral("GCA") + ksbcc::serverKey(recordOf(s)));
}

// Shows the main window and waits until its start sequence (servers, refresh, session, viewer
// file) has run.
inline bool startMaster(ksbcc::Master &master)
{
    master.resize(1400, 950);
    master.show();
    if (!QTest::qWaitForWindowExposed(&master))
        return false;
    return QTest::qWaitFor([&master] { return master.startSequence().isFinished(); }, 20000);
}

inline QList<QMdiSubWindow *> childWindows(const ksbcc::Master &master)
{
    return master.windowArea()->subWindowList(QMdiArea::CreationOrder);
}

// Runs `act` on the first modal dialog of type T (with that object name, unless empty) that
// comes up within ten seconds. It polls from the event loop without blocking it, so dialogs that
// open one after the other can each have their own answer waiting.
template <class T>
void onModal(const QString &objectName, std::function<void(T *)> act)
{
    auto *timer = new QTimer;
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, clock, objectName, act] {
        auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget());
        const bool match = dialog && (objectName.isEmpty() || dialog->objectName() == objectName);
        if (match || clock->elapsed() > 30000) { // generous: a loaded machine opens dialogs slowly
            timer->stop();
            timer->deleteLater();
        }
        if (match)
            act(dialog);
    });
    timer->start();
}

// Answers the next modal message box with the given button; its text goes to *seen.
inline void answerMessageBox(QMessageBox::StandardButton answer, QString *seen = nullptr,
                             const QString &objectName = QString())
{
    onModal<QMessageBox>(objectName, [answer, seen](QMessageBox *box) {
        if (seen)
            *seen = box->text();
        box->button(answer)->click();
    });
}

// Acknowledges the warning that a file could not be saved; its text goes to *seen.
inline void expectSaveFailure(QString *seen)
{
    answerMessageBox(QMessageBox::Ok, seen, QStringLiteral("saveFailed"));
}

// The fixture the session tests share: settings files of their own, and per test a fresh home
// folder and a fleet with an "office" and a "yard" server (2 cameras). The server list is left
// to the test.
class SessionFleetTest : public QObject
{
protected:
    // From initTestCase.
    void useOwnSettings()
    {
        ::useOwnSettings(m_settings);
    }
    // From init.
    bool startFleet(int officeCameras)
    {
        m_home = std::make_unique<QTemporaryDir>();
        if (!m_home->isValid())
            return false;
        qputenv("KSBCC_HOME", QFile::encodeName(m_home->path()));
        m_fleet = std::make_unique<fleetsim::Fleet>();
        if (!m_fleet->start({}))
            return false;
        qputenv("KSBCC_LOOKUP_URL", m_fleet->lookupUrl().toLatin1());
        m_office = m_fleet->addServer(server(QStringLiteral("office"), QStringLiteral("Office"), officeCameras));
        m_yard = m_fleet->addServer(server(QStringLiteral("yard"), QStringLiteral("Yard"), 2));
        return m_office && m_yard;
    }
    // From cleanup.
    void stopFleet()
    {
        m_fleet.reset();
        m_home.reset();
    }

    QTemporaryDir m_settings;
    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<fleetsim::Fleet> m_fleet;
    fleetsim::SimServer *m_office = nullptr;
    fleetsim::SimServer *m_yard = nullptr;
};

} // namespace sessiontest
