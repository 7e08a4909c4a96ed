// The one timer behind the HTTP replies' time-outs: deadlines come in order of time, and what
// a reply does from its handler (delete others or itself, set again, wait in a local loop, drop
// the schedule) neither loses nor repeats a deadline.
#include "protocol/DeadlineSchedule.h"

#include <QTest>

#include <functional>
#include <memory>
#include <vector>

using namespace ksbcc;

namespace {

class Owner : public DeadlineOwner
{
public:
    Owner(int id, std::shared_ptr<DeadlineSchedule> schedule, QList<int> &log)
        : id(id), schedule(std::move(schedule)), log(log)
    {
    }
    ~Owner() override { schedule->clear(this); }

    void deadlineReached() override
    {
        log.append(id);
        if (onReached)
            onReached();
    }
    // Due this many ms from now; negative: already due when the timer first fires.
    void setIn(qint64 ms) { schedule->set(this, schedule->now() + ms); }

    int id;
    std::shared_ptr<DeadlineSchedule> schedule;
    QList<int> &log;
    std::function<void()> onReached;
};

} // namespace

class tst_DeadlineSchedule : public QObject
{
    Q_OBJECT

private slots:
    void reachedInOrderOfTime_data()
    {
        QTest::addColumn<QList<int>>("offsets"); // owner i is due at now + offsets[i]
        QTest::addColumn<QList<int>>("order");
        QTest::newRow("set in order") << QList<int>{-30, -20, -10} << QList<int>{0, 1, 2};
        QTest::newRow("set in reverse") << QList<int>{-10, -20, -30} << QList<int>{2, 1, 0};
        QTest::newRow("equal times in order of setting") << QList<int>{-5, -5, -5, -9} << QList<int>{3, 0, 1, 2};
        QTest::newRow("a later one after those due") << QList<int>{40, -1, -2} << QList<int>{2, 1, 0};
    }
    void reachedInOrderOfTime()
    {
        QFETCH(QList<int>, offsets);
        QFETCH(QList<int>, order);
        auto schedule = DeadlineSchedule::create();
        QList<int> log;
        std::vector<std::unique_ptr<Owner>> owners;
        for (int i = 0; i < offsets.size(); ++i)
            owners.push_back(std::make_unique<Owner>(i, schedule, log));
        for (int i = 0; i < offsets.size(); ++i)
            owners[i]->setIn(offsets.at(i));
        QTRY_COMPARE(log.size(), order.size());
        QCOMPARE(log, order);
    }

    void handlersChangeTheSchedule()
    {
        auto schedule = DeadlineSchedule::create();
        QList<int> log;
        auto a = std::make_unique<Owner>(1, schedule, log);
        auto b = std::make_unique<Owner>(2, schedule, log);
        auto c = std::make_unique<Owner>(3, schedule, log);
        auto d = std::make_unique<Owner>(4, schedule, log);
        Owner nested(5, schedule, log);
        Owner replaced(6, schedule, log);
        bool nestedCame = false;
        // a deletes c, due in the same turn; then waits in a local loop for one it sets now,
        // where b and d, due before that one, come first.
        a->onReached = [&] {
            c.reset();
            nested.onReached = [&] { nestedCame = true; };
            nested.setIn(0);
            (void)QTest::qWaitFor([&] { return nestedCame; }, 5000); // the log shows whether it came
        };
        // b goes on once more, later; d deletes itself.
        int bTimes = 0;
        b->onReached = [&] {
            if (++bTimes == 1)
                b->setIn(20);
        };
        d->onReached = [&] { d.reset(); };
        replaced.setIn(-50);
        a->setIn(-4);
        b->setIn(-3);
        c->setIn(-2);
        d->setIn(-1);
        replaced.setIn(30); // moved, not added
        QTRY_COMPARE(log.size(), 6);
        QCOMPARE(log, (QList<int>{1, 2, 4, 5, 2, 6}));
        QVERIFY(!schedule->isSet(a.get()));
        QTest::qWait(50);
        QCOMPARE(log.size(), 6);
    }

    void othersComeWhileAHandlerWaitsInALocalLoop_data()
    {
        QTest::addColumn<int>("laterMs"); // when the awaited owner is due, from the first one's start
        QTest::newRow("already due") << -1;
        QTest::newRow("due later") << 30;
    }
    void othersComeWhileAHandlerWaitsInALocalLoop()
    {
        // The first handler waits for another owner's deadline, set before and not touched
        // since: it must come inside the wait, not once the handler gives up.
        QFETCH(int, laterMs);
        auto schedule = DeadlineSchedule::create();
        QList<int> log;
        Owner waiting(1, schedule, log);
        Owner awaited(2, schedule, log);
        bool came = false;
        bool cameInside = false;
        awaited.onReached = [&] { came = true; };
        waiting.onReached = [&] {
            (void)QTest::qWaitFor([&] { return came; }, 10000);
            cameInside = came;
        };
        waiting.setIn(-2);
        awaited.setIn(laterMs);
        QTRY_COMPARE(log.size(), 2);
        QCOMPARE(log, (QList<int>{1, 2}));
        QVERIFY(cameInside);
    }

    void lastHolderDroppedFromAHandler()
    {
        auto schedule = DeadlineSchedule::create();
        const std::weak_ptr<DeadlineSchedule> watch = schedule;
        QList<int> log;
        std::vector<std::unique_ptr<Owner>> owners;
        for (int i = 0; i < 3; ++i)
            owners.push_back(std::make_unique<Owner>(i, schedule, log));
        schedule.reset(); // the owners hold it now, as replies outliving their client do
        owners[0]->onReached = [&] { owners.clear(); };
        for (int i = 0; i < 3; ++i)
            owners[i]->setIn(-1);
        QTRY_VERIFY(watch.expired());
        QCOMPARE(log, QList<int>{0});
    }
};

QTEST_GUILESS_MAIN(tst_DeadlineSchedule)
#include "tst_deadlineschedule.moc"
