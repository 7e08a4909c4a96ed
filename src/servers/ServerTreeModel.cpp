/*
 * Holds a keyed tree for Qt item views. Each node is owned by its parent's children vector, found
 * by key through m_nodes, and chained in order of addition from m_firstAdded to m_lastAdded.
 * Setters look a node up by key, change it, and emit dataChanged for just the roles they touched,
 * while insertions and removals are bracketed by the begin and end row calls. addNodes batches a
 * whole list into one insertion per parent that views already know. clear moves the old nodes to
 * the disposal thread, which also gathers into a shared future the expansion state of nodes whose
 * flag changed after they were added. The selected key is kept only while it names a node, and
 * selectedKeyChanged reports each change.
 */
#include "servers/ServerTreeModel.h"

#include "servers/ServerRecord.h"
#include "servers/TreeDrag.h"
#include "support/Disposal.h"
#include "support/PlainText.h"

#include <QFont>
#include <QGuiApplication>
#include <QMimeData>
#include <QPalette>
#include <QSet>

#include <memory>
#include <utility>

namespace ksbcc {

// row is the node's index among its parent's children. Every insertion and removal renumbers the
// later siblings, so indexFor can build an index without searching.
struct ServerTreeModel::Node {
    QString key;
    QString text;
    QString imageKey;
    bool bold = false;
    bool expanded = false;
    // Only nodes with this set, and with children, go into the expansion map that clear gathers.
    bool expandedSince = false; // the flag was set after the node was added
    bool offline = false;
    // Set from the key by makeNode and setKey. flags, serverCounts and serverKeysInIndexOrder read
    // it instead of testing the key's prefix.
    bool server = false; // an "SRV" key: asked by views for every row at every layout
    // Lets addNodes put children of a node it created in the same call straight into that node's
    // vector. It is cleared before any insertion is announced.
    bool fresh = false; // added by the addNodes() under way, not known to views yet
    Node *parent = nullptr;
    int row = 0;
    std::vector<std::unique_ptr<Node>> children;
    // Order of addition over the whole tree.
    Node *prevAdded = nullptr;
    // isExactly and keysInIndexOrder walk this chain instead of the tree, and forgetSubtree
    // unlinks nodes from it.
    Node *nextAdded = nullptr;
};

// m_root is an invisible node with an empty key that stands for the invalid index. It is never put
// into m_nodes.
ServerTreeModel::ServerTreeModel(QObject *parent)
    : QAbstractItemModel(parent)
    , m_root(std::make_unique<Node>())
{
}

ServerTreeModel::~ServerTreeModel() = default;

// Null for an unknown key. No node is ever stored under "", so an empty key gives null too, and
// callers that mean the root map "" to m_root themselves.
ServerTreeModel::Node *ServerTreeModel::nodeFor(const QString &key) const
{
    return m_nodes.value(key, nullptr);
}

ServerTreeModel::Node *ServerTreeModel::nodeFor(const QModelIndex &index) const
{
    // A valid index carries its Node in the internal pointer that createIndex was given in
    // indexFor and index.
    if (!index.isValid())
        return m_root.get();
    return static_cast<Node *>(index.internalPointer());
}

QModelIndex ServerTreeModel::indexFor(Node *node) const
{
    if (!node || node == m_root.get())
        return {};
    // The index uses node->row, so the rows must be current whenever an index is built.
    return createIndex(node->row, 0, node);
}

// Gives the node the next free row of its parent; for example, a parent with 3 children gives row
// 3. The node is linked at the end of the addition chain at once, so the caller must put it into
// the parent's children.
std::unique_ptr<ServerTreeModel::Node> ServerTreeModel::makeNode(Node *parent, const NewNode &from)
{
    auto node = std::make_unique<Node>();
    node->key = from.key;
    node->server = isServerKey(from.key);
    node->text = from.text;
    node->imageKey = from.imageKey;
    node->expanded = from.expanded;
    node->parent = parent;
    node->row = int(parent->children.size());
    node->prevAdded = m_lastAdded;
    if (m_lastAdded)
        m_lastAdded->nextAdded = node.get();
    else
        m_firstAdded = node.get();
    m_lastAdded = node.get();
    return node;
}

// Appends one node as the last child of its parent. An empty or taken key, or an unknown parent,
// gives false with nothing changed, and an empty parentKey means top level.
bool ServerTreeModel::addNode(const QString &parentKey, const QString &key, const QString &text,
                              const QString &imageKey)
{
    if (key.isEmpty() || m_nodes.contains(key))
        return false;
    Node *parent = parentKey.isEmpty() ? m_root.get() : nodeFor(parentKey);
    if (!parent)
        return false;

    const int row = int(parent->children.size());
    // The row is announced before the push so that views see the count change inside the bracket.
    beginInsertRows(indexFor(parent), row, row);
    parent->children.push_back(makeNode(parent, {parentKey, key, text, imageKey}));
    m_nodes.insert(key, parent->children.back().get());
    endInsertRows();
    return true;
}

// Like addNode but at a given row. It is still appended to the addition chain, so keysInIndexOrder
// lists it last.
bool ServerTreeModel::insertNode(const QString &parentKey, int row, const QString &key, const QString &text,
                                 const QString &imageKey)
{
    if (key.isEmpty() || m_nodes.contains(key))
        return false;
    Node *parent = parentKey.isEmpty() ? m_root.get() : nodeFor(parentKey);
    if (!parent)
        return false;
    // Out-of-range rows are clamped: row 10 with 4 children becomes 4, an append, and -1 becomes
    // 0.
    row = qBound(0, row, int(parent->children.size()));
    beginInsertRows(indexFor(parent), row, row);
    auto node = makeNode(parent, {parentKey, key, text, imageKey});
    m_nodes.insert(key, node.get());
    parent->children.insert(parent->children.begin() + row, std::move(node));
    // Every later sibling moved down one place, so each of them is renumbered from the new row
    // onward.
    for (int i = row; i < int(parent->children.size()); ++i)
        parent->children[size_t(i)]->row = i;
    endInsertRows();
    return true;
}

// Adds entries in list order and returns how many nodes were created. Entries with an empty key or
// an unknown parent are skipped. A key that is already taken, either in the tree or by an earlier
// entry, creates nothing, but later entries can still hang under the node that holds that key.
// When `added` is given, it is resized to the list and each entry that made a node is marked true.
int ServerTreeModel::addNodes(const QList<NewNode> &nodes, QList<bool> *added)
{
    // Nodes under new parents are hung in at once, out of the views' sight; those under parents
    // the views know wait here and go in with one insertion per parent.
    struct Insertion {
        Node *parent;
        std::vector<std::unique_ptr<Node>> rows;
    };
    std::vector<Insertion> insertions;
    QHash<Node *, size_t> insertionOf;
    // The node each entry's key names once the entry is done: new, or the one that took the key.
    std::vector<Node *> nodeOf(size_t(nodes.size()), nullptr);
    if (added)
        added->fill(false, nodes.size());
    int count = 0;
    for (qsizetype i = 0; i < nodes.size(); ++i) {
        const NewNode &n = nodes.at(i);
        if (n.key.isEmpty())
            continue;
        // parentIndex is used only when it points to an earlier entry; a forward or self index
        // falls back to parentKey. For example, entry 5 with parentIndex 2 goes under nodeOf[2].
        Node *parent = n.parentIndex >= 0 && n.parentIndex < i ? nodeOf[size_t(n.parentIndex)] : nullptr;
        if (!parent)
            parent = n.parentKey.isEmpty() ? m_root.get() : nodeFor(n.parentKey);
        if (!parent)
            continue;
        // One look-up of the (long) key tells a taken one and makes room for a new one.
        const qsizetype known = m_nodes.size();
        // operator[] inserts a null slot for a new key. If the size did not change, the key was
        // already taken and the slot holds its node. A new node is thus in m_nodes before views
        // are told of it.
        Node *&slot = m_nodes[n.key];
        if (m_nodes.size() == known) {
            nodeOf[size_t(i)] = slot;
            continue;
        }
        // A fresh parent was made earlier in this call, so views have not been told of it yet and
        // its children need no announcement of their own.
        if (parent->fresh) {
            parent->children.push_back(makeNode(parent, n));
            slot = parent->children.back().get();
        } else {
            // The last insertion is tried first, because children of one parent usually arrive
            // together. Otherwise the hash is checked, and only then is a new insertion opened.
            size_t at = insertions.size();
            if (!insertions.empty() && insertions.back().parent == parent) {
                at = insertions.size() - 1;
            } else if (const auto it = insertionOf.constFind(parent); it != insertionOf.constEnd()) {
                at = *it;
            } else {
                insertionOf.insert(parent, at);
                insertions.push_back({parent, {}});
            }
            Insertion &insertion = insertions[at];
            auto node = makeNode(parent, n);
            // makeNode counted only the parent's current children. Adding the rows already queued
            // gives the final row: for example, 8 children and 2 queued give row 10.
            node->row += int(insertion.rows.size());
            slot = node.get();
            insertion.rows.push_back(std::move(node));
        }
        slot->fresh = true;
        nodeOf[size_t(i)] = slot;
        if (added)
            (*added)[i] = true;
        ++count;
    }
    // The flags are cleared before any signal so that a later call treats these nodes as known to
    // views. Entries whose key was taken point at older nodes, whose flag is already false.
    for (qsizetype i = 0; i < nodes.size(); ++i) {
        if (Node *node = nodeOf[size_t(i)])
            node->fresh = false;
    }
    // One bracket per parent covers all its queued rows. Nothing else was added to a known
    // parent's children during the loop, so the rows numbered from its size still hold.
    for (Insertion &insertion : insertions) {
        Node *parent = insertion.parent;
        const int first = int(parent->children.size());
        beginInsertRows(indexFor(parent), first, first + int(insertion.rows.size()) - 1);
        for (auto &row : insertion.rows)
            parent->children.push_back(std::move(row));
        endInsertRows();
    }
    return count;
}

// Compares the addition chain with the list entry by entry: key, parent key, text, image key and
// expansion. Since the list carries no bold or offline state, a node that has either set makes the
// result false.
bool ServerTreeModel::isExactly(const QList<NewNode> &nodes) const
{
    // One node per entry, in order of addition: a repeated key would be left out by addNodes and
    // makes the counts differ. Same parents throughout give the same children too.
    if (!m_selectedKey.isEmpty() || nodes.size() != m_nodes.size())
        return false;
    // Equal counts give the chain as many nodes as the list has entries, so the walk has a node
    // for each entry.
    const Node *node = m_firstAdded;
    for (const NewNode &n : nodes) {
        if (node->key != n.key || node->parent->key != n.parentKey || node->text != n.text
            || node->imageKey != n.imageKey || node->expanded != n.expanded || node->bold || node->offline)
            return false;
        node = node->nextAdded;
    }
    return true;
}

// Removes a branch from the key map, the addition chain and the selection, with its children
// first. It neither frees nodes nor emits anything; the caller does both.
void ServerTreeModel::forgetSubtree(Node *node)
{
    for (auto &child : node->children)
        forgetSubtree(child.get());
    m_nodes.remove(node->key);
    if (node->prevAdded)
        node->prevAdded->nextAdded = node->nextAdded;
    else
        m_firstAdded = node->nextAdded;
    if (node->nextAdded)
        node->nextAdded->prevAdded = node->prevAdded;
    else
        m_lastAdded = node->prevAdded;
    if (node->key == m_selectedKey)
        m_selectedKey.clear();
}

// Removes a node and its whole branch. An unknown key gives false.
bool ServerTreeModel::removeNode(const QString &key)
{
    Node *node = nodeFor(key);
    if (!node)
        return false;
    const bool hadSelection = !m_selectedKey.isEmpty();
    Node *parent = node->parent;
    const int row = node->row;
    beginRemoveRows(indexFor(parent), row, row);
    forgetSubtree(node);
    // Erasing the owning pointer frees the whole branch once forgetSubtree has dropped every
    // reference the model kept.
    parent->children.erase(parent->children.begin() + row);
    for (int i = row; i < int(parent->children.size()); ++i)
        parent->children[size_t(i)]->row = i;
    endRemoveRows();
    // The selection signal comes after endRemoveRows, so listeners see the tree without the node.
    if (hadSelection && m_selectedKey.isEmpty())
        emit selectedKeyChanged(QString());
    return true;
}

// Empties the tree with one model reset and frees the old nodes on the disposal thread rather than
// the calling thread.
void ServerTreeModel::clear()
{
    beginResetModel();
    // A fleet's tree is a hundred thousand nodes: they are freed on a thread of their own, so
    // that a refresh does not start with the GUI thread handing back their memory. Nothing
    // else points at them once the views have been told.
    auto dropped = std::make_shared<std::pair<std::vector<std::unique_ptr<Node>>, QHash<QString, Node *>>>(
        std::exchange(m_root->children, {}), std::exchange(m_nodes, {}));
    auto expansion = std::make_shared<std::promise<Expansion>>();
    // m_droppedExpansion receives, by key, the flag of each dropped node whose expansion changed
    // after it was added and that had children. Readers of the future wait until the disposal task
    // has gathered them.
    m_droppedExpansion = expansion->get_future().share();
    m_firstAdded = m_lastAdded = nullptr;
    const bool hadSelection = !m_selectedKey.isEmpty();
    m_selectedKey.clear();
    endResetModel();
    // The task reads only the moved-out nodes, none of which the model still holds.
    runOnDisposalThread([dropped = std::move(dropped), expansion = std::move(expansion)]() mutable {
        Expansion open;
        for (auto it = dropped->second.cbegin(); it != dropped->second.cend(); ++it) {
            if (it.value()->expandedSince && !it.value()->children.empty())
                open.insert(it.key(), it.value()->expanded);
        }
        expansion->set_value(std::move(open));
        // The nodes are freed only after the expansion map has been delivered.
        dropped.reset();
    });
    if (hadSelection)
        emit selectedKeyChanged(QString());
}

QString ServerTreeModel::text(const QString &key) const
{
    const Node *node = nodeFor(key);
    return node ? node->text : QString();
}

// Reports a one-cell range. For the root, indexFor gives the invalid index.
void ServerTreeModel::emitChanged(Node *node, const QList<int> &roles)
{
    const QModelIndex idx = indexFor(node);
    emit dataChanged(idx, idx, roles);
}

// Reports the node, then all its children as one range, then recurses into children that have
// children of their own. Greying follows inOfflineBranch, so every descendant's look can change.
void ServerTreeModel::emitBranchChanged(Node *node, const QList<int> &roles)
{
    emitChanged(node, roles);
    if (node->children.empty())
        return;
    const QModelIndex parent = indexFor(node);
    emit dataChanged(index(0, 0, parent), index(int(node->children.size()) - 1, 0, parent), roles);
    for (const auto &child : node->children) {
        if (!child->children.empty())
            emitBranchChanged(child.get(), roles);
    }
}

bool ServerTreeModel::offline(const QString &key) const
{
    const Node *node = nodeFor(key);
    return node && node->offline;
}

// Only the node itself changes its icon to "offline". Its whole branch changes foreground and
// OfflineRole.
void ServerTreeModel::setOffline(const QString &key, bool offline)
{
    Node *node = nodeFor(key);
    if (!node || node->offline == offline)
        return;
    node->offline = offline;
    emitChanged(node, {Qt::DecorationRole});
    emitBranchChanged(node, {Qt::ForegroundRole, OfflineRole});
}

bool ServerTreeModel::inOfflineBranch(const Node *node) const
{
    // Walks up to the root, so any offline ancestor counts. A null node gives false.
    for (; node && node != m_root.get(); node = node->parent) {
        if (node->offline)
            return true;
    }
    return false;
}

bool ServerTreeModel::inOfflineBranch(const QString &key) const
{
    return inOfflineBranch(nodeFor(key));
}

// Counts only the direct server children of a node. An unknown key gives zeros; "" names no node
// here, so it gives zeros too.
ServerTreeModel::ServerCounts ServerTreeModel::serverCounts(const QString &parentKey) const
{
    ServerCounts counts;
    const Node *parent = nodeFor(parentKey);
    if (!parent)
        return counts;
    for (const auto &child : parent->children) {
        if (child->server) {
            ++counts.servers;
            counts.online += child->offline ? 0 : 1;
        }
    }
    return counts;
}

void ServerTreeModel::setText(const QString &key, const QString &text)
{
    Node *node = nodeFor(key);
    if (!node || node->text == text)
        return;
    node->text = text;
    emitChanged(node, {Qt::DisplayRole, Qt::EditRole});
}

// Each parent gets one dataChanged from its first to its last changed row. Rows in between are
// reported even when unchanged: for example, changes at rows 2 and 7 report rows 2 to 7.
void ServerTreeModel::setTexts(const QStringList &keys, const QString &text)
{
    QHash<Node *, std::pair<int, int>> changed; // parent -> first and last changed row
    for (const QString &key : keys) {
        Node *node = nodeFor(key);
        if (!node || node->text == text)
            continue;
        node->text = text;
        auto it = changed.find(node->parent);
        if (it == changed.end())
            changed.insert(node->parent, {node->row, node->row});
        else
            *it = {qMin(it->first, node->row), qMax(it->second, node->row)};
    }
    for (auto it = changed.cbegin(); it != changed.cend(); ++it) {
        const QModelIndex parent = indexFor(it.key());
        emit dataChanged(index(it->first, 0, parent), index(it->second, 0, parent), {Qt::DisplayRole, Qt::EditRole});
    }
}

QString ServerTreeModel::imageKey(const QString &key) const
{
    const Node *node = nodeFor(key);
    return node ? node->imageKey : QString();
}

void ServerTreeModel::setImageKey(const QString &key, const QString &imageKey)
{
    Node *node = nodeFor(key);
    if (!node || node->imageKey == imageKey)
        return;
    node->imageKey = imageKey;
    // ImageKeyRole is reported with the decoration, for views that read the key itself.
    emitChanged(node, {Qt::DecorationRole, ImageKeyRole});
}

bool ServerTreeModel::bold(const QString &key) const
{
    const Node *node = nodeFor(key);
    return node && node->bold;
}

void ServerTreeModel::setBold(const QString &key, bool bold)
{
    Node *node = nodeFor(key);
    if (!node || node->bold == bold)
        return;
    node->bold = bold;
    emitChanged(node, {Qt::FontRole});
}

bool ServerTreeModel::expanded(const QString &key) const
{
    const Node *node = nodeFor(key);
    return node && node->expanded;
}

// Marks expandedSince so that clear's expansion map includes the node. It emits expandedChanged
// rather than dataChanged, because expansion is not a data role.
void ServerTreeModel::setExpanded(const QString &key, bool expanded)
{
    Node *node = nodeFor(key);
    if (!node || node->expanded == expanded)
        return;
    node->expanded = expanded;
    node->expandedSince = true;
    emit expandedChanged(key, expanded);
}

bool ServerTreeModel::isExpandedAt(const QModelIndex &index) const
{
    // An index from another model gives false instead of being cast to a Node.
    return index.isValid() && index.model() == this && nodeFor(index)->expanded;
}

QString ServerTreeModel::parentKey(const QString &key) const
{
    const Node *node = nodeFor(key);
    // For a top-level node this gives the root's empty key.
    return node && node->parent ? node->parent->key : QString();
}

QStringList ServerTreeModel::childKeys(const QString &key) const
{
    // An empty key lists the top-level nodes.
    const Node *node = key.isEmpty() ? m_root.get() : nodeFor(key);
    QStringList keys;
    if (!node)
        return keys;
    keys.reserve(qsizetype(node->children.size()));
    for (const auto &child : node->children)
        keys.append(child->key);
    return keys;
}

// Lists the nodes in depth-first pre-order, without the node itself. An empty key gives the whole
// tree.
QStringList ServerTreeModel::descendantKeys(const QString &key) const
{
    QStringList keys;
    const Node *node = key.isEmpty() ? m_root.get() : nodeFor(key);
    if (node)
        visitBelow(node, [&keys](const Node &below) { keys.append(below.key); });
    return keys;
}

// Visits the node itself first, then its branch depth first. Here "" names no node, so nothing is
// visited.
void ServerTreeModel::visitBranch(const QString &key, const std::function<void(const QString &)> &visit) const
{
    const Node *node = nodeFor(key);
    if (!node)
        return;
    visit(node->key);
    visitBelow(node, [&visit](const Node &below) { visit(below.key); });
}

// Depth first, without a look-up per node: a fleet's branches are walked as they arrive.
template <typename Visit>
void ServerTreeModel::visitBelow(const Node *node, const Visit &visit) const
{
    for (const auto &child : node->children) {
        visit(*child);
        visitBelow(child.get(), visit);
    }
}

int ServerTreeModel::childCount(const QString &key) const
{
    const Node *node = key.isEmpty() ? m_root.get() : nodeFor(key);
    return node ? int(node->children.size()) : 0;
}

// Follows order of addition, not row order: a node put in the middle by insertNode is still listed
// last.
QStringList ServerTreeModel::keysInIndexOrder() const
{
    QStringList keys;
    keys.reserve(m_nodes.size());
    for (const Node *node = m_firstAdded; node; node = node->nextAdded)
        keys.append(node->key);
    return keys;
}

QStringList ServerTreeModel::serverKeysInIndexOrder() const
{
    // Servers are only ever appended, so their rows are their order of addition; a walk that
    // stops at each server leaves out the twenty-odd nodes of its branch.
    QStringList keys;
    // Only non-server nodes are pushed. They are pushed in reverse so that pops take siblings in
    // row order, and each popped node contributes its server children in row order.
    std::vector<const Node *> open{m_root.get()};
    while (!open.empty()) {
        const Node *node = open.back();
        open.pop_back();
        for (auto child = node->children.rbegin(); child != node->children.rend(); ++child) {
            if ((*child)->server)
                continue;
            open.push_back(child->get());
        }
        for (const auto &child : node->children) {
            if (child->server)
                keys.append(child->key);
        }
    }
    return keys;
}

QModelIndex ServerTreeModel::indexForKey(const QString &key) const
{
    return indexFor(nodeFor(key));
}

QString ServerTreeModel::keyForIndex(const QModelIndex &index) const
{
    return index.isValid() && index.model() == this ? nodeFor(index)->key : QString();
}

// An empty key clears the selection.
void ServerTreeModel::setSelectedKey(const QString &key)
{
    // A key that names no node (a camera gone since a window stored it) is no reason to lose
    // what the operator had selected.
    if (key == m_selectedKey || (!key.isEmpty() && !m_nodes.contains(key)))
        return;
    m_selectedKey = key;
    emit selectedKeyChanged(key);
}

void ServerTreeModel::setIconProvider(IconProvider provider)
{
    m_iconProvider = std::move(provider);
    // Only the top-level rows are reported as changed.
    if (!m_root->children.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::DecorationRole});
}

QModelIndex ServerTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    const Node *p = nodeFor(parent);
    // Only column 0 exists. Any other column, or a row out of range, gives the invalid index.
    if (column != 0 || row < 0 || row >= int(p->children.size()))
        return {};
    return createIndex(row, 0, p->children[size_t(row)].get());
}

QModelIndex ServerTreeModel::parent(const QModelIndex &child) const
{
    if (!child.isValid())
        return {};
    return indexFor(nodeFor(child)->parent);
}

int ServerTreeModel::rowCount(const QModelIndex &parent) const
{
    // Following the usual tree-model rule, only column 0 has children.
    if (parent.column() > 0)
        return 0;
    return int(nodeFor(parent)->children.size());
}

int ServerTreeModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant ServerTreeModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const Node *node = nodeFor(index);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return node->text;
    case Qt::DecorationRole:
        if (!m_iconProvider)
            return {};
        // An offline node shows the "offline" image whatever its image key. Its descendants keep
        // their own images and are only greyed.
        return m_iconProvider(node->offline ? QStringLiteral("offline") : node->imageKey);
    case Qt::ForegroundRole:
        // Any node under an offline ancestor is greyed, not only the offline node itself.
        if (!inOfflineBranch(node))
            return {};
        // The theme's greyed text where there is a GUI; a plain grey for the GUI-less tools.
        if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
            return QGuiApplication::palette().brush(QPalette::Disabled, QPalette::Text);
        return QColor(Qt::gray);
    case OfflineRole:
        return inOfflineBranch(node);
    case Qt::FontRole:
        if (node->bold) {
            QFont font;
            font.setBold(true);
            return font;
        }
        return {};
    case Qt::ToolTipRole:
        // A server's name says nothing until it answers; the address tells servers apart.
        if (isServerKey(node->key)) {
            // The note from the note provider, when there is one, goes on a second line below the
            // address.
            const QString note = m_noteProvider ? m_noteProvider(node->key) : QString();
            const QString address = decodeServerKey(node->key).address;
            return plainToolTip(note.isEmpty() ? address : address + u'\n' + note);
        }
        return {};
    case KeyRole:
        return node->key;
    case ImageKeyRole:
        return node->imageKey;
    default:
        return {};
    }
}

QString ServerTreeModel::note(const QString &key) const
{
    // Unknown keys give "" without asking the provider.
    return m_noteProvider && contains(key) ? m_noteProvider(key) : QString();
}

void ServerTreeModel::noteChanged(const QString &key)
{
    if (Node *node = nodeFor(key))
        emitChanged(node, {Qt::ToolTipRole});
}

bool ServerTreeModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Only edits of server nodes are taken, and only while renaming is enabled. The text is stored
    // without comparing it to the old one.
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    Node *node = nodeFor(index);
    if (!m_renamingEnabled || !isServerKey(node->key))
        return false;
    const QString text = value.toString();
    node->text = text;
    emitChanged(node, {Qt::DisplayRole, Qt::EditRole});
    // nodeRenamed is emitted after the views have been told, carrying the node's key and the new
    // text.
    emit nodeRenamed(node->key, text);
    return true;
}

Qt::ItemFlags ServerTreeModel::flags(const QModelIndex &index) const
{
    // The invalid index stands for the root, which accepts drops so that nodes can be dropped at
    // top level.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
    if (m_renamingEnabled && nodeFor(index)->server)
        f |= Qt::ItemIsEditable;
    return f;
}

QHash<int, QByteArray> ServerTreeModel::roleNames() const
{
    auto names = QAbstractItemModel::roleNames();
    names.insert(KeyRole, "key");
    names.insert(ImageKeyRole, "imageKey");
    return names;
}

// Renames one node. The same key gives true with nothing done, and an empty key, a taken key or an
// unknown node gives false. Children keep their own keys, and the node keeps its row and its place
// in the addition chain.
bool ServerTreeModel::setKey(const QString &key, const QString &newKey)
{
    Node *node = nodeFor(key);
    if (!node || newKey.isEmpty())
        return false;
    if (newKey == key)
        return true;
    if (m_nodes.contains(newKey))
        return false;
    m_nodes.remove(key);
    node->key = newKey;
    // The server flag is recomputed, so a node can become or stop being a server node by its new
    // key.
    node->server = isServerKey(newKey);
    m_nodes.insert(newKey, node);
    emitChanged(node, {KeyRole});
    if (m_selectedKey == key) {
        m_selectedKey = newKey;
        emit selectedKeyChanged(newKey);
    }
    return true;
}

QStringList ServerTreeModel::mimeTypes() const
{
    return {QStringLiteral("text/plain"), QLatin1String(treeDragMimeType())};
}

QMimeData *ServerTreeModel::mimeData(const QModelIndexList &) const
{
    // Whatever the view drags, drop targets act on the selected node and read only the private
    // mark. Keys under a server carry its coded password, so a drop into mail or chat gets the
    // node's text, never its key.
    auto *data = new QMimeData;
    // With nothing selected the key is "", which names no node, so the text is empty. The caller
    // takes ownership of the returned object, as Qt's drag code expects.
    data->setText(text(m_selectedKey));
    markAsTreeDrag(*data);
    return data;
}

} // namespace ksbcc
