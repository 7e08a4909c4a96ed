// The session file behind the main window: Yes at the closing question writes it, the next start
// reopens the same windows through the tree's own actions.
#include "ReadOnlyFolder.h"
#include "SessionFleet.h"

#include "map/ui/WinMap.h"
#include "protocol/Encodings.h"
#include "session/SessionFile.h"
#include "session/ui/SessionDesk.h"
#include "session/ui/WindowPlacement.h"
#include "support/AppState.h"
#include "video/ui/GridWindow.h"
#include "video/ui/VideoDesk.h"
#include "video/ui/VideoExtensions.h"
#include "video/ui/VideoStreamControl.h"
#include "video/ui/Viewer.h"

#include <QSettings>
#include <QTemporaryDir>

using namespace ksbcc;
using namespace sessiontest;

namespace {

// What a reopened child window must match: kind, placement and what it shows.
struct WindowView
{
    QString kind;
    Placement placement;
    QString tag;         // viewer: camera key; map: server key
    QStringList cells;   // grid: every cell's tag

    bool operator==(const WindowView &) const = default;
};

QList<WindowView> viewOf(const Master &master)
{
    QList<WindowView> out;
    for (QMdiSubWindow *w : childWindows(master)) {
        WindowView v{childWindowKind(w), childPlacement(w), QString(), QStringList()};
        if (auto *grid = qobject_cast<GridWindow *>(w)) {
            for (VideoStreamControl *cell : grid->cells())
                v.cells.append(cell->Tag());
        } else if (auto *viewer = qobject_cast<Viewer *>(w)) {
            v.tag = viewer->Tag();
        } else if (auto *map = qobject_cast<WinMap *>(w->widget())) {
            v.tag = map->Tag;
        }
        out.append(v);
    }
    return out;
}

} // namespace

class tst_Sessions : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void hostileLinesOpenOnlyWhatTheyName();
    void yesWithoutChildWindowDeletes();
    void failedSaveKeepsPreviousSession();

private:
    // The actions of the operator: select a node and double-click it.
    QMdiSubWindow *act(Master &master, const QString &key);
    void sendCamera(Master &master, GridWindow *grid, int cell, const QString &key, const QString &token);
    // Closes the main window as the operator does and answers the closing question.
    void closeAnswering(Master &master, QMessageBox::StandardButton answer);

    QTemporaryDir m_settings;
    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<fleetsim::Fleet> m_fleet;
    fleetsim::SimServer *m_office = nullptr;
    fleetsim::SimServer *m_yard = nullptr;
};

void tst_Sessions::initTestCase()
{
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settings.filePath(QStringLiteral("user")));
    QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, m_settings.filePath(QStringLiteral("system")));
}

void tst_Sessions::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    QVERIFY(m_home->isValid());
    qputenv("KSBCC_HOME", QFile::encodeName(m_home->path()));
    m_fleet = std::make_unique<fleetsim::Fleet>();
    QVERIFY(m_fleet->start({}));
    qputenv("KSBCC_LOOKUP_URL", m_fleet->lookupUrl().toLatin1());
    m_office = m_fleet->addServer(server(QStringLiteral("office"), QStringLiteral("Office"), 9));
    m_yard = m_fleet->addServer(server(QStringLiteral("yard"), QStringLiteral("Yard"), 2));
    QVERIFY(m_office && m_yard);
}

void tst_Sessions::cleanup()
{
    m_fleet.reset();
    m_home.reset();
}

QMdiSubWindow *tst_Sessions::act(Master &master, const QString &key)
{
    const qsizetype before = childWindows(master).size();
    master.serverModel().setSelectedKey(key);
    master.HitDoubleClick();
    const QList<QMdiSubWindow *> after = childWindows(master);
    return after.size() > before ? after.last() : nullptr;
}

void tst_Sessions::sendCamera(Master &master, GridWindow *grid, int cell, const QString &key, const QString &token)
{
    master.serverModel().setSelectedKey(key);
    videoDesk(master)->SendCamerasToSB(grid, cell, key, token);
}

void tst_Sessions::closeAnswering(Master &master, QMessageBox::StandardButton answer)
{
    QString question;
    answerMessageBox(answer, &question);
    master.closeByOperator();
    QCOMPARE(question, QStringLiteral("Do you want to save all windows state to the next session ?"));
}

void tst_Sessions::hostileLinesOpenOnlyWhatTheyName()
{
    // A hand-edited file names a reboot node in a viewer line, a camera in a map line, absurd
    // measures and an overlong token: nothing is sent to the server, only the grid opens.
    QVERIFY(writeServerList({m_office}));
    Master master;
    QVERIFY(startMaster(master));
    const QString office = serverKey(recordOf(m_office));
    const QStringList cams = cameraKeys(master.serverModel(), m_office);
    QVERIFY(master.serverModel().contains(QStringLiteral("SET_REBOOT") + office));
    const qsizetype requestsBefore = m_fleet->requestsTo(QStringLiteral("office")).size();

    SessionFile s;
    s.windows.append(SessionWindow{QStringLiteral("Viewer"), {0, 0, 4000, 3000, 0}, QStringLiteral("SET_REBOOT") + office, {}});
    s.windows.append(SessionWindow{QStringLiteral("WinMap"), {0, 0, 4000, 3000, 0}, cams.at(0), {}});
    s.windows.append(SessionWindow{
        QStringLiteral("Sch2x2"), {-2000000000, 2000000000, 2000000000, 2000000000, 7}, QString(),
        {QString(), cams.at(1) + u'\t' + QString(5000, u'9'), QStringLiteral("CAMnothing\t0320x0200040"), QString()}});
    QVERIFY(writeSessionFile(sessionFilePath(), s));
    sessionDesk(master)->LoadSession();

    const QList<WindowView> views = viewOf(master);
    QCOMPARE(views.size(), 1);
    QCOMPARE(views.at(0).cells, (QStringList{QString(), cams.at(1) + QStringLiteral("\t%AUTOFORMAT%"), QString(), QString()}));
    QVERIFY(childWindows(master).at(0)->width() <= 32000);
    const QList<fleetsim::RecordedRequest> requests = m_fleet->requestsTo(QStringLiteral("office"));
    for (qsizetype i = requestsBefore; i < requests.size(); ++i)
        QVERIFY2(!requests.at(i).target.contains("reboot"), requests.at(i).target.constData());
    master.close();
}

void tst_Sessions::yesWithoutChildWindowDeletes()
{
    const QString sessionPath = AppFolder() + QStringLiteral("lastsession.ini");
    QVERIFY(QFile::copy(QStringLiteral(KSBCC_TEST_DATA "/session/lastsession_0146.ini"), sessionPath));
    Master master;
    master.bootTimer()->stop();
    master.show();
    QVERIFY(QTest::qWaitForWindowExposed(&master));
    closeAnswering(master, QMessageBox::Yes);
    QVERIFY(!QFile::exists(sessionPath));
}

void tst_Sessions::failedSaveKeepsPreviousSession()
{
    const QString sessionPath = AppFolder() + QStringLiteral("lastsession.ini");
    QVERIFY(QFile::copy(QStringLiteral(KSBCC_TEST_DATA "/session/lastsession_0146.ini"), sessionPath));
    const QByteArray previous = ReadBytesFile(sessionPath);
    Master master;
    master.bootTimer()->stop();
    master.show();
    QVERIFY(QTest::qWaitForWindowExposed(&master));
    master.serverModel().addNode(QString(), QStringLiteral("multi_2x2"), QStringLiteral("4 cameras (2 x 2)"));
    QVERIFY(act(master, QStringLiteral("multi_2x2")));

    ReadOnlyFolder locked(AppFolder());
    if (!locked.ok())
        QSKIP("this file system cannot make a folder read-only");
    // The closing question, then the warning that the arrangement was not saved.
    answerMessageBox(QMessageBox::Yes);
    QString warning;
    expectSaveFailure(&warning);
    master.closeByOperator();
    QVERIFY(warning.startsWith(QStringLiteral("The window arrangement could not be saved.")));
    QCOMPARE(ReadBytesFile(sessionPath), previous);
}

QTEST_MAIN(tst_Sessions)
#include "tst_sessions.moc"
