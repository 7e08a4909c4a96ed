#include "../OwnSettings.h"
#include "app/AboutBox.h"
#include "app/AppLogin.h"
#include "app/MainToolbar.h"
#include "app/Master.h"
#include "app/NewPassword.h"
#include "protocol/Encodings.h"
#include "support/AppState.h"
#include "support/Settings.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QtTest>

using namespace ksbcc;

namespace {

template <typename T>
T *activeDialog(const char *name)
{
    auto *w = qobject_cast<T *>(QApplication::activeModalWidget());
    return w && w->objectName() == QLatin1String(name) ? w : nullptr;
}

} // namespace

class tst_Password : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void noStoredPasswordNoPrompt();
    void promptAcceptsOnlyExactText_data();
    void promptAcceptsOnlyExactText();
    void exitOrCloseEndsStart_data();
    void exitOrCloseEndsStart();
    void newPasswordStoredAfterOk_data();
    void newPasswordStoredAfterOk();
    void aboutBox();

private:
    QTemporaryDir m_dir;
};

void tst_Password::initTestCase()
{
    useOwnSettings(m_dir);
    qputenv("KSBCC_HOME", QFile::encodeName(m_dir.path()));
}

void tst_Password::noStoredPasswordNoPrompt()
{
    AppState state;
    QVERIFY(runPasswordCheck(state, QString()));
    QCOMPARE(state.applicationPassword, QString());
    QVERIFY(!QApplication::activeModalWidget());
}

void tst_Password::promptAcceptsOnlyExactText_data()
{
    QTest::addColumn<bool>("useEnter");
    QTest::newRow("Ok button") << false;
    QTest::newRow("Enter key") << true;
}

void tst_Password::promptAcceptsOnlyExactText()
{
    QFETCH(bool, useEnter);
    AppState state;
    bool wrongKeptOpen = false;
    QString keptText;
    QString caption;
    int echoChar = 0;
    QTimer::singleShot(0, this, [&] {
        QTRY_VERIFY(activeDialog<AppLogin>("AppLogin"));
        auto *login = activeDialog<AppLogin>("AppLogin");
        caption = login->findChild<QLabel *>(QStringLiteral("LabelCaption"))->text();
        auto *edit = login->findChild<QLineEdit *>(QStringLiteral("password"));
        echoChar = edit->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, edit);
        auto submit = [&] {
            if (useEnter)
                QTest::keyClick(edit, Qt::Key_Return);
            else
                login->findChild<QPushButton *>(QStringLiteral("eButton"))->click();
        };
        // The last wrong entry is not empty, so a cleared field cannot pass for one kept as typed.
        for (const QString &wrong : {QString(), QStringLiteral("Secret word"), QStringLiteral("secret")}) {
            edit->setText(wrong);
            submit();
        }
        wrongKeptOpen = login->isVisible();
        keptText = edit->text();
        edit->setText(QStringLiteral("secret word"));
        submit();
    });
    QVERIFY(runPasswordCheck(state, Base64Encode(QStringLiteral("secret word"))));
    QVERIFY(wrongKeptOpen);
    QCOMPARE(keptText, QStringLiteral("secret"));
    QCOMPARE(caption, QStringLiteral("Enter password:"));
    QCOMPARE(echoChar, int('*'));
    QCOMPARE(state.applicationPassword, QStringLiteral("secret word"));
}

void tst_Password::exitOrCloseEndsStart_data()
{
    QTest::addColumn<int>("how");
    QTest::newRow("Exit button") << 0;
    QTest::newRow("window closed") << 1;
    QTest::newRow("Escape") << 2;
}

void tst_Password::exitOrCloseEndsStart()
{
    QFETCH(int, how);
    AppState state;
    QTimer::singleShot(0, this, [&] {
        QTRY_VERIFY(activeDialog<AppLogin>("AppLogin"));
        auto *login = activeDialog<AppLogin>("AppLogin");
        if (how == 0)
            login->findChild<QPushButton *>(QStringLiteral("qButton"))->click();
        else if (how == 1)
            login->close();
        else
            QTest::keyClick(login, Qt::Key_Escape);
    });
    QVERIFY(!runPasswordCheck(state, Base64Encode(QStringLiteral("pw"))));
}

void tst_Password::newPasswordStoredAfterOk_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("stored");
    QTest::newRow("OK stores base64") << QStringLiteral("n\u00e9w pass") << true << QStringLiteral("bul3IHBhc3M=");
    QTest::newRow("OK with empty removes protection") << QString() << true << QString();
    QTest::newRow("Cancel keeps old") << QStringLiteral("other") << false << QStringLiteral("b2xk");
}

void tst_Password::newPasswordStoredAfterOk()
{
    QFETCH(QString, typed);
    QFETCH(bool, ok);
    QFETCH(QString, stored);
    QVERIFY(writeSetting(QStringLiteral("AP"), QStringLiteral("b2xk")));
    Master master;
    QTimer::singleShot(0, this, [&] {
        QTRY_VERIFY(activeDialog<NewPassword>("NewPassword"));
        auto *dialog = activeDialog<NewPassword>("NewPassword");
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Kelvarok Sorbelin Control Center"));
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("xTxt"))->text(), QStringLiteral("New Password:"));
        auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("Text1"));
        QCOMPARE(edit->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, edit), int('+'));
        edit->setText(typed);
        dialog->findChild<QPushButton *>(ok ? QStringLiteral("Command1") : QStringLiteral("Command2"))->click();
    });
    master.mainToolbar()->button(QStringLiteral("pwd"))->trigger();
    QCOMPARE(readSetting(QStringLiteral("AP")), stored);
    if (ok)
        QCOMPARE(master.state().sOutput, stored);
    // The running program keeps the password it started with.
    QCOMPARE(master.state().applicationPassword, QString());
}

void tst_Password::aboutBox()
{
    Master master;
    QString title;
    QString info;
    QTimer::singleShot(0, this, [&] {
        QTRY_VERIFY(activeDialog<AboutBox>("whelp"));
        auto *box = activeDialog<AboutBox>("whelp");
        title = box->windowTitle();
        info = box->findChild<QLabel *>(QStringLiteral("info"))->text();
        QVERIFY(!box->findChild<QLabel *>(QStringLiteral("logo"))->pixmap().isNull());
        box->findChild<QPushButton *>(QStringLiteral("Command1"))->click();
    });
    master.mainToolbar()->entry(QStringLiteral("about"))->trigger();
    QCOMPARE(title, QStringLiteral("About..."));
    QVERIFY(info.startsWith(QStringLiteral("Created and Programmed by:\n")));
    QVERIFY(info.contains(QStringLiteral("\n\nInternet:\n")));
}

QTEST_MAIN(tst_Password)
#include "tst_password.moc"
