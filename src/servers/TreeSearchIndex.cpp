/*
 * Folds every node's display text to a case-insensitive form and lays all the texts end to end in
 * one string, with each node's start offset, its model index and its parent's number kept
 * alongside. find() then scans that single string with one QStringMatcher and maps each hit back
 * to its node through the offsets; narrow() searches only the slices of a given node list. build()
 * must run first: until then, after clear(), or for a needle that folds to nothing, both searches
 * return an empty list.
 */
#include "servers/TreeSearchIndex.h"

#include <QAbstractItemModel>
#include <QStringMatcher>

namespace ksbcc {

namespace {

// ASCII is written straight into space reserved for the whole text; at the first non-ASCII
// character the string is cut back to what was written, and the rest is folded one character at a
// time, e.g. "Web-01" becomes "web-01" on the fast path alone.
void appendFolded(QString &out, QStringView text)
{
    // Most texts are ASCII: folded in place, a letter at a time, without a table look-up.
    const qsizetype n = text.size();
    const qsizetype start = out.size();
    out.resize(start + n);
    char16_t *ascii = reinterpret_cast<char16_t *>(out.data()) + start;
    qsizetype i = 0;
    for (; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 0x80)
            break;
        ascii[i] = c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
    }
    if (i == n)
        return;
    // A folded character may take more than one UTF-16 unit, so the reserved slots cannot be kept;
    // appending from here grows the string as needed.
    out.resize(start + i);
    for (; i < n; ++i) {
        const QChar c = text[i];
        // A surrogate pair is folded as one code point; a lone surrogate falls through to the
        // per-unit branch.
        if (c.isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate()) {
            const char32_t folded = QChar::toCaseFolded(QChar::surrogateToUcs4(c, text[i + 1]));
            for (const QChar part : QChar::fromUcs4(folded))
                out.append(part);
            ++i;
        } else {
            out.append(c.toCaseFolded());
        }
    }
}

} // namespace

QString TreeSearchIndex::fold(QStringView text)
{
    QString out;
    out.reserve(text.size());
    appendFolded(out, text);
    return out;
}

void TreeSearchIndex::build(const QAbstractItemModel &model)
{
    clear();
    // Depth first, with an explicit stack: trees of any depth, and the node order of the model.
    struct Level {
        QModelIndex parent;
        int parentNode;
        int row;
        int rows;
    };
    // The top level is read first, with parent node -1 and the model's top row count.
    QList<Level> stack{{QModelIndex(), -1, 0, model.rowCount()}};
    while (!stack.isEmpty()) {
        Level &level = stack.last();
        if (level.row >= level.rows) {
            stack.removeLast();
            continue;
        }
        const QModelIndex idx = model.index(level.row++, 0, level.parent);
        const int node = int(m_index.size());
        m_index.append(idx);
        m_parent.append(level.parentNode);
        // Each node's text starts where the previous one ended; the extra entry appended after the
        // walk lets every node read its end at m_start[node + 1].
        m_start.append(m_text.size());
        appendFolded(m_text, idx.data(Qt::DisplayRole).toString());
        const int rows = model.rowCount(idx);
        if (rows > 0)
            stack.append({idx, node, 0, rows});
    }
    m_start.append(m_text.size());
    m_built = true;
}

void TreeSearchIndex::clear()
{
    m_index = {};
    m_parent = {};
    m_start = {};
    m_text = {};
    m_built = false;
}

QList<int> TreeSearchIndex::find(QStringView text) const
{
    QList<int> out;
    const QString needle = fold(text);
    if (needle.isEmpty() || !m_built)
        return out;
    const QStringMatcher matcher(needle, Qt::CaseSensitive);
    const qsizetype length = needle.size();
    const QStringView all(m_text);
    int node = 0;
    const int nodes = size();
    qsizetype from = 0;
    // For texts "web" and "db" (m_text "webdb", starts 0, 3, 5), needle "bd" hits at 2 inside node
    // 0, but 2 + 2 > 3 crosses into node 1, so the scan resumes at 3 and finds nothing.
    while (node < nodes) {
        const qsizetype at = matcher.indexIn(all, from);
        if (at < 0)
            break;
        while (m_start.at(node + 1) <= at)
            ++node;
        // A match across the end of one text and the start of the next is none.
        if (at + length > m_start.at(node + 1)) {
            from = at + 1;
            continue;
        }
        out.append(node);
        // Jumping to the next node's start reports each node once, however often its text holds
        // the needle.
        from = m_start.at(++node);
    }
    return out;
}

QList<int> TreeSearchIndex::narrow(const QList<int> &nodes, QStringView text) const
{
    QList<int> out;
    const QString needle = fold(text);
    if (needle.isEmpty() || !m_built)
        return out;
    const QStringMatcher matcher(needle, Qt::CaseSensitive);
    const QStringView all(m_text);
    for (const int node : nodes) {
        const qsizetype start = m_start.at(node);
        // Each node is searched only in its own slice, so no match can cross into a neighbour's
        // text.
        if (matcher.indexIn(all.sliced(start, m_start.at(node + 1) - start)) >= 0)
            out.append(node);
    }
    return out;
}

} // namespace ksbcc
