/*
 * Finds the servers that a version-2 viewer file names without a password, looks up the operator's
 * own record for each, and writes the chosen credentials into the matching cells. A cell matches a
 * server by address, ignoring case, and by exact user. A cell that already has a password is never
 * changed.
 */
#include "session/ViewerPasswords.h"

#include <algorithm>

namespace ksbcc {

namespace {

bool sameServer(const ViewerCell &cell, const ServerRecord &server)
{
    // The address is compared ignoring case and the user exactly, so "HOST" and "host" match only
    // when the user is the same.
    return cell.address.compare(server.address, Qt::CaseInsensitive) == 0 && cell.user == server.user;
}

} // namespace

QList<ServerRecord> serversWithoutPassword(const ViewerFile &file)
{
    QList<ServerRecord> servers;
    // The old form carries no credentials, so it has nothing to ask about.
    if (file.version != 2)
        return servers;
    for (const ViewerCell &cell : file.cells) {
        if (cell.isEmpty() || cell.address.isEmpty() || !cell.password.isEmpty())
            continue;
        const ServerRecord server{cell.address, cell.user, QString()};
        // The linear search keeps the first cell's spelling of the address and keeps the servers
        // in cell order.
        const bool listed = std::any_of(servers.cbegin(), servers.cend(), [&cell](const ServerRecord &s) { return sameServer(cell, s); });
        if (!listed)
            servers.append(server);
    }
    return servers;
}

std::optional<ServerRecord> ownRecordFor(const QList<ServerRecord> &own, const ServerRecord &server)
{
    std::optional<ServerRecord> sameAddress;
    for (const ServerRecord &record : own) {
        if (record.address.compare(server.address, Qt::CaseInsensitive) != 0)
            continue;
        // An exact user match wins at once, even after a same-address record has been seen.
        if (record.user == server.user)
            return record;
        if (!sameAddress)
            sameAddress = record;
    }
    return sameAddress;
}

void giveViewerPassword(ViewerFile &file, const ServerRecord &server, const std::optional<ServerRecord> &credentials)
{
    for (ViewerCell &cell : file.cells) {
        if (cell.isEmpty() || !cell.password.isEmpty() || !sameServer(cell, server))
            continue;
        if (credentials) {
            cell.user = credentials->user;
            cell.password = credentials->password;
        } else {
            // Emptying the cell makes isEmpty true, so no request is made to that server for it.
            cell = ViewerCell{};
        }
    }
}

} // namespace ksbcc
