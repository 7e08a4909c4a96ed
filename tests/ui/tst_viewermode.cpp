// The whole program in viewer mode: the start routine runs with a version-2 viewer file on the
// command line (quoted, with a blank in its path) against simulated servers. The checks run
// inside the program's own event loop once it has started.
#include "../OwnSettings.h"
#include "Fleet.h"
#include "SimServer.h"

#include "app/MainToolbar.h"
#include "app/Master.h"
#include "app/ServersPanel.h"
#include "app/Splash.h"
#include "app/StartRoutine.h"
#include "app/TopLogo.h"
#include "servers/ServerList.h"
#include "servers/ServerRecord.h"
#include "session/ViewerFile.h"
#include "support/AppState.h"
#include "support/Files.h"
#include "support/StartSequence.h"
#include "video/ui/GridWindow.h"
#include "video/ui/VideoStreamControl.h"

#include <QApplication>
#include <QMdiArea>
#include <QPointer>
#include <QScreen>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace ksbcc;

namespace {

struct Scene
{
    QTemporaryDir home;
    QString viewerFile;
    QByteArray session;
    std::unique_ptr<fleetsim::Fleet> fleet;
    fleetsim::SimServer *office = nullptr;
};
Scene *scene = nullptr;

Master *mainWindow()
{
    const QList<QWidget *> windows = QApplication::topLevelWidgets();
    for (QWidget *w : windows) {
        if (auto *master = qobject_cast<Master *>(w))
            return master;
    }
    return nullptr;
}

} // namespace

class tst_ViewerMode : public QObject
{
    Q_OBJECT
private slots:
    void showsTheMaximizedGridAlone();
};

void tst_ViewerMode::showsTheMaximizedGridAlone()
{
    QTRY_VERIFY_WITH_TIMEOUT(mainWindow() && mainWindow()->isVisible(), 5000);
    Master *master = mainWindow();
    QTRY_VERIFY_WITH_TIMEOUT(master->startSequence().isFinished(), 20000);
    // The screen here is smaller than the main window's first size: it opens on the screen.
    const QRect screen = master->screen()->availableGeometry();
    QVERIFY2(screen.contains(master->frameGeometry()),
             qPrintable(QStringLiteral("%1,%2 %3x%4").arg(master->frameGeometry().x()).arg(master->frameGeometry().y())
                            .arg(master->frameGeometry().width()).arg(master->frameGeometry().height())));

    // No splash, no tree, tool bar, logo or status bar: only the grid window.
    for (QWidget *w : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<Splash *>(w) || !w->isVisible());
    QVERIFY(master->serversPanel()->isHidden());
    QVERIFY(master->mainToolbar()->isHidden());
    QVERIFY(master->topLogo()->isHidden());
    QVERIFY(master->statusBar()->isHidden());
    const QList<QMdiSubWindow *> windows = master->windowArea()->subWindowList();
    QCOMPARE(windows.size(), 1);
    auto *grid = qobject_cast<GridWindow *>(windows.first());
    QVERIFY(grid);
    QVERIFY(grid->isMaximized());
    QCOMPARE(grid->Tag(), QStringLiteral("KSBCC"));
    QCOMPARE(grid->windowTitle(), QStringLiteral("Front desk"));
    QCOMPARE(grid->geometry(), master->windowArea()->viewport()->rect());
    QVERIFY(!master->state().viewerLoading);

    // Live pictures from the simulated server in the three connected cells.
    QTRY_VERIFY_WITH_TIMEOUT(grid->cell(0)->picturesReceived() >= 2 && grid->cell(1)->picturesReceived() >= 2
                                 && grid->cell(3)->picturesReceived() >= 2,
                             15000);
    QVERIFY(!grid->cell(0)->picture().isNull());
    QCOMPARE(grid->cell(2)->picturesReceived(), 0);

    // Its own close button cannot close it; closing the main window asks nothing and leaves the
    // last session as it was.
    QVERIFY(!grid->close());
    QPointer<GridWindow> window(grid);
    QSignalSpy closed(master, &Master::closed);
    master->closeByOperator();
    QCOMPARE(closed.count(), 1);
    // Once the operator has quit, the window is closed with its clock and cells, and nothing
    // more is asked for.
    QTRY_VERIFY(!window);
    QTest::qWait(300); // a request already on the wire may still arrive
    const qsizetype asked = scene->fleet->requests().size();
    QTest::qWait(1500); // more than ten ticks of its clock
    QCOMPARE(scene->fleet->requests().size(), asked);
    QCOMPARE(ReadBytesFile(scene->home.filePath(QStringLiteral("lastsession.ini"))), scene->session);
}

namespace {

// Runs inside the program's QApplication constructor: the simulated fleet, the viewer file it
// names, then the checks once the program's event loop runs.
void prepareScene()
{
    scene->fleet = std::make_unique<fleetsim::Fleet>();
    scene->fleet->start({});
    qputenv("KSBCC_LOOKUP_URL", scene->fleet->lookupUrl().toLatin1());
    fleetsim::ServerState office;
    office.name = QStringLiteral("office");
    office.user = QStringLiteral("admin");
    office.password = QStringLiteral("pw");
    office.systemName = QStringLiteral("Office");
    for (int i = 1; i <= 4; ++i)
        office.cameras.append({i, QStringLiteral("Office %1").arg(i), QString()});
    scene->office = scene->fleet->addServer(office);

    ViewerFile file;
    file.kind = QStringLiteral("Sch2x2");
    file.interval = 120;
    file.title = QStringLiteral("Front desk");
    for (int device : {1, 2, 0, 4}) {
        ViewerCell cell;
        if (device) {
            cell = ViewerCell{scene->office->address(), office.user, office.password, QString::number(device),
                              QStringLiteral("0320x0240050"), QStringLiteral("Office %1 [Office]").arg(device),
                              QStringLiteral("CAMkey%1").arg(device), QStringLiteral("0320x0240050")};
        }
        file.cells.append(cell);
    }
    writeViewerFile(scene->viewerFile, file);

    auto *test = new tst_ViewerMode;
    QTimer::singleShot(0, test, [test] {
        const int failures = QTest::qExec(test, QStringList{QStringLiteral("tst_viewermode")});
        QCoreApplication::exit(failures == 0 ? 0 : 1);
    });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(prepareScene)

int main(int argc, char *argv[])
{
    Q_UNUSED(argc)
    Scene s;
    scene = &s;
    // The program's own folders and settings live in a private place.
    qputenv("KSBCC_HOME", QFile::encodeName(s.home.path()));
    useOwnSettings(s.home);
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(s.home.filePath(QStringLiteral("config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(s.home.filePath(QStringLiteral("data"))));
    s.viewerFile = s.home.filePath(QStringLiteral("front desk.ksbcc"));
    // A session of an earlier run that names nothing this program can open.
    const QFileInfo fixture(QStringLiteral(KSBCC_TEST_DATA "/session/lastsession_v1.ini"));
    s.session = ReadBytesFile(fixture.filePath());
    WriteBytesFile(s.home.filePath(QStringLiteral("lastsession.ini")), s.session);

    // As a file manager passes it: one argument, in double quotes.
    QByteArray quoted = '"' + QFile::encodeName(s.viewerFile) + '"';
    char *args[] = {argv[0], quoted.data(), nullptr};
    const int rc = runProgram(2, args);
    s.fleet.reset();
    scene = nullptr;
    return rc;
}

#include "tst_viewermode.moc"
