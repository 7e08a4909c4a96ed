#pragma once

#include "ServerState.h"

#include <QByteArray>

namespace fleetsim {

// The site map a simulated server offers: a generated floor plan and a description placing its
// cameras, its first two inputs and its first output on it.
// Servers whose version ends in a build below 1854 have no map.
bool offersSiteMap(const ServerState &server);

// PNG of the floor plan; ServerState::extra["map.picture"] (raw bytes, Latin-1) replaces it.
QByteArray siteMapPicture(const ServerState &server);

// The description, CR LF lines "tag,x,y,label"; ServerState::extra["map.description"] replaces it.
QByteArray siteMapDescription(const ServerState &server);

constexpr int SiteMapWidth = 800;
constexpr int SiteMapHeight = 500;

} // namespace fleetsim
