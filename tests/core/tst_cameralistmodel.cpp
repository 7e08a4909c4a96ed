// The camera list's look-ups by key after rows went in and out above and below each other, as a
// refresh lists servers in tree order while their answers come in any order.
#include "servers/CameraListModel.h"

#include <QAbstractItemModelTester>
#include <QtTest>

using namespace ksbcc;

namespace {

// One step: insert the keys at a row (row >= 0), or remove a key (row < 0, one key).
struct Step {
    int row;
    QStringList keys;
};

} // namespace

Q_DECLARE_METATYPE(QList<Step>)

class tst_CameraListModel : public QObject
{
    Q_OBJECT
private slots:
    void lookUpsFollowTheRows_data()
    {
        QTest::addColumn<QList<Step>>("steps");
        QTest::newRow("appended") << QList<Step> {{0, {"a", "b"}}, {2, {"c"}}, {3, {"d", "e"}}};
        QTest::newRow("each above the last")
            << QList<Step> {{0, {"e"}}, {0, {"d"}}, {0, {"c", "b"}}, {0, {"a"}}};
        QTest::newRow("in between") << QList<Step> {{0, {"a", "e"}}, {1, {"c"}}, {1, {"b"}}, {3, {"d"}}};
        QTest::newRow("removed above, inserted below")
            << QList<Step> {{0, {"a", "b", "c", "d"}}, {-1, {"a"}}, {3, {"e"}}, {-1, {"c"}}, {1, {"f"}}};
        QTest::newRow("repeated and listed keys left out")
            << QList<Step> {{0, {"a", "b"}}, {1, {"b", "c", "c", "", "a", "d"}}, {-1, {"b"}}, {0, {"b"}}};
        QTest::newRow("row past the end") << QList<Step> {{0, {"a"}}, {9, {"b"}}, {-1, {"a"}}, {7, {"c"}}};
    }

    // After every step each key is found at its row: its text, its tick and a removal by key all
    // reach the right row.
    void lookUpsFollowTheRows()
    {
        QFETCH(QList<Step>, steps);
        CameraListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QStringList expected;
        for (const Step &step : steps) {
            if (step.row < 0) {
                QVERIFY(model.removeCamera(step.keys.constFirst()));
                expected.removeOne(step.keys.constFirst());
            } else {
                QList<CameraListModel::NewCamera> cameras;
                QStringList added;
                for (const QString &key : step.keys) {
                    cameras.append({key, key.toUpper()});
                    if (!key.isEmpty() && !expected.contains(key) && !added.contains(key))
                        added.append(key);
                }
                QCOMPARE(model.insertCameras(step.row, cameras), int(added.size()));
                const int at = qBound(0, step.row, int(expected.size()));
                for (int i = 0; i < added.size(); ++i)
                    expected.insert(at + i, added.at(i));
            }
            QCOMPARE(model.keys(), expected);
            for (const QString &key : std::as_const(expected)) {
                QVERIFY(model.contains(key));
                QCOMPARE(model.text(key), key.toUpper());
            }
        }
        // A tick set by key shows on the key's own row, and only there.
        for (int i = 0; i < expected.size(); i += 2)
            model.setChecked(expected.at(i), true);
        for (int row = 0; row < expected.size(); ++row) {
            QCOMPARE(model.index(row).data(CameraListModel::KeyRole).toString(), expected.at(row));
            QCOMPARE(model.index(row).data(Qt::CheckStateRole).toInt(), row % 2 == 0 ? Qt::Checked : Qt::Unchecked);
        }
    }
};

QTEST_GUILESS_MAIN(tst_CameraListModel)
#include "tst_cameralistmodel.moc"
