// The folded copy of a tree's texts that find searches: it finds exactly what a comparison in
// any case finds, node by node, and nothing across the end of one text and the start of the next.
#include "servers/TreeSearchIndex.h"

#include <QStandardItemModel>
#include <QTest>

using namespace ksbcc;

namespace {

// Top-level nodes, each with one child holding the next text: depth first, node 2n is the n-th
// text at the top and 2n + 1 its child.
const QStringList kTexts{
    QStringLiteral("Dock north"),
    QStringLiteral("xa"),
    QStringLiteral("by"),
    QString(),
    QStringLiteral("Stra\u00dfe"),
    QStringLiteral("STRASSE"),
    QStringLiteral("\u039f\u0394\u039f\u03a3"), // ΟΔΟΣ
    QStringLiteral("\u03bf\u03b4\u03bf\u03c2"), // οδος, final sigma
    QStringLiteral("\u0130stanbul"),
    QStringLiteral("\u00c9CLUSE"),
    QStringLiteral("\U00010400 gate"), // a letter outside the first plane, upper case
    QStringLiteral("\U00010428 GATE"), // the same letter, lower case
    QStringLiteral("dockdock"),
};

void build(QStandardItemModel &model)
{
    for (qsizetype i = 0; i + 1 < kTexts.size(); i += 2) {
        auto *item = new QStandardItem(kTexts.at(i));
        item->appendRow(new QStandardItem(kTexts.at(i + 1)));
        model.appendRow(item);
    }
    model.appendRow(new QStandardItem(kTexts.last()));
}

} // namespace

class TestTreeSearchIndex : public QObject
{
    Q_OBJECT

private slots:
    void findsWhatContainsFinds_data()
    {
        QTest::addColumn<QString>("text");
        for (const char *text : {"dock", "DOCK", "a", "ab", "xaby", "y", "stra", "strasse", "\u00df", "ss",
                                 "\u03c3", "\u03a3", "\u03bf\u03b4\u03bf\u03c3", "i", "\u0130", "istanbul",
                                 "\u00e9cluse", "\xf0\x90\x90\xa8", "\xf0\x90\x90\x80 gate", "gate", "kd",
                                 "dockdock", "north x", "zebra"})
            QTest::newRow(text) << QString::fromUtf8(text);
    }

    void findsWhatContainsFinds()
    {
        QFETCH(QString, text);
        QStandardItemModel model;
        build(model);
        TreeSearchIndex index;
        index.build(model);
        QCOMPARE(index.size(), kTexts.size());

        QList<int> expected;
        QList<int> all;
        for (int node = 0; node < index.size(); ++node) {
            all << node;
            const QString nodeText = index.index(node).data().toString();
            QCOMPARE(nodeText, kTexts.at(node));
            if (nodeText.contains(text, Qt::CaseInsensitive))
                expected << node;
        }
        QCOMPARE(index.find(text), expected);
        QCOMPARE(index.narrow(all, text), expected);
    }

    void parentsAndOrder()
    {
        QStandardItemModel model;
        build(model);
        TreeSearchIndex index;
        QVERIFY(!index.isBuilt());
        QVERIFY(index.find(QStringLiteral("dock")).isEmpty());
        index.build(model);
        QVERIFY(index.isBuilt());
        for (int node = 0; node < index.size(); ++node) {
            const int parent = index.parent(node);
            QCOMPARE(parent, node % 2 == 1 ? node - 1 : -1);
            QCOMPARE(index.index(node).parent(), parent < 0 ? QModelIndex() : index.index(parent));
        }
        // Nothing found by an empty text; an empty index finds nothing.
        QVERIFY(index.find(QString()).isEmpty());
        index.clear();
        QVERIFY(!index.isBuilt());
        QCOMPARE(index.size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestTreeSearchIndex)
#include "tst_treesearchindex.moc"
