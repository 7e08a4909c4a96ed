// Find in the servers panel's tree as the operator types: what opens to show the matches, what
// comes back when the field is cleared.
#include "../CountingTree.h"
#include "app/ServersPanel.h"
#include "servers/CameraListModel.h"
#include "servers/ServerTreeModel.h"
#include "servers/ui/ServerTreeView.h"

#include <QLineEdit>
#include <QTest>

using namespace ksbcc;

namespace {

// root
//   srvA "Dock site" (folded) > GCA "Cameras" (open) > "Dock north", "Yard"; SET "Settings" > "Reboot"
//   srvB "Depot" (open)       > GCB "Cameras" (folded) > "Dock south"; INP "Inputs" (open) > "Gate"
void buildTree(ServerTreeModel &m)
{
    const auto add = [&m](const char *parent, const char *key, const char *text, bool open) {
        m.addNode(QString::fromLatin1(parent), QString::fromLatin1(key), QString::fromLatin1(text));
        m.setExpanded(QString::fromLatin1(key), open);
    };
    add("", "root", "Servers", true);
    add("root", "srvA", "Dock site", false);
    add("srvA", "GCA", "Cameras", true);
    add("GCA", "camA1", "Dock north", false);
    add("GCA", "camA2", "Yard", false);
    add("srvA", "SET", "Settings", false);
    add("SET", "reboot", "Reboot", false);
    add("root", "srvB", "Depot", true);
    add("srvB", "GCB", "Cameras", false);
    add("GCB", "camB1", "Dock south", false);
    add("srvB", "INP", "Inputs", true);
    add("INP", "inB1", "Gate", false);
}

// Keys of the nodes the view has open.
QStringList openKeys(const ServerTreeView &view, const ServerTreeModel &model)
{
    QStringList out;
    for (const QString &key : model.keysInIndexOrder()) {
        const QModelIndex idx = view.viewIndex(key);
        if (idx.isValid() && view.isExpanded(idx))
            out << key;
    }
    return out;
}

bool inSight(const ServerTreeView &view, const QString &key)
{
    const QModelIndex idx = view.viewIndex(key);
    if (!idx.isValid())
        return false;
    for (QModelIndex up = idx.parent(); up.isValid(); up = up.parent()) {
        if (!view.isExpanded(up))
            return false;
    }
    return true;
}

} // namespace

class TestTreeFind : public QObject
{
    Q_OBJECT

private slots:
    // Typing opens exactly the branches that lead to a match; a match that keeps children of its
    // own stays folded. Answers that come in meanwhile are opened too; clearing the field gives
    // the operator's branches back.
    void typingOpensThePathsToMatches()
    {
        ServerTreeModel model;
        CameraListModel cameras;
        ServersPanel panel(&model, &cameras);
        buildTree(model);
        panel.resize(300, 600);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        ServerTreeView *view = panel.tree();
        const QStringList before = openKeys(*view, model);
        QCOMPARE(before, (QStringList{"root", "GCA", "srvB", "INP"}));

        panel.openFind();
        QTest::keyClicks(panel.findField(), QStringLiteral("doc"));
        QVERIFY(view->isFiltering());
        // "Dock site" matches and so do cameras below it: its path is open, found leaves are no
        // open branches; its settings are not shown at all.
        QCOMPARE(openKeys(*view, model), (QStringList{"root", "srvA", "GCA", "srvB", "GCB"}));
        for (const char *key : {"srvA", "camA1", "camB1"})
            QVERIFY2(inSight(*view, QString::fromLatin1(key)), key);
        QVERIFY(!view->viewIndex(QStringLiteral("camA2")).isValid());

        // Narrowing keeps the one path open; a match whose children do not match stays folded.
        QTest::keyClicks(panel.findField(), QStringLiteral("k s"));
        QCOMPARE(openKeys(*view, model), (QStringList{"root", "srvB", "GCB"}));
        QVERIFY(inSight(*view, QStringLiteral("camB1")));
        QVERIFY(inSight(*view, QStringLiteral("srvA")));

        // An answer brings another match; it comes into sight too.
        model.addNode(QStringLiteral("GCB"), QStringLiteral("camB2"), QStringLiteral("Dock south door"));
        QTRY_VERIFY(inSight(*view, QStringLiteral("camB2")));
        // So does one below a branch the find had hidden.
        model.addNode(QStringLiteral("SET"), QStringLiteral("dockSwitch"), QStringLiteral("Dock switch"));
        QTRY_VERIFY(inSight(*view, QStringLiteral("dockSwitch")));
        QVERIFY(inSight(*view, QStringLiteral("camB2")));

        // The model's flags were left alone and come back.
        QTest::keyClick(panel.findField(), Qt::Key_Escape);
        QVERIFY(!view->isFiltering());
        QCOMPARE(openKeys(*view, model), before);
    }

    // Down (or Enter) from the field lands on the first node that matches, not on the top node
    // that is only shown as the way to it.
    void downGoesToTheFirstMatch_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("current");
        QTest::newRow("a server") << "depot" << int(Qt::Key_Down) << "srvB";
        QTest::newRow("deep below") << "gate" << int(Qt::Key_Down) << "inB1";
        QTest::newRow("Enter") << "south" << int(Qt::Key_Return) << "camB1";
        QTest::newRow("nothing found") << "nowhere" << int(Qt::Key_Down) << "";
    }

    void downGoesToTheFirstMatch()
    {
        QFETCH(QString, text);
        QFETCH(int, key);
        QFETCH(QString, current);
        ServerTreeModel model;
        CameraListModel cameras;
        ServersPanel panel(&model, &cameras);
        buildTree(model);
        panel.resize(300, 600);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        ServerTreeView *view = panel.tree();
        panel.openFind();
        QTest::keyClicks(panel.findField(), text);
        QTest::keyClick(panel.findField(), Qt::Key(key));
        QVERIFY(view->hasFocus());
        QCOMPARE(view->currentIndex().data(ServerTreeModel::KeyRole).toString(), current);
    }

    // Opening the find field reads every node's text once, so the first keystroke need not;
    // closing it lets that copy go, and opening it again reads the tree again.
    void openingTheFieldReadsTheTreeOnce()
    {
        CountingTree model;
        CameraListModel cameras;
        ServersPanel panel(&model, &cameras);
        buildTree(model);
        const int nodes = model.nodeCount();
        panel.openFind();
        QCOMPARE(model.textReads, nodes);
        QTest::keyClicks(panel.findField(), QStringLiteral("gate"));
        QVERIFY(panel.tree()->viewIndex(QStringLiteral("inB1")).isValid());
        QVERIFY(!panel.tree()->viewIndex(QStringLiteral("camA1")).isValid());

        panel.closeFind();
        const int closed = model.textReads;
        panel.openFind();
        QCOMPARE(model.textReads, closed + nodes);
        // A node that arrives while the field is open is found: the changed tree is read again.
        model.addNode(QStringLiteral("INP"), QStringLiteral("inB2"), QStringLiteral("Gate beam"));
        QTest::keyClicks(panel.findField(), QStringLiteral("beam"));
        QVERIFY(panel.tree()->viewIndex(QStringLiteral("inB2")).isValid());
        QVERIFY(!panel.tree()->viewIndex(QStringLiteral("inB1")).isValid());
    }
};

QTEST_MAIN(TestTreeFind)
#include "tst_treefind.moc"
