#include "support/StartSequence.h"

#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

using namespace ksbcc;

class tst_StartSequence : public QObject
{
    Q_OBJECT
private slots:
    void runsInOrderOnce();
    void waitsForAsyncStep();
};

void tst_StartSequence::runsInOrderOnce()
{
    StartSequence seq;
    QStringList ran;
    seq.addStep(StartSequence::LoadSessionOrder, QStringLiteral("session"), [&] { ran << QStringLiteral("session"); });
    seq.addStep(StartSequence::LoadServersOrder, QStringLiteral("servers"), [&] { ran << QStringLiteral("servers"); });
    seq.addStep(StartSequence::LoadSessionOrder, QStringLiteral("session2"), [&] { ran << QStringLiteral("session2"); });
    seq.addStep(StartSequence::RefreshServersOrder, QStringLiteral("refresh"), [&] { ran << QStringLiteral("refresh"); });
    QCOMPARE(seq.stepNames(), (QStringList {QStringLiteral("servers"), QStringLiteral("refresh"),
                                            QStringLiteral("session"), QStringLiteral("session2")}));
    QSignalSpy finished(&seq, &StartSequence::finished);
    seq.run();
    seq.run();
    QCOMPARE(ran, seq.stepNames());
    QCOMPARE(finished.count(), 1);
    QVERIFY(seq.isFinished());
}

void tst_StartSequence::waitsForAsyncStep()
{
    StartSequence seq;
    QStringList ran;
    StartSequence::Done pending;
    seq.addAsyncStep(StartSequence::RefreshServersOrder, QStringLiteral("refresh"), [&](StartSequence::Done done) {
        ran << QStringLiteral("refresh");
        pending = done;
    });
    seq.addStep(StartSequence::LoadSessionOrder, QStringLiteral("session"), [&] { ran << QStringLiteral("session"); });
    seq.run();
    QCOMPARE(ran, QStringList {QStringLiteral("refresh")});
    QVERIFY(!seq.isFinished());
    pending();
    pending(); // a second call is ignored
    QCOMPARE(ran, (QStringList {QStringLiteral("refresh"), QStringLiteral("session")}));
    QVERIFY(seq.isFinished());
}

QTEST_GUILESS_MAIN(tst_StartSequence)
#include "tst_startsequence.moc"
