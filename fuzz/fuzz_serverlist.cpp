// servers.ini reader: no crash; the tree holds at most one node per field, and every coded record
// (digits only, the form the program writes) survives writing the tree and reading it back.
#include "FuzzInput.h"
#include "servers/ServerList.h"
#include "servers/ServerTreeModel.h"

#include <QRegularExpression>

using namespace ksbcc;
using namespace ksbcc::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QStringList fields = readServerFields(textOf(data, size));
    ServerTreeModel model;
    const int count = buildServerTree(model, fields);
    require(count == fields.size());
    const QStringList stored = serverFieldsOf(model);
    require(stored.size() <= fields.size());

    const QStringList reread = readServerFields(fromSingleByte(serverListContent(model)));
    static const QRegularExpression digitsOnly(QStringLiteral("\\A[0-9]+\\z"));
    qsizetype at = 0;
    for (const QString &field : stored) {
        if (!digitsOnly.match(field).hasMatch())
            continue;
        at = reread.indexOf(field, at);
        require(at >= 0);
        ++at;
    }
    return 0;
}
