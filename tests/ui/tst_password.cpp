/*
 * Drives the application-password prompt and the change-password dialog through their widgets,
 * with settings and KSBCC_HOME in one temporary folder. A password is stored either as a digest
 * under PasswordDigest or in the older Base64 form under AP, and init clears both before each
 * test. runPasswordCheck and the toolbar actions block while their modal dialog is open, so each
 * test first queues a zero-delay timer. Its lambda waits for the dialog by type and object name,
 * works it like an operator and saves what it saw in locals, which the test checks once the
 * blocking call returns.
 */
#include "../OwnSettings.h"
#include "app/AboutBox.h"
#include "app/AppLogin.h"
#include "app/MainToolbar.h"
#include "app/Master.h"
#include "protocol/Encodings.h"
#include "support/AppState.h"
#include "support/ApplicationPassword.h"
#include "support/Settings.h"
#include "support/ui/NewPassword.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QtTest>

using namespace ksbcc;

namespace {

// Settings key that holds the stored password digest.
const QString kDigestKey = QStringLiteral("PasswordDigest");
// Settings key of the older Base64 form; every path that stores a password is expected to leave it
// empty.
const QString kLegacyKey = QStringLiteral("AP");

template <typename T>
T *activeDialog(const char *name)
{
    // Returns the active modal widget only if it is a T with the given object name, else nullptr,
    // so QTRY_VERIFY can poll until the expected dialog is up.
    auto *w = qobject_cast<T *>(QApplication::activeModalWidget());
    return w && w->objectName() == QLatin1String(name) ? w : nullptr;
}

// A digest as the program stores it, with as few iterations as it takes, so that the tests run fast.
bool storeQuickDigest(const QString &password, int iterations = kLeastPasswordIterations)
{
    // The fixed salt and the low iteration count keep the digest cheap to compute;
    // checkRunsOffTheGuiThread passes a higher count on purpose.
    return writeSetting(kDigestKey, makePasswordDigest(password, QByteArrayLiteral("test salt"), iterations));
}

// Replaces the field's text the way the operator does: select all, erase, type.
void retype(QLineEdit *edit, const QString &text)
{
    // Ctrl+A selects all and Backspace erases it, so the new text replaces the old one rather than
    // being appended.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

QString shownMessage(QWidget *dialog)
{
    auto *message = dialog->findChild<QLabel *>(QStringLiteral("message"));
    // A message label that is missing or hidden reads as an empty string, so a stale hidden text
    // counts as no message.
    return message && message->isVisible() ? message->text() : QString();
}

void clickButton(QWidget *dialog, const QString &name)
{
    // The button is looked up by object name; a wrong name yields a null widget.
    QTest::mouseClick(dialog->findChild<QPushButton *>(name), Qt::LeftButton);
}

} // namespace

class tst_Password : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void noStoredPasswordNoPrompt();
    void promptAcceptsOnlyExactText_data();
    void promptAcceptsOnlyExactText();
    void checkRunsOffTheGuiThread();
    void damagedStoredPasswordKeepsPromptClosed();
    void exitOrCloseEndsStart_data();
    void exitOrCloseEndsStart();
    void changePassword_data();
    void changePassword();
    void aboutBox();

private:
    QTemporaryDir m_dir;
};

void tst_Password::initTestCase()
{
    // KSBCC_HOME points at the same temporary folder as the settings, so nothing lands in the real
    // home.
    useOwnSettings(m_dir);
    qputenv("KSBCC_HOME", QFile::encodeName(m_dir.path()));
}

void tst_Password::init()
{
    // Runs before every test function; both keys must be removable, even when they are absent, for
    // the test to go on.
    QVERIFY(removeSetting(kDigestKey));
    QVERIFY(removeSetting(kLegacyKey));
}

void tst_Password::noStoredPasswordNoPrompt()
{
    // With nothing stored the check succeeds at once and no dialog is left open.
    QVERIFY(runPasswordCheck());
    QVERIFY(!QApplication::activeModalWidget());
}

void tst_Password::promptAcceptsOnlyExactText_data()
{
    QTest::addColumn<bool>("useEnter");
    QTest::addColumn<bool>("legacy");
    QTest::newRow("Ok button") << false << false;
    QTest::newRow("Enter key") << true << false;
    // Stores the password as Base64 under AP rather than as a digest.
    QTest::newRow("stored by an earlier version") << true << true;
}

void tst_Password::promptAcceptsOnlyExactText()
{
    QFETCH(bool, useEnter);
    QFETCH(bool, legacy);
    const QString password = QStringLiteral("secret word");
    if (legacy)
        QVERIFY(writeSetting(kLegacyKey, Base64Encode(password)));
    else
        QVERIFY(storeQuickDigest(password));
    bool wrongKeptOpen = false;
    QString keptText;
    QString caption;
    QString messageBefore;
    QString messageAfter;
    QList<int> waits;
    bool takenDuringWait = false;
    int echoChar = 0;
    // Runs once runPasswordCheck has entered its modal loop; every check in it only records a
    // result for the test to compare later.
    QTimer::singleShot(0, this, [&] {
        QTRY_VERIFY(activeDialog<AppLogin>("AppLogin"));
        auto *login = activeDialog<AppLogin>("AppLogin");
        caption = login->findChild<QLabel *>(QStringLiteral("LabelCaption"))->text();
        auto *edit = login->findChild<QLineEdit *>(QStringLiteral("password"));
        // Reads the echo character from the style hint, because that hint sets the character the
        // field shows for each typed one.
        echoChar = edit->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, edit);
        messageBefore = shownMessage(login);
        auto submit = [&] {
            if (useEnter)
                QTest::keyClick(edit, Qt::Key_Return);
            else
                clickButton(login, QStringLiteral("eButton"));
        };
        // Each wrong entry makes the prompt wait longer before it takes the next one.
        auto *retry = login->findChild<QTimer *>(QStringLiteral("retry"));
        QVERIFY(retry);
        // The last wrong entry is not empty, so a cleared field cannot pass for one kept as typed.
        for (const QString &wrong : {QString(), QStringLiteral("Secret word"), QStringLiteral("secret")}) {
            retype(edit, wrong);
            submit();
            QVERIFY(retry->isActive());
            waits << retry->interval();
            // Meanwhile the field is not editable and a further entry is not checked.
            QVERIFY(edit->isReadOnly());
            // While the retry timer runs, the right password plus a returnPressed must not be
            // taken; if it were, the prompt would close and takenDuringWait would show it.
            edit->setText(password);
            emit edit->returnPressed(); // as Enter in the field would
            takenDuringWait = takenDuringWait || !login->isVisible();
            // Puts the wrong text back, so keptText still shows what the operator typed.
            edit->setText(wrong);
            messageAfter = shownMessage(login);
            // Restarting the timer with 0 ends the wait at once, so the test does not sleep
            // through the full delay.
            retry->start(0);
            QTRY_VERIFY(!edit->isReadOnly());
        }
        // Read after the last wrong entry, before the right password goes in.
        wrongKeptOpen = login->isVisible();
        keptText = edit->text();
        retype(edit, password);
        submit();
    });
    QVERIFY(runPasswordCheck());
    QVERIFY(wrongKeptOpen);
    QCOMPARE(keptText, QStringLiteral("secret"));
    QCOMPARE(messageBefore, QString());
    QCOMPARE(messageAfter, QStringLiteral("Wrong password. Try again in 4 s."));
    // The wait doubles with each wrong entry: 1000, 2000, then 4000 ms, which is why the last
    // message says 4 s.
    QCOMPARE(waits, (QList<int>{1000, 2000, 4000}));
    QVERIFY(!takenDuringWait);
    QCOMPARE(caption, QStringLiteral("Enter password:"));
    QCOMPARE(echoChar, int('*'));
    // Whatever was stored, a digest is stored now, and nothing a glance could read.
    QCOMPARE(readSetting(kLegacyKey), QString());
    // Holds for the legacy row too: AP is gone and the password now checks against the stored
    // digest.
    QCOMPARE(checkApplicationPassword(password), PasswordCheck::Match);
}

// The check takes a good part of a second: the prompt shows a busy pointer and takes no input
// meanwhile, and the program's windows keep being served.
void tst_Password::checkRunsOffTheGuiThread()
{
    // Four times the normal iteration count makes the check slow enough for the inner timer to see
    // it in progress.
    QVERIFY(storeQuickDigest(QStringLiteral("pw"), 4 * kPasswordIterations));
    bool servedWhileChecking = false;
    bool busyPointer = false;
    bool inputTaken = true;
    QTimer::singleShot(0, this, [&] {
        QTRY_VERIFY(activeDialog<AppLogin>("AppLogin"));
        auto *login = activeDialog<AppLogin>("AppLogin");
        auto *edit = login->findChild<QLineEdit *>(QStringLiteral("password"));
        QTest::keyClicks(edit, QStringLiteral("pw"));
        // Queued before Return is pressed, so it fires while the check runs, and only if the GUI
        // thread still serves events.
        QTimer::singleShot(0, this, [&] {
            servedWhileChecking = login->isVisible();
            busyPointer = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
            // A disabled prompt means further input is not taken during the check.
            inputTaken = login->isEnabled();
        });
        QTest::keyClick(edit, Qt::Key_Return);
    });
    QVERIFY(runPasswordCheck());
    QVERIFY(servedWhileChecking);
    QVERIFY(busyPointer);
    QVERIFY(!inputTaken);
    // After the check the busy pointer is gone.
    QVERIFY(!QApplication::overrideCursor());
}

// A stored value the program cannot read never lets the start go on, and says why.
void tst_Password::damagedStoredPasswordKeepsPromptClosed()
{
    // The stored value has a digest-like prefix and an iteration count but nothing after the last
    // separator.
    QVERIFY(writeSetting(kDigestKey, QStringLiteral("pbkdf2-sha256$1000$")));
    QString message;
    QTimer::singleShot(0, this, [&] {
        QTRY_VERIFY(activeDialog<AppLogin>("AppLogin"));
        auto *login = activeDialog<AppLogin>("AppLogin");
        auto *edit = login->findChild<QLineEdit *>(QStringLiteral("password"));
        // Typing the stored text itself must still not pass the check.
        QTest::keyClicks(edit, QStringLiteral("pbkdf2-sha256$1000$"));
        QTest::keyClick(edit, Qt::Key_Return);
        message = shownMessage(login);
        // qButton is Exit, so the start ends and runPasswordCheck returns false.
        clickButton(login, QStringLiteral("qButton"));
    });
    QVERIFY(!runPasswordCheck());
    QCOMPARE(message, QStringLiteral("The stored password is damaged"));
}

void tst_Password::exitOrCloseEndsStart_data()
{
    // 0 clicks Exit, 1 closes the window, 2 presses Escape.
    QTest::addColumn<int>("how");
    QTest::newRow("Exit button") << 0;
    QTest::newRow("window closed") << 1;
    QTest::newRow("Escape") << 2;
}

void tst_Password::exitOrCloseEndsStart()
{
    QFETCH(int, how);
    QVERIFY(storeQuickDigest(QStringLiteral("pw")));
    QTimer::singleShot(0, this, [&] {
        QTRY_VERIFY(activeDialog<AppLogin>("AppLogin"));
        auto *login = activeDialog<AppLogin>("AppLogin");
        if (how == 0)
            clickButton(login, QStringLiteral("qButton"));
        else if (how == 1)
            login->close();
        else
            QTest::keyClick(login, Qt::Key_Escape);
    });
    QVERIFY(!runPasswordCheck());
}

void tst_Password::changePassword_data()
{
    QTest::addColumn<QString>("before"); // "" = none stored
    QTest::addColumn<bool>("legacy");    // stored as "AP" by an earlier version
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("repeated");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("message"); // under the fields after OK; "" = the dialog closed
    QTest::addColumn<QString>("after");   // in force afterwards; "" = none

    const QString wrong = QStringLiteral("Wrong password");
    const QString differ = QStringLiteral("The passwords do not match");
    const QString old = QStringLiteral("old");
    const QString next = QStringLiteral("new pass 2");
    // "removed" below leaves both new fields empty, which removes the password when the current
    // one is right.
    QTest::newRow("first, repeated") << QString() << false << QString() << next << next << true << QString() << next;
    QTest::newRow("first, repeat differs") << QString() << false << QString() << next << QStringLiteral("new pass")
                                           << true << differ << QString();
    QTest::newRow("changed") << old << false << old << next << next << true << QString() << next;
    QTest::newRow("removed") << old << false << old << QString() << QString() << true << QString() << QString();
    QTest::newRow("wrong current") << old << false << QStringLiteral("Old") << next << next << true << wrong << old;
    // Removal also needs the current password; without it the dialog reports a wrong password and
    // the old one stays.
    QTest::newRow("removed without current") << old << false << QString() << QString() << QString() << true << wrong
                                             << old;
    QTest::newRow("repeat differs") << old << false << old << next << QStringLiteral("new pass") << true << differ
                                    << old;
    // An empty repeat counts as not matching.
    QTest::newRow("repeat left empty") << old << false << old << next << QString() << true << differ << old;
    QTest::newRow("current stored as AP") << old << true << old << next << next << true << QString() << next;
    QTest::newRow("Cancel keeps old") << old << false << old << next << next << false << QString() << old;
}

void tst_Password::changePassword()
{
    QFETCH(QString, before);
    QFETCH(bool, legacy);
    QFETCH(QString, current);
    QFETCH(QString, typed);
    QFETCH(QString, repeated);
    QFETCH(bool, ok);
    QFETCH(QString, message);
    QFETCH(QString, after);
    // The legacy rows store the old password only as Base64 under AP.
    if (legacy)
        QVERIFY(writeSetting(kLegacyKey, Base64Encode(before)));
    else if (!before.isEmpty())
        QVERIFY(storeQuickDigest(before));
    // The window is not shown; the toolbar action is triggered directly and blocks in the dialog.
    Master master;
    bool currentAsked = false;
    bool closed = false;
    QString shown;
    QTimer::singleShot(0, this, [&] {
        QTRY_VERIFY(activeDialog<NewPassword>("NewPassword"));
        auto *dialog = activeDialog<NewPassword>("NewPassword");
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Kelvarok Sorbelin Control Center"));
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("xTxt"))->text(), QStringLiteral("New Password:"));
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("rTxt"))->text(), QStringLiteral("Repeat Password:"));
        auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("Text1"));
        // The new-password field echoes '+' per character, unlike the login prompt's '*'.
        QCOMPARE(edit->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, edit), int('+'));
        if (auto *currentEdit = dialog->findChild<QLineEdit *>(QStringLiteral("current"))) {
            currentAsked = true;
            QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("cTxt"))->text(), QStringLiteral("Current Password:"));
            QTest::keyClicks(currentEdit, current);
        }
        QTest::keyClicks(edit, typed);
        QTest::keyClicks(dialog->findChild<QLineEdit *>(QStringLiteral("repeat")), repeated);
        // Command1 is OK and Command2 is Cancel.
        clickButton(dialog, ok ? QStringLiteral("Command1") : QStringLiteral("Command2"));
        closed = !dialog->isVisible();
        shown = shownMessage(dialog);
        // If OK left the dialog open with a message, Cancel closes it so the triggered action can
        // return.
        if (!closed)
            clickButton(dialog, QStringLiteral("Command2"));
    });
    master.mainToolbar()->button(QStringLiteral("pwd"))->trigger();
    QCOMPARE(currentAsked, !before.isEmpty());
    QCOMPARE(shown, message);
    // The dialog closes exactly in the rows that expect no message.
    QCOMPARE(closed, message.isEmpty());

    QCOMPARE(applicationPasswordSet(), !after.isEmpty());
    if (!after.isEmpty())
        QCOMPARE(checkApplicationPassword(after), PasswordCheck::Match);
    if (ok && message.isEmpty()) {
        QCOMPARE(readSetting(kLegacyKey), QString());
        // After an accepted change, the master's state holds the same digest that was stored; in
        // every other row it stays empty.
        QCOMPARE(master.state().sOutput, readSetting(kDigestKey));
    } else {
        QCOMPARE(master.state().sOutput, QString());
    }
}

void tst_Password::aboutBox()
{
    // The Master is only the owner of the toolbar whose entry opens the box.
    Master master;
    QString title;
    QString info;
    QTimer::singleShot(0, this, [&] {
        QTRY_VERIFY(activeDialog<AboutBox>("whelp"));
        auto *box = activeDialog<AboutBox>("whelp");
        title = box->windowTitle();
        info = box->findChild<QLabel *>(QStringLiteral("info"))->text();
        // The logo label must carry an image.
        QVERIFY(!box->findChild<QLabel *>(QStringLiteral("logo"))->pixmap().isNull());
        box->findChild<QPushButton *>(QStringLiteral("Command1"))->click();
    });
    master.mainToolbar()->entry(QStringLiteral("about"))->trigger();
    QCOMPARE(title, QStringLiteral("About..."));
    QVERIFY(info.startsWith(QStringLiteral("Created and Programmed by:\n")));
    QVERIFY(info.contains(QStringLiteral("\n\nInternet:\n")));
    QVERIFY(info.endsWith(QStringLiteral("\n\nLicence:\nGNU General Public License, version 3 or later "
                                         "(GPL-3.0-or-later), without any warranty")));
}

QTEST_MAIN(tst_Password)
#include "tst_password.moc"
