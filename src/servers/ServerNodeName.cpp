/*
 * Picks the name to show the operator for a server node: its text, or the address decoded from its
 * key when that text is blank or one of the placeholder texts.
 */
#include "servers/ServerNodeName.h"

#include "servers/ServerRecord.h"
#include "servers/ServerTreeModel.h"
#include "support/Translate.h"

namespace ksbcc {

QString serverNodeName(const ServerTreeModel &model, const QString &key)
{
    const QString text = model.text(key);
    // "Server" is compared untranslated, as buildServerTree stores it.
    const bool placeholder = text.trimmed().isEmpty() || text == QLatin1String("Server")
        || text == Translate(QStringLiteral("Connecting...")) || text == Translate(QStringLiteral("New server"));
    return placeholder ? decodeServerKey(key).address : text;
}

} // namespace ksbcc
