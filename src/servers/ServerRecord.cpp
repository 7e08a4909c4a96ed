#include "servers/ServerRecord.h"

#include "protocol/Encodings.h"

#include <QStringList>

namespace ksbcc {
namespace {

const QString kPrefix = QStringLiteral("SRV");

} // namespace

QString recordText(const ServerRecord &record)
{
    return record.address + QLatin1Char('\t') + record.user + QLatin1Char('\t') + record.password;
}

QString codedRecord(const ServerRecord &record)
{
    return TextToCodes(recordText(record));
}

QString serverKey(const ServerRecord &record)
{
    return kPrefix + codedRecord(record);
}

bool isServerKey(const QString &key)
{
    return key.startsWith(kPrefix);
}

ServerRecord decodeCodedRecord(const QString &codes)
{
    const QStringList fields = CodesToText(codes).split(QLatin1Char('\t'));
    ServerRecord record;
    record.address = fields.value(0);
    record.user = fields.value(1);
    record.password = fields.value(2);
    return record;
}

ServerRecord decodeServerKey(const QString &key)
{
    const qsizetype at = key.indexOf(kPrefix);
    if (at < 0)
        return decodeCodedRecord(key.mid(3));
    return decodeCodedRecord(key.mid(at + kPrefix.size()));
}

} // namespace ksbcc
