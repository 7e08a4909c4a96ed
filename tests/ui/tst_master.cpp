/*
 * Tests the Master main window. It covers the boot sequence loading the server list once, a
 * caption taken from system settings, toolbar buttons, menus and keys, the panel toggles and their
 * proportions, the version label's place, the window icon against the installed PNGs, tiling and
 * cascading, tileRects, the refresh handler, the closing question and the session file, the status
 * panels, and the splash. initTestCase points settings at one temporary folder for the run. init
 * gives each test a fresh KSBCC_HOME folder and clears the system-scope settings, so no test sees
 * servers, a title or a geometry left by another. Several tests delete the serverRefresh object so
 * that no server queries go out. Message boxes and menus are modal, so their answers are queued
 * with zero-delay timers before the call that opens them.
 */
#include "../OwnSettings.h"
#include "app/MainToolbar.h"
#include "app/Master.h"
#include "app/ServersPanel.h"
#include "app/Splash.h"
#include "app/TopLogo.h"
#include "fleet/ServerRefresh.h"
#include "servers/ServerList.h"
#include "servers/ServerTreeModel.h"
#include "support/AppState.h"
#include "support/Files.h"
#include "support/Paths.h"
#include "support/Settings.h"
#include "support/StartSequence.h"
#include "support/WindowArrange.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLayout>
#include <QListView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QStatusBar>
#include <QToolButton>
#include <QToolTip>
#include <QTreeView>
#include <QtTest>

using namespace ksbcc;

namespace {

// Answers the next modal message box with the given button.
void answerNextMessageBox(QMessageBox::StandardButton answer, QString *seenText = nullptr)
{
    // Runs once the modal box's own event loop is turning. The call that opens the box does not
    // return until a button is clicked, so the answer has to be queued before that call.
    QTimer::singleShot(0, [answer, seenText] {
        QTRY_VERIFY(qobject_cast<QMessageBox *>(QApplication::activeModalWidget()));
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (seenText)
            *seenText = box->text();
        // The clicked button is the box's answer, and it ends the modal loop.
        box->button(answer)->click();
    });
}

// The close the window system delivers when the operator uses the window's close button: a close
// event to the window, which hands it on to the widget as a spontaneous one.
void closeAsWindowSystem(QWidget &window)
{
    // A close sent straight to the widget, or a call to close(), is not spontaneous, and
    // noQuestionWhenProgramCloses shows that such a close asks nothing.
    QCloseEvent close;
    QCoreApplication::sendEvent(window.windowHandle(), &close);
}

} // namespace

class tst_Master : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void bootLoadsServersOnce();
    void captionOverride();
    void toolbarKeysAndStates();
    void dropDownOpensOnClick_data();
    void dropDownOpensOnClick();
    void panelToggles();
    void versionStaysAtRightEdge();
    void windowIconIsTheInstalledIcon();
    void tileAndCascade();
    void tileRectsCoverArea_data();
    void tileRectsCoverArea();
    void refreshRunsHandler();
    void closingQuestion_data();
    void closingQuestion();
    void noQuestionWhenProgramCloses();
    void splashShowsVersionAndCloses();
    void toolbarMenusFromTheKeyboard_data();
    void toolbarMenusFromTheKeyboard();
    void ctrlWClosesTheActiveWindowFromTheTree();
    void statusPanelsTakeTheirRoom();

private:
    // Replaced by each init, which drops and removes the previous test's folder.
    std::unique_ptr<QTemporaryDir> m_home;
    QTemporaryDir m_settings;
};

void tst_Master::initTestCase()
{
    useOwnSettings(m_settings);
}

void tst_Master::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    qputenv("KSBCC_HOME", QFile::encodeName(m_home->path()));
    // Clears the system-scope entries, such as the Title that captionOverride writes, so they do
    // not leak into later tests.
    QSettings(QSettings::IniFormat, QSettings::SystemScope, QStringLiteral("Kelvarok"), applicationTitle()).clear();
}

void tst_Master::bootLoadsServersOnce()
{
    createConfigFolder();
    // A server list with three servers, placed where the boot sequence reads it.
    QVERIFY(QFile::copy(QStringLiteral(KSBCC_TEST_DATA "/servers/handwritten.ini"), serversIniPath()));
    Master master;
    // These addresses are not on this machine: no refresh goes out from this test.
    delete serverRefresh(master);
    // Connected before show(), so the first step is recorded.
    QStringList steps;
    connect(&master.startSequence(), &StartSequence::stepStarted, this, [&](const QString &s) { steps << s; });
    // The state is loaded in the constructor, before the window is shown.
    QCOMPARE(master.state().GlobalQuality, QStringLiteral("0320x0200040"));
    QVERIFY(QFileInfo(ConfigFolder()).isDir());
    // The tree stays empty until the boot sequence runs.
    QCOMPARE(master.serverModel().nodeCount(), 0);
    master.show();
    // Showing the window starts a one-second boot timer, and the start sequence runs when it
    // fires. The timer is stopped once the sequence has run.
    QVERIFY(master.bootTimer()->isActive());
    QCOMPARE(master.bootTimer()->interval(), 1000);
    QTRY_VERIFY_WITH_TIMEOUT(master.startSequence().isFinished(), 30000);
    QCOMPARE(steps.first(), QStringLiteral("LoadServers"));
    // Exactly once, even though both the timer and the show could start a load.
    QCOMPARE(steps.count(QStringLiteral("LoadServers")), 1);
    QCOMPARE(master.serverModel().childCount(kRootKey), 3);
    QCOMPARE(master.state().srvNo, 3);
    QTreeView *tree = master.findChild<QTreeView *>(QStringLiteral("Servers"));
    QVERIFY(tree);
    QVERIFY(tree->isExpanded(master.serverModel().indexForKey(kRootKey)));
    QVERIFY(tree->isExpanded(master.serverModel().indexForKey(kMultiViewKey)));
    QVERIFY(!master.bootTimer()->isActive());

    // The view and the model agree on the selection.
    const QString server = master.serverModel().childKeys(kRootKey).at(1);
    // The selection follows the view into the model, and the model back into the view; collapsing
    // in the view clears the model's expanded flag.
    tree->setCurrentIndex(master.serverModel().indexForKey(server));
    QCOMPARE(master.serverModel().selectedKey(), server);
    master.serverModel().setSelectedKey(kMultiViewKey);
    QCOMPARE(tree->currentIndex(), master.serverModel().indexForKey(kMultiViewKey));
    tree->collapse(master.serverModel().indexForKey(kRootKey));
    QVERIFY(!master.serverModel().expanded(kRootKey));
}

void tst_Master::captionOverride()
{
    {
        Master master;
        QCOMPARE(master.windowTitle(), QStringLiteral("Kelvarok Sorbelin Control Center"));
    }
    // The caption is read at construction, so a new Master is needed to see the override.
    QSettings(QSettings::IniFormat, QSettings::SystemScope, QStringLiteral("Kelvarok"), applicationTitle())
        .setValue(QStringLiteral("Title"), QStringLiteral("Harbour gate"));
    Master master;
    QCOMPARE(master.windowTitle(), QStringLiteral("Harbour gate"));
}

void tst_Master::toolbarKeysAndStates()
{
    Master master;
    KeyedToolbar *bar = master.findChild<KeyedToolbar *>(QStringLiteral("mToolbar"));
    QVERIFY(bar);
    // The button order is fixed. The last key, "events", is not among the captions checked below.
    QCOMPARE(bar->buttonKeys(), (QStringList {QStringLiteral("servers"), QStringLiteral("cams"), QStringLiteral("refresh"),
                                              QStringLiteral("savwin"), QStringLiteral("tile"), QStringLiteral("pwd"),
                                              QStringLiteral("help"), QStringLiteral("events")}));
    const QList<QPair<QString, QString>> captions {
        {QStringLiteral("servers"), QStringLiteral("Servers")}, {QStringLiteral("cams"), QStringLiteral("See Cameras")},
        {QStringLiteral("refresh"), QStringLiteral("Refresh")}, {QStringLiteral("savwin"), QStringLiteral("Video Windows")},
        {QStringLiteral("tile"), QStringLiteral("Arrange")},    {QStringLiteral("pwd"), QStringLiteral("Password")},
        {QStringLiteral("help"), QStringLiteral("Help")}};
    for (const auto &[key, caption] : captions) {
        QCOMPARE(bar->button(key)->text(), caption);
        QVERIFY2(!bar->button(key)->icon().isNull(), qPrintable(key));
    }
    QVERIFY(bar->button(QStringLiteral("servers"))->isChecked());
    QVERIFY(bar->button(QStringLiteral("cams"))->isChecked());
    QVERIFY(!bar->button(QStringLiteral("refresh"))->isCheckable());
    // These three buttons carry drop-down menus; their entries are looked up below by key.
    for (const QString &key : {QStringLiteral("savwin"), QStringLiteral("tile"), QStringLiteral("help")})
        QVERIFY(bar->menu(key));
    QCOMPARE(bar->entry(QStringLiteral("tileh"))->text(), QStringLiteral("Tile Horizontal"));
    QCOMPARE(bar->entry(QStringLiteral("tilev"))->text(), QStringLiteral("Tile Vertical"));
    QCOMPARE(bar->entry(QStringLiteral("cascade"))->text(), QStringLiteral("Cascade"));
    QCOMPARE(bar->entry(QStringLiteral("about"))->text(), QStringLiteral("About..."));
    QVERIFY(bar->entry(QStringLiteral("sep"))->isSeparator());

    KeyedToolbar *sbar = master.findChild<KeyedToolbar *>(QStringLiteral("sToolbar"));
    QCOMPARE(sbar->buttonKeys(), (QStringList {QStringLiteral("add"), QStringLiteral("edit"), QStringLiteral("remove")}));
    QCOMPARE(sbar->button(QStringLiteral("add"))->text(), QStringLiteral("Add server"));
    QCOMPARE(sbar->button(QStringLiteral("edit"))->text(), QStringLiteral("Edit server"));
    QCOMPARE(sbar->button(QStringLiteral("remove"))->text(), QStringLiteral("Remove"));

    QCOMPARE(master.cam(0)->text(), QStringLiteral("Open"));
    QVERIFY(master.cam(1)->isSeparator());
    QCOMPARE(master.cam(2)->text(), QStringLiteral("Reconnect"));
    QCOMPARE(master.cam(3)->text(), QStringLiteral("New Remote Window"));
    // Master has a fourth status panel label.
    QVERIFY(master.findChild<QLabel *>(QStringLiteral("mStatusPanel4")));
}

void tst_Master::dropDownOpensOnClick_data()
{
    QTest::addColumn<QString>("key");
    QTest::newRow("Video Windows") << QStringLiteral("savwin");
    QTest::newRow("Arrange") << QStringLiteral("tile");
    QTest::newRow("Help") << QStringLiteral("help");
}

void tst_Master::dropDownOpensOnClick()
{
    // These buttons do nothing themselves: a plain click opens their menu.
    QFETCH(QString, key);
    Master master;
    master.show();
    QVERIFY(QTest::qWaitForWindowExposed(&master));
    QToolButton *button = master.mainToolbar()->toolButton(key);
    QMenu *menu = master.mainToolbar()->menu(key);
    QVERIFY(button && menu);
    bool opened = false;
    // Queued before the click, so it runs inside the menu's own event loop once the menu opens,
    // and closes the menu again.
    QTimer::singleShot(0, menu, [&] {
        QTRY_VERIFY(menu->isVisible());
        opened = true;
        menu->close();
    });
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    QTRY_VERIFY(opened);
    // Closing the menu in the timer must leave it hidden after the click returns.
    QVERIFY(!menu->isVisible());
}

void tst_Master::panelToggles()
{
    Master master;
    master.resize(1200, 800);
    master.show();
    QVERIFY(QTest::qWaitForWindowExposed(&master));
    KeyedToolbar *bar = master.mainToolbar();
    QWidget *panel = master.findChild<QWidget *>(QStringLiteral("ServersPic"));
    QWidget *tree = master.findChild<QWidget *>(QStringLiteral("Servers"));
    QWidget *list = master.findChild<QWidget *>(QStringLiteral("OnlyCameras"));
    QPushButton *see = master.findChild<QPushButton *>(QStringLiteral("SeeCameras"));
    QCOMPARE(see->text(), QStringLiteral("Show selected cameras"));
    QVERIFY(list->isVisible() && see->isVisible());
    // Two thirds for the tree, one third for the list.
    const double ratio = double(tree->height()) / (tree->height() + list->height());
    // 0.66/0.99 is about 0.667, and a tolerance of 0.02 allows for rounding and spacing. The panel
    // takes about a third of the window, e.g. 400 px of 1200, within 20 px.
    QVERIFY2(qAbs(ratio - 0.66 / 0.99) < 0.02, qPrintable(QString::number(ratio)));
    QVERIFY(qAbs(panel->width() - master.width() / 3) < 20);

    // Unchecking "cams" hides the camera list and its button, and the tree grows into nearly all
    // of the panel, less three server-toolbar heights.
    bar->toolButton(QStringLiteral("cams"))->click();
    QVERIFY(!bar->button(QStringLiteral("cams"))->isChecked());
    QVERIFY(!list->isVisible() && !see->isVisible());
    QTRY_VERIFY(tree->height() > panel->height() - 3 * master.serverToolbar()->height());
    bar->toolButton(QStringLiteral("cams"))->click();
    QVERIFY(list->isVisible() && see->isVisible());

    // "servers" shows and hides the whole servers panel.
    bar->toolButton(QStringLiteral("servers"))->click();
    QVERIFY(!panel->isVisible());
    QVERIFY(!bar->button(QStringLiteral("servers"))->isChecked());
    bar->toolButton(QStringLiteral("servers"))->click();
    QVERIFY(panel->isVisible());
}

void tst_Master::versionStaysAtRightEdge()
{
    Master master;
    master.show();
    QVERIFY(QTest::qWaitForWindowExposed(&master));
    QLabel *version = master.findChild<QLabel *>(QStringLiteral("VersionInfo"));
    QCOMPARE(version->text(), QStringLiteral("Version 6.00.200"));
    for (int width : {900, 1400, 1100}) {
        master.resize(width, 700);
        // geometry().right() is the label's last pixel column, so width - right - 1 is the gap,
        // e.g. 900 - 879 - 1 = 20. The gap holds at every width.
        QTRY_COMPARE(master.topLogo()->width() - version->geometry().right() - 1, 20);
    }
}

// The window shows the picture the menu entry shows: every size the desktop installs, from the
// committed PNGs (not a drawing of our own, not the nearest size scaled).
void tst_Master::windowIconIsTheInstalledIcon()
{
    Master master;
    const QIcon icon = master.windowIcon();
    // Each installed size must be an exact size in the icon, not one Qt scales from a neighbouring
    // size.
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString file = QStringLiteral(KSBCC_TEST_DATA "/../../dist/icons/hicolor/%1x%1/apps/ksbcc.png").arg(size);
        const QImage installed = QImage(file).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QVERIFY2(!installed.isNull(), qPrintable(file));
        QVERIFY2(icon.availableSizes().contains(QSize(size, size)), qPrintable(QString::number(size)));
        // A device pixel ratio of 1.0 gives a pixmap at exactly the requested size. Both images
        // are converted to the same format so the comparison is pixel by pixel.
        const QImage shown = icon.pixmap(QSize(size, size), 1.0).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(shown, installed);
    }
}

void tst_Master::tileAndCascade()
{
    Master master;
    // Room for three windows stacked at their least size beside the events dock.
    master.resize(1200, 900);
    master.show();
    QVERIFY(QTest::qWaitForWindowExposed(&master));
    QMdiArea *area = master.windowArea();
    // Three empty sub-windows to arrange.
    for (int i = 0; i < 3; ++i) {
        auto *w = area->addSubWindow(new QWidget);
        w->show();
    }
    const QRect viewport = area->viewport()->rect();
    // Tile Horizontal gives full-width strips stacked in creation order.
    master.mainToolbar()->entry(QStringLiteral("tileh"))->trigger();
    QList<QMdiSubWindow *> windows = area->subWindowList(QMdiArea::CreationOrder);
    for (QMdiSubWindow *w : windows)
        QCOMPARE(w->width(), viewport.width());
    QVERIFY(windows.at(0)->y() < windows.at(1)->y());
    // Tile Vertical gives full-height columns side by side.
    master.mainToolbar()->entry(QStringLiteral("tilev"))->trigger();
    for (QMdiSubWindow *w : windows)
        QCOMPARE(w->height(), viewport.height());
    QVERIFY(windows.at(0)->x() < windows.at(1)->x());
    // Cascade offsets the windows from each other and makes them shorter than the area.
    master.mainToolbar()->entry(QStringLiteral("cascade"))->trigger();
    QVERIFY(windows.at(0)->pos() != windows.at(1)->pos());
    QVERIFY(windows.at(0)->height() < viewport.height());
}

void tst_Master::tileRectsCoverArea_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("horizontal");
    QTest::newRow("one") << 1 << true;
    QTest::newRow("three strips") << 3 << true;
    QTest::newRow("seven columns") << 7 << false;
}

void tst_Master::tileRectsCoverArea()
{
    QFETCH(int, count);
    QFETCH(bool, horizontal);
    // 601 rows or 1000 columns do not divide evenly by 3 or 7, so the remainder has to land in
    // some rect. The loop checks that sizes still add up to the whole with no gap or overlap.
    const QRect area(0, 0, 1000, 601);
    const QList<QRect> rects = tileRects(area, count, horizontal);
    QCOMPARE(rects.size(), count);
    int covered = 0;
    for (int i = 0; i < count; ++i) {
        covered += horizontal ? rects.at(i).height() : rects.at(i).width();
        // Each rect starts on the row or column right after the previous one ends.
        if (i > 0)
            QCOMPARE(horizontal ? rects.at(i).top() : rects.at(i).left(),
                     horizontal ? rects.at(i - 1).bottom() + 1 : rects.at(i - 1).right() + 1);
    }
    QCOMPARE(covered, horizontal ? area.height() : area.width());
    // A count of zero gives no rects.
    QVERIFY(tileRects(area, 0, true).isEmpty());
}

void tst_Master::refreshRunsHandler()
{
    Master master;
    master.show();
    QVERIFY(QTest::qWaitForWindowExposed(&master));
    int runs = 0;
    // Both the toolbar button and F5 run the handler once each.
    master.setRefreshHandler([&] { ++runs; });
    master.mainToolbar()->toolButton(QStringLiteral("refresh"))->click();
    QCOMPARE(runs, 1);
    QTest::keyClick(&master, Qt::Key_F5);
    QCOMPARE(runs, 2);
}

void tst_Master::closingQuestion_data()
{
    QTest::addColumn<bool>("closeButton");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<bool>("sessionFileKept");
    // Six rows, one for each answer by each kind of close. Yes closes and saves, No closes and
    // deletes the session file without saving, and Cancel leaves the window open with the file
    // kept.
    for (const bool button : {true, false}) {
        const char *how = button ? "close button: " : "close command: ";
        QTest::addRow("%sYes saves", how) << button << int(QMessageBox::Yes) << true << true << true;
        QTest::addRow("%sNo deletes the session", how) << button << int(QMessageBox::No) << true << false << false;
        QTest::addRow("%sCancel keeps running", how) << button << int(QMessageBox::Cancel) << false << false << true;
    }
}

void tst_Master::closingQuestion()
{
    QFETCH(bool, closeButton);
    QFETCH(int, answer);
    QFETCH(bool, closed);
    QFETCH(bool, saved);
    QFETCH(bool, sessionFileKept);
    // The session file, with a header line, so the test can see whether the close keeps or deletes
    // it.
    const QString session = AppFolder() + QStringLiteral("lastsession.ini");
    QVERIFY(WriteWholeFile(session, QStringLiteral("KSBCC#V2:\r\n")));

    // Clears any saved geometry, so restoreOwnPlace below reports only what this close stored.
    writeSetting(QStringLiteral("MainWindowGeometry"), QString());
    Master master;
    master.resize(910, 650);
    master.show();
    QVERIFY(QTest::qWaitForWindowExposed(&master));
    bool savedCalled = false;
    master.setSaveSessionHandler([&] { savedCalled = true; });
    // Must be cleared by the close whatever the answer, Cancel included.
    master.state().viewerLoading = true;
    QSignalSpy closedSpy(&master, &Master::closed);
    QString question;
    answerNextMessageBox(QMessageBox::StandardButton(answer), &question);
    if (closeButton)
        closeAsWindowSystem(master);
    else
        master.closeByOperator();
    QCOMPARE(question, QStringLiteral("Do you want to save all windows state to the next session ?"));
    QCOMPARE(closedSpy.count() == 1, closed);
    QCOMPARE(master.isVisible(), !closed);
    QCOMPARE(savedCalled, saved);
    QCOMPARE(FileExists(session), sessionFileKept);
    QVERIFY(!master.state().viewerLoading);

    // The main window's own size is kept whatever the answer ("No" forgets the other windows).
    Master next;
    // Whenever the window closed, its own place was stored, even after No, so a new Master comes
    // back at 910x650. After Cancel nothing was stored.
    QCOMPARE(next.restoreOwnPlace(), closed);
    if (closed)
        QCOMPARE(next.size(), QSize(910, 650));
}

void tst_Master::noQuestionWhenProgramCloses()
{
    const QString session = AppFolder() + QStringLiteral("lastsession.ini");
    QVERIFY(WriteWholeFile(session, QStringLiteral("KSBCC#V2:\r\n")));
    {
        // The program closing itself.
        Master master;
        master.show();
        QSignalSpy closedSpy(&master, &Master::closed);
        // No answer is queued here, so the close has to finish without a message box.
        master.close();
        QCOMPARE(closedSpy.count(), 1);
    }
    {
        // Viewer mode: the operator's close asks nothing either.
        AppState state;
        // A command-line file passed in through the state puts Master into viewer mode.
        state.commandLine = QStringLiteral("/tmp/cameras.ksbcc");
        Master master(&state);
        master.show();
        QSignalSpy closedSpy(&master, &Master::closed);
        master.closeByOperator();
        QCOMPARE(closedSpy.count(), 1);
    }
    // Neither close touched the session file.
    QVERIFY(FileExists(session));
}

void tst_Master::toolbarMenusFromTheKeyboard_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("button");
    QTest::newRow("Alt+V: Video Windows") << int(Qt::Key_V) << "savwin";
    QTest::newRow("Alt+A: Arrange") << int(Qt::Key_A) << "tile";
    QTest::newRow("Alt+H: Help") << int(Qt::Key_H) << "help";
}

void tst_Master::toolbarMenusFromTheKeyboard()
{
    QFETCH(int, key);
    QFETCH(QString, button);
    Master master;
    delete master.findChild<QObject *>(QStringLiteral("serverRefresh"));
    master.show();
    QVERIFY(QTest::qWaitForWindowExposed(&master));
    // The Alt shortcuts must work while focus is in the server tree.
    master.serversView()->setFocus();
    QMenu *menu = master.mainToolbar()->menu(button);
    QVERIFY(menu);
    QString shown;
    // Runs inside the popup's event loop, records which menu opened, and closes it.
    QTimer::singleShot(0, this, [&shown] {
        if (QWidget *popup = QApplication::activePopupWidget()) {
            shown = popup->objectName();
            static_cast<QMenu *>(popup)->close();
        }
    });
    QTest::keyClick(master.serversView(), Qt::Key(key), Qt::AltModifier);
    QTRY_VERIFY(!shown.isEmpty());
    QCOMPARE(shown, menu->objectName());
}

void tst_Master::ctrlWClosesTheActiveWindowFromTheTree()
{
    Master master;
    delete master.findChild<QObject *>(QStringLiteral("serverRefresh"));
    master.show();
    QVERIFY(QTest::qWaitForWindowExposed(&master));
    // QPointer, because closing may delete the sub-window. Either deletion or hiding passes.
    QPointer<QMdiSubWindow> window = master.windowArea()->addSubWindow(new QWidget);
    window->show();
    master.windowArea()->setActiveSubWindow(window);
    master.serversView()->setFocus();
    QVERIFY(master.serversView()->hasFocus());
    // Ctrl+W pressed in the tree closes the active MDI window, not something in the tree.
    QTest::keyClick(master.serversView(), Qt::Key_W, Qt::ControlModifier);
    QTRY_VERIFY(!window || !window->isVisible());
}

void tst_Master::statusPanelsTakeTheirRoom()
{
    Master master;
    delete master.findChild<QObject *>(QStringLiteral("serverRefresh")); // no servers asked here
    master.resize(1200, 700);
    // Three short texts, and a third one long enough to be cut off at narrow widths.
    const QStringList texts = {QStringLiteral("Monitoring 30 cameras"), QStringLiteral("6 servers"),
                               QStringLiteral("Connecting... \u2014 Not answering since 22:58: connection refused: "
                                              "nothing answers at this address and port"),
                               QStringLiteral("Window Bandwidth: 103.00 Kbps")};
    for (int i = 0; i < texts.size(); ++i)
        master.setStatusPanelText(i + 1, texts[i]);
    master.show();
    QVERIFY(QTest::qWaitForWindowExposed(&master));
    QStatusBar *bar = master.statusBar();
    QWidget *messages = bar->findChild<QWidget *>(QStringLiteral("statusMessages"));
    QVERIFY(messages);
    QLabel *node = master.statusPanel(3);
    // The width a panel needs to show its whole text: the text's advance plus its left and right
    // margins.
    const auto room = [](QLabel *panel) {
        const QMargins m = panel->contentsMargins();
        return panel->fontMetrics().horizontalAdvance(panel->text()) + m.left() + m.right();
    };
    const auto check = [&](const char *where) {
        // Applies pending layout changes now, so the widths are current.
        bar->layout()->activate();
        // The counts and the bandwidth always show whole.
        for (int number : {1, 2, 4}) {
            QLabel *panel = master.statusPanel(number);
            QVERIFY2(panel->width() >= room(panel), qPrintable(QString::fromLatin1(where) + u": " + panel->text()));
        }
        // The node's text gives way only when nothing is left: no room lies unused beside it.
        if (node->width() < room(node))
            QVERIFY2(messages->width() <= messages->minimumSizeHint().width(), where);
    };
    check("1,200 px");

    // With room enough everything shows whole.
    master.resize(master.width() + room(node) - node->width() + 100, 700);
    check("wide");
    QVERIFY(node->width() >= room(node));

    // Narrow: the node's text is cut, and its tool tip has it whole.
    master.resize(760, 700);
    check("760 px");
    QVERIFY(node->width() < room(node));
    // A synthetic tool-tip event 4 px inside the node. The tool tip must hold the whole text.
    QHelpEvent help(QEvent::ToolTip, QPoint(4, 4), node->mapToGlobal(QPoint(4, 4)));
    QApplication::sendEvent(node, &help);
    QTRY_COMPARE(QToolTip::text(), texts[2]);
    // Hidden again, so the tool tip does not carry into later checks.
    QToolTip::hideText();

    // No active video window, no bandwidth: its empty panel holds no room the node's text could use.
    master.setStatusPanelText(4, QString());
    bar->layout()->activate();
    QLabel *bandwidth = master.statusPanel(4);
    QVERIFY2(bandwidth->width() <= room(bandwidth) + 1, qPrintable(QString::number(bandwidth->width())));
}

void tst_Master::splashShowsVersionAndCloses()
{
    // On the heap and watched through a QPointer, because the splash must delete itself after its
    // timer.
    auto *splash = new Splash;
    QPointer<Splash> guard(splash);
    QCOMPARE(splash->versionLabel()->text(), QStringLiteral("Version 6.00.200"));
    QCOMPARE(splash->size(), splash->logo()->pixmap().size());
    QCOMPARE(splash->versionLabel()->y(), 10);
    // The same 20 px right gap as the main window's version label, at 10 px from the top.
    QCOMPARE(splash->width() - splash->versionLabel()->geometry().right() - 1, 20);
    QVERIFY(splash->windowFlags() & Qt::WindowStaysOnTopHint);
    QCOMPARE(splash->outTimer()->interval(), 3000);
    splash->show();
    QVERIFY(splash->outTimer()->isActive());
    // A 3 s timer, then the splash is gone; 5 s allows for event delivery.
    QTRY_VERIFY_WITH_TIMEOUT(guard.isNull(), 5000);

    // A splash picture in the program folder replaces the built-in one.
    QDir().mkpath(AppFolder() + QStringLiteral("splash"));
    QImage picture(200, 120, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    QVERIFY(picture.save(AppFolder() + QStringLiteral("splash/splash.bmp"), "BMP"));
    Splash custom;
    // A 200x120 picture in the program folder's splash folder sets the splash size, which shows it
    // replaced the built-in logo.
    QCOMPARE(custom.size(), QSize(200, 120));
}

QTEST_MAIN(tst_Master)
#include "tst_master.moc"
