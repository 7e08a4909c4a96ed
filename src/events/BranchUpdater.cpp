#include "events/BranchUpdater.h"

#include "protocol/Encodings.h"
#include "servers/CameraListModel.h"
#include "servers/ServerTreeModel.h"

#include <QSet>

namespace ksbcc {

namespace {
QString listPrefix(EventKind kind)
{
    switch (kind) {
    case EventKind::Camera: return QStringLiteral("CAM");
    case EventKind::Alert: return QStringLiteral("ALT");
    case EventKind::Input: return QStringLiteral("INP");
    case EventKind::Output: return QStringLiteral("OUT");
    default: return QString();
    }
}
QString listParent(EventKind kind)
{
    switch (kind) {
    case EventKind::Camera: return QStringLiteral("GCA");
    case EventKind::Alert: return QStringLiteral("ALR");
    case EventKind::Input: return QStringLiteral("HWI");
    case EventKind::Output: return QStringLiteral("HWO");
    default: return QString();
    }
}
}

BranchUpdater::BranchUpdater(ServerTreeModel &tree, CameraListModel &cameras)
    : m_tree(tree), m_cameras(cameras)
{
}

int BranchUpdater::apply(const LiveState::Update &u)
{
    const QString &k = u.key;
    // No branch yet: the refresh, or the late fetch, builds it whole.
    if (!u.shownChanged || u.branch.nodes.isEmpty() || !m_tree.contains(QStringLiteral("GCA") + k))
        return 0;
    // The list's items of cameras this server's branch holds, before the branch changes.
    const QString cameras = QStringLiteral("GCA") + k;
    for (const FactChange &c : u.changes) {
        const QString key = QStringLiteral("CAM") + TextToCodes(c.oldLine);
        if (c.kind == EventKind::Camera && !c.oldLine.isEmpty() && m_tree.parentKey(key) == cameras)
            m_cameras.removeCamera(key);
    }
    moveSwitchedKeys(k, u);
    removeDropped(k, u.branch);
    addAndSet(k, u.branch);
    listCameras(k, u);
    // Counted as the refresh counts: every camera line.
    return int(u.facts.cameras.size() - u.before.cameras.size());
}

// A line that only changed its state gives its node the new key: the node stays where it is.
void BranchUpdater::moveSwitchedKeys(const QString &k, const LiveState::Update &u)
{
    for (const FactChange &c : u.changes) {
        if (c.oldLine.isEmpty() || c.newLine.isEmpty() || c.oldLine == c.newLine)
            continue;
        const QString prefix = listPrefix(c.kind);
        const QString oldKey = prefix + TextToCodes(c.oldLine);
        if (m_tree.parentKey(oldKey) == listParent(c.kind) + k)
            m_tree.setKey(oldKey, prefix + TextToCodes(c.newLine));
    }
}

void BranchUpdater::removeDropped(const QString &k, const ServerBranch &branch)
{
    QSet<QString> kept;
    kept.reserve(branch.nodes.size());
    for (const BranchNode &node : branch.nodes)
        kept.insert(node.key);
    const QStringList keys = m_tree.descendantKeys(k);
    for (const QString &key : keys) {
        if (!kept.contains(key) && m_tree.contains(key))
            m_tree.removeNode(key);
    }
}

// In branch order: a node the tree lacks goes in after the siblings that come before it.
void BranchUpdater::addAndSet(const QString &k, const ServerBranch &branch)
{
    m_tree.setText(k, branch.serverText);
    QHash<QString, int> placed; // parent key -> children of it met so far
    for (const BranchNode &node : branch.nodes) {
        if (m_tree.contains(node.key)) {
            // A list line another server reports too belongs to that server's branch.
            if (m_tree.parentKey(node.key) != node.parentKey)
                continue;
            if (m_tree.text(node.key) != node.text)
                m_tree.setText(node.key, node.text);
            ++placed[node.parentKey];
            continue;
        }
        if (m_tree.insertNode(node.parentKey, placed.value(node.parentKey), node.key, node.text, node.imageKey)) {
            ++placed[node.parentKey];
            if (node.expanded)
                m_tree.setExpanded(node.key, true);
        }
    }
}

void BranchUpdater::listCameras(const QString &k, const LiveState::Update &u)
{
    const QString &name = u.facts.name;
    const auto itemText = [&name](const QString &line) -> QString {
        return lineField(line, 1) + QStringLiteral("  [ ") + name + QStringLiteral(" ]");
    };
    for (const FactChange &c : u.changes) {
        const QString key = QStringLiteral("CAM") + TextToCodes(c.newLine);
        if (c.kind == EventKind::Camera && !c.newLine.isEmpty() && m_tree.parentKey(key) == QStringLiteral("GCA") + k)
            m_cameras.addCamera(key, itemText(c.newLine));
    }
    if (u.before.name != name) {
        for (const QString &line : u.facts.cameras) {
            const QString key = QStringLiteral("CAM") + TextToCodes(line);
            if (m_tree.parentKey(key) == QStringLiteral("GCA") + k)
                m_cameras.setText(key, itemText(line));
        }
    }
}

void BranchUpdater::setClocks(const QHash<QString, QString> &clocks)
{
    for (auto it = clocks.cbegin(); it != clocks.cend(); ++it) {
        const QString key = QStringLiteral("SET_CLOCK") + it.key();
        if (m_tree.contains(key))
            m_tree.setText(key, it.value());
    }
}

} // namespace ksbcc
