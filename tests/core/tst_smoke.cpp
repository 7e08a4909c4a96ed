#include <QtTest>

class tst_Smoke : public QObject
{
    Q_OBJECT
private slots:
    void builds() { QVERIFY(true); }
};

QTEST_GUILESS_MAIN(tst_Smoke)
#include "tst_smoke.moc"
