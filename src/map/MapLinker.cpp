#include "map/MapLinker.h"

#include "map/MapChoice.h"

#include "protocol/Encodings.h"
#include "servers/ServerTreeModel.h"

namespace ksbcc {

namespace {

enum class ItemKind { Camera, Input, Output };

struct Candidate
{
    ItemKind kind;
    QString key;
    QString reference; // what the map's item reference must equal
    QString text;
};

// Field 0 of a list node's status line: the key is three letters and the codes of the line,
// whose first field starts with a four-character line key. Empty optional when undecodable.
bool decodeField0(const QString &key, QString *field0)
{
    const QString codes = key.mid(3);
    if (codes.isEmpty() || codes.size() % 3 != 0)
        return false;
    for (const QChar c : codes) {
        if (c < u'0' || c > u'9')
            return false;
    }
    const QString line = CodesToText(codes);
    *field0 = line.section(u'\t', 0, 0).mid(4);
    return true;
}

QList<Candidate> candidatesOf(const QString &serverKey, const QList<MapTreeNode> &nodes)
{
    const QString inputsKey = u"HWI" + serverKey;
    const QString outputsKey = u"HWO" + serverKey;
    QList<Candidate> result;
    for (const MapTreeNode &node : nodes) {
        ItemKind kind;
        if (node.key.startsWith(u"CAM") && node.grandparentKey == serverKey)
            kind = ItemKind::Camera;
        else if (node.key.startsWith(u"INP") && node.parentKey == inputsKey)
            kind = ItemKind::Input;
        else if (node.key.startsWith(u"OUT") && node.parentKey == outputsKey)
            kind = ItemKind::Output;
        else
            continue;
        QString field0;
        if (!decodeField0(node.key, &field0))
            continue;
        // A camera without a device number never links.
        if (kind == ItemKind::Camera && field0.isEmpty())
            continue;
        QString reference = field0;
        if (kind == ItemKind::Input)
            reference = mapInputReference(field0);
        else if (kind == ItemKind::Output)
            reference = u"OUT" + field0;
        result.append({kind, node.key, reference, node.text});
    }
    return result;
}

// The linked first field for this candidate, or an empty text when it does not match.
QString linkedFirstField(const Candidate &c, QStringView tag, QStringView reference)
{
    if (reference != c.reference)
        return {};
    switch (c.kind) {
    case ItemKind::Camera:
        return u"CAM=" + c.key;
    case ItemKind::Input:
        return tag == u"SEN" ? QString(u"SEN=" + c.key) : QString();
    case ItemKind::Output:
        return tag == u"OUT" ? QString(u"OUT=" + c.key) : QString();
    }
    return {};
}

} // namespace

QString mapInputReference(const QString &inputNumber)
{
    // Read as a number: leading blanks, an optional sign, then digits up to the first other
    // character. Kept as digit text so that any length stays exact.
    qsizetype i = 0;
    while (i < inputNumber.size() && inputNumber.at(i) == u' ')
        ++i;
    bool negative = false;
    if (i < inputNumber.size() && (inputNumber.at(i) == u'-' || inputNumber.at(i) == u'+')) {
        negative = inputNumber.at(i) == u'-';
        ++i;
    }
    QString digits;
    for (; i < inputNumber.size(); ++i) {
        const QChar c = inputNumber.at(i);
        if (c < u'0' || c > u'9')
            break;
        if (digits.isEmpty() && c == u'0')
            continue;
        digits.append(c);
    }
    if (digits.isEmpty())
        negative = false;
    digits = digits.rightJustified(5, u'0');
    return u"EXT" + (negative ? u"-" + digits : digits);
}

QString linkMapDescription(const QString &description, const QString &serverKey,
                           const QList<MapTreeNode> &nodes)
{
    const QList<Candidate> candidates = candidatesOf(serverKey, nodes);
    QStringList lines = description.split(QStringLiteral("\r\n"));
    // The last piece (normally empty after the final CR LF) is kept unexamined.
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        if (candidates.isEmpty())
            break;
        // Most lines link nothing: look at the first field alone until one does.
        const QString &line = lines.at(i);
        const qsizetype comma = line.indexOf(u',');
        QString first = comma < 0 ? line : line.left(comma);
        QStringList fields;
        for (const Candidate &c : candidates) {
            const QString linked = linkedFirstField(c, QStringView(first).left(3),
                                                    first.size() > 4 ? QStringView(first).mid(4) : QStringView());
            if (linked.isEmpty())
                continue;
            if (fields.isEmpty())
                fields = lines.at(i).split(u',');
            // The first field changes, so later nodes are tested against the linked one.
            fields.first() = first = linked;
            lines[i] = fields.join(u',') + u',' + c.text;
        }
    }
    return lines.join(QStringLiteral("\r\n"));
}

QString linkMapDescription(const QString &description, const QString &serverKey,
                           const ServerTreeModel &tree)
{
    QList<MapTreeNode> nodes;
    const QStringList keys = tree.keysInIndexOrder();
    nodes.reserve(keys.size());
    for (const QString &key : keys) {
        // Only list nodes can link; the rest need not be looked at.
        if (!key.startsWith(u"CAM") && !key.startsWith(u"INP") && !key.startsWith(u"OUT"))
            continue;
        const QString parent = tree.parentKey(key);
        nodes.append({key, parent, parent.isEmpty() ? QString() : tree.parentKey(parent), tree.text(key)});
    }
    return linkMapDescription(description, serverKey, nodes);
}

MapItemState mapItemState(const ServerTreeModel &tree, const QString &nodeKey)
{
    if (!nodeKey.startsWith(QLatin1String("INP")) && !nodeKey.startsWith(QLatin1String("OUT")))
        return MapItemState::None;
    // The node a choice on the map would reach.
    const QString key = chosenMapNode(nodeKey, [&tree](const QString &k) { return tree.contains(k); });
    if (key.isEmpty())
        return MapItemState::None;
    return key.endsWith(QLatin1String("049")) ? MapItemState::On : MapItemState::Off;
}

} // namespace ksbcc
