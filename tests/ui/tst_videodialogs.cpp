#include "video/QualityPresets.h"
#include "video/ui/ClockTimer.h"
#include "video/ui/Quality.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QtTest>

using namespace ksbcc;

class tst_VideoDialogs : public QObject
{
    Q_OBJECT
private slots:
    void qualityLoadsLastToken_data();
    void qualityLoadsLastToken();
    void qualityPresetThenOk();
    void qualityPresetEqualToFieldsStays();
    void qualityEditsSelectCustom();
    void qualityPreselect();
    void qualityAutoButton();
    void qualityOkOnAutoEntry();
    void qualityNonNumericWidth();
    void clockTimerExchange_data();
    void clockTimerExchange();
    void clockTimerCancelKeepsInterval();
    void clockTimerTexts();
};

static QComboBox *options(Quality &d) { return d.findChild<QComboBox *>("PreOptions"); }
static QLineEdit *edit(Quality &d, const char *name) { return d.findChild<QLineEdit *>(name); }
static QSlider *slider(QWidget &d, const char *name) { return d.findChild<QSlider *>(name); }
static QPushButton *button(QWidget &d, const char *name) { return d.findChild<QPushButton *>(name); }

void tst_VideoDialogs::qualityLoadsLastToken_data()
{
    QTest::addColumn<QString>("lastToken");
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("height");
    QTest::addColumn<int>("quality");
    QTest::newRow("custom") << "0320x0200040" << "320" << "200" << 40;
    QTest::newRow("auto") << "%AUTOFORMAT%" << "0" << "0" << 0;
    QTest::newRow("empty") << "" << "0" << "0" << 0;
}

void tst_VideoDialogs::qualityLoadsLastToken()
{
    QFETCH(QString, lastToken);
    QFETCH(QString, width);
    QFETCH(QString, height);
    QFETCH(int, quality);
    Quality d(lastToken);
    QCOMPARE(options(d)->count(), 32);
    QCOMPARE(options(d)->itemText(30), QStringLiteral("Custom"));
    QCOMPARE(options(d)->itemText(31), QStringLiteral("Auto Format (recommended)"));
    QCOMPARE(options(d)->currentIndex(), qualityAutoEntry);
    QCOMPARE(edit(d, "xres")->text(), width);
    QCOMPARE(edit(d, "yres")->text(), height);
    QCOMPARE(slider(d, "comp")->value(), quality);
    QCOMPARE(button(d, "ok")->text(), QStringLiteral("OK"));
    QCOMPARE(button(d, "AutoSelect")->text(), QStringLiteral("Auto Format (recommended)"));
}

void tst_VideoDialogs::qualityPresetThenOk()
{
    Quality d(QStringLiteral("%AUTOFORMAT%"));
    // "320x200 (60% compression)" through the list, as the user picks it.
    options(d)->setCurrentIndex(11);
    emit options(d)->activated(11);
    QCOMPARE(edit(d, "xres")->text(), QStringLiteral("320"));
    QCOMPARE(edit(d, "yres")->text(), QStringLiteral("200"));
    QCOMPARE(slider(d, "comp")->value(), 40);
    QCOMPARE(options(d)->currentIndex(), qualityCustomEntry);
    QTest::mouseClick(button(d, "ok"), Qt::LeftButton);
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QCOMPARE(d.token(), QStringLiteral("0320x0200040"));

    Quality big(QStringLiteral("%AUTOFORMAT%"));
    big.chooseEntry(29);
    QTest::mouseClick(button(big, "ok"), Qt::LeftButton);
    QCOMPARE(big.token(), QStringLiteral("0640x0480090"));
}

void tst_VideoDialogs::qualityPresetEqualToFieldsStays()
{
    // Nothing changes when the preset holds the values already shown, so the entry stays.
    Quality d(QStringLiteral("0320x0200040"));
    d.chooseEntry(11);
    QCOMPARE(d.entry(), 11);
    QTest::mouseClick(button(d, "ok"), Qt::LeftButton);
    QCOMPARE(d.token(), QStringLiteral("0320x0200040"));
}

void tst_VideoDialogs::qualityEditsSelectCustom()
{
    Quality d(QStringLiteral("0320x0200040"));
    QTest::keyClicks(edit(d, "xres"), "0");
    QCOMPARE(d.entry(), qualityCustomEntry);
    d.chooseEntry(qualityAutoEntry);
    slider(d, "comp")->setValue(77);
    QCOMPARE(d.entry(), qualityCustomEntry);
    QTest::mouseClick(button(d, "ok"), Qt::LeftButton);
    QCOMPARE(d.token(), QStringLiteral("3200x0200077"));
}

void tst_VideoDialogs::qualityPreselect()
{
    Quality custom(QStringLiteral("%AUTOFORMAT%"));
    custom.preselect(QStringLiteral("0640x0480090"));
    QCOMPARE(custom.entry(), qualityCustomEntry);
    QCOMPARE(edit(custom, "xres")->text(), QStringLiteral("640"));
    QCOMPARE(edit(custom, "yres")->text(), QStringLiteral("480"));
    QCOMPARE(slider(custom, "comp")->value(), 90);

    Quality automatic(QStringLiteral("0320x0200040"));
    automatic.preselect(QStringLiteral("%AUTOFORMAT%"));
    QCOMPARE(automatic.entry(), qualityAutoEntry);
    QTest::mouseClick(button(automatic, "ok"), Qt::LeftButton);
    QCOMPARE(automatic.token(), QStringLiteral("%AUTOFORMAT%"));
}

void tst_VideoDialogs::qualityAutoButton()
{
    Quality d(QStringLiteral("0320x0200040"));
    d.chooseEntry(3);
    QTest::mouseClick(button(d, "AutoSelect"), Qt::LeftButton);
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QCOMPARE(d.entry(), qualityAutoEntry);
    QCOMPARE(d.token(), QStringLiteral("%AUTOFORMAT%"));
}

void tst_VideoDialogs::qualityOkOnAutoEntry()
{
    Quality d(QStringLiteral("0160x0120020"));
    QTest::mouseClick(button(d, "ok"), Qt::LeftButton);
    QCOMPARE(d.token(), QStringLiteral("%AUTOFORMAT%"));
}

void tst_VideoDialogs::qualityNonNumericWidth()
{
    Quality d(QStringLiteral("0320x0200040"));
    edit(d, "xres")->clear();
    QTest::mouseClick(button(d, "ok"), Qt::LeftButton);
    QCOMPARE(d.token(), QStringLiteral("0000x0200040"));
}

void tst_VideoDialogs::clockTimerExchange_data()
{
    QTest::addColumn<int>("intervalMs");
    QTest::addColumn<int>("shownFps");
    QTest::addColumn<int>("chosenFps");
    QTest::addColumn<int>("newIntervalMs");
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
    QTimer::singleShot(0, this, [&] {
        auto *d = qobject_cast<ClockTimer *>(QApplication::activeModalWidget());
        QVERIFY(d);
        shown = true;
        QCOMPARE(d->framesPerSecond(), shownFps);
        slider(*d, "FPS")->setValue(chosenFps);
        QTest::mouseClick(button(*d, "OKTimer"), Qt::LeftButton);
    });
    result = ClockTimer::askInterval(intervalMs, nullptr);
    QVERIFY(shown);
    QCOMPARE(result, std::optional<int>(newIntervalMs));
}

void tst_VideoDialogs::clockTimerCancelKeepsInterval()
{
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
    QCOMPARE(slider(d, "FPS")->minimum(), 1);
    QCOMPARE(slider(d, "FPS")->maximum(), 25);
    QCOMPARE(slider(d, "FPS")->pageStep(), 5);
}

QTEST_MAIN(tst_VideoDialogs)
#include "tst_videodialogs.moc"
