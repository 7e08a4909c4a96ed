/*
 * Tests ServerTreeModel, a tree of nodes addressed by unique string keys, which are added,
 * inserted, removed and re-keyed by key and given text, bold, image, expansion and selection.
 * init() builds the same six-node tree before every test under a QAbstractItemModelTester that
 * checks rows and parents after each change, and cleanup() deletes both. The tests compare child
 * order, the separate index order (order of addition), the selection and the signals each change
 * emits. Further tests cover the drag data, which must never carry a key, the batch addNodes() and
 * how it finds parents, TreePlaceKeeper bringing back expansion and selection after a clear and
 * rebuild, and serverNodeName() falling back to the address.
 */
#include "protocol/Encodings.h"
#include "servers/ServerNodeName.h"
#include "servers/ServerRecord.h"
#include "servers/ServerTreeModel.h"
#include "servers/TreeDrag.h"
#include "servers/TreePlaceKeeper.h"

#include <QAbstractItemModelTester>
#include <QMimeData>
#include <QSignalSpy>
#include <QtTest>

using namespace ksbcc;

class tst_ServerTreeModel : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void addAndLookUp();
    void addRejects_data();
    void addRejects();
    void removeTakesSubtreeAndKeepsOrder();
    void indexOrderIsOrderOfAddition();
    void insertAtARow();
    void attributesAndRoles();
    void selectionFollowsRemoval();
    void onlyServerNodesRename();
    void rekeyKeepsPlaceAndSelection();
    void dragCarriesSelectedKey();
    void manyNodes();
    void addNodesInsertsOncePerKnownParent();
    void addNodesFindsParentsByIndex();
    void placeKeptAcrossRebuild_data();
    void placeKeptAcrossRebuild();
    void serverNameForOperator_data();
    void serverNameForOperator();

private:
    ServerTreeModel *m_model = nullptr;
    // manyNodes() deletes this and sets it to null to skip the per-change checks; deleting the
    // null pointer in cleanup() then does nothing.
    QAbstractItemModelTester *m_tester = nullptr;
};

// The tree: top-level "root" holds SRV1 (with CAM_a and CAM_b) and SRV2, and "multi_view" is a
// second top-level node. An empty parent key means top level. Index order is root, SRV1, SRV2,
// CAM_a, CAM_b, multi_view.
void tst_ServerTreeModel::init()
{
    m_model = new ServerTreeModel;
    m_tester = new QAbstractItemModelTester(m_model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QVERIFY(m_model->addNode(QString(), QStringLiteral("root"), QStringLiteral("Servers"), QStringLiteral("servers")));
    QVERIFY(m_model->addNode(QStringLiteral("root"), QStringLiteral("SRV1"), QStringLiteral("One")));
    QVERIFY(m_model->addNode(QStringLiteral("root"), QStringLiteral("SRV2"), QStringLiteral("Two")));
    QVERIFY(m_model->addNode(QStringLiteral("SRV1"), QStringLiteral("CAM_a"), QStringLiteral("Cam A")));
    QVERIFY(m_model->addNode(QStringLiteral("SRV1"), QStringLiteral("CAM_b"), QStringLiteral("Cam B")));
    QVERIFY(m_model->addNode(QString(), QStringLiteral("multi_view"), QStringLiteral("Multiple Viewers")));
}

void tst_ServerTreeModel::cleanup()
{
    delete m_tester;
    delete m_model;
}

void tst_ServerTreeModel::addAndLookUp()
{
    // Only the two top-level nodes count as rows of the invisible root; a top-level node's parent
    // key is the empty string.
    QCOMPARE(m_model->rowCount(), 2);
    QCOMPARE(m_model->childKeys(QString()), (QStringList {QStringLiteral("root"), QStringLiteral("multi_view")}));
    QCOMPARE(m_model->childKeys(QStringLiteral("SRV1")), (QStringList {QStringLiteral("CAM_a"), QStringLiteral("CAM_b")}));
    QCOMPARE(m_model->parentKey(QStringLiteral("CAM_b")), QStringLiteral("SRV1"));
    QCOMPARE(m_model->parentKey(QStringLiteral("root")), QString());

    const QModelIndex idx = m_model->indexForKey(QStringLiteral("CAM_b"));
    QVERIFY(idx.isValid());
    QCOMPARE(idx.row(), 1);
    QCOMPARE(idx.data().toString(), QStringLiteral("Cam B"));
    QCOMPARE(m_model->keyForIndex(idx), QStringLiteral("CAM_b"));
    QCOMPARE(m_model->keyForIndex(idx.parent()), QStringLiteral("SRV1"));
    // KeyRole gives back the key, so a view can map an index to its node without calling the
    // model.
    QCOMPARE(idx.data(ServerTreeModel::KeyRole).toString(), QStringLiteral("CAM_b"));
    QVERIFY(!m_model->indexForKey(QStringLiteral("nope")).isValid());
}

void tst_ServerTreeModel::addRejects_data()
{
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QString>("key");
    // The second row shows that keys must be unique across the whole tree, not only among
    // siblings.
    QTest::newRow("duplicate top level") << QString() << QStringLiteral("root");
    QTest::newRow("duplicate elsewhere") << QStringLiteral("SRV2") << QStringLiteral("CAM_a");
    QTest::newRow("empty key") << QStringLiteral("root") << QString();
    QTest::newRow("missing parent") << QStringLiteral("SRV9") << QStringLiteral("CAM_c");
}

void tst_ServerTreeModel::addRejects()
{
    QFETCH(QString, parent);
    QFETCH(QString, key);
    const int before = m_model->nodeCount();
    QVERIFY(!m_model->addNode(parent, key, QStringLiteral("x")));
    // A rejected add changes nothing: the count stays the same and the existing CAM_a keeps its
    // text rather than taking "x".
    QCOMPARE(m_model->nodeCount(), before);
    QCOMPARE(m_model->text(QStringLiteral("CAM_a")), QStringLiteral("Cam A"));
}

void tst_ServerTreeModel::removeTakesSubtreeAndKeepsOrder()
{
    // Removing SRV1 also removes CAM_a and CAM_b: 6 - 3 = 3 nodes are left, and SRV2 moves up to
    // row 0.
    QVERIFY(m_model->removeNode(QStringLiteral("SRV1")));
    QVERIFY(!m_model->contains(QStringLiteral("CAM_a")));
    QVERIFY(!m_model->contains(QStringLiteral("SRV1")));
    QCOMPARE(m_model->nodeCount(), 3);
    QCOMPARE(m_model->indexForKey(QStringLiteral("SRV2")).row(), 0);
    QVERIFY(!m_model->removeNode(QStringLiteral("SRV1")));
    // A removed key can be added again; it goes to the end.
    QVERIFY(m_model->addNode(QStringLiteral("root"), QStringLiteral("SRV1"), QStringLiteral("One")));
    QCOMPARE(m_model->childKeys(QStringLiteral("root")), (QStringList {QStringLiteral("SRV2"), QStringLiteral("SRV1")}));
    m_model->clear();
    QCOMPARE(m_model->nodeCount(), 0);
    QVERIFY(m_model->keysInIndexOrder().isEmpty());
}

void tst_ServerTreeModel::indexOrderIsOrderOfAddition()
{
    // Index order follows addition, not the tree: CAM_c lies under SRV2, which comes before CAM_a
    // in the tree, yet it comes last.
    QVERIFY(m_model->addNode(QStringLiteral("SRV2"), QStringLiteral("CAM_c"), QStringLiteral("Cam C")));
    QCOMPARE(m_model->keysInIndexOrder(),
             (QStringList {QStringLiteral("root"), QStringLiteral("SRV1"), QStringLiteral("SRV2"), QStringLiteral("CAM_a"),
                           QStringLiteral("CAM_b"), QStringLiteral("multi_view"), QStringLiteral("CAM_c")}));
    // Removal drops the keys and leaves the others in their order.
    QVERIFY(m_model->removeNode(QStringLiteral("CAM_a")));
    QVERIFY(m_model->removeNode(QStringLiteral("multi_view")));
    QCOMPARE(m_model->keysInIndexOrder(),
             (QStringList {QStringLiteral("root"), QStringLiteral("SRV1"), QStringLiteral("SRV2"), QStringLiteral("CAM_b"),
                           QStringLiteral("CAM_c")}));
}

// A node put in between its siblings: rows after it move down, the index order still follows
// addition (the model tester checks the rows and parents).
void tst_ServerTreeModel::insertAtARow()
{
    // Trace: CAM_x at row 1 gives CAM_a, CAM_x, CAM_b; MAP1 at row 0 goes in front; row 99 is past
    // the end and CAM_z is appended. A taken key or a missing parent is rejected.
    QVERIFY(m_model->insertNode(QStringLiteral("SRV1"), 1, QStringLiteral("CAM_x"), QStringLiteral("Cam X")));
    QVERIFY(m_model->insertNode(QStringLiteral("SRV1"), 0, QStringLiteral("MAP1"), QStringLiteral("Map")));
    QVERIFY(m_model->insertNode(QStringLiteral("SRV1"), 99, QStringLiteral("CAM_z"), QStringLiteral("Cam Z")));
    QVERIFY(!m_model->insertNode(QStringLiteral("SRV1"), 0, QStringLiteral("CAM_a"), QStringLiteral("taken")));
    QVERIFY(!m_model->insertNode(QStringLiteral("nowhere"), 0, QStringLiteral("CAM_y"), QStringLiteral("Cam Y")));
    QCOMPARE(m_model->childKeys(QStringLiteral("SRV1")),
             (QStringList{"MAP1", "CAM_a", "CAM_x", "CAM_b", "CAM_z"}));
    // Each of the five rows maps to a key and back to the same index.
    for (int row = 0; row < 5; ++row) {
        const QModelIndex index = m_model->index(row, 0, m_model->indexForKey(QStringLiteral("SRV1")));
        QCOMPARE(m_model->indexForKey(m_model->keyForIndex(index)), index);
    }
    // mid(6) skips the six nodes from init(); the three inserted nodes stay in the order they were
    // added, whatever their rows.
    QCOMPARE(m_model->keysInIndexOrder().mid(6), (QStringList{"CAM_x", "MAP1", "CAM_z"}));
    QVERIFY(m_model->removeNode(QStringLiteral("CAM_x")));
    // With CAM_x gone, CAM_b moves up from row 3 to row 2.
    QCOMPARE(m_model->indexForKey(QStringLiteral("CAM_b")).row(), 2);
}

void tst_ServerTreeModel::attributesAndRoles()
{
    const QString key = QStringLiteral("SRV2");
    QSignalSpy changed(m_model, &QAbstractItemModel::dataChanged);
    m_model->setText(key, QStringLiteral("Office"));
    m_model->setBold(key, true);
    m_model->setImageKey(key, QStringLiteral("alert"));
    // Each setter that changes a value emits one dataChanged; setting the same value again emits
    // none.
    QCOMPARE(changed.count(), 3);
    m_model->setBold(key, true); // unchanged: no signal
    QCOMPARE(changed.count(), 3);

    const QModelIndex idx = m_model->indexForKey(key);
    QCOMPARE(idx.data().toString(), QStringLiteral("Office"));
    QVERIFY(idx.data(Qt::FontRole).value<QFont>().bold());
    // A node that isn't bold has no font at all, not a non-bold font.
    QVERIFY(!m_model->indexForKey(QStringLiteral("SRV1")).data(Qt::FontRole).isValid());
    QCOMPARE(idx.data(ServerTreeModel::ImageKeyRole).toString(), QStringLiteral("alert"));
    // No decoration until an icon provider is set; the provider turns the image key into the
    // decoration value each time data() is asked, so the index taken earlier already shows it.
    QVERIFY(!idx.data(Qt::DecorationRole).isValid());
    m_model->setIconProvider([](const QString &imageKey) { return QVariant(imageKey.toUpper()); });
    QCOMPARE(idx.data(Qt::DecorationRole).toString(), QStringLiteral("ALERT"));

    QSignalSpy expandedSpy(m_model, &ServerTreeModel::expandedChanged);
    m_model->setExpanded(key, true);
    m_model->setExpanded(key, true);
    QVERIFY(m_model->expanded(key));
    // expandedChanged fires only on a real change and carries the node's key.
    QCOMPARE(expandedSpy.count(), 1);
    QCOMPARE(expandedSpy.at(0).at(0).toString(), key);
}

// Signal count trace: CAM_b (1); "missing" ignored (1); cleared (2); CAM_b again (3); removing
// SRV1 takes the selected CAM_b and clears the selection (4), the last signal carrying an empty
// key.
void tst_ServerTreeModel::selectionFollowsRemoval()
{
    QSignalSpy spy(m_model, &ServerTreeModel::selectedKeyChanged);
    m_model->setSelectedKey(QStringLiteral("CAM_b"));
    QCOMPARE(m_model->selectedKey(), QStringLiteral("CAM_b"));
    // A key that names no node keeps the selection; "" clears it.
    m_model->setSelectedKey(QStringLiteral("missing"));
    QCOMPARE(m_model->selectedKey(), QStringLiteral("CAM_b"));
    QCOMPARE(spy.count(), 1);
    m_model->setSelectedKey(QString());
    QCOMPARE(m_model->selectedKey(), QString());
    m_model->setSelectedKey(QStringLiteral("CAM_b"));
    QVERIFY(m_model->removeNode(QStringLiteral("SRV1")));
    QCOMPARE(m_model->selectedKey(), QString());
    QCOMPARE(spy.count(), 4);
    QCOMPARE(spy.last().at(0).toString(), QString());
}

void tst_ServerTreeModel::onlyServerNodesRename()
{
    QSignalSpy renamed(m_model, &ServerTreeModel::nodeRenamed);
    const QModelIndex cam = m_model->indexForKey(QStringLiteral("CAM_a"));
    // Cameras are not editable, and setData() fails on them and on root, so only server nodes can
    // be renamed by the user.
    QVERIFY(!(m_model->flags(cam) & Qt::ItemIsEditable));
    QVERIFY(!m_model->setData(cam, QStringLiteral("x")));
    const QModelIndex root = m_model->indexForKey(QStringLiteral("root"));
    QVERIFY(!m_model->setData(root, QStringLiteral("x")));

    const QModelIndex srv = m_model->indexForKey(QStringLiteral("SRV1"));
    QVERIFY(m_model->flags(srv) & Qt::ItemIsEditable);
    QVERIFY(m_model->setData(srv, QStringLiteral("Lobby")));
    QCOMPARE(m_model->text(QStringLiteral("SRV1")), QStringLiteral("Lobby"));
    QCOMPARE(renamed.count(), 1);
    QCOMPARE(renamed.at(0).at(0).toString(), QStringLiteral("SRV1"));
    // nodeRenamed carries the key and the new text.
    QCOMPARE(renamed.at(0).at(1).toString(), QStringLiteral("Lobby"));
}

void tst_ServerTreeModel::rekeyKeepsPlaceAndSelection()
{
    m_model->setSelectedKey(QStringLiteral("CAM_a"));
    QSignalSpy selected(m_model, &ServerTreeModel::selectedKeyChanged);
    const QPersistentModelIndex idx = m_model->indexForKey(QStringLiteral("CAM_a"));

    // The node stays where it is: the persistent index still points at it, and the text and its
    // place in index order (fourth, where CAM_a was) are kept. The selection follows the new key
    // with one signal.
    QVERIFY(m_model->setKey(QStringLiteral("CAM_a"), QStringLiteral("CAM_z")));
    QVERIFY(!m_model->contains(QStringLiteral("CAM_a")));
    QCOMPARE(m_model->indexForKey(QStringLiteral("CAM_z")), QModelIndex(idx));
    QCOMPARE(idx.data(ServerTreeModel::KeyRole).toString(), QStringLiteral("CAM_z"));
    QCOMPARE(m_model->text(QStringLiteral("CAM_z")), QStringLiteral("Cam A"));
    QCOMPARE(m_model->keysInIndexOrder().at(3), QStringLiteral("CAM_z"));
    QCOMPARE(m_model->selectedKey(), QStringLiteral("CAM_z"));
    QCOMPARE(selected.count(), 1);

    // A key in use elsewhere, a missing node or an empty key change nothing.
    QVERIFY(!m_model->setKey(QStringLiteral("CAM_z"), QStringLiteral("CAM_b")));
    QVERIFY(!m_model->setKey(QStringLiteral("missing"), QStringLiteral("CAM_y")));
    QVERIFY(!m_model->setKey(QStringLiteral("CAM_z"), QString()));
    // Re-keying to the key the node already has succeeds but emits no selection signal (the count
    // stays 1).
    QVERIFY(m_model->setKey(QStringLiteral("CAM_z"), QStringLiteral("CAM_z")));
    // The failed attempts left the node count and CAM_b's parent as they were.
    QCOMPARE(m_model->nodeCount(), 6);
    QCOMPARE(m_model->parentKey(QStringLiteral("CAM_b")), QStringLiteral("SRV1"));
    QCOMPARE(selected.count(), 1);
}

void tst_ServerTreeModel::dragCarriesSelectedKey()
{
    m_model->setSelectedKey(QStringLiteral("CAM_b"));
    // The view hands over the dragged rows; drops act on the selected node, found by the mark
    // that tells a drag from this tree from text dragged in from elsewhere. Outside the program
    // the drag is only the node's text: no format carries a key, which may hold a password.
    const QString secretKey = serverKey({QStringLiteral("10.1.1.1:81"), QStringLiteral("admin"), QStringLiteral("Drag-Pw-77")});
    const QString camera = QStringLiteral("GCA") + secretKey;
    m_model->addNode(QString(), secretKey, QStringLiteral("Depot"));
    m_model->addNode(secretKey, camera, QStringLiteral("Depot gate"));
    m_model->setSelectedKey(camera);
    // The row handed over is SRV2, yet the text is "Depot gate": the data describes the selected
    // node, not the rows passed in.
    std::unique_ptr<QMimeData> data(m_model->mimeData({m_model->indexForKey(QStringLiteral("SRV2"))}));
    QVERIFY(data);
    QCOMPARE(data->text(), QStringLiteral("Depot gate"));
    QVERIFY(isTreeDrag(data.get()));
    QCOMPARE(m_model->mimeTypes(), data->formats());
    // No format may hold the key, nor the password in the form TextToCodes() gives it.
    for (const QString &format : data->formats()) {
        const QByteArray bytes = data->data(format);
        QVERIFY2(!bytes.contains(secretKey.toLatin1()) && !bytes.contains(TextToCodes(QStringLiteral("Drag-Pw-77")).toLatin1()),
                 qPrintable(format));
    }

    QMimeData foreign;
    foreign.setText(QStringLiteral("CAM_b"));
    QVERIFY(!isTreeDrag(&foreign));
    QVERIFY(!isTreeDrag(nullptr));
    // The mark of another process (another copy of the program) is not ours.
    foreign.setData(QLatin1String(treeDragMimeType()), QByteArray::number(QCoreApplication::applicationPid() + 1));
    QVERIFY(!isTreeDrag(&foreign));
}

void tst_ServerTreeModel::manyNodes()
{
    // A big fleet: lookups and removals stay consistent over thousands of nodes. The tester
    // re-checks the whole model on every change, which is too slow at this size.
    delete m_tester;
    m_tester = nullptr;
    for (int s = 0; s < 200; ++s) {
        const QString server = QStringLiteral("SRVX%1").arg(s);
        QVERIFY(m_model->addNode(QStringLiteral("root"), server, server));
        for (int c = 0; c < 20; ++c)
            QVERIFY(m_model->addNode(server, QStringLiteral("CAM%1_%2").arg(s).arg(c), QString()));
    }
    // 200 servers with 20 cameras each add 200 * 21 = 4200 nodes to the six from init().
    QCOMPARE(m_model->nodeCount(), 6 + 200 * 21);
    for (int s = 0; s < 200; s += 2)
        QVERIFY(m_model->removeNode(QStringLiteral("SRVX%1").arg(s)));
    // The 100 odd-numbered servers are left after SRV1 and SRV2, so SRVX199, the 100th of them,
    // sits at row 2 + 99 = 101.
    QCOMPARE(m_model->indexForKey(QStringLiteral("SRVX199")).row(), 2 + 99);
    QCOMPARE(m_model->indexForKey(QStringLiteral("CAM199_19")).parent(), m_model->indexForKey(QStringLiteral("SRVX199")));
    // Index order holds no stale keys after the removals.
    QCOMPARE(m_model->keysInIndexOrder().size(), m_model->nodeCount());
}

void tst_ServerTreeModel::addNodesInsertsOncePerKnownParent()
{
    QSignalSpy inserted(m_model, &QAbstractItemModel::rowsInserted);
    QSignalSpy expandedSpy(m_model, &ServerTreeModel::expandedChanged);
    const QList<ServerTreeModel::NewNode> nodes{
        {QStringLiteral("SRV2"), QStringLiteral("GCA2"), QStringLiteral("Cameras"), QStringLiteral("camera"), true},
        {QStringLiteral("GCA2"), QStringLiteral("CAM_c"), QStringLiteral("Cam C")},
        {QStringLiteral("SRV2"), QStringLiteral("SET2"), QStringLiteral("Settings")},
        {QStringLiteral("GCA2"), QStringLiteral("CAM_a"), QStringLiteral("taken")},
        {QStringLiteral("nowhere"), QStringLiteral("ORPHAN"), QStringLiteral("no parent")},
        {QStringLiteral("SET2"), QStringLiteral("SET_REBOOT2"), QStringLiteral("Reboot")},
        {QStringLiteral("root"), QStringLiteral("SRV3"), QStringLiteral("Three")},
        {QStringLiteral("GCA2"), QStringLiteral("CAM_c"), QStringLiteral("twice")},
        {QStringLiteral("GCA2"), QStringLiteral("CAM_d"), QStringLiteral("Cam D")},
        {QStringLiteral("SRV2"), QString(), QStringLiteral("no key")},
    };
    // Trace of the ten entries: added are GCA2, CAM_c (under the new GCA2), SET2, SET_REBOOT2
    // (under the new SET2), SRV3 and CAM_d. Rejected are CAM_a (taken), ORPHAN (no parent), the
    // second CAM_c (duplicate in the batch) and the entry with no key. That makes 6.
    QCOMPARE(m_model->addNodes(nodes), 6);
    // One insertion under each parent that was there before: SRV2 (two rows) and root (one).
    QCOMPARE(inserted.size(), 2);
    QCOMPARE(inserted.at(0).at(0).value<QModelIndex>(), m_model->indexForKey(QStringLiteral("SRV2")));
    QCOMPARE(inserted.at(0).at(1).toInt(), 0);
    QCOMPARE(inserted.at(0).at(2).toInt(), 1);
    // root already holds SRV1 and SRV2 at rows 0 and 1, so SRV3 goes in at row 2.
    QCOMPARE(inserted.at(1).at(1).toInt(), 2);
    QCOMPARE(inserted.at(1).at(2).toInt(), 2);
    // The fifth field opens GCA2 as it is added without emitting expandedChanged.
    QVERIFY(expandedSpy.isEmpty());
    QVERIFY(m_model->expanded(QStringLiteral("GCA2")));
    QVERIFY(!m_model->expanded(QStringLiteral("SET2")));
    // Rejected entries do not overwrite the text of the node that already has the key.
    QCOMPARE(m_model->text(QStringLiteral("CAM_a")), QStringLiteral("Cam A"));
    QCOMPARE(m_model->text(QStringLiteral("CAM_c")), QStringLiteral("Cam C"));
    QVERIFY(!m_model->contains(QStringLiteral("ORPHAN")));
    QCOMPARE(m_model->childKeys(QStringLiteral("GCA2")), (QStringList{QStringLiteral("CAM_c"), QStringLiteral("CAM_d")}));
    QCOMPARE(m_model->indexForKey(QStringLiteral("SET_REBOOT2")).parent(), m_model->indexForKey(QStringLiteral("SET2")));
    QCOMPARE(m_model->indexForKey(QStringLiteral("SET2")).row(), 1);
    // Order of addition as one addNode() after the other would leave it.
    const QStringList order = m_model->keysInIndexOrder();
    QCOMPARE(order.mid(order.size() - 6),
             (QStringList{QStringLiteral("GCA2"), QStringLiteral("CAM_c"), QStringLiteral("SET2"),
                          QStringLiteral("SET_REBOOT2"), QStringLiteral("SRV3"), QStringLiteral("CAM_d")}));
}

// An entry may name its parent by its place in the list; the tree comes out as with keys alone,
// also where that entry's key was taken (the node holding it is the parent) or it was left out.
void tst_ServerTreeModel::addNodesFindsParentsByIndex()
{
    // A parentIndex of -1 finds the parent by key; any other value names an earlier entry, whose
    // key is then the parent.
    const auto node = [](const char *parent, const char *key, int parentIndex) {
        ServerTreeModel::NewNode n{QString::fromLatin1(parent), QString::fromLatin1(key), QStringLiteral("t")};
        n.parentIndex = parentIndex;
        return n;
    };
    const QList<ServerTreeModel::NewNode> nodes{
        node("SRV2", "GCA2", -1),
        node("GCA2", "CAM_c", 0),
        node("SRV1", "CAM_a", -1), // taken
        node("CAM_a", "CAM_a1", 2),
        node("nowhere", "SRV1", -1), // no parent; the key is a node elsewhere
        node("SRV1", "X1", 4),
        node("nowhere", "GHOST", -1),
        node("GHOST", "G1", 6),
    };
    QList<bool> added;
    // Trace: entry 3 names entry 2, whose key CAM_a is an existing node, so it lands under CAM_a;
    // entry 5 names entry 4, whose key SRV1 exists under root, so it lands under SRV1; entry 7
    // names entry 6, GHOST, which was never added, so it is rejected. That leaves 4 added.
    QCOMPARE(m_model->addNodes(nodes, &added), 4);
    QCOMPARE(added, (QList<bool>{true, true, false, true, false, true, false, false}));
    QCOMPARE(m_model->parentKey(QStringLiteral("CAM_c")), QStringLiteral("GCA2"));
    QCOMPARE(m_model->parentKey(QStringLiteral("CAM_a1")), QStringLiteral("CAM_a"));
    QCOMPARE(m_model->parentKey(QStringLiteral("X1")), QStringLiteral("SRV1"));
    QCOMPARE(m_model->parentKey(QStringLiteral("SRV1")), QStringLiteral("root"));
    QVERIFY(!m_model->contains(QStringLiteral("G1")));
}

namespace {

// What a refresh does: clear, then the roots and servers with their default flags, then (later,
// as the server answers) the server's branch.
void rebuildRoots(ServerTreeModel &m)
{
    m.clear();
    m.addNode(QString(), QStringLiteral("root"), QStringLiteral("Servers"));
    m.addNode(QStringLiteral("root"), QStringLiteral("SRV1"), QStringLiteral("One"));
    m.addNode(QStringLiteral("root"), QStringLiteral("SRV2"), QStringLiteral("Two"));
    m.setExpanded(QStringLiteral("SRV1"), true);
    m.setExpanded(QStringLiteral("SRV2"), true);
    m.setExpanded(QStringLiteral("root"), true);
}

// The branch added node by node, or whole as the refresh hangs it in.
void addBranch(ServerTreeModel &m, bool whole)
{
    if (whole) {
        // The fifth field opens GCA1 as it is added, as the node-by-node path does with
        // setExpanded() afterwards, so both paths end with the same flags.
        m.addNodes({{QStringLiteral("SRV1"), QStringLiteral("GCA1"), QStringLiteral("Cameras"), QString(), true},
                    {QStringLiteral("GCA1"), QStringLiteral("CAM_a"), QStringLiteral("Cam A")},
                    {QStringLiteral("SRV1"), QStringLiteral("SET1"), QStringLiteral("Settings")},
                    {QStringLiteral("SET1"), QStringLiteral("SET_REBOOT1"), QStringLiteral("Reboot")}});
        return;
    }
    m.addNode(QStringLiteral("SRV1"), QStringLiteral("GCA1"), QStringLiteral("Cameras"));
    m.addNode(QStringLiteral("GCA1"), QStringLiteral("CAM_a"), QStringLiteral("Cam A"));
    m.addNode(QStringLiteral("SRV1"), QStringLiteral("SET1"), QStringLiteral("Settings"));
    m.addNode(QStringLiteral("SET1"), QStringLiteral("SET_REBOOT1"), QStringLiteral("Reboot"));
    m.setExpanded(QStringLiteral("GCA1"), true);
}

// Folders of inputs, each with one input, closed as they are added: what an operator may open.
QString folderKey(int i)
{
    return QStringLiteral("GIN1_%1").arg(i);
}

void addFolders(ServerTreeModel &m)
{
    // 40 folders under SRV1, each with one input, all in one batch of 80 entries and all closed.
    QList<ServerTreeModel::NewNode> nodes;
    for (int i = 0; i < 40; ++i) {
        nodes.append({QStringLiteral("SRV1"), folderKey(i), QStringLiteral("Inputs"), QString()});
        nodes.append({folderKey(i), QStringLiteral("INP1_%1").arg(i), QStringLiteral("Door"), QString()});
    }
    m.addNodes(nodes);
}

} // namespace

void tst_ServerTreeModel::placeKeptAcrossRebuild_data()
{
    QTest::addColumn<bool>("whole");
    QTest::addColumn<int>("opened"); // folders opened by hand
    QTest::newRow("node by node") << false << 0;
    QTest::newRow("whole branch") << true << 0;
    QTest::newRow("whole branch, many folders opened") << true << 40;
}

void tst_ServerTreeModel::placeKeptAcrossRebuild()
{
    QFETCH(bool, whole);
    QFETCH(int, opened);
    // Cleared before the keeper is made, so it starts from an empty tree.
    m_model->clear();
    TreePlaceKeeper keeper(*m_model);
    rebuildRoots(*m_model);
    addBranch(*m_model, whole);
    addFolders(*m_model);
    // Lets queued events run before the operator's changes are made.
    QTest::qWait(0);
    // The operator closed the cameras and the second server, opened the settings, chose Reboot.
    m_model->setExpanded(QStringLiteral("GCA1"), false);
    // SRV2 has no children, so its closed flag is not among the flags carried over.
    m_model->setExpanded(QStringLiteral("SRV2"), false); // no branch: nothing to keep
    m_model->setExpanded(QStringLiteral("SET1"), true);
    m_model->setSelectedKey(QStringLiteral("SET_REBOOT1"));
    for (int i = 0; i < opened; ++i)
        m_model->setExpanded(folderKey(i), true);

    rebuildRoots(*m_model);
    // What is carried over is what was opened or closed after it was added, not every node.
    QStringList carried = m_model->droppedExpansion().get().keys();
    carried.sort();
    QStringList changed{QStringLiteral("GCA1"), QStringLiteral("SET1"), QStringLiteral("SRV1"), QStringLiteral("root")};
    for (int i = 0; i < opened; ++i)
        changed.append(folderKey(i));
    changed.sort();
    QCOMPARE(carried, changed);
    // The rebuild cleared the selection, and the selected node isn't back yet.
    QCOMPARE(m_model->selectedKey(), QString());
    QTest::qWait(0);
    QVERIFY(m_model->expanded(QStringLiteral("SRV1")));
    QVERIFY(m_model->expanded(QStringLiteral("SRV2")));
    QCOMPARE(m_model->selectedKey(), QString()); // not back yet

    addBranch(*m_model, whole);
    addFolders(*m_model);
    // QTRY_COMPARE keeps the event loop running until the selection is back, now that SET_REBOOT1
    // exists again.
    QTRY_COMPARE(m_model->selectedKey(), QStringLiteral("SET_REBOOT1"));
    // GCA1 stays closed although addBranch() opens it: the kept flag wins.
    QVERIFY(!m_model->expanded(QStringLiteral("GCA1")));
    QVERIFY(m_model->expanded(QStringLiteral("SET1")));
    QVERIFY(m_model->expanded(QStringLiteral("SRV1")));
    for (int i = 0; i < 40; ++i)
        QCOMPARE(m_model->expanded(folderKey(i)), i < opened);

    // A node chosen before the old one is back keeps the selection; flags come back still.
    m_model->setExpanded(QStringLiteral("SET1"), false);
    rebuildRoots(*m_model);
    QTest::qWait(0);
    m_model->setSelectedKey(QStringLiteral("SRV2"));
    addBranch(*m_model, whole);
    QTest::qWait(0);
    // The selection made while the old node was missing is kept, yet SET1's closed flag still
    // comes back.
    QCOMPARE(m_model->selectedKey(), QStringLiteral("SRV2"));
    QVERIFY(!m_model->expanded(QStringLiteral("SET1")));

    // A server that does not answer this time: its branch stays away, nothing is selected.
    m_model->setSelectedKey(QStringLiteral("CAM_a"));
    rebuildRoots(*m_model);
    QTest::qWait(0);
    // CAM_a does not come back without its branch, so nothing is selected, while SRV1 keeps the
    // flag rebuildRoots() gives it.
    QCOMPARE(m_model->selectedKey(), QString());
    QVERIFY(m_model->expanded(QStringLiteral("SRV1")));
}

void tst_ServerTreeModel::serverNameForOperator_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    // A real name is used as it is; the placeholder texts, empty text and blank text fall back to
    // the address held in the key.
    QTest::newRow("answered") << QStringLiteral("Office") << QStringLiteral("Office");
    QTest::newRow("never answered") << QStringLiteral("Connecting...") << QStringLiteral("office.host:81");
    QTest::newRow("not asked yet") << QStringLiteral("Server") << QStringLiteral("office.host:81");
    QTest::newRow("just added") << QStringLiteral("New server") << QStringLiteral("office.host:81");
    QTest::newRow("reported no name") << QString() << QStringLiteral("office.host:81");
    QTest::newRow("blank name") << QStringLiteral("  ") << QStringLiteral("office.host:81");
}

void tst_ServerTreeModel::serverNameForOperator()
{
    QFETCH(QString, text);
    QFETCH(QString, name);
    const QString key = serverKey({QStringLiteral("office.host:81"), QStringLiteral("admin"), QStringLiteral("pw")});
    QVERIFY(m_model->addNode(QStringLiteral("root"), key, text));
    QCOMPARE(serverNodeName(*m_model, key), name);
    // The tool tip gives the address, never the credentials; other nodes have none.
    QCOMPARE(m_model->indexForKey(key).data(Qt::ToolTipRole).toString(), QStringLiteral("office.host:81"));
    QVERIFY(!m_model->indexForKey(QStringLiteral("CAM_a")).data(Qt::ToolTipRole).isValid());
}

// Runs the tests under a QCoreApplication, whose event loop qWait() and QTRY_COMPARE need.
QTEST_GUILESS_MAIN(tst_ServerTreeModel)
#include "tst_servertreemodel.moc"
