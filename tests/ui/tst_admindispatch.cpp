// The tree's actions inside the main window, end to end: the real tree, the real dispatch, the
// real refresh and the simulated servers, which record every request target byte for byte.
#include "../OwnSettings.h"
#include "../RequestLog.h"
#include "Fleet.h"
#include "SimServer.h"

#include "admin/CommandCatalogue.h"
#include "admin/ui/RemoteCommands.h"
#include "admin/ui/ShowTxt.h"
#include "admin/ui/TreeDispatch.h"
#include "admin/ui/sClock.h"
#include "app/Extensions.h"
#include "app/MainToolbar.h"
#include "app/Master.h"
#include "events/EventListModel.h"
#include "events/ui/EventsPanel.h"
#include "fleet/ServerRefresh.h"
#include "map/ui/MapControl.h"
#include "map/ui/WinMap.h"
#include "protocol/ConnectionRecords.h"
#include "protocol/Encodings.h"
#include "servers/ConnectionReportModel.h"
#include "servers/ServerList.h"
#include "servers/ServerRecord.h"
#include "servers/ServerTreeModel.h"
#include "servers/StreamHosts.h"
#include "servers/TreeDrag.h"
#include "support/AppState.h"
#include "support/ApplicationPassword.h"
#include "support/Files.h"
#include "support/Paths.h"
#include "support/Settings.h"
#include "video/ui/GridWindow.h"
#include "video/ui/VideoDesk.h"
#include "video/ui/VideoStreamControl.h"
#include "video/ui/Viewer.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTableView>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDateTimeEdit>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTcpSocket>
#include <QTimer>
#include <QTreeView>
#include <QtTest>

#include <functional>

using namespace ksbcc;
using namespace Qt::StringLiterals;

namespace {

// What a dialog showed the operator.
struct Shown {
    // Any other dialog is recorded under its class name.
    QString kind;   // "box", "output", "password", "input"
    QString title;
    QString text;   // message, label or prompt
    // Set for message boxes only.
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // True when the box's text and informative label are both plain text, or when the dialog's
    // serverLine label is plain.
    bool plain = false;
    QStringList buttons;
    // Filled from a message box's informative text or from a label named serverLine, whichever the
    // dialog has. The label wins when both are present.
    QString server; // the line that names the server the command goes to
};

// Answers the modal dialogs as they come up, one step per dialog, and records what each showed.
// A dialog nobody expected is recorded and closed, so a wrong turn fails instead of hanging.
class Modals : public QObject
{
public:
    using Step = std::function<void(QWidget *)>;

    // Polling starts at once, every 10 ms from the event loop. So it must be built before the
    // action that opens the first dialog, and it stays alive for as long as the test needs
    // answers.
    explicit Modals(QList<Step> steps)
        : m_steps(std::move(steps))
    {
        m_timer.setInterval(10);
        connect(&m_timer, &QTimer::timeout, this, &Modals::check);
        m_timer.start();
        m_clock.start();
    }

    // Every modal seen, in order, including unexpected ones.
    QList<Shown> shown;
    QStringList unexpected;
    // True once every step has been used. A step left over means an expected dialog never came.
    bool finished() const { return m_steps.isEmpty(); }

    // Falls back to closing the dialog when it is not a message box or lacks that button. A wrong
    // dialog is then still dismissed instead of blocking the test.
    static Step click(QMessageBox::StandardButton button)
    {
        return [button](QWidget *w) {
            auto *box = qobject_cast<QMessageBox *>(w);
            if (box && box->button(button))
                box->button(button)->click();
            else
                w->close();
        };
    }
    // Finds the button by object name, for the output dialog's "bon" and "off". The dialog is
    // closed when there is no such button.
    static Step pushButton(const QString &name)
    {
        return [name](QWidget *w) {
            if (auto *b = w->findChild<QPushButton *>(name))
                b->click();
            else
                w->close();
        };
    }
    static Step closeIt()
    {
        return [](QWidget *w) { w->close(); };
    }
    // Fills whichever of the two fields named Text1 and repeat exist, then presses Command1 when
    // ok is true and Command2 otherwise. Unlike the other steps, it does not close the dialog when
    // the button is missing.
    static Step typePassword(const QString &text, bool ok = true)
    {
        return [text, ok](QWidget *w) {
            for (const QString &name : {u"Text1"_s, u"repeat"_s}) {
                if (auto *edit = w->findChild<QLineEdit *>(name))
                    edit->setText(text);
            }
            if (auto *b = w->findChild<QPushButton *>(ok ? u"Command1"_s : u"Command2"_s))
                b->click();
        };
    }
    // Sets the text, then accepts or rejects. A dialog that is not a QInputDialog is closed.
    static Step typeText(const QString &text, bool ok = true)
    {
        return [text, ok](QWidget *w) {
            auto *input = qobject_cast<QInputDialog *>(w);
            if (!input) {
                w->close();
                return;
            }
            input->setTextValue(text);
            ok ? input->accept() : input->reject();
        };
    }

private:
    // Called from the timer. Each new modal widget is handled once; m_last remembers the last one,
    // and as a QPointer it turns null when that dialog is deleted.
    void check()
    {
        // After 20 seconds polling stops for good. Any dialog that opens later is left open.
        if (m_clock.elapsed() > 20000) {
            m_timer.stop();
            return;
        }
        QWidget *w = QApplication::activeModalWidget();
        if (!w || w == m_last)
            return;
        m_last = w;
        shown.append(describe(w));
        if (m_steps.isEmpty()) {
            unexpected.append(shown.last().kind + u": "_s + shown.last().text);
            // Deferred, like the steps, so the close does not run inside this timer slot.
            QTimer::singleShot(0, w, [w] { w->close(); });
            return;
        }
        // The step is taken now, not when it runs, so the next dialog to appear gets the next
        // step.
        const Step step = m_steps.takeFirst();
        // Out of the timer's call: the step may close the dialog that runs this loop.
        QTimer::singleShot(0, w, [step, w] { step(w); });
    }

    // Reads what the dialog showed into a Shown. The kind is decided by type or object name, in
    // this order: message box, "output", "NewPassword", input dialog, then anything else.
    static Shown describe(QWidget *w)
    {
        Shown s;
        s.title = w->windowTitle();
        if (auto *box = qobject_cast<QMessageBox *>(w)) {
            s.kind = u"box"_s;
            s.text = box->text();
            s.icon = box->icon();
            s.server = box->informativeText();
            const auto *informative = box->findChild<QLabel *>(u"qt_msgbox_informativelabel"_s);
            // Plain only when the main text is plain and the informative label, if the box has
            // one, is plain too.
            s.plain = box->textFormat() == Qt::PlainText
                && (!informative || informative->textFormat() == Qt::PlainText);
            for (QAbstractButton *b : box->buttons())
                s.buttons.append(b->text().remove(u'&'));
        } else if (w->objectName() == u"output"_s) {
            s.kind = u"output"_s;
            s.text = w->findChild<QLabel *>(u"msg"_s)->text();
            s.buttons = {w->findChild<QPushButton *>(u"bon"_s)->text(), w->findChild<QPushButton *>(u"off"_s)->text()};
        } else if (w->objectName() == u"NewPassword"_s) {
            s.kind = u"password"_s;
        } else if (auto *input = qobject_cast<QInputDialog *>(w)) {
            s.kind = u"input"_s;
            s.text = input->labelText();
        } else {
            s.kind = QString::fromLatin1(w->metaObject()->className());
        }
        // Checked for every kind. A serverLine label that is plain text makes the dialog count as
        // plain on its own.
        if (const auto *line = w->findChild<QLabel *>(u"serverLine"_s)) {
            s.server = line->text();
            s.plain = s.plain || line->textFormat() == Qt::PlainText;
        }
        return s;
    }

    QList<Step> m_steps;
    QPointer<QWidget> m_last;
    QTimer m_timer;
    QElapsedTimer m_clock;
};

// The office server has admin rights, five cameras (enough to need a 3x3 grid), alert 7 whose name
// holds markup, one input, and output 2 "Siren" in state "0". Its start log has CR LF line ends,
// markup, and a final line end, which makes four text blocks.
fleetsim::ServerState officeState()
{
    fleetsim::ServerState s;
    s.name = u"office"_s;
    s.user = u"admin"_s;
    // The blank shows up as %20 in request targets and unencoded in the clock dialog's command
    // URL.
    s.password = u"pa ss"_s;
    s.systemName = u"Office"_s;
    s.version = u"5.3.0.1854"_s;
    s.admin = true;
    s.exitAllowed = true;
    s.cameras = {{1, u"Gate"_s, {}}, {2, u"Yard"_s, {}}, {3, u"Dock"_s, {}}, {4, u"Hall"_s, {}}, {5, u"Roof"_s, {}}};
    s.alerts = {{u"7"_s, u"<b>Fire</b>"_s, {}}};
    s.inputs = {{u"1"_s, u"Door"_s, u"1"_s}};
    s.outputs = {{u"2"_s, u"Siren"_s, u"0"_s}};
    s.extra[u"startlog"_s] = u"Video server start-up\r\n<b>x</b>\r\nready\r\n"_s;
    return s;
}

// Stored under an account rather than an address, so commands to it need a look-up first. Its "%"
// password appears as %25 in request targets.
fleetsim::ServerState yardState()
{
    fleetsim::ServerState s;
    s.name = u"yard"_s;
    s.user = u"op"_s;
    s.password = u"100%"_s;
    s.account = u"yard1"_s; // stored as a dynamic-address account
    s.systemName = u"Yard"_s;
    s.cameras = {{1, u"Lane"_s, {}}};
    return s;
}

// The title the command dialogs are expected to carry.
const QString kAppTitle = u"Kelvarok Sorbelin Control Center"_s;

// Counts the targets that contain `part`. Each target counts at most once, however often `part`
// occurs in it.
int countContaining(const QList<QByteArray> &targets, const QByteArray &part)
{
    int n = 0;
    for (const QByteArray &t : targets)
        n += t.contains(part) ? 1 : 0;
    return n;
}

} // namespace

class tst_AdminDispatch : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void windowRows_data();
    void windowRows();
    void entryPoints();
    void nodeClickAndDrag();
    void sendToWindowFromTheCameraMenu();
    void rightClickPicksTheNode();
    void renameEnterStaysInTheEditor();
    void refreshKeepsThePlace();
    void refreshKeepsThePlaceWithNothingChosen();
    void powerCommands_data();
    void powerCommands();
    void adminPassword_data();
    void adminPassword();
    void message_data();
    void message();
    void alert();
    void alertEngineAndOutput_data();
    void alertEngineAndOutput();
    void clockDialog();
    void clockLookupFailureLeavesNoTarget();
    void clockGoesToTheLastServerAskedFor();
    void startLog();
    void startLogAsReceived();
    void cameraMenuCommands();
    void foreignStreamAddresses();
    void undeliverable_data();
    void undeliverable();
    void mapItemsRunTheDispatch();

private:
    void refresh();
    // The tree keys of the three servers, built from the same records that init writes to
    // servers.ini. The yard's record holds its account path, not the simulated server's real
    // address.
    QString k() const { return serverKey({m_office->address(), u"admin"_s, u"pa ss"_s}); }
    QString yardKey() const { return serverKey({u"kelvarok-ip.net/yard1"_s, u"op"_s, u"100%"_s}); }
    QString deadKey() const { return serverKey({m_deadAddress, u"a"_s, u"b"_s}); }
    // How the dialogs name the office server.
    QString officeLine() const { return u"Office ("_s + m_office->address() + u')'; }
    // Key of the group's first child, or an empty string when the group has none.
    QString firstChild(const QString &group) const { return tree().childKeys(group).value(0); }
    ServerTreeModel &tree() const { return m_master->serverModel(); }
    QTreeView *view() const { return m_master->serversView(); }
    // The command runner behind the tree's double-click actions. The clock tests use it to reach
    // the single clock dialog.
    RemoteCommands *commands() const { return treeDispatch(*m_master)->commands(); }
    // Command targets (status queries left out) the fleet received since the last clear.
    QList<QByteArray> targets(const QString &server) const;
    QStringList windowKinds() const;
    // Everything the tree shows: key and text of every node.
    QStringList treeSnapshot() const;
    void doubleClick(const QString &key);
    void pressEnter(const QString &key);
    void select(const QString &key);
    void click(const QString &key);
    void rightClick(const QString &key);
    void rightClickAt(const QPoint &pos);

    // m_settings lasts for the whole test case. The other objects are created in init and deleted
    // in cleanup for each test function.
    QTemporaryDir m_settings;
    QTemporaryDir *m_home = nullptr;
    fleetsim::Fleet *m_fleet = nullptr;
    fleetsim::SimServer *m_office = nullptr;
    fleetsim::SimServer *m_yard = nullptr;
    QString m_deadAddress;
    Master *m_master = nullptr;
};

void tst_AdminDispatch::initTestCase()
{
    // Gives this test case settings files of its own, so the setting below and the start password
    // do not touch the user's files.
    useOwnSettings(m_settings);
    // Only the requests a test makes reach the servers: no background health rounds.
    QVERIFY(writeSetting(u"HealthPollSeconds"_s, u"0"_s));
}

void tst_AdminDispatch::init()
{
    // A fresh home folder for each test, picked up through KSBCC_HOME. KSBCC_LOOKUP_URL sends
    // account look-ups to the fleet.
    m_home = new QTemporaryDir;
    qputenv("KSBCC_HOME", QFile::encodeName(m_home->path()));
    m_fleet = new fleetsim::Fleet;
    qputenv("KSBCC_LOOKUP_URL", m_fleet->lookupUrl().toLatin1());
    m_office = m_fleet->addServer(officeState());
    m_yard = m_fleet->addServer(yardState());
    // A third server that refuses connections. Only its address is kept, for deadKey().
    fleetsim::ServerState dead;
    dead.name = u"dead"_s;
    dead.failure = fleetsim::Failure::Refuse;
    m_deadAddress = m_fleet->addServer(dead)->address();

    createConfigFolder();
    // servers.ini lists office, yard and dead in that order. Each coded record sits on its own
    // line ending in CR LF.
    QVERIFY(WriteWholeFile(serversIniPath(),
                           codedRecord({m_office->address(), u"admin"_s, u"pa ss"_s}) + u"\r\n"_s
                               + codedRecord({u"kelvarok-ip.net/yard1"_s, u"op"_s, u"100%"_s}) + u"\r\n"_s
                               + codedRecord({m_deadAddress, u"a"_s, u"b"_s}) + u"\r\n"_s));

    m_master = new Master;
    m_master->resize(1400, 900);
    m_master->show();
    // The boot timer is stopped; the servers are loaded and refreshed explicitly below.
    m_master->bootTimer()->stop();
    QVERIFY(QTest::qWaitForWindowExposed(m_master));
    QVERIFY(treeDispatch(*m_master));
    m_master->LoadServers();
    refresh();
    // Shows that the refresh reached the office: its node shows the system name and its camera
    // group has the five cameras.
    QCOMPARE(tree().text(k()), u"Office"_s);
    QCOMPARE(tree().childCount(u"GCA"_s + k()), 5);
    // Every node has to be visible so that visualRect gives a clickable rectangle for it.
    view()->expandAll();
    // Each test then sees only the requests it caused, not those of the start-up refresh.
    m_fleet->clearRequests();
}

void tst_AdminDispatch::cleanup()
{
    // Deleted in reverse order of creation. m_master is reset because the fixture checks it
    // elsewhere; init assigns all the other pointers again.
    delete m_master;
    m_master = nullptr;
    delete m_fleet;
    delete m_home;
}

void tst_AdminDispatch::refresh()
{
    auto *engine = serverRefresh(*m_master);
    QVERIFY(engine);
    // The spy exists before RefreshServers is called, so a finished signal emitted during that
    // call is still caught.
    QSignalSpy finished(engine, &ServerRefresh::finished);
    m_master->RefreshServers();
    QVERIFY(finished.wait(10000));
}

QList<QByteArray> tst_AdminDispatch::targets(const QString &server) const
{
    QList<QByteArray> result;
    const QList<fleetsim::RecordedRequest> all = m_fleet->requestsTo(server);
    for (const fleetsim::RecordedRequest &r : all) {
        // The refresh's status queries end this way. Leaving them out keeps only the commands a
        // test sent on purpose.
        if (!r.target.endsWith("kws_sorbelin$ksbviewer"))
            result.append(r.target);
    }
    return result;
}

// The camera menu's "Send to window" lists the open grid windows and their cells: a camera reaches
// a cell without the mouse.
void tst_AdminDispatch::sendToWindowFromTheCameraMenu()
{
    const QStringList cameras = tree().childKeys(u"GCA"_s + k());
    // cam(4) is the camera menu's "Send to window" entry. Its submenu is filled when it is about
    // to show, so the test emits aboutToShow itself.
    QMenu *send = m_master->cam(4)->menu();
    QVERIFY(send);
    QCOMPARE(m_master->cam(4)->text(), u"Send to window"_s);
    select(cameras.at(1));
    emit send->aboutToShow();
    // With no grid window open there is a single entry, and it is disabled.
    QCOMPARE(send->actions().size(), 1);
    QVERIFY(!send->actions().first()->isEnabled());

    select(u"multi_2x2"_s);
    m_master->HitDoubleClick();
    QTRY_COMPARE(windowKinds().size(), 1);
    auto *grid = qobject_cast<GridWindow *>(m_master->windowArea()->subWindowList().at(0));
    QVERIFY(grid);
    select(cameras.at(1));
    emit send->aboutToShow();
    QCOMPARE(send->actions().size(), 1);
    QMenu *cells = send->actions().first()->menu();
    QVERIFY(cells);
    // One submenu entry per cell of the 2x2 grid. The third is still labelled as empty.
    QCOMPARE(cells->actions().size(), 4);
    QCOMPARE(cells->actions().at(2)->text(), u"Cell 3 (empty)"_s);
    cells->actions().at(2)->trigger();
    // The chosen cell's Tag starts with the camera key followed by a tab. The other cells stay
    // empty.
    QVERIFY(grid->cell(2)->Tag().startsWith(cameras.at(1) + u'\t'));
    QVERIFY(grid->cell(0)->Tag().isEmpty());
    emit send->aboutToShow();
    // Built again, the entry now names what the cell holds instead of "(empty)".
    QVERIFY(send->actions().first()->menu()->actions().at(2)->text().startsWith(u"Cell 3: "_s));
    grid->close();
    QTRY_VERIFY(windowKinds().isEmpty());
}

QStringList tst_AdminDispatch::windowKinds() const
{
    QStringList kinds;
    // Creation order, so the lists the tests compare follow the order the windows were opened in.
    const QList<QMdiSubWindow *> windows = m_master->windowArea()->subWindowList(QMdiArea::CreationOrder);
    for (QMdiSubWindow *w : windows) {
        // Grids report their kind, for example "Sch3x3". Maps and text windows are wrapped in a
        // plain sub-window, so for those the widget inside is checked.
        if (auto *grid = qobject_cast<GridWindow *>(w))
            kinds.append(grid->kindName());
        else if (qobject_cast<Viewer *>(w))
            kinds.append(u"Viewer"_s);
        else if (qobject_cast<WinMap *>(w->widget()))
            kinds.append(u"WinMap"_s);
        else if (qobject_cast<ShowTxt *>(w->widget()))
            kinds.append(u"ShowTxt"_s);
        else
            kinds.append(QString::fromLatin1(w->metaObject()->className()));
    }
    return kinds;
}

// One "key|text" entry per node, in index order. Comparing two snapshots shows whether a command
// changed anything in the tree.
QStringList tst_AdminDispatch::treeSnapshot() const
{
    QStringList all;
    for (const QString &key : tree().keysInIndexOrder())
        all.append(key + u'|' + tree().text(key));
    return all;
}

void tst_AdminDispatch::select(const QString &key)
{
    const QModelIndex idx = tree().indexForKey(key);
    QVERIFY(idx.isValid());
    view()->scrollTo(idx);
    view()->setCurrentIndex(idx);
    // As in all these helpers, a failed check returns only from the helper, not from the calling
    // test. The test still counts as failed.
    QCOMPARE(tree().selectedKey(), key);
}

// A real double-click on the node's row: the press selects it, the double-click acts.
void tst_AdminDispatch::doubleClick(const QString &key)
{
    const QModelIndex idx = tree().indexForKey(key);
    QVERIFY2(idx.isValid(), qPrintable(key.left(12)));
    view()->scrollTo(idx);
    const QRect rect = view()->visualRect(idx);
    QVERIFY(rect.isValid());
    // What the window system sends for a double-click: press, release, double-click, release.
    QTest::mousePress(view()->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseRelease(view()->viewport(), Qt::LeftButton, {}, rect.center());
    QCOMPARE(tree().selectedKey(), key);
    QTest::mouseDClick(view()->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseRelease(view()->viewport(), Qt::LeftButton, {}, rect.center());
}

void tst_AdminDispatch::click(const QString &key)
{
    // No validity check here, unlike the other helpers. An unknown key would click the centre of
    // an invalid rectangle.
    const QModelIndex idx = tree().indexForKey(key);
    view()->scrollTo(idx);
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, view()->visualRect(idx).center());
}

void tst_AdminDispatch::rightClick(const QString &key)
{
    const QModelIndex idx = tree().indexForKey(key);
    QVERIFY(idx.isValid());
    view()->scrollTo(idx);
    rightClickAt(view()->visualRect(idx).center());
}

// What the window system delivers for a right click here: the press, the context-menu event
// (on the press, as on X11), the release.
void tst_AdminDispatch::rightClickAt(const QPoint &pos)
{
    QWidget *viewport = view()->viewport();
    QTest::mousePress(viewport, Qt::RightButton, {}, pos);
    // The context-menu event goes between press and release, with the viewport position mapped to
    // global coordinates as a real event carries them.
    QContextMenuEvent menu(QContextMenuEvent::Mouse, pos, viewport->mapToGlobal(pos));
    QApplication::sendEvent(viewport, &menu);
    QTest::mouseRelease(viewport, Qt::RightButton, {}, pos);
}

void tst_AdminDispatch::pressEnter(const QString &key)
{
    select(key);
    // Return on the tree view itself, with the node made current first.
    QTest::keyClick(view(), Qt::Key_Return);
}

void tst_AdminDispatch::windowRows_data()
{
    // "SRV", "dead", "CAM" and "INP" stand for nodes found at run time. "root" and the "multi_"
    // nodes are keys as they stand. Any other value is a prefix joined to the office key, as "MAP"
    // gives "MAP" + k().
    QTest::addColumn<QString>("node");  // how to find the node, see below
    QTest::addColumn<QStringList>("kinds");

    QTest::newRow("1 map") << u"MAP"_s << QStringList{u"WinMap"_s};
    QTest::newRow("2 server, five cameras") << u"SRV"_s << QStringList{u"Sch3x3"_s};
    // A server that never answered still opens a grid, a 2x2 one, though it has no cameras.
    QTest::newRow("2 server that did not answer") << u"dead"_s << QStringList{u"Sch2x2"_s};
    QTest::newRow("3 camera") << u"CAM"_s << QStringList{u"Viewer"_s};
    QTest::newRow("14") << u"multi_81big"_s << QStringList{u"Sch8_1big"_s};
    QTest::newRow("15") << u"multi_2x2"_s << QStringList{u"Sch2x2"_s};
    QTest::newRow("16") << u"multi_3x3"_s << QStringList{u"Sch3x3"_s};
    QTest::newRow("17") << u"multi_4x4"_s << QStringList{u"Sch4x4"_s};
    QTest::newRow("18") << u"multi_5x5"_s << QStringList{u"Sch5x5"_s};
    QTest::newRow("19") << u"multi_6x6"_s << QStringList{u"Sch6x6"_s};
    // Groups, information and input nodes do nothing.
    for (const char *group : {"GCA", "ALR", "SET", "HWI", "HWO", "USERS", "ADM", "SOFT", "SOFT_VERSION", "INP",
                              "root", "multi_view"})
        QTest::newRow(group) << QString::fromLatin1(group) << QStringList();
}

void tst_AdminDispatch::windowRows()
{
    QFETCH(QString, node);
    QFETCH(QStringList, kinds);
    QString key;
    if (node == u"SRV")
        key = k();
    else if (node == u"dead")
        key = deadKey();
    else if (node == u"CAM")
        key = firstChild(u"GCA"_s + k());
    else if (node == u"INP")
        key = firstChild(u"HWI"_s + k());
    else if (node == u"root" || node.startsWith(u"multi"))
        key = node;
    else
        key = node + k();
    QVERIFY2(tree().contains(key), qPrintable(node));

    // No steps: any dialog is recorded as unexpected and closed, so the check below catches it.
    Modals modals({});
    doubleClick(key);
    QTRY_COMPARE(windowKinds(), kinds);
    QVERIFY(modals.unexpected.isEmpty());
    // Opening the office map asks the server for it twice. No other node fetches a map.
    QCOMPARE(countContaining(targets(u"office"_s), "kws_sorbelin$getmap"), node == u"MAP" ? 2 : 0);

    const QList<QMdiSubWindow *> windows = m_master->windowArea()->subWindowList();
    if (node == u"SRV") {
        // Cells in node order, bare camera keys, the automatic format, the server's name.
        auto *grid = qobject_cast<GridWindow *>(windows.at(0));
        QCOMPARE(grid->Tag(), k());
        const QStringList cameras = tree().childKeys(u"GCA"_s + k());
        // Nine cells for five cameras. value() gives an empty Tag for cells 5 to 8.
        for (int i = 0; i < 9; ++i)
            QCOMPARE(grid->cell(i)->Tag(), cameras.value(i));
        // Cell 4 holds the fifth camera, "Roof". Its stream address carries device 5 and the
        // credentials, with the password unencoded.
        QVERIFY(grid->cell(4)->address().endsWith(u"/live/5/admin:pa ss?live-special%AUTOFORMAT%"_s));
        QCOMPARE(grid->cell(4)->ToolTipText(), u"Roof [Office]"_s);
        QVERIFY(grid->clockActive());
    } else if (node == u"dead") {
        auto *grid = qobject_cast<GridWindow *>(windows.at(0));
        QCOMPARE(grid->Tag(), deadKey());
        // The dead server's grid has cells, but none has a stream address.
        QVERIFY(grid->cell(0)->address().isEmpty());
    } else if (node == u"CAM") {
        QCOMPARE(qobject_cast<Viewer *>(windows.at(0))->wKey, key);
    } else if (node == u"MAP") {
        QCOMPARE(windows.at(0)->windowTitle(), u"Office"_s);
    } else if (!kinds.isEmpty()) {
        auto *grid = qobject_cast<GridWindow *>(windows.at(0));
        QVERIFY(grid->clockActive());
        QVERIFY(grid->cell(0)->address().isEmpty());
    }
}

void tst_AdminDispatch::entryPoints()
{
    QMdiArea *area = m_master->windowArea();
    // Enter on a node, twice: two windows.
    pressEnter(u"multi_2x2"_s);
    pressEnter(u"multi_2x2"_s);
    // Enter does not reuse an open window: each press opens another 2x2 grid.
    QCOMPARE(windowKinds(), (QStringList{u"Sch2x2"_s, u"Sch2x2"_s}));

    // HitDoubleClick acts on whatever is selected (the session restore and the map use it).
    tree().setSelectedKey(u"multi_4x4"_s);
    m_master->HitDoubleClick();
    QCOMPARE(windowKinds().last(), u"Sch4x4"_s);

    // A drop on the empty area runs the action for the selected (dragged) node; the dropped text
    // is not read.
    for (QMdiSubWindow *w : area->subWindowList())
        w->close();
    QTRY_VERIFY(area->subWindowList().isEmpty());
    // A point 20 pixels in from the bottom-right corner of the empty area, where no sub-window
    // lies.
    const QPoint empty = area->viewport()->rect().bottomRight() - QPoint(20, 20);
    // Sends the enter and drop events directly to the area's viewport. Returns true only when both
    // were accepted.
    auto dropData = [&](const QPoint &pos, const QMimeData &data) {
        QDragEnterEvent enter(pos, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(area->viewport(), &enter);
        QDropEvent dropped(QPointF(pos), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(area->viewport(), &dropped);
        return enter.isAccepted() && dropped.isAccepted();
    };
    // What the tree's drag carries (the dropped text itself is not read).
    auto drop = [&](const QPoint &pos) {
        // The payload always comes from multi_6x6. Whatever opens follows the selection instead:
        // with a camera selected, the drop below gives a Viewer, not a 6x6 grid.
        std::unique_ptr<QMimeData> data(view()->model()->mimeData({tree().indexForKey(u"multi_6x6"_s)}));
        return dropData(pos, *data);
    };
    const QString camera = firstChild(u"GCA"_s + k());
    select(camera);
    // Text dragged in from another program, or from another copy of this one, does nothing.
    QMimeData foreign;
    foreign.setText(camera);
    QVERIFY(!dropData(empty, foreign));
    // Even with the tree-drag MIME type set by hand, a payload not made by the tree is refused.
    foreign.setData(QLatin1String(treeDragMimeType()), "1");
    QVERIFY(!dropData(empty, foreign));
    // Gives a window that would open later a chance to appear before the test checks that none
    // did.
    QTest::qWait(50);
    QVERIFY(area->subWindowList().isEmpty());
    QVERIFY(drop(empty));
    QTRY_COMPARE(windowKinds(), QStringList{u"Viewer"_s});
    QCOMPARE(qobject_cast<Viewer *>(area->subWindowList().at(0))->wKey, camera);
    select(k());
    QVERIFY(drop(empty));
    QTRY_COMPARE(windowKinds(), (QStringList{u"Viewer"_s, u"Sch3x3"_s}));
    select(u"multi_5x5"_s);
    QVERIFY(drop(empty));
    QTRY_COMPARE(windowKinds().size(), 3);
    QCOMPARE(windowKinds().last(), u"Sch5x5"_s);

    // An "Alerts" node dropped opens nothing; so does a drop onto a window rather than the area.
    select(u"ALR"_s + k());
    // The result is not checked; the window count below shows that nothing opened.
    drop(empty);
    select(u"multi_2x2"_s);
    QMdiSubWindow *last = area->subWindowList(QMdiArea::CreationOrder).last();
    // Moving the window to the top-left corner puts its centre over the area, so the drop lands on
    // the window.
    last->move(0, 0);
    QVERIFY(!drop(last->geometry().center()));
    QTest::qWait(50);
    QCOMPARE(windowKinds().size(), 3);

    // The camera menu's "Open" is the double-click action too.
    select(camera);
    // cam(0) is "Open". It acts at once, with no wait needed before counting.
    m_master->cam(0)->trigger();
    QCOMPARE(windowKinds().size(), 4);
    QCOMPARE(windowKinds().last(), u"Viewer"_s);
}

void tst_AdminDispatch::nodeClickAndDrag()
{
    KeyedToolbar *bar = m_master->serverToolbar();
    QAction *add = bar->button(u"add"_s);
    QAction *edit = bar->button(u"edit"_s);
    QAction *remove = bar->button(u"remove"_s);
    auto click = [&](const QString &key) {
        const QModelIndex idx = tree().indexForKey(key);
        view()->scrollTo(idx);
        QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, view()->visualRect(idx).center());
    };
    click(k());
    QVERIFY(add->isEnabled() && edit->isEnabled() && remove->isEnabled());
    // Status panel 3 shows the text of the node clicked last.
    QCOMPARE(m_master->statusPanel(3)->text(), u"Office"_s);
    const QString camera = firstChild(u"GCA"_s + k());
    click(camera);
    QVERIFY(add->isEnabled());
    QVERIFY(!edit->isEnabled() && !remove->isEnabled());
    QCOMPARE(m_master->statusPanel(3)->text(), u"Gate"_s);
    click(deadKey());
    // The unreachable server is still a server node, so edit and remove apply to it.
    QVERIFY(edit->isEnabled() && remove->isEnabled());
    // A server that does not answer shows its node text and, beside it, why.
    const QString dead = m_master->statusPanel(3)->text();
    // The dead server's node still shows "Connecting...". The panel adds the time it stopped
    // answering and the reason, from the refused connection.
    QVERIFY2(dead.startsWith(u"Connecting... \u2014 Not answering since "_s), qPrintable(dead));
    QVERIFY2(dead.endsWith(u"connection refused: nothing answers at this address and port"_s), qPrintable(dead));

    // Moving with the keyboard clicks the nodes as well.
    m_master->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_master));
    view()->setFocus();
    QTRY_VERIFY(view()->hasFocus());
    QTest::keyClick(view(), Qt::Key_Down); // from the last server to "Multiple Viewers"
    QCOMPARE(tree().selectedKey(), u"multi_view"_s);
    QVERIFY(!edit->isEnabled());
    QCOMPARE(m_master->statusPanel(3)->text(), u"Multiple Viewers"_s);

    // A drag from the tree carries the selected node's text, never its key (which holds the
    // server's coded password), and the mark the drop targets look for.
    select(camera);
    // Dragging the selection: the payload's text must equal the node's text, and isTreeDrag must
    // recognise it.
    std::unique_ptr<QMimeData> data(view()->model()->mimeData(view()->selectionModel()->selectedIndexes()));
    QCOMPARE(data->text(), tree().text(camera));
    QVERIFY(isTreeDrag(data.get()));
}

void tst_AdminDispatch::rightClickPicksTheNode()
{
    QMenu *menu = m_master->cameraMenu();
    const QStringList cameras = tree().childKeys(u"GCA"_s + k());
    const QString engine = u"ALE"_s + k();

    // A camera selected, the right button on "Status: Armed": that node is now the selected one,
    // and it has no menu.
    select(cameras.at(0));
    // Pressing the right button moves the selection to the node under the mouse. The 50 ms wait
    // then gives a menu time to appear before the test checks that none did.
    rightClick(engine);
    QCOMPARE(tree().selectedKey(), engine);
    QTest::qWait(50);
    QVERIFY(!menu->isVisible());

    // On another camera: its menu, and "Open" opens that camera.
    rightClick(cameras.at(2));
    QCOMPARE(tree().selectedKey(), cameras.at(2));
    QTRY_VERIFY(menu->isVisible());
    // "Open" is the default action. The menu has five entries, the second being a separator.
    QCOMPARE(menu->defaultAction(), m_master->cam(0));
    QCOMPARE(menu->actions().size(), 5);
    QVERIFY(menu->actions().at(1)->isSeparator());
    // With no entry active, Down reaches "Open" first, and Return triggers it on the camera just
    // right-clicked.
    QTest::keyClick(menu, Qt::Key_Down);
    QCOMPARE(menu->activeAction(), m_master->cam(0));
    QTest::keyClick(menu, Qt::Key_Return);
    QTRY_COMPARE(windowKinds(), QStringList{u"Viewer"_s});
    QCOMPARE(qobject_cast<Viewer *>(m_master->windowArea()->subWindowList().at(0))->wKey, cameras.at(2));
    m_master->windowArea()->subWindowList().at(0)->close();
    QTRY_VERIFY(windowKinds().isEmpty());

    // On the camera that is already selected: its menu as well.
    QTRY_VERIFY(!menu->isVisible());
    rightClick(cameras.at(2));
    QTRY_VERIFY(menu->isVisible());
    menu->close();
    QTRY_VERIFY(!menu->isVisible());

    // Below the last row: no node there, so no menu, and the selection stays.
    const QModelIndex last = tree().indexForKey(u"multi_6x6"_s);
    view()->scrollTo(last);
    // Three row heights below the centre of the last row, where indexAt finds no node.
    const QPoint below = view()->visualRect(last).center() + QPoint(0, 3 * view()->visualRect(last).height());
    QVERIFY(!view()->indexAt(below).isValid());
    rightClickAt(below);
    QTest::qWait(50);
    QVERIFY(!menu->isVisible());
    QCOMPARE(tree().selectedKey(), cameras.at(2));

    // The menu key opens it at the selected node.
    QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(), QPoint());
    QApplication::sendEvent(view(), &key);
    QTRY_VERIFY(menu->isVisible());
    QVERIFY(menu->geometry().intersects(QRect(view()->viewport()->mapToGlobal(QPoint()), view()->viewport()->size())));
    menu->close();
    QTRY_VERIFY(!menu->isVisible());
    // So does Shift+F10.
    view()->setFocus();
    QTest::keyClick(view(), Qt::Key_F10, Qt::ShiftModifier);
    QTRY_VERIFY(menu->isVisible());
    QVERIFY(menu->geometry().intersects(QRect(view()->viewport()->mapToGlobal(QPoint()), view()->viewport()->size())));
    menu->close();
    QTRY_VERIFY(!menu->isVisible());

    // A server: no menu; a right double-click is no double-click either.
    rightClick(k());
    QCOMPARE(tree().selectedKey(), k());
    const QPoint server = view()->visualRect(tree().indexForKey(k())).center();
    // A right-button double-click on a server must not run the double-click action.
    QTest::mouseDClick(view()->viewport(), Qt::RightButton, {}, server);
    QTest::qWait(50);
    QVERIFY(!menu->isVisible());
    QVERIFY(windowKinds().isEmpty());

    // An entry reached while a non-camera node is selected does nothing.
    m_fleet->clearRequests();
    // cam(2) and cam(3) are the reconnect and device-start entries, as cameraMenuCommands shows.
    // With a server selected, neither they nor "Open" does anything, and no request goes out.
    m_master->cam(2)->trigger();
    m_master->cam(3)->trigger();
    m_master->cam(0)->trigger();
    QTest::qWait(50);
    QVERIFY(windowKinds().isEmpty());
    QVERIFY(m_fleet->requests().isEmpty());
}

void tst_AdminDispatch::renameEnterStaysInTheEditor()
{
    // Enter ends the edit and does nothing else: no grid for the server, no confused view.
    QTest::failOnWarning(QRegularExpression(u"does not belong to this view"_s));
    select(k());
    m_master->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_master));
    view()->setFocus();
    QTRY_VERIFY(view()->hasFocus());
    QTest::keyClick(view(), Qt::Key_F2);
    // The inline editor is created as a child of the viewport. This finds it without knowing its
    // object name.
    auto *editor = view()->viewport()->findChild<QLineEdit *>();
    QVERIFY(editor);
    QTRY_VERIFY(editor->hasFocus());
    editor->selectAll();
    QTest::keyClicks(editor, u"Front office"_s);
    QTest::keyClick(editor, Qt::Key_Return);
    // The editor closes when Return commits the edit.
    QTRY_VERIFY(!view()->viewport()->findChild<QLineEdit *>());
    QCOMPARE(tree().text(k()), u"Front office"_s);
    // Time for a queued action to open a window before the test checks that none did.
    QTest::qWait(100);
    QVERIFY(windowKinds().isEmpty());

    // With the editor closed, Enter on the node is the double-click action again.
    QTest::keyClick(view(), Qt::Key_Return);
    QTRY_COMPARE(windowKinds(), QStringList{u"Sch3x3"_s});
}

void tst_AdminDispatch::refreshKeepsThePlace()
{
    const QString gates = u"ALR"_s + k();
    const QString settings = u"SET"_s + k();
    // The fourth camera. It sits below the settings group, which is scrolled to the top further
    // down.
    const QString camera = tree().childKeys(u"GCA"_s + k()).at(3);
    // Everything is open: close the alerts, leave the settings open (a fresh refresh would not),
    // choose a camera and scroll so that the settings are at the top.
    view()->collapse(tree().indexForKey(gates));
    QVERIFY(view()->isExpanded(tree().indexForKey(settings)));
    click(camera);
    QCOMPARE(tree().selectedKey(), camera);
    view()->scrollTo(tree().indexForKey(settings), QAbstractItemView::PositionAtTop);
    // Key of the row at the top-left of the viewport: the view's scroll position expressed as a
    // node.
    auto topKey = [this] { return view()->indexAt(QPoint(0, 0)).data(ServerTreeModel::KeyRole).toString(); };
    QCOMPARE(topKey(), settings);
    QVERIFY(view()->verticalScrollBar()->value() > 0);

    refresh();
    // Polled, because the selection and scroll position are restored after the rebuilt tree comes
    // back.
    QTRY_COMPARE(tree().selectedKey(), camera);
    QTRY_COMPARE(topKey(), settings);
    QCOMPARE(view()->currentIndex(), tree().indexForKey(camera));
    QVERIFY(!view()->isExpanded(tree().indexForKey(gates)));
    // The model records the collapsed group too, not just the view.
    QVERIFY(!tree().expanded(gates));
    QVERIFY(view()->isExpanded(tree().indexForKey(settings)));
    QVERIFY(view()->isExpanded(tree().indexForKey(k())));

    // A double-click that opens the server's grid leaves its branch open; one on a group
    // without an action opens or closes it as in any tree.
    doubleClick(k());
    QTRY_COMPARE(windowKinds(), QStringList{u"Sch3x3"_s});
    QVERIFY(view()->isExpanded(tree().indexForKey(k())));
    doubleClick(settings);
    // The settings group has no action of its own, so the double-click only toggles it. It was
    // open, so now it is closed.
    QVERIFY(!view()->isExpanded(tree().indexForKey(settings)));
    QCOMPARE(windowKinds().size(), 1);
}

// With no node chosen, Qt makes the first row shown current when the rebuilt tree takes the
// focus (the operator clicks back into the window): that is not the operator's pick, and
// neither the selection nor the view's place follows it.
void tst_AdminDispatch::refreshKeepsThePlaceWithNothingChosen()
{
    const QString settings = u"SET"_s + k();
    // Nothing is selected and the tree has no focus, in both the view and the model.
    view()->selectionModel()->clear();
    tree().setSelectedKey(QString());
    view()->clearFocus();
    view()->scrollTo(tree().indexForKey(settings), QAbstractItemView::PositionAtTop);
    auto topKey = [this] { return view()->indexAt(QPoint(0, 0)).data(ServerTreeModel::KeyRole).toString(); };
    QCOMPARE(topKey(), settings);

    refresh();
    m_master->activateWindow();
    // The focus reason of a click back into the window. This is what makes Qt pick a current row
    // by itself.
    view()->setFocus(Qt::ActiveWindowFocusReason);
    QTRY_VERIFY(view()->hasFocus());
    QTRY_COMPARE(topKey(), settings);
    QTest::qWait(300); // the branches' late opening and what follows it
    QCOMPARE(topKey(), settings);
    // The row Qt made current did not become the model's selection.
    QCOMPARE(tree().selectedKey(), QString());
}

void tst_AdminDispatch::powerCommands_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QString>("done");
    const QString reboot = u"Are you sure you want to reboot this server ?"_s;
    const QString shutdown = u"Are you sure you want to shutdown this server ?"_s;
    const QString exitApp = u"Are you sure you want to stop the software on this server ?"_s;
    // Each row gives the node prefix, the answer to the question, the question text, the command
    // name at the end of the request target, and the message shown after delivery. The "no" rows
    // expect no target and no message.
    QTest::newRow("reboot") << u"SET_REBOOT"_s << true << reboot << QByteArray("reboot") << u"Rebooting..."_s;
    QTest::newRow("reboot, no") << u"SET_REBOOT"_s << false << reboot << QByteArray() << QString();
    QTest::newRow("power off") << u"SET_POWEROFF"_s << true << shutdown << QByteArray("shutdown")
                               << u"Shutting down..."_s;
    QTest::newRow("power off, no") << u"SET_POWEROFF"_s << false << shutdown << QByteArray() << QString();
    QTest::newRow("exit") << u"SET_EXIT"_s << true << exitApp << QByteArray("exitapp")
                          << u"Application will be terminated..."_s;
    QTest::newRow("exit, no") << u"SET_EXIT"_s << false << exitApp << QByteArray() << QString();
}

void tst_AdminDispatch::powerCommands()
{
    QFETCH(QString, prefix);
    QFETCH(bool, yes);
    QFETCH(QString, question);
    QFETCH(QByteArray, command);
    QFETCH(QString, done);
    // The simulated office answers and then drops off the network 300 ms later, as a real server
    // would after a power command.
    m_office->state().extra[u"dropOffMs"_s] = u"300"_s;
    const QStringList before = treeSnapshot();

    QSignalSpy sent(commands(), &RemoteCommands::commandSent);
    // The second step acknowledges the success message. With "No" it is never used, and only one
    // dialog is shown.
    Modals modals({Modals::click(yes ? QMessageBox::Yes : QMessageBox::No), Modals::click(QMessageBox::Ok)});
    doubleClick(prefix + k());
    QVERIFY(modals.unexpected.isEmpty());
    QCOMPARE(modals.shown.size(), yes ? 2 : 1);
    QCOMPARE(modals.shown.at(0).text, question);
    QCOMPARE(modals.shown.at(0).icon, QMessageBox::Critical);
    QCOMPARE(modals.shown.at(0).title, kAppTitle);
    QCOMPARE(modals.shown.at(0).buttons, (QStringList{u"Yes"_s, u"No"_s}));
    QCOMPARE(modals.shown.at(0).server, officeLine());
    QVERIFY(modals.shown.at(0).plain);
    if (yes) {
        // The server answered, then dropped off: that counts as delivered.
        QCOMPARE(targets(u"office"_s), QList<QByteArray>{"/$openlogin/admin/pa%20ss/kws_sorbelin$" + command});
        QCOMPARE(modals.shown.at(1).text, done);
        QCOMPARE(modals.shown.at(1).icon, QMessageBox::NoIcon);
        QCOMPARE(modals.shown.at(1).title, kAppTitle);
        QCOMPARE(m_office->state().extra.value(u"lastPowerCommand"_s), QString::fromLatin1(command));
        // The journal hears of it: which command, which server, delivered.
        QCOMPARE(sent.size(), 1);
        // The signal's first argument carries the journal's SentCommand.
        const auto told = sent.at(0).at(0).value<SentCommand>();
        // The journal names the command in words: exitapp becomes "stop the software", shutdown
        // becomes "shut down", and reboot stays "reboot".
        QCOMPARE(told.command, QString::fromLatin1(command == "exitapp" ? "stop the software"
                                                   : command == "shutdown" ? "shut down" : "reboot"));
        QCOMPARE(told.address, decodeServerKey(k()).address);
        QCOMPARE(told.server, tree().text(k()));
        QVERIFY(told.delivered);
        QVERIFY(told.reason.isEmpty());
        // ... and the events panel shows it with who sent it.
        auto *events = qobject_cast<EventListModel *>(eventsPanel(*m_master)->view()->model());
        QVERIFY(events);
        // (The journal lives on from row to row: the newest command is this row's.)
        QTRY_VERIFY(events->rowCount() > 0 && events->eventAt(0).kind == EventKind::Command
                    && events->eventAt(0).subject == told.command);
        const Event recorded = events->eventAt(0);
        QCOMPARE(recorded.to, u"delivered"_s);
        QCOMPARE(recorded.operatorName, localOperator());
        // The operator name holds an '@', and the value column of the same row ends with it.
        QVERIFY(recorded.operatorName.contains(u'@'));
        QVERIFY(events->data(events->index(0, EventListModel::ValueColumn)).toString().endsWith(localOperator()));
    } else {
        QVERIFY(m_fleet->requests().isEmpty());
        QCOMPARE(sent.size(), 0);
    }
    // Power commands leave the tree exactly as it was, whether or not they were sent.
    QCOMPARE(treeSnapshot(), before);
}

void tst_AdminDispatch::adminPassword_data()
{
    // The rows expect blanks anywhere in the reply to be ignored and case to count: "  O K " is
    // accepted, "ok" is not.
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("OK CR LF") << QByteArray("OK\r\n") << true;
    QTest::newRow("blanks around and between") << QByteArray("  O K ") << true;
    QTest::newRow("lower case") << QByteArray("ok") << false;
    QTest::newRow("server error") << QByteArray("ERROR: <i>denied</i>\r\n") << false;
}

void tst_AdminDispatch::adminPassword()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, accepted);
    // The server takes the password and answers with the row's reply.
    m_fleet->registry().addCommandPrefix("chgadmp=", [reply, accepted](fleetsim::CommandContext &c) {
        if (accepted)
            c.state.password = c.decodedCommand().mid(8);
        return fleetsim::SimReply::text(200, reply);
    });
    const QString oldKey = k();
    // The server key is built from the whole record, password included, so a changed password
    // means a different node key.
    const QString newKey = serverKey({m_office->address(), u"admin"_s, u"new pw%"_s});

    // A start password is set: it guards this program, so the server's password must not ask for it.
    QVERIFY(storeApplicationPassword(u"start"_s));
    QString named;
    bool asksCurrent = true;
    // Before typing the new password, this step notes which server the dialog names and whether it
    // has a field named "current".
    const Modals::Step look = [&](QWidget *w) {
        if (auto *line = w->findChild<QLabel *>(u"serverLine"_s))
            named = line->text();
        asksCurrent = w->findChild<QLineEdit *>(u"current"_s) != nullptr;
        Modals::typePassword(u"new pw%"_s)(w);
    };
    Modals modals({look, Modals::click(QMessageBox::Ok)});
    pressEnter(u"ADP"_s + oldKey);
    // The start password is removed at once, since these settings are shared by every test in the
    // case.
    QVERIFY(storeApplicationPassword(QString()));
    QVERIFY(modals.unexpected.isEmpty());
    QCOMPARE(named, officeLine());
    QVERIFY(!asksCurrent);
    // The shared output field, which the picture-quality dialog reads later, never held it.
    QVERIFY(!m_master->state().sOutput.contains(u"new pw%"_s));
    // The new password is encoded in the target: "new pw%" becomes new%20pw%25.
    QCOMPARE(targets(u"office"_s), QList<QByteArray>{"/$openlogin/admin/pa%20ss/kws_sorbelin$chgadmp=new%20pw%25"});
    QCOMPARE(modals.shown.size(), 2);
    QCOMPARE(modals.shown.at(0).kind, u"password"_s);
    const Shown &result = modals.shown.at(1);
    // The result box carries the main window's title.
    QCOMPARE(result.title, m_master->windowTitle());
    QVERIFY(result.plain);
    if (accepted) {
        QCOMPARE(result.text, u"Password sucessfully changed."_s);
        QCOMPARE(result.icon, QMessageBox::Information);
        // The node carries the new record, the refresh stored it and reaches the server with it.
        QTRY_VERIFY(!tree().contains(oldKey));
        QVERIFY(tree().contains(newKey));
        QTRY_COMPARE_WITH_TIMEOUT(tree().text(newKey), u"Office"_s, 10000);
        // The office's record stays first in servers.ini and now holds the new password.
        QCOMPARE(ReadWholeFile(serversIniPath()).split(u"\r\n"_s).at(0),
                 codedRecord({m_office->address(), u"admin"_s, u"new pw%"_s}));
    } else {
        // The server's reply is shown after the fixed text, with its CR LF turned into LF. The
        // "server error" row shows "ERROR: <i>denied</i>" followed by a line end, its markup as
        // plain text.
        QCOMPARE(result.text, u"Error: Password not changed.\n"_s + QString::fromLatin1(reply).replace(u"\r\n"_s, u"\n"_s));
        QCOMPARE(result.icon, QMessageBox::Critical);
        QVERIFY(tree().contains(oldKey));
        QVERIFY(!tree().contains(newKey));
        QVERIFY(ReadWholeFile(serversIniPath()).contains(codedRecord({m_office->address(), u"admin"_s, u"pa ss"_s})));
    }
}

void tst_AdminDispatch::message_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QString>("received");
    // "two+words" reaches the server as "two words", sent as msg=two%20words. A typed "%25"
    // becomes a single percent sign, sent as %25.
    QTest::newRow("plus joins words") << u"two+words"_s << true
                                      << QByteArray("/$openlogin/admin/pa%20ss/kws_sorbelin$message?msg=two%20words&Send=Send+Message")
                                      << u"two words"_s;
    QTest::newRow("%25 is one percent sign") << u"50%25 done"_s << true
                                             << QByteArray("/$openlogin/admin/pa%20ss/kws_sorbelin$message?msg=50%25%20done&Send=Send+Message")
                                             << u"50% done"_s;
    // Cancelling the input, or accepting it empty, sends nothing.
    QTest::newRow("cancelled") << u"hello"_s << false << QByteArray() << QString();
    QTest::newRow("empty") << QString() << true << QByteArray() << QString();
}

void tst_AdminDispatch::message()
{
    QFETCH(QString, typed);
    QFETCH(bool, ok);
    QFETCH(QByteArray, target);
    QFETCH(QString, received);
    Modals modals({Modals::typeText(typed, ok)});
    doubleClick(u"MSG"_s + k());
    QVERIFY(modals.unexpected.isEmpty());
    QCOMPARE(modals.shown.size(), 1);
    QCOMPARE(modals.shown.at(0).kind, u"input"_s);
    QCOMPARE(modals.shown.at(0).title, kAppTitle);
    QCOMPARE(modals.shown.at(0).text, u"Enter the message you want to send to remote machine screen:"_s);
    QCOMPARE(modals.shown.at(0).server, officeLine());
    if (target.isEmpty()) {
        QVERIFY(m_fleet->requests().isEmpty());
    } else {
        QCOMPARE(targets(u"office"_s), QList<QByteArray>{target});
        QCOMPARE(m_office->state().extra.value(u"message"_s), received);
    }
}

void tst_AdminDispatch::alert()
{
    // The first child of the alerts group when its key starts with ALT, otherwise the second
    // child.
    const QString alertKey = firstChild(u"ALR"_s + k()).startsWith(u"ALT") ? firstChild(u"ALR"_s + k())
                                                                           : tree().childKeys(u"ALR"_s + k()).value(1);
    QVERIFY(alertKey.startsWith(u"ALT"));
    {
        // Answering "No" sends nothing. The question shows the alert's name with its markup as
        // plain text.
        Modals modals({Modals::click(QMessageBox::No)});
        doubleClick(alertKey);
        QCOMPARE(modals.shown.size(), 1);
        // The name comes from the server and is shown as it stands, markup and all.
        QCOMPARE(modals.shown.at(0).text, u"Are you sure you want to activate alert <b>Fire</b> ?"_s);
        QCOMPARE(modals.shown.at(0).server, officeLine());
        QVERIFY(modals.shown.at(0).plain);
        QCOMPARE(modals.shown.at(0).icon, QMessageBox::NoIcon);
        QVERIFY(m_fleet->requests().isEmpty());
    }
    Modals modals({Modals::click(QMessageBox::Yes), Modals::click(QMessageBox::Ok)});
    pressEnter(alertKey);
    QVERIFY(modals.unexpected.isEmpty());
    // The alert is activated by its id from the server, "7", not by its name.
    QCOMPARE(targets(u"office"_s), QList<QByteArray>{"/$openlogin/admin/pa%20ss/kws_sorbelin$activatealert=7"});
    QCOMPARE(modals.shown.size(), 2);
    QCOMPARE(modals.shown.at(1).text, u"Alert activated."_s);
    QCOMPARE(modals.shown.at(1).icon, QMessageBox::Information);
    QCOMPARE(m_office->state().extra.value(u"activatedAlerts"_s), u"7"_s);
}

void tst_AdminDispatch::alertEngineAndOutput_data()
{
    QTest::addColumn<QString>("node");
    // Each row gives the node kind, the button to press, the command expected in the target, and
    // the node's text afterwards.
    QTest::addColumn<QString>("button"); // "" closes the dialog
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QString>("text");
    QTest::newRow("arm") << u"ALE"_s << u"bon"_s << QByteArray("arm") << u"Status: Armed"_s;
    QTest::newRow("disarm") << u"ALE"_s << u"off"_s << QByteArray("disarm") << u"Status: Disarmed"_s;
    QTest::newRow("engine dialog closed") << u"ALE"_s << QString() << QByteArray() << u"Status: Disarmed"_s;
    QTest::newRow("output on") << u"OUT"_s << u"bon"_s << QByteArray("output=2+1") << u"Siren [On]"_s;
    QTest::newRow("output off") << u"OUT"_s << u"off"_s << QByteArray("output=2+0") << u"Siren [Off]"_s;
    QTest::newRow("output dialog closed") << u"OUT"_s << QString() << QByteArray() << u"Siren [Off]"_s;
}

void tst_AdminDispatch::alertEngineAndOutput()
{
    QFETCH(QString, node);
    QFETCH(QString, button);
    QFETCH(QByteArray, command);
    QFETCH(QString, text);
    const bool output = node == u"OUT";
    const QString key = output ? firstChild(u"HWO"_s + k()) : u"ALE"_s + k();
    // The engine rows start from an armed server. The refresh shows that, and the requests are
    // cleared so that only the dialog's command is counted.
    if (!output) {
        m_office->state().armed = true;
        refresh();
        view()->expandAll();
        m_fleet->clearRequests();
    }
    Modals modals({button.isEmpty() ? Modals::closeIt() : Modals::pushButton(button)});
    doubleClick(key);
    QVERIFY(modals.unexpected.isEmpty());
    QCOMPARE(modals.shown.size(), 1);
    const Shown &dialog = modals.shown.at(0);
    QCOMPARE(dialog.kind, u"output"_s);
    QCOMPARE(dialog.title, kAppTitle);
    QCOMPARE(dialog.text, output ? u"Switch output Siren ?"_s : u"Alert System Engine:"_s);
    QCOMPARE(dialog.buttons, output ? (QStringList{u"On"_s, u"Off"_s}) : (QStringList{u"Arm"_s, u"Disarm"_s}));
    QCOMPARE(dialog.server, officeLine());
    QVERIFY(dialog.plain);

    if (command.isEmpty()) {
        QVERIFY(m_fleet->requests().isEmpty());
        QVERIFY(tree().contains(key));
        // When the dialog is closed, the output keeps the row's text. For the engine, the node
        // keeps the armed text set up above.
        QCOMPARE(tree().text(key), output ? text : u"Status: Armed"_s);
        return;
    }
    QCOMPARE(targets(u"office"_s), QList<QByteArray>{"/$openlogin/admin/pa%20ss/kws_sorbelin$" + command});
    if (output) {
        const QString state = command.endsWith('1') ? u"1"_s : u"0"_s;
        // An output's node key includes its state, so switching it yields a new key. The selection
        // moves to that new node.
        const QString newKey = outputNodeKey(u"2"_s, u"Siren"_s, state);
        QVERIFY(tree().contains(newKey));
        QCOMPARE(tree().text(newKey), text);
        QCOMPARE(tree().selectedKey(), newKey);
        QCOMPARE(m_office->state().outputs.at(0).state, state);
    } else {
        QCOMPARE(tree().text(key), text);
        QCOMPARE(m_office->state().armed, command == "arm");
    }
    QCOMPARE(m_master->statusPanel(3)->text(), text); // the clicked node's new text
    // The tree is not queried again.
    QVERIFY(m_fleet->requestsTo(u"office"_s).size() == 1);
}

void tst_AdminDispatch::clockDialog()
{
    doubleClick(u"SET_CLOCK"_s + k());
    sClock *clock = commands()->clockDialog();
    QVERIFY(clock);
    QVERIFY(clock->isVisible());
    // The clock dialog is not modal. It stays open beside the main window until "Set clock" is
    // pressed.
    QVERIFY(!clock->isModal());
    // The command URL holds the password unencoded ("pa ss"). Encoding happens when the command is
    // sent, as the yard's 100%25 in the target below shows.
    QCOMPARE(clock->commandUrl(), u"http://"_s + m_office->address() + u"/$openlogin/admin/pa ss/kws_sorbelin$settime="_s);
    QVERIFY(m_fleet->requests().isEmpty()); // nothing is sent until "Set clock"
    const QLabel *server = clock->findChild<QLabel *>(u"serverLine"_s);
    QVERIFY(server && server->isVisible());
    QCOMPARE(server->text(), officeLine());

    // A second clock command reuses the one dialog; the server double-clicked last wins. Its
    // account was looked up when the command came, not when the clock is sent.
    pressEnter(u"SET_CLOCK"_s + yardKey());
    QCOMPARE(commands()->clockDialog(), clock);
    QCOMPARE(clock->commandUrl(), u"http://"_s + m_yard->address() + u"/$openlogin/op/100%/kws_sorbelin$settime="_s);
    // The yard's account was looked up once, when the command came.
    QCOMPARE(m_fleet->requestsTo(u"lookup"_s).size(), 1);
    QCOMPARE(server->text(), u"Yard (kelvarok-ip.net/yard1)"_s);

    // Unchecking mClock stops the picker following the system time, so the moment set next is the
    // one sent.
    clock->findChild<QCheckBox *>(u"mClock"_s)->click();
    clock->findChild<QDateTimeEdit *>(u"xD"_s)->setDateTime(QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9)));
    Modals modals({});
    clock->findChild<QPushButton *>(u"SetClock"_s)->click();
    QTRY_VERIFY(!commands()->clockDialog());
    // 5 March 2024 at 07:08:09 is sent as 20240305070809: year, month, day, hour, minute, second.
    QCOMPARE(targets(u"yard"_s), QList<QByteArray>{"/$openlogin/op/100%25/kws_sorbelin$settime=20240305070809"});
    QVERIFY(targets(u"office"_s).isEmpty());
    QCOMPARE(m_yard->state().extra.value(u"clock"_s), u"20240305070809"_s);
    QVERIFY(modals.shown.isEmpty()); // no message when it worked
}

void tst_AdminDispatch::clockLookupFailureLeavesNoTarget()
{
    doubleClick(u"SET_CLOCK"_s + k());
    // A QPointer, so the test can see the dialog being deleted.
    QPointer<sClock> clock = commands()->clockDialog();
    QVERIFY(clock);

    // The next clock command is for the yard, whose account cannot be looked up now.
    m_fleet->setLookupAnswer(u"yard1"_s, 404, QString());
    Modals modals({Modals::click(QMessageBox::Ok)});
    pressEnter(u"SET_CLOCK"_s + yardKey());
    QTRY_VERIFY(modals.finished());
    QVERIFY(modals.unexpected.isEmpty());
    QCOMPARE(modals.shown.at(0).icon, QMessageBox::Warning);
    QCOMPARE(modals.shown.at(0).text, u"Could not reach the server: its dynamic address could not be looked up"_s);
    // The dialog that still held the office is gone: no "Set clock" can reach the office now.
    QTRY_VERIFY(!clock);
    QVERIFY(!commands()->clockDialog());
    QVERIFY(targets(u"office"_s).isEmpty());
}

void tst_AdminDispatch::clockGoesToTheLastServerAskedFor()
{
    // The yard's look-up is slow; the operator asks for the office's clock meanwhile.
    m_fleet->setLookupLatency(1000);
    QTimer::singleShot(100, this, [this] { pressEnter(u"SET_CLOCK"_s + k()); });
    pressEnter(u"SET_CLOCK"_s + yardKey());
    // Only the yard needed a look-up. The office's command was handled while the yard's was still
    // pending.
    QCOMPARE(m_fleet->requestsTo(u"lookup"_s).size(), 1);
    sClock *clock = commands()->clockDialog();
    QVERIFY(clock);
    // The dialog ends up holding the office, the server asked for last, even though the yard's
    // look-up finished after it.
    QCOMPARE(clock->commandUrl(), u"http://"_s + m_office->address() + u"/$openlogin/admin/pa ss/kws_sorbelin$settime="_s);
    QCOMPARE(clock->findChild<QLabel *>(u"serverLine"_s)->text(), officeLine());
}

void tst_AdminDispatch::startLog()
{
    doubleClick(u"SOFT_STL"_s + k());
    pressEnter(u"SOFT_STL"_s + k());
    // Each request opens a new text window and fetches the log again.
    QCOMPARE(windowKinds(), (QStringList{u"ShowTxt"_s, u"ShowTxt"_s}));
    QCOMPARE(targets(u"office"_s), (QList<QByteArray>{"/$openlogin/admin/pa%20ss/kws_sorbelin$startlog.txt",
                                                      "/$openlogin/admin/pa%20ss/kws_sorbelin$startlog.txt"}));
    QMdiSubWindow *sub = m_master->windowArea()->subWindowList(QMdiArea::CreationOrder).at(0);
    auto *log = qobject_cast<ShowTxt *>(sub->widget());
    QCOMPARE(log->windowTitle(), u"Start-up log"_s);
    QCOMPARE(sub->windowTitle(), u"Start-up log"_s);
    auto *txt = log->findChild<QPlainTextEdit *>(u"Txt"_s);
    QVERIFY(txt->isReadOnly());
    // Separate lines, and markup from the server stays text.
    QCOMPARE(txt->document()->blockCount(), 4);
    QCOMPARE(txt->document()->findBlockByNumber(1).text(), u"<b>x</b>"_s);
}

void tst_AdminDispatch::startLogAsReceived()
{
    // A status that is not 200 does not make the log unreadable: it is shown as it came.
    m_fleet->registry().addCommand("startlog.txt", [](fleetsim::CommandContext &) {
        return fleetsim::SimReply::text(409, "busy\r\n");
    });
    Modals modals({});
    doubleClick(u"SOFT_STL"_s + k());
    // On failure, prints the text of the first dialog that appeared.
    QVERIFY2(modals.shown.isEmpty(), qPrintable(modals.shown.value(0).text));
    QCOMPARE(windowKinds(), QStringList{u"ShowTxt"_s});
    auto *log = qobject_cast<ShowTxt *>(m_master->windowArea()->subWindowList().at(0)->widget());
    QCOMPARE(log->findChild<QPlainTextEdit *>(u"Txt"_s)->toPlainText(), u"busy\n"_s);
}

void tst_AdminDispatch::cameraMenuCommands()
{
    const QString camera = tree().childKeys(u"GCA"_s + k()).at(1); // device 2
    select(camera);
    {
        Modals modals({Modals::click(QMessageBox::Ok)});
        m_master->cam(2)->trigger();
        // The reconnect goes to the camera's stream path, with the credentials and the blank
        // written as %20.
        QCOMPARE(targets(u"office"_s), QList<QByteArray>{"/live/2/admin:pa%20ss?reconnect"});
        QCOMPARE(modals.shown.size(), 1);
        QCOMPARE(modals.shown.at(0).text, u"Device is reconnected."_s);
        QCOMPARE(modals.shown.at(0).icon, QMessageBox::NoIcon);
        QCOMPARE(modals.shown.at(0).title, kAppTitle);
        QCOMPARE(m_office->state().extra.value(u"reconnects"_s), u"2"_s);
    }
    m_fleet->clearRequests();
    {
        Modals modals({Modals::click(QMessageBox::Ok)});
        m_master->cam(3)->trigger();
        QCOMPARE(targets(u"office"_s), QList<QByteArray>{"/$openlogin/admin/pa%20ss/kws_sorbelin$startdevice=2"});
        QCOMPARE(modals.shown.size(), 1);
        QCOMPARE(modals.shown.at(0).text, u"Device is now connected."_s);
        QCOMPARE(m_office->state().extra.value(u"startedDevices"_s), u"2"_s);
        // Starting the device does not move the selection off the camera.
        QCOMPARE(tree().selectedKey(), camera);
    }

    // A server stored as a dynamic-address account: the device start looks it up first.
    m_fleet->clearRequests();
    select(firstChild(u"GCA"_s + yardKey()));
    Modals more({Modals::click(QMessageBox::Ok)});
    m_master->cam(3)->trigger();
    // The yard camera's device start looks up the account first, then sends to the yard with its
    // "%" password encoded.
    QCOMPARE(m_fleet->requestsTo(u"lookup"_s).size(), 1);
    QCOMPARE(targets(u"yard"_s), QList<QByteArray>{"/$openlogin/op/100%25/kws_sorbelin$startdevice=1"});
    QCOMPARE(more.shown.size(), 1);
    QCOMPARE(more.shown.at(0).text, u"Device is now connected."_s);
}

void tst_AdminDispatch::foreignStreamAddresses()
{
    // The office's report names a camera on another port: the server's credentials must not go
    // there, not for pictures and not for a reconnect.
    RequestLog elsewhere;
    QVERIFY(elsewhere.isListening());
    const QString port = QString::number(elsewhere.port());
    // The office's second camera, device 2, now reports a stream base on the listener's port.
    m_office->state().cameras[1].streamBase = u"http://127.0.0.1:"_s + port + u"/a:"_s; // "Yard", device 2
    refresh();
    const QString camera = tree().childKeys(u"GCA"_s + k()).at(1);
    // The dynamic-address server's own cameras are on its looked-up address: they are fine.
    QCOMPARE(streamRefusal(tree(), firstChild(u"GCA"_s + yardKey())), QString());

    GridWindow *grid = videoDesk(*m_master)->openServerGrid(k());
    // The office's other cameras still show pictures. Only cell 1 is refused.
    QTRY_VERIFY(grid->cell(0)->picturesReceived() > 0 && grid->cell(2)->picturesReceived() > 0);
    VideoStreamControl *refused = grid->cell(1);
    QVERIFY(refused->address().isEmpty());
    // The refusal names the host and port, and the tooltip ends with it.
    QVERIFY2(refused->refusal().contains(u"127.0.0.1:"_s + port), qPrintable(refused->refusal()));
    QVERIFY(refused->ToolTipText().endsWith(refused->refusal()));
    QCOMPARE(refused->overlayText(), u"Stream address refused"_s);

    select(camera);
    {
        Modals modals({Modals::click(QMessageBox::Ok)});
        // Reconnecting the refused camera only warns. No request is sent.
        m_master->cam(2)->trigger();
        QCOMPARE(modals.shown.size(), 1);
        QCOMPARE(modals.shown.at(0).icon, QMessageBox::Warning);
        QVERIFY2(modals.shown.at(0).text.contains(u"another host"_s), qPrintable(modals.shown.at(0).text));
    }
    auto *records = m_master->findChild<ConnectionRecords *>(u"connectionRecords"_s);
    QVERIFY(records);
    // In the connection report, the office's cameras column starts with the refused camera's name.
    // The yard's column is empty.
    ConnectionReportModel report(tree(), *records);
    const QStringList reportKeys = [&] {
        QStringList keys;
        for (int row = 0; row < report.rowCount(); ++row)
            keys << report.keyAt(row);
        return keys;
    }();
    const int officeRow = int(reportKeys.indexOf(k()));
    QVERIFY(officeRow >= 0);
    QVERIFY(report.index(officeRow, ConnectionReportModel::CamerasColumn).data().toString().startsWith(u"Yard: "_s));
    QCOMPARE(report.index(int(reportKeys.indexOf(yardKey())), ConnectionReportModel::CamerasColumn).data().toString(),
             QString());
    QCOMPARE(countContaining(targets(u"office"_s), "?reconnect"), 0);
    // Neither the grid nor the reconnect made any connection to the listener.
    QCOMPARE(elsewhere.connections, 0);
    QCOMPARE(elsewhere.received, QByteArray());

    // Allowed for this server in the editor: then the camera is shown from there, credentials and all.
    ServerRecord open{m_office->address(), u"admin"_s, u"pa ss"_s};
    open.otherStreamHosts = true;
    QVERIFY(WriteWholeFile(serversIniPath(), codedRecord(open) + u"\r\n"_s));
    m_master->LoadServers();
    refresh();
    GridWindow *allowed = videoDesk(*m_master)->openServerGrid(serverKey(open));
    QVERIFY(allowed->cell(1)->refusal().isEmpty());
    // The listener receives a picture request on the camera's path, with the credentials attached.
    QTRY_VERIFY(elsewhere.received.contains("GET /a:/admin:pa%20ss?live-special"));
}

void tst_AdminDispatch::undeliverable_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("failure");
    // An empty warning means the command was delivered after all and the row expects no warning
    // box.
    QTest::addColumn<QString>("warning"); // "" : delivered after all

    const QString refused = u"Could not reach the server: Connection refused"_s;
    // Every command is tried against a stopped server. The output command is also tried against a
    // server that rejects the credentials, one that never answers, and one that cuts its reply
    // short.
    for (const char *command : {"output", "engine", "alert", "reboot", "poweroff", "exit", "message", "password",
                                "startlog", "clock", "reconnect", "startdevice"})
        QTest::newRow(qPrintable(QString::fromLatin1(command) + u" refused"_s)) << QString::fromLatin1(command) << u"refuse"_s << refused;
    QTest::newRow("output, credentials refused") << u"output"_s << u"401"_s
                                                 << u"The server refused the request: HTTP 401"_s;
    QTest::newRow("output, no reply in time")
        << u"output"_s << u"hang"_s << u"The server did not answer; the command may have been carried out: timed out"_s;
    QTest::newRow("output, reply cut off") << u"output"_s << u"cut"_s << QString();
}

void tst_AdminDispatch::undeliverable()
{
    QFETCH(QString, command);
    QFETCH(QString, failure);
    QFETCH(QString, warning);
    const QString outputKey = firstChild(u"HWO"_s + k());
    const QString camera = firstChild(u"GCA"_s + k());
    // A 400 ms limit ends the "hang" row quickly.
    commands()->setRequestTimeout(400);
    if (failure == u"refuse") {
        // Gone, kept-alive connections and all.
        m_office->stop();
        for (QTcpSocket *socket : m_office->findChildren<QTcpSocket *>())
            socket->abort();
    }
    else if (failure == u"401")
        m_office->state().password = u"changed elsewhere"_s;
    else if (failure == u"hang")
        m_office->state().failure = fleetsim::Failure::Hang;
    else if (failure == u"cut")
        m_office->state().failure = fleetsim::Failure::Cut;
    const QStringList before = treeSnapshot();
    const QString iniBefore = ReadWholeFile(serversIniPath());

    // Commands with a dialog first get their answer. Startlog, clock, reconnect and startdevice
    // have none, so they only get the OK for the warning, if one is expected.
    QList<Modals::Step> steps;
    if (command == u"output" || command == u"engine")
        steps << Modals::pushButton(u"bon"_s);
    else if (command == u"alert" || command == u"reboot" || command == u"poweroff" || command == u"exit")
        steps << Modals::click(QMessageBox::Yes);
    else if (command == u"message")
        steps << Modals::typeText(u"hello"_s);
    else if (command == u"password")
        steps << Modals::typePassword(u"secret"_s);
    if (!warning.isEmpty())
        steps << Modals::click(QMessageBox::Ok);
    Modals modals(steps);
    QSignalSpy sent(commands(), &RemoteCommands::commandSent);

    if (command == u"output") {
        doubleClick(outputKey);
    } else if (command == u"engine") {
        doubleClick(u"ALE"_s + k());
    } else if (command == u"alert") {
        doubleClick(firstChild(u"ALR"_s + k()).startsWith(u"ALT") ? firstChild(u"ALR"_s + k())
                                                                   : tree().childKeys(u"ALR"_s + k()).value(1));
    } else if (command == u"reboot") {
        doubleClick(u"SET_REBOOT"_s + k());
    } else if (command == u"poweroff") {
        doubleClick(u"SET_POWEROFF"_s + k());
    } else if (command == u"exit") {
        doubleClick(u"SET_EXIT"_s + k());
    } else if (command == u"message") {
        doubleClick(u"MSG"_s + k());
    } else if (command == u"password") {
        doubleClick(u"ADP"_s + k());
    } else if (command == u"startlog") {
        doubleClick(u"SOFT_STL"_s + k());
    } else if (command == u"clock") {
        doubleClick(u"SET_CLOCK"_s + k());
        QVERIFY(commands()->clockDialog());
        // The clock command is sent only when "Set clock" is pressed. The picker's current time is
        // fine here.
        commands()->clockDialog()->findChild<QPushButton *>(u"SetClock"_s)->click();
    } else if (command == u"reconnect" || command == u"startdevice") {
        select(camera);
        m_master->cam(command == u"reconnect" ? 2 : 3)->trigger();
    }
    // Waits until the warning, if one was expected, has been acknowledged.
    QTRY_VERIFY(modals.finished());
    QVERIFY2(modals.unexpected.isEmpty(), qPrintable(modals.unexpected.join(u'\n')));

    // Every command that changes something is told to the journal, delivered or not, without
    // its credentials; reading the start-up log changes nothing.
    QCOMPARE(sent.size(), command == u"startlog" ? 0 : 1);
    if (!sent.isEmpty()) {
        const auto told = sent.at(0).at(0).value<SentCommand>();
        QCOMPARE(told.delivered, warning.isEmpty());
        QCOMPARE(told.reason, warning);
        QCOMPARE(told.address, decodeServerKey(k()).address);
        QVERIFY(!told.command.isEmpty());
        // The typed password and the server's password, in both unencoded and encoded form, must
        // not appear in the journal entry.
        for (const QString &secret : {u"secret"_s, u"pa ss"_s, u"pa%20ss"_s})
            QVERIFY2(!told.command.contains(secret) && !told.server.contains(secret), qPrintable(told.command));
    }

    if (warning.isEmpty()) {
        // Cut off after the request went out: delivered, so the node shows the new state.
        QVERIFY(tree().contains(outputKey.chopped(3) + u"049"_s));
        return;
    }
    const Shown &last = modals.shown.last();
    QCOMPARE(last.kind, u"box"_s);
    // A failed password change shows a critical box that puts its fixed text before the reason.
    // Other failures show the reason as a warning.
    QCOMPARE(last.icon, command == u"password" ? QMessageBox::Critical : QMessageBox::Warning);
    QCOMPARE(last.text, command == u"password" ? u"Error: Password not changed.\n"_s + warning : warning);
    QVERIFY(last.plain);
    // Nothing the operator sees claims success, and nothing changed.
    QCOMPARE(treeSnapshot(), before);
    QCOMPARE(ReadWholeFile(serversIniPath()), iniBefore);
    QVERIFY(m_master->windowArea()->subWindowList().isEmpty());
    // (A server that never answers may still have acted: the operator is told it did not answer.)
    if (failure != u"hang") {
        QVERIFY(!m_office->state().armed);
        QCOMPARE(m_office->state().outputs.at(0).state, u"0"_s);
    }
}

void tst_AdminDispatch::mapItemsRunTheDispatch()
{
    doubleClick(u"MAP"_s + k());
    QTRY_COMPARE(windowKinds(), QStringList{u"WinMap"_s});
    QMdiSubWindow *sub = m_master->windowArea()->subWindowList().at(0);
    auto *map = sub->widget()->findChild<MapControl *>(u"MAP"_s);
    QVERIFY(map);
    sub->activateWindow();
    // Polled until the map has been laid out, so its item positions are real.
    QTRY_VERIFY(map->width() > 100);
    int cameraItem = -1;
    int outputItem = -1;
    // Picks the first camera item and the last output item on the map.
    for (int i = 0; i < map->items().size(); ++i) {
        const QString key = map->items().at(i).nodeKey;
        if (cameraItem < 0 && key.startsWith(u"CAM"))
            cameraItem = i;
        if (key.startsWith(u"OUT"))
            outputItem = i;
    }
    QVERIFY(cameraItem >= 0 && outputItem >= 0);
    const QString outputAtLoading = map->items().at(outputItem).nodeKey;
    // The map keeps the output's key as it was when the map loaded.
    QVERIFY(outputAtLoading.endsWith(u"048"));

    // A camera item: a viewer for that camera.
    QTest::mouseClick(map, Qt::LeftButton, {}, map->itemCenter(cameraItem));
    QTRY_COMPARE(windowKinds(), (QStringList{u"WinMap"_s, u"Viewer"_s}));
    // The viewer shows exactly the camera that the map item names.
    QCOMPARE(qobject_cast<Viewer *>(m_master->windowArea()->subWindowList(QMdiArea::CreationOrder).at(1))->wKey,
             map->items().at(cameraItem).nodeKey);

    // The output is switched on in the tree after the map was loaded: its node has a new key.
    {
        Modals modals({Modals::pushButton(u"bon"_s)});
        doubleClick(outputAtLoading);
        QCOMPARE(modals.shown.size(), 1);
    }
    // The switched output's key: the old key with its last three characters replaced.
    const QString switched = outputAtLoading.chopped(3) + u"049"_s;
    QVERIFY(tree().contains(switched));
    m_fleet->clearRequests();

    // The map's item still finds it: the output dialog comes up; closing it sends nothing.
    Modals modals({Modals::closeIt()});
    // The map's item still holds the old key, yet the dispatch finds the switched node. The dialog
    // comes up, and the selection moves to the current key.
    QTest::mouseClick(map, Qt::LeftButton, {}, map->itemCenter(outputItem));
    QTRY_VERIFY(modals.finished());
    QCOMPARE(modals.shown.size(), 1);
    QCOMPARE(modals.shown.at(0).kind, u"output"_s);
    QCOMPARE(modals.shown.at(0).text, u"Switch output Siren ?"_s);
    QCOMPARE(tree().selectedKey(), switched);
    // Only output commands are counted, since the open viewer's picture requests also reach the
    // office.
    QCOMPARE(countContaining(targets(u"office"_s), "output="), 0); // (the viewer keeps fetching pictures)
}

QTEST_MAIN(tst_AdminDispatch)
#include "tst_admindispatch.moc"
