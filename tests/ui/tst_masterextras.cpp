// The main window's extras on their main paths: find in the tree (Ctrl+F, typing, picking a
// match, Esc), the health poll marking a server that went away, the keyboard commands, and the
// window in German and Spanish.
#include "../OwnSettings.h"
#include "Fleet.h"
#include "SimServer.h"
#include "app/HealthMenu.h"
#include "app/MainToolbar.h"
#include "app/Master.h"
#include "app/ServersPanel.h"
#include "fleet/ServerHealth.h"
#include "servers/CameraListModel.h"
#include "servers/ServerList.h"
#include "servers/ServerRecord.h"
#include "servers/ServerTreeModel.h"
#include "servers/ui/AddServer.h"
#include "servers/ui/ServerListEditor.h"
#include "servers/ui/ServerTreeView.h"
#include "support/Files.h"
#include "support/Paths.h"
#include "support/Settings.h"
#include "support/StartSequence.h"
#include "support/Translate.h"
#include "support/ui/ImageList.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTcpSocket>
#include <QShortcut>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <memory>

using namespace ksbcc;

namespace {

// Builds the key from the same address, user and password that listServers writes into the servers
// file, so it names the node the window makes for that simulated server.
QString keyOf(const fleetsim::SimServer *s)
{
    return serverKey({s->address(), s->state().user, s->state().password});
}

// Keys the view shows, depth first, only below expanded rows.
QStringList visibleKeys(const QTreeView *view, const QModelIndex &parent = QModelIndex())
{
    QStringList out;
    const QAbstractItemModel *model = view->model();
    // A collapsed row still adds its own key, but none of its children; the model is the view's
    // own, so while filtering only rows that pass the filter are walked.
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex idx = model->index(row, 0, parent);
        out << idx.data(ServerTreeModel::KeyRole).toString();
        if (view->isExpanded(idx))
            out << visibleKeys(view, idx);
    }
    return out;
}

QImage iconImage(const QVariant &decoration)
{
    // QIcon has no equality, so tests compare icons by rendering both at one size and comparing
    // the images.
    return decoration.value<QIcon>().pixmap(16, 16).toImage();
}

// The machine goes away: nothing listens any more and the open connections drop, as when
// it is switched off (a bare stop() would leave kept-alive connections answering).
void goDown(fleetsim::SimServer *s)
{
    // abort() resets each socket at once without sending what is still queued, so clients see the
    // drop straight away; findChildren searches all descendants, not only direct children.
    s->stop();
    const QList<QTcpSocket *> sockets = s->findChildren<QTcpSocket *>();
    for (QTcpSocket *socket : sockets)
        socket->abort();
}

} // namespace

// Each test gets a fresh home folder and fleet from init, and cleanup deletes both; the settings
// folder lives for the whole run, so init resets the one setting the tests change.
class TestMasterExtras : public QObject
{
    Q_OBJECT

    QTemporaryDir m_settings;
    // Recreated for every test, so each window starts from an empty home folder.
    QTemporaryDir *m_home = nullptr;
    // Points at a test's local list only while helpOpensTheOperatorsGuide waits for the help
    // entry; otherwise null, and recordUrl then drops the address.
    QList<QUrl> *m_openedUrls = nullptr;

public slots:
    // Stands in for the desktop's file viewer: only the address handed to it is looked at.
    void recordUrl(const QUrl &url)
    {
        if (m_openedUrls)
            m_openedUrls->append(url);
    }

private:
    // Created in init and deleted in cleanup, so servers added in one test never answer in the
    // next.
    fleetsim::Fleet *m_fleet = nullptr;

    // Writes one coded record per server, each ended by CR LF and in the order given, replacing
    // the whole file; the config folder is made first so the write has somewhere to go.
    void listServers(const QList<fleetsim::SimServer *> &servers)
    {
        QString text;
        for (const fleetsim::SimServer *s : servers)
            text += codedRecord({s->address(), s->state().user, s->state().password}) + QStringLiteral("\r\n");
        createConfigFolder();
        QVERIFY(WriteWholeFile(serversIniPath(), text));
    }

    // Key clicks go to the active window, so the window must be active first; the tree, panels and
    // health poll are only checked once the start sequence has finished, allowing up to ten
    // seconds.
    void startAndWait(Master &master)
    {
        master.show();
        QVERIFY(QTest::qWaitForWindowActive(&master));
        QTRY_VERIFY_WITH_TIMEOUT(master.startSequence().isFinished(), 10000);
    }

private slots:
    void initTestCase()
    {
        // m_settings outlives every test, so whatever useOwnSettings keeps there is shared by the
        // whole run.
        useOwnSettings(m_settings);
    }

    void init()
    {
        m_home = new QTemporaryDir;
        // Each window reads its home from this variable, here the fresh temporary folder.
        qputenv("KSBCC_HOME", QFile::encodeName(m_home->path()));
        m_fleet = new fleetsim::Fleet;
        // Lookups go to the fleet made for this test rather than to any real service.
        qputenv("KSBCC_LOOKUP_URL", m_fleet->lookupUrl().toLatin1());
        // Cleared so a poll interval written by one test does not carry into the next; tests that
        // want a poll write it after init.
        writeSetting(QStringLiteral("HealthPollSeconds"), QString());
    }

    void cleanup()
    {
        // Puts English back so a language test does not leave German or Spanish for the tests
        // after it.
        installTranslations(QLocale(QLocale::English));
        delete m_fleet;
        delete m_home;
    }

    void findInTree()
    {
        // Two servers with two cameras each; of all six names only Quay contains "qu", so the
        // filter must drop the depot entirely.
        fleetsim::SimServer *harbour = m_fleet->addServer(
            fleetsim::answeringServer(QStringLiteral("harbour"), QStringLiteral("Harbour"), {QStringLiteral("Quay"), QStringLiteral("Gate")}));
        fleetsim::SimServer *depot = m_fleet->addServer(
            fleetsim::answeringServer(QStringLiteral("depot"), QStringLiteral("Depot"), {QStringLiteral("Dock"), QStringLiteral("Ramp")}));
        listServers({harbour, depot});
        Master master;
        QStringList opened;
        // The handler records the model's selection at the moment of the double-click, proving
        // that the click acts on the model's node.
        master.setDoubleClickHandler([&] { opened << master.serverModel().selectedKey(); });
        startAndWait(master);

        ServerTreeModel &model = master.serverModel();
        auto *tree = qobject_cast<ServerTreeView *>(master.serversView());
        QVERIFY(tree);
        QLineEdit *find = master.serversPanel()->findField();
        // The find field stays hidden until Ctrl+F.
        QVERIFY(!find->isVisible());
        // The operator's tree before: the depot's settings open, the harbour's cameras folded.
        const QString harbourCameras = QStringLiteral("GCA") + keyOf(harbour);
        model.setExpanded(QStringLiteral("SET") + keyOf(depot), true);
        model.setExpanded(harbourCameras, false);
        model.setSelectedKey(keyOf(depot));
        // Setting the flags is not enough: branches whose answers are still coming open later, so
        // the test waits before taking the snapshot.
        QTRY_VERIFY(!tree->opensLater()); // the answered branches are shown
        const QStringList before = visibleKeys(tree);
        // With the camera group folded, its first camera is not among the visible rows.
        QVERIFY(!before.contains(model.childKeys(harbourCameras).value(0)));

        tree->setFocus();
        // Ctrl+F goes to the window while the tree holds focus, as an operator would press it.
        QTest::keyClick(&master, Qt::Key_F, Qt::ControlModifier);
        QTRY_VERIFY(find->isVisible());
        QVERIFY(find->hasFocus());

        // One keystroke finds the camera across both servers; only its path is left.
        QTest::keyClicks(find, QStringLiteral("qu"));
        QVERIFY(tree->isFiltering());
        const QString quay = model.childKeys(harbourCameras).value(0);
        QCOMPARE(model.text(quay), QStringLiteral("Quay"));
        // Only the path to the match remains: root, harbour server, its camera group, Quay; the
        // depot and the Gate camera drop out, and the filter opens the group in the view.
        QTRY_COMPARE(visibleKeys(tree), (QStringList{kRootKey, keyOf(harbour), harbourCameras, quay}));
        // The model's flags are the operator's, not the filter's.
        QVERIFY(!model.expanded(harbourCameras));

        // Down goes into the tree; the match is picked with the keyboard and opened with a
        // double-click, both acting on the model's node.
        QTest::keyClick(find, Qt::Key_Down);
        QVERIFY(tree->hasFocus());
        // Down moves focus into the tree; End then lands on the last visible row, which under this
        // filter is Quay, the deepest row of the only path.
        QTest::keyClick(tree, Qt::Key_End);
        QCOMPARE(model.selectedKey(), quay);
        const QRect rect = tree->visualRect(tree->currentIndex());
        // A valid rectangle shows the row is actually laid out in the view, not merely present in
        // the model.
        QVERIFY(rect.isValid());
        // The signal is emitted directly, so no mouse position has to be computed.
        emit tree->doubleClicked(tree->currentIndex());
        QCOMPARE(opened, QStringList{quay});
        // What a drag carries comes from the model through the filter.
        std::unique_ptr<QMimeData> dragged(tree->model()->mimeData({tree->currentIndex()}));
        std::unique_ptr<QMimeData> direct(model.mimeData({model.indexForKey(quay)}));
        QCOMPARE(dragged->formats(), direct->formats());
        QCOMPARE(dragged->text(), direct->text());

        // A selection made in the model shows through the filter too.
        model.setSelectedKey(harbourCameras);
        // The model's selection is mapped through the filter to the view's current index; it is
        // then put back on Quay for the steps that follow.
        QCOMPARE(tree->keyAt(tree->currentIndex()), harbourCameras);
        model.setSelectedKey(quay);

        // Nothing matches: an empty tree, the selection kept in the model.
        find->setFocus();
        // No node name contains "zzz", so whatever is already in the field, the filter now matches
        // nothing.
        QTest::keyClicks(find, QStringLiteral("zzz"));
        // Not even the root row is left under a filter with no match.
        QCOMPARE(tree->model()->rowCount(), 0);
        QCOMPARE(model.selectedKey(), quay);

        // Esc clears and closes; the tree is the operator's again, with the find in view.
        QTest::keyClick(find, Qt::Key_Escape);
        QVERIFY(!find->isVisible());
        QVERIFY(find->text().isEmpty());
        QVERIFY(!tree->isFiltering());
        QVERIFY(tree->hasFocus());
        QCOMPARE(model.selectedKey(), quay);
        QCOMPARE(tree->currentIndex(), model.indexForKey(quay));
        // Before the find the group was folded; afterwards it is open so the selected Quay shows:
        // Gate, then Quay, are inserted straight after the group, giving group, Quay, Gate, with
        // every other row as before.
        QStringList expected = before;
        expected.insert(expected.indexOf(harbourCameras) + 1, model.childKeys(harbourCameras).at(1));
        expected.insert(expected.indexOf(harbourCameras) + 1, quay);
        QCOMPARE(visibleKeys(tree), expected);
        QVERIFY(model.expanded(harbourCameras));
        master.hide();
    }

    void healthMarksServerThatWentAway()
    {
        fleetsim::SimServer *harbour = m_fleet->addServer(
            fleetsim::answeringServer(QStringLiteral("harbour"), QStringLiteral("Harbour"), {QStringLiteral("Quay")}));
        fleetsim::SimServer *depot = m_fleet->addServer(
            fleetsim::answeringServer(QStringLiteral("depot"), QStringLiteral("Depot"), {QStringLiteral("Dock")}));
        listServers({harbour, depot});
        // Written before the window exists, so the poll reads it at start: 1 second becomes an
        // interval of 1000 ms.
        QVERIFY(writeSetting(QStringLiteral("HealthPollSeconds"), QStringLiteral("1")));
        Master master;
        startAndWait(master);
        auto *health = serverHealth(master);
        QVERIFY(health);
        QCOMPARE(health->intervalMs(), 1000);
        auto *panel = master.findChild<QLabel *>(QStringLiteral("healthPanel"));
        QVERIFY(panel);
        QTRY_COMPARE(panel->text(), QStringLiteral("2 of 2 servers online"));

        ServerTreeModel &model = master.serverModel();
        QTreeView *tree = master.serversView();
        const QString key = keyOf(harbour);
        // A camera is selected and the settings branch opened so the test can check that going
        // offline changes neither.
        const QString camera = model.childKeys(QStringLiteral("GCA") + key).value(0);
        model.setSelectedKey(camera);
        model.setExpanded(QStringLiteral("SET") + key, true);
        const auto *view = qobject_cast<ServerTreeView *>(tree);
        QVERIFY(view);
        QTRY_VERIFY(!view->opensLater()); // the answered branches are shown
        const QStringList shownBefore = visibleKeys(tree);

        // Kept so the restart uses the same address and therefore the same key.
        const quint16 port = harbour->port();
        goDown(harbour);
        // Several one-second rounds may pass before the drop is noticed, hence the longer timeout.
        QTRY_COMPARE_WITH_TIMEOUT(panel->text(), QStringLiteral("1 of 2 servers online"), 8000);
        const QModelIndex serverIdx = model.indexForKey(key);
        QCOMPARE(iconImage(serverIdx.data(Qt::DecorationRole)), iconImage(QVariant(imageIcon(QStringLiteral("offline")))));
        // The offline mark reaches the cameras under the lost server, but not the depot that still
        // answers.
        QVERIFY(model.indexForKey(camera).data(ServerTreeModel::OfflineRole).toBool());
        QVERIFY(!model.indexForKey(keyOf(depot)).data(ServerTreeModel::OfflineRole).toBool());
        // Marking the server offline removes no rows: the tree's shape and current row stay as
        // they were.
        QCOMPARE(visibleKeys(tree), shownBefore);
        QCOMPARE(tree->currentIndex(), model.indexForKey(camera));

        QVERIFY(harbour->start(port));
        QTRY_COMPARE_WITH_TIMEOUT(panel->text(), QStringLiteral("2 of 2 servers online"), 8000);
        // Once the server answers again, its icon goes back to the normal server image.
        QCOMPARE(iconImage(serverIdx.data(Qt::DecorationRole)), iconImage(QVariant(imageIcon(QStringLiteral("server")))));
        QCOMPARE(visibleKeys(tree), shownBefore);
        QCOMPARE(tree->currentIndex(), model.indexForKey(camera));
        master.hide();
    }

    // A server that was off when the program started gets its branch and its cameras once a
    // check finds it back.
    void serverMissingAtStartGetsItsBranchWhenBack()
    {
        fleetsim::SimServer *harbour = m_fleet->addServer(
            fleetsim::answeringServer(QStringLiteral("harbour"), QStringLiteral("Harbour"), {QStringLiteral("Quay")}));
        fleetsim::SimServer *yard = m_fleet->addServer(
            fleetsim::answeringServer(QStringLiteral("yard"), QStringLiteral("Yard"), {QStringLiteral("Crane")}));
        listServers({harbour, yard});
        // The port is saved before the server goes down, so it can come back at the same address,
        // and the key stays the same.
        const quint16 port = yard->port();
        goDown(yard);
        QVERIFY(writeSetting(QStringLiteral("HealthPollSeconds"), QStringLiteral("1")));
        Master master;
        startAndWait(master);
        auto *panel = master.findChild<QLabel *>(QStringLiteral("healthPanel"));
        QVERIFY(panel);
        QTRY_COMPARE(panel->text(), QStringLiteral("1 of 2 servers online"));
        const QString key = keyOf(yard);
        // A server that never answered at start has no child rows, and only the harbour's single
        // camera is counted.
        QVERIFY(master.serverModel().childKeys(key).isEmpty());
        QCOMPARE(master.cameraModel().count(), 1);

        QVERIFY(yard->start(port));
        QTRY_COMPARE_WITH_TIMEOUT(panel->text(), QStringLiteral("2 of 2 servers online"), 8000);
        // The cameras arrive after the poll finds the server again, so they get their own wait.
        QTRY_COMPARE_WITH_TIMEOUT(master.cameraModel().count(), 2, 5000);
        QVERIFY(!master.serverModel().childKeys(QStringLiteral("GCA") + key).isEmpty());
        QCOMPARE(master.statusPanel(1)->text(), QStringLiteral("Monitoring 2 cameras"));
        master.hide();
    }

    // The poll is off by the settings; the panel's menu turns it on again, checks at once, and
    // the choices are kept for the next start.
    void healthIntervalFromPanelMenu()
    {
        fleetsim::SimServer *harbour = m_fleet->addServer(
            fleetsim::answeringServer(QStringLiteral("harbour"), QStringLiteral("Harbour"), {QStringLiteral("Quay")}));
        listServers({harbour});
        // Zero turns the poll off.
        QVERIFY(writeSetting(QStringLiteral("HealthPollSeconds"), QStringLiteral("0")));
        Master master;
        startAndWait(master);
        auto *health = serverHealth(master);
        auto *panel = master.findChild<QLabel *>(QStringLiteral("healthPanel"));
        QVERIFY(health && panel);
        QVERIFY(!health->isEnabled());
        // The panel stays visible with the poll off and says so.
        QVERIFY(panel->isVisible());
        QCOMPARE(panel->text(), QStringLiteral("Server checks off"));

        // A fresh menu is filled each time, so the entry's enabled and checked state reflects the
        // poll as it is now; a missing entry reads as neither enabled nor checked.
        const auto menuEntry = [&](const QString &name) {
            QMenu menu;
            fillHealthMenu(&menu, health);
            QAction *entry = menu.findChild<QAction *>(name);
            return entry ? std::make_pair(entry->isEnabled(), entry->isChecked()) : std::make_pair(false, false);
        };
        QCOMPARE(menuEntry(QStringLiteral("healthOff")), std::make_pair(true, true));
        // Checking now is disabled while the poll is off.
        QCOMPARE(menuEntry(QStringLiteral("healthCheckNow")).first, false);

        // Through the real context menu, as the operator opens it.
        const auto choose = [&](const QString &name) {
            // The zero timer is queued before the menu is requested and runs once events are
            // processed, when the pop-up is expected to be active; if no menu or entry is found
            // nothing is triggered and the checks after fail.
            QTimer::singleShot(0, panel, [name] {
                auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
                if (QAction *entry = menu ? menu->findChild<QAction *>(name) : nullptr)
                    entry->trigger();
                if (menu)
                    menu->close();
            });
            emit panel->customContextMenuRequested(QPoint(2, 2));
            // Waits until no pop-up remains, so the next choice opens a new menu.
            QTRY_VERIFY(!QApplication::activePopupWidget());
        };
        choose(QStringLiteral("healthEvery60"));
        // Sixty seconds become 60000 ms and are stored as "60" for the next start.
        QCOMPARE(health->intervalMs(), 60000);
        QCOMPARE(readSetting(QStringLiteral("HealthPollSeconds")), QStringLiteral("60"));
        // The panel shows a result without waiting sixty seconds, because choosing an interval
        // checks at once.
        QTRY_COMPARE(panel->text(), QStringLiteral("1 of 1 servers online"));
        QCOMPARE(menuEntry(QStringLiteral("healthEvery60")), std::make_pair(true, true));

        // The spy is made before the entry is triggered so the round it starts cannot be missed.
        QSignalSpy round(health, &ServerHealth::roundFinished);
        choose(QStringLiteral("healthCheckNow"));
        QVERIFY(round.wait(10000));

        choose(QStringLiteral("healthOff"));
        QVERIFY(!health->isEnabled());
        // Turning the poll off stores zero, so the next start also begins with it off.
        QCOMPARE(readSetting(QStringLiteral("HealthPollSeconds")), QStringLiteral("0"));
        QCOMPARE(panel->text(), QStringLiteral("Server checks off"));
        master.hide();
    }

    // Insert on the tree opens the server dialog, which walks its fields in order with Tab;
    // Ctrl+Q asks like the close control; F1 opens the Help drop-down.
    void keyboard()
    {
        Master master;
        startAndWait(master);
        QTreeView *tree = master.serversView();
        tree->setFocus();
        QVERIFY(tree->hasFocus());

        QStringList tabOrder;
        // Connected before Insert is pressed; the queued call runs once the dialog is up, records
        // up to seven focus stops (stopping early if focus leaves to nothing), then closes the
        // dialog with Esc.
        connect(master.serverEditor(), &ServerListEditor::dialogOpened, this, [&tabOrder](AddServer *dialog) {
            QTimer::singleShot(0, dialog, [dialog, &tabOrder] {
                QTRY_VERIFY(QApplication::focusWidget() && QApplication::focusWidget()->window() == dialog);
                QWidget *w = QApplication::focusWidget();
                for (int i = 0; i < 7 && w; ++i) {
                    tabOrder << w->objectName();
                    QTest::keyClick(w, Qt::Key_Tab);
                    w = QApplication::focusWidget();
                }
                QTest::keyClick(dialog, Qt::Key_Escape);
            });
        });
        QTest::keyClick(tree, Qt::Key_Insert);
        // Four fields and then the three buttons in order; the comparison relies on the dialog
        // having opened and closed within the Insert key click.
        QCOMPARE(tabOrder, (QStringList{"aServer", "aUsername", "aPassword", "aOtherHosts", "buttons0", "buttons1", "buttons2"}));

        // Closing the dialog can leave another window active, and the shortcuts below only reach
        // the active window.
        master.activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), &master);
        QString asked;
        // The question box is answered with Cancel, so the window must still be visible
        // afterwards.
        QTimer::singleShot(0, &master, [&asked] {
            QTRY_VERIFY(qobject_cast<QMessageBox *>(QApplication::activeModalWidget()));
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            asked = box->objectName();
            box->button(QMessageBox::Cancel)->click();
        });
        QTest::keyClick(&master, Qt::Key_Q, Qt::ControlModifier);
        QCOMPARE(asked, QStringLiteral("closingQuestion"));
        QVERIFY(master.isVisible());

        // Ctrl+O and Ctrl+S choose the window-set drop-down's entries, while they are enabled.
        master.activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), &master);
        KeyedToolbar *bar = master.mainToolbar();
        // The two entries are added under "savwin" if missing, so both shortcuts have something to
        // choose.
        for (const QString &key : {QStringLiteral("opc_opn"), QStringLiteral("opc_add")}) {
            if (!bar->entry(key))
                bar->addEntry(QStringLiteral("savwin"), key, key);
        }
        QSignalSpy chosen(bar, &KeyedToolbar::entryClicked);
        // "Open Viewer File..." asks for a file: the dialog is closed unanswered.
        QTimer::singleShot(0, &master, [] {
            QTRY_VERIFY(qobject_cast<QFileDialog *>(QApplication::activeModalWidget()));
            qobject_cast<QFileDialog *>(QApplication::activeModalWidget())->reject();
        });
        QTest::keyClick(&master, Qt::Key_O, Qt::ControlModifier);
        master.activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), &master);
        // While "opc_add" is disabled, Ctrl+S must emit nothing, so two emissions in all prove
        // that only the enabled entry was chosen.
        bar->entry(QStringLiteral("opc_add"))->setEnabled(false);
        QTest::keyClick(&master, Qt::Key_S, Qt::ControlModifier);
        bar->entry(QStringLiteral("opc_add"))->setEnabled(true);
        QTest::keyClick(&master, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(chosen.size(), 2);
        QCOMPARE(chosen.at(0).at(0).toString(), QStringLiteral("opc_opn"));
        QCOMPARE(chosen.at(1).at(0).toString(), QStringLiteral("opc_add"));

        // (Last: the platform plugin leaves a closed pop-up the active window.)
        master.activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), &master);
        QMenu *help = master.mainToolbar()->menu(QStringLiteral("help"));
        bool helpShown = false;
        QTimer::singleShot(0, help, [help, &helpShown] {
            QTRY_VERIFY(help->isVisible());
            helpShown = true;
            QTest::keyClick(help, Qt::Key_Escape);
        });
        QTest::keyClick(&master, Qt::Key_F1);
        QVERIFY(helpShown);

        master.hide();
    }

    void helpOpensTheOperatorsGuide()
    {
        Master master;
        startAndWait(master);
        QList<QUrl> opened;
        // File addresses are routed to recordUrl by its slot name, which is why that slot is
        // declared public; the handler and pointer are cleared right after F1 returns, so later
        // opens never reach the local list.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "recordUrl");
        m_openedUrls = &opened;
        QMenu *help = master.mainToolbar()->menu(QStringLiteral("help"));
        QAction *guideEntry = nullptr;
        for (QAction *action : help->actions()) {
            // The '&' mnemonic markers are removed before comparing the entry's text.
            if (action->text().remove(QLatin1Char('&')) == QStringLiteral("Operator's guide"))
                guideEntry = action;
        }
        QVERIFY(guideEntry);
        // The guide entry is chosen with Return while the menu shown by F1 is open.
        QTimer::singleShot(0, help, [help, guideEntry] {
            QTRY_VERIFY(help->isVisible());
            help->setActiveAction(guideEntry);
            QTest::keyClick(help, Qt::Key_Return);
        });
        QTest::keyClick(&master, Qt::Key_F1);
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        m_openedUrls = nullptr;

        // The guide the build made beside the programs, as an install puts it beside ksbcc.
        QCOMPARE(opened.size(), 1);
        const QFileInfo guide(opened.first().toLocalFile());
        QVERIFY2(guide.isFile(), qPrintable(opened.first().toString()));
        QCOMPARE(guide.fileName(), QStringLiteral("guide.html"));
        // The file must be a real guide, not just a file with the right name.
        QVERIFY(ReadWholeFile(guide.filePath()).contains(u"Operator"));
        master.hide();
    }

    void inLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("toolbar"); // servers, cams, refresh, add server, edit, remove
        QTest::addColumn<QStringList>("tree");    // root, multi_view, cameras group, settings group
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("yes");
        // Each row names the language and the texts expected for it; the order within each list
        // follows the column comments above.
        QTest::newRow("German") << QStringLiteral("de")
                                << QStringList{"Server", "Kameras", "Aktualisieren", "Neu", "Ändern", "Entfernen"}
                                << QStringList{"Server", "Mehrfachansichten", "Kameras", "Einstellungen"}
                                << QStringLiteral("Sollen alle Fenster für die nächste Sitzung gespeichert werden?")
                                << QStringLiteral("&Ja");
        QTest::newRow("Spanish") << QStringLiteral("es")
                                 << QStringList{"Servidores", "Cámaras", "Actualizar", "Añadir", "Editar", "Quitar"}
                                 << QStringList{"Servidores", "Vistas múltiples", "Cámaras", "Configuración"}
                                 << QStringLiteral("¿Desea guardar el estado de todas las ventanas para la próxima sesión?")
                                 << QStringLiteral("&Sí");
    }

    void inLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QStringList, toolbar);
        QFETCH(QStringList, tree);
        QFETCH(QString, question);
        QFETCH(QString, yes);
        // The variable is set only around the install and then put back to "en"; the check after
        // shows the installed language stays regardless.
        qputenv("KSBCC_LANG", language.toLatin1());
        QVERIFY(installTranslations(*QCoreApplication::instance()));
        qputenv("KSBCC_LANG", "en");
        // Only the first two letters are compared, so a language name that carries a region still
        // matches.
        QCOMPARE(translationLanguage().left(2), language);

        fleetsim::SimServer *harbour = m_fleet->addServer(
            fleetsim::answeringServer(QStringLiteral("harbour"), QStringLiteral("Harbour"), {QStringLiteral("Quay")}));
        listServers({harbour});
        Master master;
        startAndWait(master);

        KeyedToolbar *main = master.mainToolbar();
        KeyedToolbar *servers = master.serverToolbar();
        QCOMPARE((QStringList{main->button(QStringLiteral("servers"))->text(), main->button(QStringLiteral("cams"))->text(),
                              main->button(QStringLiteral("refresh"))->text(), servers->button(QStringLiteral("add"))->text(),
                              servers->button(QStringLiteral("edit"))->text(),
                              servers->button(QStringLiteral("remove"))->text()}),
                 toolbar);
        const ServerTreeModel &model = master.serverModel();
        QCOMPARE((QStringList{model.text(kRootKey), model.text(kMultiViewKey), model.text(QStringLiteral("GCA") + keyOf(harbour)),
                              model.text(QStringLiteral("SET") + keyOf(harbour))}),
                 tree);

        QString asked;
        QString yesText;
        // The closing question is read and then cancelled; its text and the Yes button's text must
        // come from the translation.
        QTimer::singleShot(0, &master, [&] {
            QTRY_VERIFY(qobject_cast<QMessageBox *>(QApplication::activeModalWidget()));
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            asked = box->text();
            yesText = box->button(QMessageBox::Yes)->text();
            box->button(QMessageBox::Cancel)->click();
        });
        master.closeByOperator();
        QCOMPARE(asked, question);
        QCOMPARE(yesText, yes);

        // The dialogs of the main window on the way.
        connect(master.serverEditor(), &ServerListEditor::dialogOpened, this, [](AddServer *dialog) {
            QTimer::singleShot(0, dialog, &QDialog::reject);
        });
        master.serverEditor()->addServer();
        QTimer::singleShot(0, &master, [] {
            QTRY_VERIFY(QApplication::activeModalWidget());
            // The About box is closed the same way, through the queued call, once it becomes the
            // active modal widget.
            qobject_cast<QDialog *>(QApplication::activeModalWidget())->reject();
        });
        master.showAbout();

        // Everything the window asked for on the way had an entry.
        QCOMPARE(untranslatedTexts(), QStringList());
        master.hide();
    }
};

// The class with Q_OBJECT is declared in this .cpp, so its moc output is included at the end.
QTEST_MAIN(TestMasterExtras)
#include "tst_masterextras.moc"
