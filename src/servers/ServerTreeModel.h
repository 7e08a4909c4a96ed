#pragma once

#include <QAbstractItemModel>
#include <QHash>
#include <QSet>
#include <QStringList>

#include <functional>
#include <future>
#include <memory>

namespace ksbcc {

// The server tree: every node has a unique text key, a text, an image key, a bold flag and an
// expanded flag. It is the in-memory server list (server nodes carry their record in the key) and
// the handle of every tree action, so it lives here, free of widgets; views mirror the expanded
// flags and the selected key.
class ServerTreeModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    enum Roles {
        KeyRole = Qt::UserRole + 1,
        ImageKeyRole,
        OfflineRole, // true for a node that stopped answering and everything below it
    };
    using IconProvider = std::function<QVariant(const QString &imageKey)>;
    // A line about a node's state kept outside the tree ("Not answering since ..."), "" for none.
    using NoteProvider = std::function<QString(const QString &key)>;

    explicit ServerTreeModel(QObject *parent = nullptr);
    ~ServerTreeModel() override;

    // Appends a node as the last child of parentKey ("" = top level). False when the key is
    // taken, is empty, or the parent does not exist.
    bool addNode(const QString &parentKey, const QString &key, const QString &text,
                 const QString &imageKey = QString());
    // The same at `row` of the parent's children (past the end: last).
    bool insertNode(const QString &parentKey, int row, const QString &key, const QString &text,
                    const QString &imageKey = QString());
    struct NewNode {
        QString parentKey;
        QString key;
        QString text;
        QString imageKey;
        bool expanded = false;
        // The earlier entry of the same list whose key is parentKey, when there is one: its node
        // is found without a look-up.
        int parentIndex = -1;
    };
    // Adds the nodes in list order, as addNode() one after the other would (a node may hang under
    // one added earlier in the list; those addNode() would refuse are left out), but with one
    // insertion per parent that was in the tree before: views take in a whole branch at once.
    // Texts are kept as given: a caller adding thousands of alike nodes shares their strings.
    // Returns how many were added; `added`, when given, gets whether each entry was.
    int addNodes(const QList<NewNode> &nodes, QList<bool> *added = nullptr);
    // True when the tree is what clear() and addNodes(nodes) would make of it: the same nodes in
    // the same order, with the same texts, pictures and expanded flags, none bold or offline, and
    // nothing selected. A rebuild of such a tree can be left out.
    bool isExactly(const QList<NewNode> &nodes) const;
    // Removes the node and everything below it.
    bool removeNode(const QString &key);
    // Gives a node a new key (a changed password, a switched output). False when the node is
    // missing or the new key is taken by another node; the selection follows the node.
    bool setKey(const QString &key, const QString &newKey);
    void clear();

    bool contains(const QString &key) const { return m_nodes.contains(key); }
    int nodeCount() const { return int(m_nodes.size()); }
    // Room for this many nodes in all: a tree that grows by thousands of branches is not
    // re-indexed, every key hashed again, each time it doubles.
    void reserve(int nodes) { m_nodes.reserve(nodes); }

    QString text(const QString &key) const;
    void setText(const QString &key, const QString &text);
    // The same text for many nodes, told to views in one change per parent.
    void setTexts(const QStringList &keys, const QString &text);
    QString imageKey(const QString &key) const;
    void setImageKey(const QString &key, const QString &imageKey);
    bool bold(const QString &key) const;
    void setBold(const QString &key, bool bold);
    bool expanded(const QString &key) const;
    void setExpanded(const QString &key, bool expanded);
    // The flag of the node at index, without a look-up by key: views walk the whole tree.
    bool isExpandedAt(const QModelIndex &index) const;
    // A node marked offline shows the "offline" picture instead of its own and greys its branch;
    // its image key stays as it is.
    bool offline(const QString &key) const;
    void setOffline(const QString &key, bool offline);
    bool inOfflineBranch(const QString &key) const;
    // Server nodes right below key, and how many of them are not marked offline, counted without
    // a look-up per node: the health panel counts after every burst of answers.
    struct ServerCounts {
        int servers = 0;
        int online = 0;
    };
    ServerCounts serverCounts(const QString &parentKey) const;

    QString parentKey(const QString &key) const;
    QStringList childKeys(const QString &key) const; // "" gives the top-level keys
    QStringList descendantKeys(const QString &key) const; // every key below, depth first
    // The node's key, then every key below it, depth first.
    void visitBranch(const QString &key, const std::function<void(const QString &)> &visit) const;
    int childCount(const QString &key) const;
    // Every key in the order the nodes were added, over the whole tree.
    QStringList keysInIndexOrder() const;
    // The same order, server nodes only: a fleet's tree holds twenty-five nodes for each server.
    QStringList serverKeysInIndexOrder() const;
    // What clear() dropped: each node that had children and was opened or closed after it was
    // added, and whether it was open (the others come back as their builder adds them). Read off
    // the GUI thread while the dropped nodes are freed; get() waits for it.
    using Expansion = QHash<QString, bool>;
    std::shared_future<Expansion> droppedExpansion() const { return m_droppedExpansion; }

    QModelIndex indexForKey(const QString &key) const;
    QString keyForIndex(const QModelIndex &index) const;

    QString selectedKey() const { return m_selectedKey; }
    // "" clears the selection; a key that names no node leaves it as it is.
    void setSelectedKey(const QString &key);

    void setIconProvider(IconProvider provider);
    // The note follows a server node's address in its tool tip; noteChanged tells the views.
    void setNoteProvider(NoteProvider provider) { m_noteProvider = std::move(provider); }
    QString note(const QString &key) const;
    void noteChanged(const QString &key);
    // Only server nodes ("SRV" keys) can be renamed in place.
    void setRenamingEnabled(bool enabled) { m_renamingEnabled = enabled; }

    // QAbstractItemModel
    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QHash<int, QByteArray> roleNames() const override;
    // A drag from the tree carries the selected node's key as plain text, and the private mark
    // that lets drop targets tell it from text dragged in from elsewhere (TreeDrag.h).
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;

signals:
    void expandedChanged(const QString &key, bool expanded);
    void selectedKeyChanged(const QString &key);
    // The operator typed a new name for a server node.
    void nodeRenamed(const QString &key, const QString &text);

private:
    struct Node;
    Node *nodeFor(const QString &key) const;
    Node *nodeFor(const QModelIndex &index) const;
    QModelIndex indexFor(Node *node) const;
    std::unique_ptr<Node> makeNode(Node *parent, const NewNode &from);
    template <typename Visit>
    void visitBelow(const Node *node, const Visit &visit) const;
    void forgetSubtree(Node *node);
    void emitChanged(Node *node, const QList<int> &roles);
    void emitBranchChanged(Node *node, const QList<int> &roles);
    bool inOfflineBranch(const Node *node) const;

    std::unique_ptr<Node> m_root;
    QHash<QString, Node *> m_nodes;
    Node *m_firstAdded = nullptr;
    Node *m_lastAdded = nullptr;
    QString m_selectedKey;
    std::shared_future<Expansion> m_droppedExpansion;
    IconProvider m_iconProvider;
    NoteProvider m_noteProvider;
    bool m_renamingEnabled = true;
};

} // namespace ksbcc
