// The course of a tour: order, wrap-around, sets that leave it, timing bounds and caption.
#include "../OwnSettings.h"
#include "support/Settings.h"
#include "video/TourPlan.h"

#include <QtTest>

using namespace ksbcc;

class tst_TourPlan : public QObject
{
    Q_OBJECT
private slots:
    void course_data();
    void course();
    void seconds_data();
    void seconds();
    void caption();
    void choicesKeptBetweenRuns();
    void damagedChoices_data();
    void damagedChoices();

private:
    QTemporaryDir m_settings;
};

// A script of moves: "a" advance, "d" drop the set shown; expected is the set shown after each
// move ("-" none), joined by blanks.
void tst_TourPlan::course_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("moves");
    QTest::addColumn<QString>("shown");

    QTest::newRow("round and round") << QStringList{"A", "B", "C"} << "a a a a a" << "A B C A B";
    QTest::newRow("one set") << QStringList{"A"} << "a a" << "A A";
    QTest::newRow("empty") << QStringList{} << "a" << "-";
    QTest::newRow("drop goes on with the next") << QStringList{"A", "B", "C"} << "a a d a a" << "A B - C A";
    QTest::newRow("drop the first") << QStringList{"A", "B", "C"} << "a d a a" << "A - B C";
    QTest::newRow("drop the last wraps") << QStringList{"A", "B", "C"} << "a a a d a" << "A B C - A";
    QTest::newRow("drop all") << QStringList{"A", "B"} << "a d a d a" << "A - B - -";
    QTest::newRow("drop before start does nothing") << QStringList{"A", "B"} << "d a" << "- A";
    QTest::newRow("a second drop does nothing") << QStringList{"A", "B", "C"} << "a a d d a" << "A B - - C";
    QTest::newRow("names that are no set names leave") << QStringList{"A", "../x", "", "a/b", "B"} << "a a a" << "A B A";
    QTest::newRow("the same set twice stays twice") << QStringList{"A", "A", "B"} << "a a a" << "A A B";
}

void tst_TourPlan::course()
{
    QFETCH(QStringList, names);
    QFETCH(QString, moves);
    QFETCH(QString, shown);
    TourPlan plan(names, 15);
    QStringList seen;
    const QStringList steps = moves.split(QLatin1Char(' '));
    for (const QString &move : steps) {
        if (move == QLatin1String("a"))
            plan.advance();
        else
            plan.dropCurrent();
        seen << (plan.current().isEmpty() ? QStringLiteral("-") : plan.current());
    }
    QCOMPARE(seen.join(QLatin1Char(' ')), shown);
}

void tst_TourPlan::seconds_data()
{
    QTest::addColumn<int>("asked");
    QTest::addColumn<int>("used");
    QTest::newRow("default") << 15 << 15;
    QTest::newRow("too short") << 0 << 3;
    QTest::newRow("negative") << -20 << 3;
    QTest::newRow("shortest") << 3 << 3;
    QTest::newRow("an hour") << 3600 << 3600;
    QTest::newRow("too long") << 100000 << 3600;
}

void tst_TourPlan::seconds()
{
    QFETCH(int, asked);
    QFETCH(int, used);
    QCOMPARE(TourPlan({QStringLiteral("A")}, asked).seconds(), used);
    QCOMPARE(TourPlan::defaultSeconds, 15);
}

void tst_TourPlan::caption()
{
    TourPlan plan({QStringLiteral("Lobby"), QStringLiteral("Gate %1")}, 15);
    plan.advance();
    QCOMPARE(tourCaption(plan), QStringLiteral("Lobby (tour 1 of 2)"));
    plan.advance();
    // A set name with a placeholder in it stays as it is.
    QCOMPARE(tourCaption(plan), QStringLiteral("Gate %1 (tour 2 of 2)"));
    plan.setPaused(true);
    QCOMPARE(tourCaption(plan), QStringLiteral("Gate %1 (tour 2 of 2, paused)"));
}

void tst_TourPlan::choicesKeptBetweenRuns()
{
    useOwnSettings(m_settings);
    // Set names are file names: commas, quotes, line breaks and brackets are theirs to have.
    const QStringList sets{QStringLiteral("Lobby"), QStringLiteral("Gate, \"North\""),
                           QStringLiteral("Night\nshift [2]"), QStringLiteral("Café ✓")};
    QVERIFY(storeTourChoices({sets, 40}));
    const TourChoices read = readTourChoices();
    QCOMPARE(read.sets, sets);
    QCOMPARE(read.seconds, 40);
}

void tst_TourPlan::damagedChoices_data()
{
    QTest::addColumn<QString>("storedSets");
    QTest::addColumn<QString>("storedSeconds");
    QTest::addColumn<QStringList>("sets");
    QTest::addColumn<int>("seconds");
    QTest::newRow("nothing stored") << QString() << QString() << QStringList() << TourPlan::defaultSeconds;
    QTest::newRow("not a list") << QStringLiteral("Lobby, Gate") << QStringLiteral("abc") << QStringList()
                                << TourPlan::defaultSeconds;
    QTest::newRow("unusable names left out")
        << QStringLiteral(R"(["Lobby", 7, "../etc", "", null, "Gate"])") << QStringLiteral("2")
        << QStringList{QStringLiteral("Lobby"), QStringLiteral("Gate")} << TourPlan::minimumSeconds;
    QTest::newRow("time out of range") << QStringLiteral("[]") << QStringLiteral("99999999") << QStringList()
                                       << TourPlan::maximumSeconds;
}

void tst_TourPlan::damagedChoices()
{
    QFETCH(QString, storedSets);
    QFETCH(QString, storedSeconds);
    QFETCH(QStringList, sets);
    QFETCH(int, seconds);
    useOwnSettings(m_settings);
    QVERIFY(writeSetting(QStringLiteral("TourSets"), storedSets));
    QVERIFY(writeSetting(QStringLiteral("TourSeconds"), storedSeconds));
    const TourChoices read = readTourChoices();
    QCOMPARE(read.sets, sets);
    QCOMPARE(read.seconds, seconds);
}

QTEST_GUILESS_MAIN(tst_TourPlan)
#include "tst_tourplan.moc"
