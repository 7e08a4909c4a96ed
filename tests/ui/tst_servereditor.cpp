/*
 * Exercises server list editing through the main window's server toolbar, the AddServer dialog and
 * renaming in the tree, with a fresh home folder, settings and Master made in init for each test
 * and dropped in cleanup. Toolbar dialogs block, so tests connect to
 * ServerListEditor::dialogOpened and queue a zero-delay timer on the dialog that fills its fields
 * and presses its buttons; results are read back after the toolbar click returns. The refresh
 * handler is replaced by a counter, so a test checks how many refreshes an action asked for. Tests
 * that need a network start the fleet simulator and point KSBCC_LOOKUP_URL at its look-up service.
 */
#include "../OwnSettings.h"
#include "../TestCertificates.h"
#include "Fleet.h"
#include "SimServer.h"
#include "app/MainToolbar.h"
#include "protocol/ServerRequests.h"
#include "app/Master.h"
#include "protocol/KnownServers.h"
#include "support/Files.h"
#include "servers/ServerAddress.h"
#include "servers/ServerList.h"
#include "servers/ServerRecord.h"
#include "servers/ServerTreeModel.h"
#include "servers/ui/AddServer.h"
#include "servers/ui/ServerListEditor.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>

using namespace ksbcc;

namespace {

// Sets the field texts directly, with no keystrokes, so any change made to the text happens when
// the dialog reads it.
void fill(AddServer *dialog, const QString &address, const QString &user, const QString &password)
{
    dialog->findChild<QLineEdit *>(QStringLiteral("aServer"))->setText(address);
    dialog->findChild<QLineEdit *>(QStringLiteral("aUsername"))->setText(user);
    dialog->findChild<QLineEdit *>(QStringLiteral("aPassword"))->setText(password);
}

void click(AddServer *dialog, int button)
{
    // buttons0 is OK, buttons1 Cancel and buttons2 Test, as dialogTexts checks.
    dialog->findChild<QPushButton *>(QStringLiteral("buttons%1").arg(button))->click();
}

} // namespace

class tst_ServerEditor : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void normalise_data();
    void normalise();
    void dialogTexts();
    void addStoresNormalisedRecord();
    void emptyFieldKeepsDialogOpen_data();
    void emptyFieldKeepsDialogOpen();
    void cancelChangesNothing_data();
    void cancelChangesNothing();
    void editMovesServerToEnd();
    void removeAsksAndRefreshesEitherWay_data();
    void removeAsksAndRefreshesEitherWay();
    void onlyServerNodesRename();
    void testAgainstSimulator_data();
    void testAgainstSimulator();
    void trustSelfSignedCertificate();
    void renameReachesServer();
    void renameSendsOnceAfterTheEdit();

private:
    // Held by pointer so that each init builds a new folder and window and cleanup can drop the
    // window first.
    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<Master> m_master;
    int m_refreshes = 0;
    // Keys of the root node's children, that is the listed servers in tree order.
    QStringList servers() const { return m_master->serverModel().childKeys(kRootKey); }
    void clickServerButton(const QString &key)
    {
        m_master->serverToolbar()->toolButton(key)->click();
    }
};

void tst_ServerEditor::init()
{
    // A new home for every test, so the servers saved by one test are gone in the next.
    m_home = std::make_unique<QTemporaryDir>();
    qputenv("KSBCC_HOME", QFile::encodeName(m_home->path()));
    useOwnSettings(*m_home);
    m_master = std::make_unique<Master>();
    m_master->LoadServers();
    m_refreshes = 0;
    // Counts refreshes instead of running them, so no server is contacted by an add, edit or
    // remove.
    m_master->setRefreshHandler([this] { ++m_refreshes; });
    m_master->show();
    // Waits until the window is on screen so that toolbar clicks reach it.
    QVERIFY(QTest::qWaitForWindowExposed(m_master.get()));
}

void tst_ServerEditor::cleanup()
{
    // The window goes before the next init builds a new one; the look-up variable is cleared
    // because some tests set it.
    m_master.reset();
    qunsetenv("KSBCC_LOOKUP_URL");
}

void tst_ServerEditor::normalise_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::newRow("prefix and case") << QStringLiteral("HTTP://Example.Host:1001") << QStringLiteral("example.host:1001");
    QTest::newRow("every prefix") << QStringLiteral("http://http://a") << QStringLiteral("a");
    QTest::newRow("www before lookup domain") << QStringLiteral("WWW.Kelvarok-IP.net/Lobby")
                                              << QStringLiteral("kelvarok-ip.net/lobby");
    QTest::newRow("www elsewhere kept") << QStringLiteral("www.example.com") << QStringLiteral("www.example.com");
    QTest::newRow("plain") << QStringLiteral("192.168.12.1:1001") << QStringLiteral("192.168.12.1:1001");
    QTest::newRow("https kept") << QStringLiteral("HTTPS://Example.Host:1443") << QStringLiteral("https://example.host:1443");
}

void tst_ServerEditor::normalise()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QCOMPARE(normaliseServerAddress(typed), stored);
}

void tst_ServerEditor::dialogTexts()
{
    AddServer add(&m_master->serverModel(), false);
    QCOMPARE(add.windowTitle(), QStringLiteral("Add server..."));
    AddServer edit(&m_master->serverModel(), true);
    QCOMPARE(edit.windowTitle(), QStringLiteral("Edit server..."));
    QCOMPARE(add.findChild<QLabel *>(QStringLiteral("Labels0"))->text(), QStringLiteral("Server address:"));
    QCOMPARE(add.findChild<QLabel *>(QStringLiteral("Labels1"))->text(), QStringLiteral("Username:"));
    QCOMPARE(add.findChild<QLabel *>(QStringLiteral("Labels2"))->text(), QStringLiteral("Password:"));
    QCOMPARE(add.findChild<QLabel *>(QStringLiteral("Labels5"))->text(), QStringLiteral("Example: 192.168.12.1:1001 or https://192.168.12.1:1443"));
    QCOMPARE(add.findChild<QLabel *>(QStringLiteral("Labels3"))->text(), QString());
    QCOMPARE(add.findChild<QLabel *>(QStringLiteral("Labels4"))->text(), QString());
    QCOMPARE(add.findChild<QPushButton *>(QStringLiteral("buttons0"))->text(), QStringLiteral("OK"));
    QCOMPARE(add.findChild<QPushButton *>(QStringLiteral("buttons1"))->text(), QStringLiteral("Cancel"));
    QCOMPARE(add.findChild<QPushButton *>(QStringLiteral("buttons2"))->text(), QStringLiteral("Test"));
    auto *password = add.findChild<QLineEdit *>(QStringLiteral("aPassword"));
    QCOMPARE(password->echoMode(), QLineEdit::Password);
    // The password field echoes '+' per character.
    QCOMPARE(password->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, password), int('+'));
}

void tst_ServerEditor::addStoresNormalisedRecord()
{
    QStringList notices;
    connect(m_master->serverEditor(), &ServerListEditor::dialogOpened, this, [&](AddServer *dialog) {
        // The dialog is the timer's context, so the queued call is dropped if the dialog is
        // already gone.
        QTimer::singleShot(0, dialog, [&, dialog] {
            // The tab in the password is removed, which is why the record holds "pwx".
            fill(dialog, QStringLiteral("HTTP://Example.Host:1001"), QStringLiteral("admin"), QStringLiteral("pw\tx"));
            click(dialog, 0);
            // A dialog still open after OK means the entry was refused; its notice is kept and
            // Cancel closes it.
            if (dialog->isVisible()) {
                notices << dialog->notice();
                click(dialog, 1);
            }
        });
    });
    clickServerButton(QStringLiteral("add"));
    const ServerRecord expected {QStringLiteral("example.host:1001"), QStringLiteral("admin"), QStringLiteral("pwx")};
    QCOMPARE(servers(), QStringList {serverKey(expected)});
    // A new node shows "New server" with the server image.
    QCOMPARE(m_master->serverModel().text(serverKey(expected)), QStringLiteral("New server"));
    QCOMPARE(m_master->serverModel().imageKey(serverKey(expected)), QStringLiteral("server"));
    // One refresh for the one accepted add.
    QCOMPARE(m_refreshes, 1);

    QCOMPARE(notices, QStringList());

    // The same record again adds nothing: the dialog says so and the server listed is selected.
    m_master->serverModel().setSelectedKey(kMultiViewKey);
    clickServerButton(QStringLiteral("add"));
    QCOMPARE(notices, QStringList {QStringLiteral("This server is already in the list: it is selected now.")});
    QCOMPARE(servers().size(), 1);
    QCOMPARE(m_master->serverModel().selectedKey(), serverKey(expected));
    QCOMPARE(m_refreshes, 1); // that dialog ended with Cancel
}

void tst_ServerEditor::emptyFieldKeepsDialogOpen_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("notice");
    QTest::addColumn<QString>("focused");
    // The rows show the order of checks: address first, then password, then user name; focus goes
    // to the field named.
    QTest::newRow("no address") << QString() << QStringLiteral("u") << QStringLiteral("p")
                                << QStringLiteral("Enter the server address.") << QStringLiteral("aServer");
    QTest::newRow("no user") << QStringLiteral("h") << QString() << QStringLiteral("p")
                             << QStringLiteral("Enter the user name.") << QStringLiteral("aUsername");
    QTest::newRow("no password") << QStringLiteral("h") << QStringLiteral("u") << QString()
                                 << QStringLiteral("Enter the password.") << QStringLiteral("aPassword");
    QTest::newRow("nothing: the address first") << QString() << QString() << QString()
                                                << QStringLiteral("Enter the server address.") << QStringLiteral("aServer");
    QTest::newRow("no user, no password: the password first") << QStringLiteral("h") << QString() << QString()
                                                              << QStringLiteral("Enter the password.") << QStringLiteral("aPassword");
}

void tst_ServerEditor::emptyFieldKeepsDialogOpen()
{
    QFETCH(QString, address);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, notice);
    QFETCH(QString, focused);
    bool stayedOpen = false;
    QString said;
    QString focus;
    connect(m_master->serverEditor(), &ServerListEditor::dialogOpened, this, [&](AddServer *dialog) {
        QTimer::singleShot(0, dialog, [&, dialog] {
            // A freshly opened dialog shows no notice.
            QCOMPARE(dialog->notice(), QString());
            fill(dialog, address, user, password);
            click(dialog, 0);
            stayedOpen = dialog->isVisible();
            said = dialog->notice();
            focus = dialog->focusWidget() ? dialog->focusWidget()->objectName() : QString();
            // Cancel closes the refused dialog, and the refresh count stays at zero.
            click(dialog, 1);
        });
    });
    clickServerButton(QStringLiteral("add"));
    QVERIFY(stayedOpen);
    QCOMPARE(said, notice);
    QCOMPARE(focus, focused);
    QVERIFY(servers().isEmpty());
    QCOMPARE(m_refreshes, 0); // Cancel
}

void tst_ServerEditor::cancelChangesNothing_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("add") << QStringLiteral("add");
    QTest::newRow("edit") << QStringLiteral("edit");
}

// Cancel leaves the list as it was and starts no refresh (which would fold the slow servers'
// branches for nothing).
void tst_ServerEditor::cancelChangesNothing()
{
    QFETCH(QString, button);
    ServerTreeModel &model = m_master->serverModel();
    const ServerRecord one {QStringLiteral("one.host"), QStringLiteral("u1"), QStringLiteral("p1")};
    // Nodes are put straight into the model, so the editor works on the tree rather than on a
    // servers file.
    model.addNode(kRootKey, serverKey(one), QStringLiteral("One"));
    model.setSelectedKey(serverKey(one));
    connect(m_master->serverEditor(), &ServerListEditor::dialogOpened, this, [](AddServer *dialog) {
        QTimer::singleShot(0, dialog, [dialog] {
            fill(dialog, QStringLiteral("h"), QStringLiteral("u"), QStringLiteral("p"));
            // Cancel after filling, so the typed values must not reach the list.
            click(dialog, 1);
        });
    });
    clickServerButton(button);
    QCOMPARE(servers(), QStringList{serverKey(one)});
    QCOMPARE(m_refreshes, 0);
}

void tst_ServerEditor::editMovesServerToEnd()
{
    ServerTreeModel &model = m_master->serverModel();
    const ServerRecord first {QStringLiteral("one.host"), QStringLiteral("u1"), QStringLiteral("p1")};
    const ServerRecord second {QStringLiteral("two.host"), QStringLiteral("u2"), QStringLiteral("p2")};
    model.addNode(kRootKey, serverKey(first), QStringLiteral("One"));
    model.addNode(kRootKey, serverKey(second), QStringLiteral("Two"));
    model.setSelectedKey(serverKey(first));

    ServerRecord shown;
    connect(m_master->serverEditor(), &ServerListEditor::dialogOpened, this, [&](AddServer *dialog) {
        QTimer::singleShot(0, dialog, [&, dialog] {
            QVERIFY(dialog->sEdit());
            shown = dialog->record();
            click(dialog, 0);
        });
    });
    clickServerButton(QStringLiteral("edit"));
    QCOMPARE(shown, first);
    // The edited server is taken out and added again at the end, so the other one now comes first.
    QCOMPARE(servers(), (QStringList {serverKey(second), serverKey(first)}));
    // The edited node starts again with the "New server" text.
    QCOMPARE(model.text(serverKey(first)), QStringLiteral("New server"));
    QCOMPARE(m_refreshes, 1);

    // Edited into a copy of the other server: nothing is removed, the copy is pointed at.
    model.setSelectedKey(serverKey(second));
    QString notice;
    // Drops the first handler, so only the new one answers the next dialog.
    disconnect(m_master->serverEditor(), &ServerListEditor::dialogOpened, this, nullptr);
    connect(m_master->serverEditor(), &ServerListEditor::dialogOpened, this, [&](AddServer *dialog) {
        QTimer::singleShot(0, dialog, [&, dialog] {
            // The second server is edited into exactly the first one's values.
            fill(dialog, first.address, first.user, first.password);
            click(dialog, 0);
            notice = dialog->notice();
            click(dialog, 1);
        });
    });
    clickServerButton(QStringLiteral("edit"));
    QCOMPARE(notice, QStringLiteral("This server is already in the list: it is selected now."));
    QCOMPARE(servers(), (QStringList {serverKey(second), serverKey(first)}));
    QCOMPARE(model.selectedKey(), serverKey(first));

    // Editing a node that is not a server opens nothing.
    model.setSelectedKey(kMultiViewKey);
    // With a non-server node selected no dialog opens; the multi-view node's children are left as
    // they were.
    clickServerButton(QStringLiteral("edit"));
    QCOMPARE(model.childCount(kMultiViewKey), 6);
}

void tst_ServerEditor::removeAsksAndRefreshesEitherWay_data()
{
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QString>("text");     // the node's text
    QTest::addColumn<QString>("question");
    // The question names the node's text.
    QTest::newRow("Yes removes") << true << QStringLiteral("Office")
                                 << QStringLiteral("Do you want to remove Office server ?");
    QTest::newRow("No keeps") << false << QStringLiteral("Office")
                              << QStringLiteral("Do you want to remove Office server ?");
    // A server that never answered has no name: the question names its address.
    QTest::newRow("never answered") << true << QStringLiteral("Connecting...")
                                    << QStringLiteral("Do you want to remove office.host server ?");
}

void tst_ServerEditor::removeAsksAndRefreshesEitherWay()
{
    QFETCH(bool, yes);
    QFETCH(QString, text);
    QFETCH(QString, question);
    ServerTreeModel &model = m_master->serverModel();
    const QString key = serverKey({QStringLiteral("office.host"), QStringLiteral("u"), QStringLiteral("p")});
    model.addNode(kRootKey, key, text);
    model.setSelectedKey(key);
    QString shownText;
    QTimer::singleShot(0, this, [&] {
        // Waits until the confirmation box is the active modal widget.
        QTRY_VERIFY(qobject_cast<QMessageBox *>(QApplication::activeModalWidget()));
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        shownText = box->text();
        QCOMPARE(box->windowTitle(), QStringLiteral("Kelvarok Sorbelin Control Center"));
        box->button(yes ? QMessageBox::Yes : QMessageBox::No)->click();
    });
    clickServerButton(QStringLiteral("remove"));
    QCOMPARE(shownText, question);
    QCOMPARE(model.contains(key), !yes);
    // The count is one after Yes and after No alike.
    QCOMPARE(m_refreshes, 1);
}

void tst_ServerEditor::onlyServerNodesRename()
{
    ServerTreeModel &model = m_master->serverModel();
    const ServerRecord record {QStringLiteral("office.host:81"), QStringLiteral("admin"), QStringLiteral("pw")};
    model.addNode(kRootKey, serverKey(record), QStringLiteral("Office"));
    // The camera branch under the server, keyed by "GCA" plus the server key.
    model.addNode(serverKey(record), QStringLiteral("GCA") + serverKey(record), QStringLiteral("Cameras"));
    QList<QPair<ServerRecord, QString>> sent;
    // Records what would be sent instead of contacting the server.
    m_master->serverEditor()->setRenameSender(
        [&](const ServerRecord &r, const QString &name) { sent.append({r, name}); });

    auto *tree = m_master->findChild<QTreeView *>(QStringLiteral("Servers"));
    const QModelIndex cameras = model.indexForKey(QStringLiteral("GCA") + serverKey(record));
    tree->setCurrentIndex(cameras);
    tree->edit(cameras);
    // The camera branch opens no line editor.
    QVERIFY(!tree->findChild<QLineEdit *>());

    const QModelIndex server = model.indexForKey(serverKey(record));
    tree->setCurrentIndex(server);
    tree->edit(server);
    auto *editor = tree->findChild<QLineEdit *>();
    QVERIFY(editor);
    editor->setText(QStringLiteral("Front gate"));
    // What the delegate does when the operator confirms the edit.
    emit tree->itemDelegate()->commitData(editor);
    emit tree->itemDelegate()->closeEditor(editor);
    QCOMPARE(model.text(serverKey(record)), QStringLiteral("Front gate"));
    // The sender may be called only after the edit is done, hence the polling comparison.
    QTRY_COMPARE(sent.size(), 1);
    QCOMPARE(sent.at(0).first, record);
    QCOMPARE(sent.at(0).second, QStringLiteral("Front gate"));
    // Cleared before `sent`, which the recorder captures by reference, goes out of scope.
    m_master->serverEditor()->setRenameSender({});
}

namespace {

fleetsim::ServerState officeServer()
{
    fleetsim::ServerState state;
    state.name = QStringLiteral("office");
    state.user = QStringLiteral("admin");
    state.password = QStringLiteral("pw");
    state.systemName = QStringLiteral("Office");
    // This version is what the "right password" row expects on the second test line.
    state.version = QStringLiteral("5.3.0.1854");
    return state;
}

} // namespace

void tst_ServerEditor::testAgainstSimulator_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("failure");
    QTest::addColumn<bool>("byAccount");
    QTest::addColumn<QString>("line1");
    QTest::addColumn<QString>("line2");
    const QString failed = QStringLiteral("Test failed");
    const int none = int(fleetsim::Failure::None);
    QTest::newRow("right password") << QStringLiteral("pw") << none << false << QStringLiteral("Test OK")
                                    << QStringLiteral("Version: 5.3.0.1854");
    QTest::newRow("wrong password") << QStringLiteral("PW") << none << false << failed
                                    << QStringLiteral("Wrong user name or password (401)");
    QTest::newRow("nothing listens") << QStringLiteral("pw") << int(fleetsim::Failure::Refuse) << false << failed
                                     << QStringLiteral("Connection refused: nothing answers at this address and port");
    QTest::newRow("not HTTP") << QStringLiteral("pw") << int(fleetsim::Failure::Garbage) << false << failed
                              << QStringLiteral("Not a status report");
    QTest::newRow("reply cut off") << QStringLiteral("pw") << int(fleetsim::Failure::Cut) << false << failed
                                   << QStringLiteral("The server closed the connection before its reply was complete");
    // An address on the look-up domain whose account the simulated look-up service does not know.
    QTest::newRow("account the look-up does not know") << QStringLiteral("pw") << none << true << failed
                                                       << QStringLiteral("The dynamic-address service does not know this account");
}

void tst_ServerEditor::testAgainstSimulator()
{
    QFETCH(QString, password);
    QFETCH(int, failure);
    QFETCH(bool, byAccount);
    QFETCH(QString, line1);
    QFETCH(QString, line2);
    fleetsim::Fleet fleet;
    QVERIFY(fleet.start({}));
    qputenv("KSBCC_LOOKUP_URL", fleet.lookupUrl().toLatin1());
    fleetsim::ServerState state = officeServer();
    state.failure = fleetsim::Failure(failure);
    const fleetsim::SimServer *office = fleet.addServer(state);

    // Made directly and shown without blocking, so the test can poll its two result lines.
    AddServer dialog(&m_master->serverModel(), false, m_master.get());
    dialog.show();
    const QString address = byAccount ? QStringLiteral("kelvarok-ip.net/nobody") : QStringLiteral("http://") + office->address();
    fill(&dialog, address, QStringLiteral("admin"), password);
    click(&dialog, 2);
    // Right after Test the lines show progress, before any reply has come in.
    QCOMPARE(dialog.testLine(1), QStringLiteral("Connecting..."));
    QCOMPARE(dialog.testLine(2), QStringLiteral("Wait..."));
    QTRY_COMPARE_WITH_TIMEOUT(dialog.testLine(1), line1, 15000);
    QCOMPARE(dialog.testLine(2), line2);
    // Testing stores nothing and leaves the dialog open.
    QVERIFY(dialog.isVisible());
    QVERIFY(servers().isEmpty());
    if (failure == int(fleetsim::Failure::None) && !byAccount)
        QCOMPARE(fleet.requestsTo(QStringLiteral("office")).constLast().target, QByteArray("/secure/kws_sorbelin$ksbviewer"));
}

void tst_ServerEditor::trustSelfSignedCertificate()
{
    TestCertificates certs;
    QVERIFY2(certs.isValid(), qPrintable(certs.error()));
    fleetsim::Fleet fleet;
    fleetsim::ServerState state = officeServer();
    // The simulated server serves TLS with a self-signed certificate.
    state.tlsCertificateFile = certs.selfSigned();
    state.tlsKeyFile = certs.selfSignedKey();
    const fleetsim::SimServer *office = fleet.addServer(state);
    QVERIFY(office);
    const QString fingerprint = certs.fingerprint(certs.selfSigned());

    AddServer dialog(&m_master->serverModel(), false, m_master.get());
    dialog.show();
    fill(&dialog, QStringLiteral("https://") + office->address(), QStringLiteral("admin"), QStringLiteral("pw"));
    // The first answer is No: nothing is kept, the test stays failed, the server got nothing.
    QStringList shown;
    QMessageBox::StandardButton answer = QMessageBox::No;
    // Polls every 20 ms for the trust question, since it shows up in the middle of the test run;
    // it answers with whatever `answer` holds at that moment.
    QTimer watcher;
    connect(&watcher, &QTimer::timeout, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || box->objectName() != QLatin1String("trustCertificate"))
            return;
        shown << box->informativeText();
        box->button(answer)->click();
    });
    watcher.start(20);
    click(&dialog, 2);
    QTRY_COMPARE_WITH_TIMEOUT(shown.size(), 1, 15000);
    // The question shows the certificate's fingerprint.
    QVERIFY2(shown.at(0).contains(fingerprint), qPrintable(shown.at(0)));
    QTRY_COMPARE(dialog.testLine(1), QStringLiteral("Test failed"));
    QVERIFY(dialog.testLine(2).contains(QStringLiteral("certificate is not trusted")));
    // No known-servers file is written after No.
    QVERIFY(!FileExists(KnownServers::path()));
    // The server logged no request, so nothing was sent after the refusal.
    QVERIFY(fleet.requestsTo(QStringLiteral("office")).isEmpty());

    // Yes: kept in known_servers, and the test runs again and passes.
    answer = QMessageBox::Yes;
    click(&dialog, 2);
    QTRY_COMPARE_WITH_TIMEOUT(dialog.testLine(1), QStringLiteral("Test OK"), 15000);
    // The second run asks once more before the test passes.
    QCOMPARE(shown.size(), 2);
    QVERIFY(ReadWholeFile(KnownServers::path()).contains(fingerprint));
    // One request reached the server once the certificate was trusted.
    QCOMPARE(fleet.requestsTo(QStringLiteral("office")).size(), 1);
}

void tst_ServerEditor::renameReachesServer()
{
    fleetsim::Fleet fleet;
    // This test does not set KSBCC_LOOKUP_URL; the server is reached at its own address.
    const fleetsim::SimServer *office = fleet.addServer(officeServer());
    const ServerRecord record {office->address(), QStringLiteral("admin"), QStringLiteral("pw")};
    ServerTreeModel &model = m_master->serverModel();
    model.addNode(kRootKey, serverKey(record), QStringLiteral("Office"));

    auto *tree = m_master->findChild<QTreeView *>(QStringLiteral("Servers"));
    const QModelIndex server = model.indexForKey(serverKey(record));
    tree->setCurrentIndex(server);
    tree->edit(server);
    auto *editor = tree->findChild<QLineEdit *>();
    QVERIFY(editor);
    editor->setText(QStringLiteral("Front gate"));
    emit tree->itemDelegate()->commitData(editor);
    emit tree->itemDelegate()->closeEditor(editor);

    QTRY_VERIFY_WITH_TIMEOUT(!fleet.requestsTo(QStringLiteral("office")).isEmpty(), 10000);
    const fleetsim::RecordedRequest sent = fleet.requestsTo(QStringLiteral("office")).constLast();
    // The new name is sent in the request path, with the user and password in the path and the
    // space encoded as %20.
    QCOMPARE(sent.target, QByteArray("/$openlogin/admin/pw/kws_sorbelin$chgsysn=Front%20gate"));
    QVERIFY(!sent.hasHeader("Authorization"));
    // The server reports its new name from now on.
    QCOMPARE(QueryServer(record.address, record.user, record.password, 5000, ParseAll).systemName,
             QStringLiteral("Front gate"));
}

void tst_ServerEditor::renameSendsOnceAfterTheEdit()
{
    fleetsim::Fleet fleet;
    fleetsim::ServerState state = officeServer();
    // The account lets the server be reached through the look-up address used below.
    state.account = QStringLiteral("office1");
    fleet.addServer(state);
    // A slow look-up service: the operator has time to press Enter again.
    fleet.setLookupLatency(1500);
    qputenv("KSBCC_LOOKUP_URL", fleet.lookupUrl().toLatin1());
    const ServerRecord record {QStringLiteral("kelvarok-ip.net/office1"), QStringLiteral("admin"), QStringLiteral("pw")};
    ServerTreeModel &model = m_master->serverModel();
    model.addNode(kRootKey, serverKey(record), QStringLiteral("Office"));

    auto *tree = m_master->findChild<QTreeView *>(QStringLiteral("Servers"));
    tree->setCurrentIndex(model.indexForKey(serverKey(record)));
    // F2 opens the tree's line editor on the current node.
    QTest::keyClick(tree, Qt::Key_F2);
    // A guarded pointer, because the editor is deleted once the edit closes and the timer below
    // may run after that.
    QPointer<QLineEdit> editor = tree->findChild<QLineEdit *>();
    QVERIFY(editor);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("Front gate"));
    // A second Enter a moment later, while the name is being sent.
    QTimer::singleShot(200, tree, [editor] {
        if (editor && editor->isVisible())
            QTest::keyClick(editor, Qt::Key_Return);
    });
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_VERIFY(!editor || !editor->isVisible());
    QCOMPARE(model.text(serverKey(record)), QStringLiteral("Front gate"));

    QTRY_VERIFY_WITH_TIMEOUT(!fleet.requestsTo(QStringLiteral("office")).isEmpty(), 15000);
    // One look-up and, below, one request to the server: the second Enter added nothing.
    QCOMPARE(fleet.requestsTo(QStringLiteral("lookup")).size(), 1);
    const QList<fleetsim::RecordedRequest> sent = fleet.requestsTo(QStringLiteral("office"));
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.at(0).target, QByteArray("/$openlogin/admin/pw/kws_sorbelin$chgsysn=Front%20gate"));
}

QTEST_MAIN(tst_ServerEditor)
#include "tst_servereditor.moc"
