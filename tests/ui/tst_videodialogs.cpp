/*
 * Drives the Quality and ClockTimer dialogs through their child widgets, found by object name, and
 * checks what they show and hand back. Quality is built from the last token and may then be
 * preselected with a cell's token. Its entry, width and height fields, quality slider and buttons
 * decide the token it returns, so entry() and token() are read only after those choices and a
 * click. As the rows show, a token such as "0176x0144060" carries width 176, height 144 and
 * quality 60. ClockTimer::askInterval runs a modal dialog, so each test queues a zero-delay single
 * shot that works the dialog from inside that modal loop.
 */
#include "video/QualityPresets.h"
#include "video/ui/ClockTimer.h"
#include "video/ui/Quality.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QtTest>

using namespace ksbcc;

class tst_VideoDialogs : public QObject
{
    Q_OBJECT
private slots:
    void qualityLoadsCurrentValues_data();
    void qualityLoadsCurrentValues();
    void qualityPresetStaysChosen_data();
    void qualityPresetStaysChosen();
    void qualityEditsSelectCustom();
    void qualityAutomaticHasNoSize();
    void qualityPreselect();
    void qualityAutoButton();
    void qualityOkOnAutoEntry();
    void qualityRefusesWhatNoServerServes_data();
    void qualityRefusesWhatNoServerServes();
    void clockTimerExchange_data();
    void clockTimerExchange();
    void clockTimerCancelKeepsInterval();
    void clockTimerTexts();
};

// Each helper returns null when no child of that type and name exists; Qt's findChild searches all
// descendants.
static QComboBox *options(Quality &d) { return d.findChild<QComboBox *>("PreOptions"); }
static QLineEdit *edit(Quality &d, const char *name) { return d.findChild<QLineEdit *>(name); }
static QSlider *slider(QWidget &d, const char *name) { return d.findChild<QSlider *>(name); }
static QPushButton *button(QWidget &d, const char *name) { return d.findChild<QPushButton *>(name); }

void tst_VideoDialogs::qualityLoadsCurrentValues_data()
{
    QTest::addColumn<QString>("lastToken");
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("height");
    QTest::addColumn<int>("quality");
    // Only a well-formed token fills the fields, e.g. "0176x0144060" gives 176, 144 and 60. Every
    // other row falls back to 320 by 200 at quality 40.
    QTest::newRow("custom") << "0176x0144060" << "176" << "144" << 60;
    // Nothing a server serves: the default format, never 0 x 0 at quality 0.
    QTest::newRow("auto") << "%AUTOFORMAT%" << "320" << "200" << 40;
    QTest::newRow("empty") << "" << "320" << "200" << 40;
    QTest::newRow("stray text") << "1" << "320" << "200" << 40;
    QTest::newRow("no height") << "0640x0000040" << "320" << "200" << 40;
}

void tst_VideoDialogs::qualityLoadsCurrentValues()
{
    QFETCH(QString, lastToken);
    QFETCH(QString, width);
    QFETCH(QString, height);
    QFETCH(int, quality);
    Quality d(lastToken);
    // The list has 32 entries: presets first, then Custom at 30 and the automatic entry at 31.
    QCOMPARE(options(d)->count(), 32);
    QCOMPARE(options(d)->itemText(30), QStringLiteral("Custom"));
    QCOMPARE(options(d)->itemText(31), QStringLiteral("Auto Format (recommended)"));
    // Even the "custom" row, whose token fills the fields, opens on the automatic entry.
    QCOMPARE(options(d)->currentIndex(), qualityAutoEntry);
    QCOMPARE(edit(d, "xres")->text(), width);
    QCOMPARE(edit(d, "yres")->text(), height);
    QCOMPARE(slider(d, "comp")->value(), quality);
    QCOMPARE(button(d, "ok")->text(), QStringLiteral("OK"));
    QCOMPARE(button(d, "AutoSelect")->text(), QStringLiteral("Auto Format (recommended)"));
}

// The operator walks the list with the keyboard: each step is a choice of its own.
static void chooseWithKeys(Quality &d, int index)
{
    QComboBox *list = options(d);
    // Home followed by one Down per step chooses every earlier entry in turn. The shown values
    // must therefore come from the last choice only.
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Home);
    for (int i = 0; i < index; ++i)
        QTest::keyClick(list, Qt::Key_Down);
}

void tst_VideoDialogs::qualityPresetStaysChosen_data()
{
    QTest::addColumn<QString>("lastToken");
    QTest::addColumn<QString>("cellToken");
    QTest::addColumn<int>("preset");
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("height");
    QTest::addColumn<int>("quality");
    QTest::addColumn<QString>("token");
    // "automatic cell": preset 11 shows 320 by 200 at 40, and OK returns "0320x0200040". "custom
    // cell": a preselected sized token is replaced by preset 27's 640 by 480 at 60.
    QTest::newRow("automatic cell") << "%AUTOFORMAT%" << "%AUTOFORMAT%" << 11 << "320" << "200" << 40
                                    << "0320x0200040";
    QTest::newRow("largest preset") << "%AUTOFORMAT%" << "%AUTOFORMAT%" << 29 << "640" << "480" << 90
                                    << "0640x0480090";
    QTest::newRow("custom cell") << "0160x0120020" << "0176x0144033" << 27 << "640" << "480" << 60
                                 << "0640x0480060";
    QTest::newRow("values already shown") << "0320x0200040" << "0320x0200040" << 11 << "320" << "200" << 40
                                          << "0320x0200040";
}

void tst_VideoDialogs::qualityPresetStaysChosen()
{
    QFETCH(QString, lastToken);
    QFETCH(QString, cellToken);
    QFETCH(int, preset);
    QFETCH(QString, width);
    QFETCH(QString, height);
    QFETCH(int, quality);
    QFETCH(QString, token);
    Quality d(lastToken);
    d.preselect(cellToken);
    d.show();
    chooseWithKeys(d, preset);
    QCOMPARE(d.entry(), preset);
    QCOMPARE(options(d)->currentText(), qualityPresets().at(preset).text);
    QCOMPARE(edit(d, "xres")->text(), width);
    QCOMPARE(edit(d, "yres")->text(), height);
    QCOMPARE(slider(d, "comp")->value(), quality);
    // A preset, unlike the automatic entry, leaves the size editable.
    QVERIFY(edit(d, "xres")->isEnabled());
    QTest::mouseClick(button(d, "ok"), Qt::LeftButton);
    QCOMPARE(d.result(), int(QDialog::Accepted));
    // After OK the token is built from the shown fields, e.g. 640, 480 and 90 give "0640x0480090".
    QCOMPARE(d.token(), token);
}

void tst_VideoDialogs::qualityEditsSelectCustom()
{
    Quality d(QStringLiteral("0320x0200040"));
    d.show();
    d.chooseEntry(11);
    // Typing a digit changes the width, and any such edit switches the entry to Custom.
    QTest::keyClicks(edit(d, "xres"), "0");
    QCOMPARE(d.entry(), qualityCustomEntry);
    // Choosing preset 11 again restores 320 by 200 at 40. One Right step on the slider then gives
    // 41, which is why the token ends in "041" with width 320.
    d.chooseEntry(11);
    slider(d, "comp")->setFocus();
    QTest::keyClick(slider(d, "comp"), Qt::Key_Right);
    QCOMPARE(d.entry(), qualityCustomEntry);
    QTest::mouseClick(button(d, "ok"), Qt::LeftButton);
    QCOMPARE(d.token(), QStringLiteral("0320x0200041"));
}

void tst_VideoDialogs::qualityAutomaticHasNoSize()
{
    // Width and height mean nothing for the automatic format: they cannot be edited there.
    Quality d(QStringLiteral("0320x0200040"));
    d.show();
    // A sized last token still opens on the automatic entry, and there both size fields are
    // disabled.
    QCOMPARE(d.entry(), qualityAutoEntry);
    QVERIFY(!edit(d, "xres")->isEnabled());
    QVERIFY(!edit(d, "yres")->isEnabled());
    chooseWithKeys(d, qualityCustomEntry);
    QCOMPARE(d.entry(), qualityCustomEntry);
    QVERIFY(edit(d, "xres")->isEnabled());
    QVERIFY(edit(d, "yres")->isEnabled());
    // End lands on the last entry, which is the automatic one.
    QTest::keyClick(options(d), Qt::Key_End);
    QCOMPARE(d.entry(), qualityAutoEntry);
    QVERIFY(!edit(d, "xres")->isEnabled());

    Quality custom(QStringLiteral("%AUTOFORMAT%"));
    custom.preselect(QStringLiteral("0640x0480090"));
    QVERIFY(edit(custom, "xres")->isEnabled());
    QVERIFY(edit(custom, "yres")->isEnabled());
    // Preselecting the automatic token disables the size again without any showing or keyboard
    // use.
    custom.preselect(QStringLiteral("%AUTOFORMAT%"));
    QVERIFY(!edit(custom, "yres")->isEnabled());
}

void tst_VideoDialogs::qualityPreselect()
{
    Quality custom(QStringLiteral("%AUTOFORMAT%"));
    custom.preselect(QStringLiteral("0640x0480090"));
    // A sized token picks Custom and loads its numbers into the fields and the slider.
    QCOMPARE(custom.entry(), qualityCustomEntry);
    QCOMPARE(edit(custom, "xres")->text(), QStringLiteral("640"));
    QCOMPARE(edit(custom, "yres")->text(), QStringLiteral("480"));
    QCOMPARE(slider(custom, "comp")->value(), 90);

    Quality automatic(QStringLiteral("0320x0200040"));
    automatic.preselect(QStringLiteral("%AUTOFORMAT%"));
    QCOMPARE(automatic.entry(), qualityAutoEntry);
    QTest::mouseClick(button(automatic, "ok"), Qt::LeftButton);
    // OK on the automatic entry returns the automatic token, whatever the fields hold.
    QCOMPARE(automatic.token(), QStringLiteral("%AUTOFORMAT%"));
}

void tst_VideoDialogs::qualityAutoButton()
{
    Quality d(QStringLiteral("0320x0200040"));
    // AutoSelect overrides the chosen preset 3, accepts the dialog and returns the automatic
    // token.
    d.chooseEntry(3);
    QTest::mouseClick(button(d, "AutoSelect"), Qt::LeftButton);
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QCOMPARE(d.entry(), qualityAutoEntry);
    QCOMPARE(d.token(), QStringLiteral("%AUTOFORMAT%"));
}

void tst_VideoDialogs::qualityOkOnAutoEntry()
{
    Quality d(QStringLiteral("0160x0120020"));
    // The dialog is never shown: OK on the initial automatic entry returns the automatic token
    // even though the last token had a size.
    QTest::mouseClick(button(d, "ok"), Qt::LeftButton);
    QCOMPARE(d.token(), QStringLiteral("%AUTOFORMAT%"));
}

void tst_VideoDialogs::qualityRefusesWhatNoServerServes_data()
{
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("height");
    QTest::addColumn<int>("quality");
    QTest::addColumn<QString>("why");
    // From the messages, the accepted ranges are width 16 to 1920, height 16 to 1080 and quality 1
    // to 100. An empty width is refused like width 1.
    QTest::newRow("empty width") << "" << "200" << 40 << "The width must be from 16 to 1920 pixels.";
    QTest::newRow("width 1") << "1" << "200" << 40 << "The width must be from 16 to 1920 pixels.";
    QTest::newRow("too wide") << "3200" << "200" << 40 << "The width must be from 16 to 1920 pixels.";
    QTest::newRow("height 0") << "320" << "0" << 40 << "The height must be from 16 to 1080 pixels.";
    QTest::newRow("too high") << "320" << "2000" << 40 << "The height must be from 16 to 1080 pixels.";
    QTest::newRow("quality 0") << "320" << "200" << 0 << "The quality must be from 1 to 100.";
}

void tst_VideoDialogs::qualityRefusesWhatNoServerServes()
{
    QFETCH(QString, width);
    QFETCH(QString, height);
    QFETCH(int, quality);
    QFETCH(QString, why);
    Quality d(QStringLiteral("%AUTOFORMAT%"));
    d.show();
    chooseWithKeys(d, qualityCustomEntry);
    edit(d, "xres")->setText(width);
    edit(d, "yres")->setText(height);
    slider(d, "comp")->setValue(quality);
    QTest::mouseClick(button(d, "ok"), Qt::LeftButton);
    // Still open, saying why; nothing is handed back.
    QVERIFY(d.isVisible());
    QCOMPARE(d.result(), int(QDialog::Rejected));
    QCOMPARE(d.token(), QString());
    auto *problem = d.findChild<QLabel *>("qualityProblem");
    QVERIFY(problem->isVisible());
    QCOMPARE(problem->text(), why);

    // Put right, it is taken.
    edit(d, "xres")->setText(QStringLiteral("320"));
    edit(d, "yres")->setText(QStringLiteral("240"));
    slider(d, "comp")->setValue(60);
    // The problem label hides as soon as the values are valid, before OK is pressed again.
    QVERIFY(!problem->isVisible());
    QTest::mouseClick(button(d, "ok"), Qt::LeftButton);
    QCOMPARE(d.result(), int(QDialog::Accepted));
    // The values 320, 240 and 60 give "0320x0240060".
    QCOMPARE(d.token(), QStringLiteral("0320x0240060"));
}

void tst_VideoDialogs::clockTimerExchange_data()
{
    QTest::addColumn<int>("intervalMs");
    QTest::addColumn<int>("shownFps");
    QTest::addColumn<int>("chosenFps");
    QTest::addColumn<int>("newIntervalMs");
    // Interval 150 ms shows 7 frames per second, 1000/150 rounded. Keeping 7 returns 143, 1000/7
    // rounded, not the old 150. Choosing 25 returns 40 ms.
    QTest::newRow("5x5 unchanged") << 150 << 7 << 7 << 143;
    QTest::newRow("2x2 unchanged") << 500 << 2 << 2 << 500;
    QTest::newRow("to 25") << 250 << 4 << 25 << 40;
    QTest::newRow("to 1") << 100 << 10 << 1 << 1000;
    // Out-of-range rates are held by the slider; no division by zero.
    QTest::newRow("very slow window") << 5000 << 1 << 0 << 1000;
}

void tst_VideoDialogs::clockTimerExchange()
{
    QFETCH(int, intervalMs);
    QFETCH(int, shownFps);
    QFETCH(int, chosenFps);
    QFETCH(int, newIntervalMs);
    std::optional<int> result;
    bool shown = false;
    // The single shot fires inside the modal loop that askInterval starts, so it can reach the
    // dialog as the active modal widget.
    QTimer::singleShot(0, this, [&] {
        auto *d = qobject_cast<ClockTimer *>(QApplication::activeModalWidget());
        QVERIFY(d);
        shown = true;
        QCOMPARE(d->framesPerSecond(), shownFps);
        slider(*d, "FPS")->setValue(chosenFps);
        QTest::mouseClick(button(*d, "OKTimer"), Qt::LeftButton);
    });
    result = ClockTimer::askInterval(intervalMs, nullptr);
    // Without this check, a lambda that never ran would go unnoticed.
    QVERIFY(shown);
    QCOMPARE(result, std::optional<int>(newIntervalMs));
}

void tst_VideoDialogs::clockTimerCancelKeepsInterval()
{
    // Closing the dialog without OK makes askInterval return nullopt rather than the old 250.
    QTimer::singleShot(0, this, [] {
        if (QWidget *d = QApplication::activeModalWidget())
            d->close();
    });
    QCOMPARE(ClockTimer::askInterval(250, nullptr), std::nullopt);
}

void tst_VideoDialogs::clockTimerTexts()
{
    ClockTimer d(4);
    QCOMPARE(d.windowTitle(), QStringLiteral("Window frame rate"));
    QCOMPARE(button(d, "OKTimer")->text(), QStringLiteral("OK"));
    // Slider bounds 1 to 25 are what clamp the rates in the exchange rows.
    QCOMPARE(slider(d, "FPS")->minimum(), 1);
    QCOMPARE(slider(d, "FPS")->maximum(), 25);
    QCOMPARE(slider(d, "FPS")->pageStep(), 5);
}

// QTEST_MAIN needs the moc output included below, because the test class with Q_OBJECT is declared
// in this source file.
QTEST_MAIN(tst_VideoDialogs)
#include "tst_videodialogs.moc"
