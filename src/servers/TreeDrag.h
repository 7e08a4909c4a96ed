#pragma once

class QMimeData;

namespace ksbcc {

// A drag from the server tree carries the node's text as plain text (never its key: keys under a
// server hold the server's coded password) and, beside it, a private part naming this process. Drop targets act on the tree's selected node and never read the
// text, so they take only drags that carry that part: text dragged from another program (or
// from another copy of this one) must not set off an action on a node nobody pointed at.
void markAsTreeDrag(QMimeData &data);
bool isTreeDrag(const QMimeData *data);

// The private part's type.
const char *treeDragMimeType();

} // namespace ksbcc
