#pragma once

#include "servers/ServerRecord.h"

#include <QByteArray>
#include <QString>

namespace ksbcc {

class HttpClient;

// What a server sends for its site map; empty parts when a request failed.
struct SiteMapData
{
    QByteArray picture;   // "getmapimg": the picture bytes, in the server's format
    QString description;  // "getmap": the description text, single-byte
};

// Asks the server for its map picture and then its description (login-in-path form, dynamic
// addresses resolved). Waits for each reply in a local event loop, bounded in size and time.
SiteMapData fetchSiteMap(HttpClient &client, const ServerRecord &server);

} // namespace ksbcc
