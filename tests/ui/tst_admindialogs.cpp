/*
 * Drives three admin dialogs on their own, without a main window: the two-button output question,
 * the clock dialog that follows or overrides the system time, and the read-only text window. Each
 * test builds the dialog, finds its widgets by object name and works them as an operator would.
 * output::ask runs a modal loop and returns only once the dialog is closed, so the output test
 * answers from a zero-delay timer that fires inside that loop.
 */
#include "admin/OutputChoice.h"
#include "admin/ui/ShowTxt.h"
#include "admin/ui/output.h"
#include "admin/ui/sClock.h"
#include "support/AppState.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTimer>
#include <QtTest>

using namespace ksbcc;

class tst_AdminDialogs : public QObject
{
    Q_OBJECT
private slots:
    void outputAnswers_data();
    void outputAnswers();
    void clockFollowsSystemTime();
    void clockSendsPickedMoment();
    void textWindowIsPlainAndReadOnly();
};

// Each row names the button to press by object name and gives the answer that ask() should return.
// An empty name closes the dialog instead, which must give an empty answer.
void tst_AdminDialogs::outputAnswers_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("expected");
    QTest::newRow("left button") << QStringLiteral("bon") << QStringLiteral("1");
    QTest::newRow("right button") << QStringLiteral("off") << QStringLiteral("0");
    QTest::newRow("closed") << QString() << QString();
}

void tst_AdminDialogs::outputAnswers()
{
    QFETCH(QString, button);
    QFETCH(QString, expected);
    AppState state;
    state.sOutput = QStringLiteral("stale"); // a new dialog starts from ""
    const OutputChoice choice{QStringLiteral("Title"), QStringLiteral("On"), QStringLiteral("Off"),
                              QStringLiteral("Switch output <b>Siren</b> ?")};
    bool checked = false;
    // A QVERIFY or QCOMPARE that fails inside this lambda returns only from the lambda. `checked`
    // is set as its last step, so the check after ask() catches a run that stopped early.
    QTimer::singleShot(0, this, [&] {
        auto *dialog = qobject_cast<output *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Title"));
        auto *msg = dialog->findChild<QLabel *>(QStringLiteral("msg"));
        QCOMPARE(msg->textFormat(), Qt::PlainText);
        QCOMPARE(dialog->findChild<QPushButton *>(QStringLiteral("bon"))->text(), QStringLiteral("On"));
        QCOMPARE(dialog->findChild<QPushButton *>(QStringLiteral("off"))->text(), QStringLiteral("Off"));
        // The stale value set above is already gone while the dialog is open.
        QCOMPARE(state.sOutput, QString());
        if (button.isEmpty())
            dialog->close();
        else
            QTest::mouseClick(dialog->findChild<QPushButton *>(button), Qt::LeftButton);
        checked = true;
    });
    // ask() returns the answer and also leaves it in state.sOutput. For example, the "right
    // button" row clicks "off", and both the return value and sOutput are "0".
    QCOMPARE(output::ask(state, choice, nullptr), expected);
    QVERIFY(checked);
    QCOMPARE(state.sOutput, expected);
}

namespace {

// The system time as the picker shows it: whole seconds.
QDateTime wholeSecondsNow()
{
    const QDateTime now = QDateTime::currentDateTime();
    // Drops the milliseconds so the lower bound compares fairly with the picker, which shows whole
    // seconds. For example, 10:15:30.750 becomes 10:15:30.000, which is not later than a picker
    // showing 10:15:30.
    return now.addMSecs(-now.time().msec());
}

} // namespace

void tst_AdminDialogs::clockFollowsSystemTime()
{
    // The picker shows a moment between the system times read before and after, however long
    // a loaded machine took in between.
    const QDateTime beforeOpen = wholeSecondsNow();
    sClock dialog({});
    dialog.show();
    auto *picker = dialog.findChild<QDateTimeEdit *>(QStringLiteral("xD"));
    auto *useSystem = dialog.findChild<QCheckBox *>(QStringLiteral("mClock"));
    auto *timer = dialog.findChild<QTimer *>(QStringLiteral("Timer1"));
    QVERIFY(picker && useSystem && timer);
    QCOMPARE(picker->displayFormat(), QStringLiteral("yyyy - MMM - dd     ( HH:mm:ss )"));
    QVERIFY(useSystem->isChecked());
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), 1000);
    QVERIFY(picker->dateTime() >= beforeOpen && picker->dateTime() <= QDateTime::currentDateTime());

    // It keeps following: a second later the picker has moved on.
    const QDateTime first = picker->dateTime();
    // With a one-second timer, a change is due within about a second. The long timeout only allows
    // for a slow machine.
    QTRY_VERIFY_WITH_TIMEOUT(picker->dateTime() > first, 15000);

    // Unchecked, the operator's choice stays put.
    useSystem->click();
    QVERIFY(!timer->isActive());
    const QDateTime chosen(QDate(2025, 12, 31), QTime(23, 59, 58));
    picker->setDateTime(chosen);
    // 1200 ms is more than one 1000 ms tick, so a timer still running would have overwritten
    // `chosen` by now.
    QTest::qWait(1200);
    QCOMPARE(picker->dateTime(), chosen);

    // Checked again: back to the system clock at once.
    const QDateTime beforeCheck = wholeSecondsNow();
    useSystem->click();
    QVERIFY(timer->isActive());
    QVERIFY(picker->dateTime() >= beforeCheck && picker->dateTime() <= QDateTime::currentDateTime());
}

void tst_AdminDialogs::clockSendsPickedMoment()
{
    QStringList sent;
    QDateTime sentWhen;
    // The callback records each URL it is called with and the moment sent, so the test can check
    // that it ran exactly once and for which server.
    sClock dialog([&](const QString &url, const QDateTime &when) {
        sent << url;
        sentWhen = when;
    });
    dialog.show();
    dialog.setCommandUrl(QStringLiteral("http://a/$openlogin/u/p/kws_sorbelin$settime="));
    // The second URL replaces the first. Only server b may receive the command.
    dialog.setCommandUrl(QStringLiteral("http://b/$openlogin/u/p/kws_sorbelin$settime="));
    // mClock starts checked, as clockFollowsSystemTime shows. Unchecking it stops the system time
    // from overwriting the moment set next.
    dialog.findChild<QCheckBox *>(QStringLiteral("mClock"))->click();
    dialog.findChild<QDateTimeEdit *>(QStringLiteral("xD"))->setDateTime(QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9)));
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("SetClock")), Qt::LeftButton);
    // The last clock command's server gets it, once, and the dialog is done.
    QCOMPARE(sent, QStringList{QStringLiteral("http://b/$openlogin/u/p/kws_sorbelin$settime=")});
    QCOMPARE(sentWhen, QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9)));
    // Sending also closes the dialog.
    QVERIFY(!dialog.isVisible());
}

void tst_AdminDialogs::textWindowIsPlainAndReadOnly()
{
    ShowTxt window;
    window.setWindowTitle(QStringLiteral("Start-up log"));
    // CR LF line ends plus markup: the window must split the lines and show the markup as text.
    window.setText(QStringLiteral("line one\r\n<b>line two</b>\r\nline three"));
    window.show();
    auto *txt = window.findChild<QPlainTextEdit *>(QStringLiteral("Txt"));
    QVERIFY(txt);
    QVERIFY(txt->isReadOnly());
    // Three lines give three blocks. The middle one keeps its tags as literal text.
    QCOMPARE(txt->document()->blockCount(), 3);
    QCOMPARE(txt->document()->findBlockByNumber(1).text(), QStringLiteral("<b>line two</b>"));
    QVERIFY(txt->verticalScrollBar()->isVisible());
    // Typing changes nothing.
    txt->setFocus();
    QTest::keyClicks(txt, QStringLiteral("xyz"));
    // text() gives the content with plain LF line ends. The three typed characters are not in it.
    QCOMPARE(window.text(), QStringLiteral("line one\n<b>line two</b>\nline three"));
}

QTEST_MAIN(tst_AdminDialogs)
#include "tst_admindialogs.moc"
