// The find filter over the server tree: which nodes stay (matches and their ancestors), live
// updates while answers come in, and keys through the filter.
#include "../CountingTree.h"
#include "servers/ServerTreeModel.h"
#include "servers/TreeFilterModel.h"

#include <QAbstractItemModelTester>
#include <QTest>

using namespace ksbcc;

namespace {

// root
//   srvA "Harbour"  > GCA "Cameras" > "Quay gate", "Yard";  INP "Inputs" > "Gate contact"
//   srvB "Depot"    > GCB "Cameras" > "Dock"
// multi "Multiple Viewers" > "Quad"
void buildTree(ServerTreeModel &m)
{
    m.addNode(QString(), QStringLiteral("root"), QStringLiteral("Servers"));
    m.addNode(QStringLiteral("root"), QStringLiteral("srvA"), QStringLiteral("Harbour"));
    m.addNode(QStringLiteral("srvA"), QStringLiteral("GCA"), QStringLiteral("Cameras"));
    m.addNode(QStringLiteral("GCA"), QStringLiteral("camA1"), QStringLiteral("Quay gate"));
    m.addNode(QStringLiteral("GCA"), QStringLiteral("camA2"), QStringLiteral("Yard"));
    m.addNode(QStringLiteral("srvA"), QStringLiteral("INP"), QStringLiteral("Inputs"));
    m.addNode(QStringLiteral("INP"), QStringLiteral("inA1"), QStringLiteral("Gate contact"));
    m.addNode(QStringLiteral("root"), QStringLiteral("srvB"), QStringLiteral("Depot"));
    m.addNode(QStringLiteral("srvB"), QStringLiteral("GCB"), QStringLiteral("Cameras"));
    m.addNode(QStringLiteral("GCB"), QStringLiteral("camB1"), QStringLiteral("Dock"));
    m.addNode(QString(), QStringLiteral("multi"), QStringLiteral("Multiple Viewers"));
    m.addNode(QStringLiteral("multi"), QStringLiteral("quad"), QStringLiteral("Quad"));
}

// Keys shown through the filter, depth first.
QStringList shown(const QAbstractItemModel &model, const QModelIndex &parent = QModelIndex())
{
    QStringList out;
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex idx = model.index(row, 0, parent);
        out << idx.data(ServerTreeModel::KeyRole).toString() << shown(model, idx);
    }
    return out;
}

// Shown keys of nodes that may have children, depth first: what a view may open.
QStringList openable(const QAbstractItemModel &model, const QModelIndex &parent = QModelIndex())
{
    QStringList out;
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex idx = model.index(row, 0, parent);
        if (!(idx.flags() & Qt::ItemNeverHasChildren))
            out << idx.data(ServerTreeModel::KeyRole).toString();
        out << openable(model, idx);
    }
    return out;
}

// What a full search finds: every node whose text holds `text` (any case), with its ancestors,
// in the model's depth-first order.
QStringList fullSearch(const ServerTreeModel &model, const QString &text, const QModelIndex &parent = QModelIndex())
{
    QStringList out;
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex idx = model.index(row, 0, parent);
        const QStringList below = fullSearch(model, text, idx);
        if (text.trimmed().isEmpty() || !below.isEmpty()
            || idx.data().toString().contains(text.trimmed(), Qt::CaseInsensitive))
            out << idx.data(ServerTreeModel::KeyRole).toString() << below;
    }
    return out;
}

} // namespace

class TestTreeFilter : public QObject
{
    Q_OBJECT

private slots:
    void matchesAndAncestors_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QStringList>("branches"); // what a view opens to show every match; the
                                                    // other shown nodes never have children
        const QStringList all{"root", "srvA", "GCA", "camA1", "camA2", "INP", "inA1", "srvB", "GCB", "camB1",
                              "multi", "quad"};
        QTest::newRow("empty shows all") << QString() << all << QStringList{};
        QTest::newRow("blanks show all") << QStringLiteral("   ") << all << QStringList{};
        QTest::newRow("one camera") << QStringLiteral("dock") << QStringList{"root", "srvB", "GCB", "camB1"}
                                    << QStringList{"root", "srvB", "GCB"};
        QTest::newRow("across branches, any case")
            << QStringLiteral("GATE") << QStringList{"root", "srvA", "GCA", "camA1", "INP", "inA1"}
            << QStringList{"root", "srvA", "GCA", "INP"};
        QTest::newRow("a server keeps only matching children")
            << QStringLiteral("harb") << QStringList{"root", "srvA"} << QStringList{"root"};
        QTest::newRow("group nodes of every server")
            << QStringLiteral("cameras") << QStringList{"root", "srvA", "GCA", "srvB", "GCB"}
            << QStringList{"root", "srvA", "srvB"};
        QTest::newRow("a match above a match")
            << QStringLiteral("a") << QStringList{"root", "srvA", "GCA", "camA1", "camA2", "INP", "inA1", "srvB",
                                                  "GCB", "multi", "quad"}
            << QStringList{"root", "srvA", "GCA", "INP", "srvB", "multi"};
        QTest::newRow("outside the servers") << QStringLiteral("quad") << QStringList{"multi", "quad"}
                                             << QStringList{"multi"};
        QTest::newRow("trimmed") << QStringLiteral(" yard ") << QStringList{"root", "srvA", "GCA", "camA2"}
                                 << QStringList{"root", "srvA", "GCA"};
        QTest::newRow("nothing") << QStringLiteral("zebra") << QStringList{} << QStringList{};
    }

    void matchesAndAncestors()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, keys);
        QFETCH(QStringList, branches);
        ServerTreeModel model;
        buildTree(model);
        TreeFilterModel filter;
        filter.setSourceModel(&model);
        QAbstractItemModelTester tester(&filter, QAbstractItemModelTester::FailureReportingMode::QtTest);
        filter.setFilterText(text);
        QCOMPARE(shown(filter), keys);
        QCOMPARE(openable(filter), text.trimmed().isEmpty() ? keys : branches);
        // Once the tree changes the result is no longer known: any node may get children.
        if (!text.trimmed().isEmpty()) {
            model.addNode(QStringLiteral("multi"), QStringLiteral("solo"), QStringLiteral("Solo"));
            QCOMPARE(openable(filter), shown(filter));
        }
    }

    // Answers keep arriving while the operator searches: new matches appear, renamed nodes go.
    void followsTheModel()
    {
        ServerTreeModel model;
        buildTree(model);
        TreeFilterModel filter;
        filter.setSourceModel(&model);
        filter.setFilterText(QStringLiteral("dock"));
        model.addNode(QStringLiteral("GCA"), QStringLiteral("camA3"), QStringLiteral("Dockside"));
        QCOMPARE(shown(filter), (QStringList{"root", "srvA", "GCA", "camA3", "srvB", "GCB", "camB1"}));
        model.setText(QStringLiteral("camB1"), QStringLiteral("Pier"));
        QCOMPARE(shown(filter), (QStringList{"root", "srvA", "GCA", "camA3"}));
        model.removeNode(QStringLiteral("srvA"));
        QCOMPARE(shown(filter), QStringList{});

        // A match that arrives below nodes the filter hides brings them along, however deep.
        filter.setFilterText(QStringLiteral("quay"));
        QCOMPARE(shown(filter), QStringList{});
        QVERIFY(!filter.mapFromSource(model.indexForKey(QStringLiteral("quad"))).isValid());
        model.addNode(QStringLiteral("quad"), QStringLiteral("quadA"), QStringLiteral("Quay side"));
        QCOMPARE(shown(filter), (QStringList{"multi", "quad", "quadA"}));
        model.addNode(QStringLiteral("GCB"), QStringLiteral("camB2"), QStringLiteral("Yard"));
        filter.setFilterText(QStringLiteral("quay s"));
        filter.setFilterText(QStringLiteral("quay"));
        QCOMPARE(shown(filter), (QStringList{"multi", "quad", "quadA"}));
        // A view looks up hidden nodes too (the selected one, the one at the top).
        QVERIFY(!filter.mapFromSource(model.indexForKey(QStringLiteral("camB2"))).isValid());
        QVERIFY(!filter.mapFromSource(model.indexForKey(QStringLiteral("srvB"))).isValid());
        model.addNode(QStringLiteral("camB2"), QStringLiteral("lamp"), QStringLiteral("Quay lamp"));
        QCOMPARE(shown(filter), (QStringList{"root", "srvB", "GCB", "camB2", "lamp", "multi", "quad", "quadA"}));
        model.setText(QStringLiteral("lamp"), QStringLiteral("Lamp"));
        QCOMPARE(shown(filter), (QStringList{"multi", "quad", "quadA"}));

        // Through the filter the model's own index comes back for the key.
        filter.setFilterText(QStringLiteral("pier"));
        const QModelIndex viewIdx = filter.mapFromSource(model.indexForKey(QStringLiteral("camB1")));
        QVERIFY(viewIdx.isValid());
        QCOMPARE(filter.mapToSource(viewIdx), model.indexForKey(QStringLiteral("camB1")));
        QCOMPARE(viewIdx.parent().data(ServerTreeModel::KeyRole).toString(), QStringLiteral("GCB"));
    }

    // Typing narrows from the last result; whatever the sequence (letters added, taken away, the
    // case changed, the tree changed between two keystrokes) the filter shows what a full search
    // for the current text finds.
    void keystrokesMatchFullSearch_data()
    {
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<int>("changeAfter"); // keystrokes before the tree changes; -1: never

        QTest::newRow("letters appended") << QStringList{"g", "ga", "gat", "gate", "gate ", "gate c"} << -1;
        QTest::newRow("letters taken away")
            << QStringList{"q", "qu", "qua", "quad", "qua", "qu", "q", "", "d", "do"} << -1;
        QTest::newRow("case changes while typing") << QStringList{"c", "CA", "cAm", "CAMERAS", "camerasx"} << -1;
        QTest::newRow("same start, other word") << QStringList{"ya", "yard", "ga", "gate"} << -1;
        QTest::newRow("text replaced by paste") << QStringList{"dock", "harbour", "harbourx", "r"} << -1;
        QTest::newRow("leading blanks") << QStringList{" ", " g", " ga", "  gat", "gate"} << -1;
        QTest::newRow("no match then more letters") << QStringList{"z", "zz", "zzz", "zz", "z", ""} << -1;
        QTest::newRow("tree changes mid word") << QStringList{"g", "ga", "gat", "gate"} << 2;
        QTest::newRow("tree changes after a miss") << QStringList{"y", "ya", "yar", "yard"} << 1;
        QTest::newRow("letters non-ASCII") << QStringList{"\u00c9", "\u00e9c", "\u00e9cl", "\u00c9CLUSE"} << 3;
    }

    void keystrokesMatchFullSearch()
    {
        QFETCH(QStringList, typed);
        QFETCH(int, changeAfter);
        ServerTreeModel model;
        buildTree(model);
        model.addNode(QStringLiteral("GCB"), QStringLiteral("camB2"), QStringLiteral("\u00c9cluse"));
        TreeFilterModel filter;
        filter.setSourceModel(&model);
        for (int i = 0; i < typed.size(); ++i) {
            if (i == changeAfter) {
                // An answer renames one camera and brings another while the operator types.
                model.setText(QStringLiteral("camA2"), QStringLiteral("Yard gate"));
                model.addNode(QStringLiteral("INP"), QStringLiteral("inA2"), QStringLiteral("Gate beam"));
                model.addNode(QStringLiteral("multi"), QStringLiteral("lock"), QStringLiteral("\u00c9CLUSE 2"));
                model.removeNode(QStringLiteral("camB1"));
            }
            filter.setFilterText(typed.at(i));
            QCOMPARE(shown(filter), fullSearch(model, typed.at(i)));
        }
    }

    // The search reads a copy of the texts made once (when the find field opens), not the tree:
    // keystrokes read no node's text until the tree changes.
    void searchesReadTheTreeOnce()
    {
        CountingTree model;
        buildTree(model);
        TreeFilterModel filter;
        filter.setSourceModel(&model);
        filter.prepare();
        QCOMPARE(model.textReads, model.nodeCount());
        const QList<std::pair<QString, QStringList>> searches{
            {QStringLiteral("gate"), {"root", "srvA", "GCA", "camA1", "INP", "inA1"}},
            {QStringLiteral("gate c"), {"root", "srvA", "INP", "inA1"}},
            {QStringLiteral("yard"), {"root", "srvA", "GCA", "camA2"}},
            {QStringLiteral("Q"), {"root", "srvA", "GCA", "camA1", "multi", "quad"}},
        };
        for (const auto &[text, keys] : searches) {
            filter.setFilterText(text);
            QCOMPARE(shown(filter), keys);
        }
        filter.setFilterText(QString());
        filter.setFilterText(QStringLiteral("dock"));
        QCOMPARE(model.textReads, model.nodeCount());

        // A changed tree is read again, and the new node found.
        model.addNode(QStringLiteral("INP"), QStringLiteral("inA2"), QStringLiteral("Gate beam"));
        model.setText(QStringLiteral("camB1"), QStringLiteral("Quay"));
        filter.setFilterText(QStringLiteral("beam"));
        QCOMPARE(shown(filter), (QStringList{"root", "srvA", "INP", "inA2"}));
        filter.setFilterText(QStringLiteral("qua"));
        QCOMPARE(shown(filter), (QStringList{"root", "srvA", "GCA", "camA1", "srvB", "GCB", "camB1", "multi", "quad"}));

        // Closing the field drops the copy only once the text is gone.
        filter.release();
        const int reads = model.textReads;
        filter.setFilterText(QStringLiteral("quay"));
        QCOMPARE(model.textReads, reads);
        filter.setFilterText(QString());
        filter.release();
        filter.setFilterText(QStringLiteral("gate"));
        QCOMPARE(model.textReads, reads + model.nodeCount());
        QCOMPARE(shown(filter), (QStringList{"root", "srvA", "GCA", "camA1", "INP", "inA1", "inA2"}));
    }

    // A large fleet: one keystroke leaves exactly the one camera's path.
    void largeFleet()
    {
        ServerTreeModel model;
        model.addNode(QString(), QStringLiteral("root"), QStringLiteral("Servers"));
        for (int s = 0; s < 120; ++s) {
            const QString srv = QStringLiteral("srv%1").arg(s);
            model.addNode(QStringLiteral("root"), srv, QStringLiteral("Site %1").arg(s));
            model.addNode(srv, QStringLiteral("g") + srv, QStringLiteral("Cameras"));
            for (int c = 0; c < 16; ++c)
                model.addNode(QStringLiteral("g") + srv, QStringLiteral("c%1_%2").arg(s).arg(c),
                              QStringLiteral("Camera %1-%2").arg(s).arg(c));
        }
        TreeFilterModel filter;
        filter.setSourceModel(&model);
        filter.setFilterText(QStringLiteral("camera 117-9"));
        QCOMPARE(shown(filter), (QStringList{"root", "srv117", "gsrv117", "c117_9"}));
    }
};

QTEST_GUILESS_MAIN(TestTreeFilter)
#include "tst_treefilter.moc"
