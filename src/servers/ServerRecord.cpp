/*
 * Converts a server record to and from its tab-separated text and the codes of TextToCodes and
 * CodesToText. Tree keys are those codes with the "SRV" prefix put in front.
 */
#include "servers/ServerRecord.h"

#include "protocol/Encodings.h"

#include <QStringList>

namespace ksbcc {
namespace {

const QString kPrefix = QStringLiteral("SRV");
const QString kOtherStreamHosts = QStringLiteral("streams=any");

} // namespace

QString recordText(const ServerRecord &record)
{
    QString text = record.address + QLatin1Char('\t') + record.user + QLatin1Char('\t') + record.password;
    // The fourth field is written only when the flag is set, so a record without it gives the same
    // codes as a three-field record.
    if (record.otherStreamHosts)
        text += QLatin1Char('\t') + kOtherStreamHosts;
    return text;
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
    // The mark is looked for in every field after the third, so extra fields in any order do not
    // hide it.
    record.otherStreamHosts = fields.mid(3).contains(kOtherStreamHosts);
    return record;
}

ServerRecord decodeServerKey(const QString &key)
{
    const qsizetype at = key.indexOf(kPrefix);
    if (at < 0)
        return decodeCodedRecord(key.mid(3));
    // Everything up to and including the first "SRV" is dropped before decoding.
    return decodeCodedRecord(key.mid(at + kPrefix.size()));
}

} // namespace ksbcc
