#pragma once

#include "protocol/StatusReport.h"
#include "servers/ServerTreeModel.h"

#include <QList>
#include <QSet>
#include <QString>

namespace ksbcc {

// One node of an answering server's branch, in the order it is added; the nodes of one branch
// name their parents within it by index, all but those right below the server node.
using BranchNode = ServerTreeModel::NewNode;

struct CameraItem {
    QString key;
    QString text;
};

// What one status report adds below its server node K.
struct ServerBranch {
    QString serverText;           // the report's system name
    QList<BranchNode> nodes;      // fixed branch nodes, then one node per list line
    QList<CameraItem> cameras;    // camera list items, in line order
    int cameraCount = 0;          // every "CAM:" line, also those whose node cannot be added
};

// One copy of each node text that many branches repeat ("Reboot", "Model: KSB 16"), for a
// tree of thousands of branches. Bounded; not for use from two threads at once.
class SharedTexts
{
public:
    QString operator()(const QString &text);
    void clear() { m_texts.clear(); }

private:
    QSet<QString> m_texts;
};

// `texts`, when given, supplies the node texts.
ServerBranch buildServerBranch(const QString &serverKey, const StatusReport &report,
                               SharedTexts *texts = nullptr);

// The clock line's text for a report's date ("System Time: ...").
QString clockText(const QString &date);

// "CAM", "ALT", "INP" or "OUT" + codes of the whole line: keys shared by servers that report
// the same line byte for byte.
bool isListLineKey(const QString &key);

} // namespace ksbcc
