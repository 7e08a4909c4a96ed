#pragma once

#include "servers/ServerTreeModel.h"

// The tree, counting how often a node's text is read.
class CountingTree : public ksbcc::ServerTreeModel
{
public:
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::DisplayRole)
            ++textReads;
        return ServerTreeModel::data(index, role);
    }
    mutable int textReads = 0;
};
