#include "servers/ServerListMerge.h"

#include "servers/ServerRecord.h"

#include <QSet>

namespace ksbcc {

namespace {

QString addressOf(const QString &field)
{
    return decodeCodedRecord(field).address;
}

// The first line of the list with this address that is not in `except`.
qsizetype findNewWithAddress(const QStringList &list, const QString &address, const QSet<QString> &except)
{
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (!except.contains(list.at(i)) && addressOf(list.at(i)) == address)
            return i;
    }
    return -1;
}

} // namespace

ServerListMerge mergeServerFields(const QStringList &base, const QStringList &ours, const QStringList &theirs)
{
    const QSet<QString> baseSet(base.cbegin(), base.cend());
    const QSet<QString> ourSet(ours.cbegin(), ours.cend());
    const QSet<QString> theirSet(theirs.cbegin(), theirs.cend());

    QStringList removed; // by us, in base order
    for (const QString &field : base) {
        if (!ourSet.contains(field) && !removed.contains(field))
            removed.append(field);
    }
    QStringList added; // by us, in our order
    for (const QString &field : ours) {
        if (!baseSet.contains(field) && !added.contains(field))
            added.append(field);
    }

    ServerListMerge result;
    result.fields = theirs;
    auto conflict = [&result](const QString &address) {
        if (!result.conflicts.contains(address))
            result.conflicts.append(address);
    };

    for (const QString &field : added) {
        const QString address = addressOf(field);
        // An edit: one of our removals with the same address is the line it replaces.
        qsizetype replaced = -1;
        for (qsizetype i = 0; i < removed.size(); ++i) {
            if (addressOf(removed.at(i)) == address) {
                replaced = i;
                break;
            }
        }
        if (replaced < 0) {
            if (!result.fields.contains(field))
                result.fields.append(field);
            continue;
        }
        const QString old = removed.takeAt(replaced);
        const qsizetype at = result.fields.indexOf(old);
        if (at < 0) {
            // The other instance removed or changed the same record: its version stands.
            if (!theirSet.contains(field))
                conflict(address);
            continue;
        }
        if (result.fields.contains(field))
            result.fields.removeAt(at);
        else
            result.fields[at] = field;
    }
    for (const QString &field : removed) {
        if (result.fields.removeAll(field) > 0)
            continue;
        // Gone from the file already; a new line with its address is the other's edit of it.
        if (findNewWithAddress(theirs, addressOf(field), baseSet) >= 0)
            conflict(addressOf(field));
    }
    return result;
}

} // namespace ksbcc
