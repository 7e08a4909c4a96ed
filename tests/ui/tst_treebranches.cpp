// Branches hung into the shown tree as servers answer a refresh: they open as their flags say,
// a batch of them under one layout of the view instead of one per server.
#include "servers/ServerList.h"
#include "servers/ServerTreeModel.h"
#include "servers/ui/ServerTreeView.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

using namespace ksbcc;

namespace {

// Counts the view's full layouts of every open row.
class CountingView : public ServerTreeView
{
public:
    using ServerTreeView::ServerTreeView;
    int layouts = 0;

    void doItemsLayout() override
    {
        ++layouts;
        ServerTreeView::doItemsLayout();
    }
};

QString serverKey(int i)
{
    return QStringLiteral("SRV") + QString::number(1000 + i);
}

// What an answer adds below a server: an open camera group, a folded settings group.
QList<ServerTreeModel::NewNode> branch(int i)
{
    const QString k = serverKey(i);
    const QString gca = QStringLiteral("GCA") + k;
    const QString set = QStringLiteral("SET") + k;
    return {
        {k, gca, QStringLiteral("Cameras"), {}, true},
        {gca, QStringLiteral("CAM1") + k, QStringLiteral("Gate"), {}, false},
        {gca, QStringLiteral("CAM2") + k, QStringLiteral("Yard"), {}, false},
        {k, set, QStringLiteral("Settings"), {}, false},
        {set, QStringLiteral("SET_REBOOT") + k, QStringLiteral("Reboot"), {}, false},
    };
}

// Keys below open nodes, as the model's flags have them.
QStringList openRowsByFlags(const ServerTreeModel &model, const QString &parent = QString())
{
    QStringList out;
    for (const QString &key : model.childKeys(parent)) {
        out << key;
        if (model.expanded(key))
            out << openRowsByFlags(model, key);
    }
    return out;
}

// Keys of the rows the view has laid out, top to bottom.
QStringList laidOutRows(const ServerTreeView &view)
{
    QStringList out;
    for (QModelIndex idx = view.model()->index(0, 0); idx.isValid(); idx = view.indexBelow(idx))
        out << view.keyAt(idx);
    return out;
}

} // namespace

class TestTreeBranches : public QObject
{
    Q_OBJECT

private slots:
    void branchesOpenWithoutLayingOutTheTree_data()
    {
        QTest::addColumn<QList<int>>("order");
        QTest::addColumn<bool>("rootOpen");
        QTest::newRow("list order") << QList<int>{0, 1, 2, 3, 4, 5} << true;
        QTest::newRow("any order") << QList<int>{4, 0, 5, 2, 1, 3} << true;
        QTest::newRow("servers folded away") << QList<int>{3, 0, 5} << false;
    }
    void branchesOpenWithoutLayingOutTheTree()
    {
        QFETCH(QList<int>, order);
        QFETCH(bool, rootOpen);
        ServerTreeModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        CountingView view(&model);
        view.resize(300, 900);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QStringList fields;
        for (int i = 0; i < 6; ++i)
            fields << serverKey(i).mid(3);
        buildServerTree(model, fields);
        model.setExpanded(kRootKey, rootOpen);
        QTRY_COMPARE(laidOutRows(view), openRowsByFlags(model));
        QSignalSpy flagChanges(&model, &ServerTreeModel::expandedChanged);
        const int layoutsBefore = view.layouts;

        // One batch, as the refresh hangs the answers of one turn.
        for (const int i : order) {
            QCOMPARE(model.addNodes(branch(i)), 5);
            view.viewport()->repaint();
        }
        const auto serversOpen = [&] {
            return std::all_of(order.cbegin(), order.cend(),
                               [&](int i) { return view.isExpanded(model.indexForKey(serverKey(i))); });
        };
        QTRY_VERIFY(serversOpen());
        QTRY_COMPARE(view.layouts, layoutsBefore + 1);
        QCoreApplication::processEvents();
        QCOMPARE(view.layouts, layoutsBefore + 1);
        QCOMPARE(laidOutRows(view), openRowsByFlags(model));
        QCOMPARE(flagChanges.count(), 0);
        for (const int i : order) {
            QCOMPARE(view.isExpanded(model.indexForKey(serverKey(i))), true);
            QCOMPARE(view.isExpanded(model.indexForKey(QStringLiteral("GCA") + serverKey(i))), true);
            QCOMPARE(view.isExpanded(model.indexForKey(QStringLiteral("SET") + serverKey(i))), false);
        }

        // The operator folds and opens a server: the view follows the flag and back.
        const QModelIndex first = model.indexForKey(serverKey(order.first()));
        view.collapse(first);
        QCOMPARE(model.expanded(serverKey(order.first())), false);
        view.expand(first);
        QCOMPARE(model.expanded(serverKey(order.first())), true);
        QCOMPARE(laidOutRows(view), openRowsByFlags(model));
    }
};

QTEST_MAIN(TestTreeBranches)
#include "tst_treebranches.moc"
