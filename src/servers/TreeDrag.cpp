/*
 * Marks a drag with this process's ID under the private type and accepts only drags whose mark
 * equals the running process's ID, so another running copy's drags fail.
 */
#include "servers/TreeDrag.h"

#include <QCoreApplication>
#include <QMimeData>

namespace ksbcc {

namespace {

QByteArray thisProcess()
{
    return QByteArray::number(QCoreApplication::applicationPid());
}

} // namespace

const char *treeDragMimeType()
{
    return "application/x-kelvarok-tree-node";
}

void markAsTreeDrag(QMimeData &data)
{
    data.setData(QLatin1String(treeDragMimeType()), thisProcess());
}

bool isTreeDrag(const QMimeData *data)
{
    const QString type = QLatin1String(treeDragMimeType());
    // A null pointer counts as no tree drag.
    return data && data->hasFormat(type) && data->data(type) == thisProcess();
}

} // namespace ksbcc
