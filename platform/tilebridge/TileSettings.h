// The tile library's settings: the tile server's address, kept in the registry under
// HKEY_CURRENT_USER\Software\KIV\Tilebridge ("TileUrl", with {z}, {x} and {y} where the
// tile's numbers go). Whether missing tiles may be downloaded is the caller's, call by call.
#pragma once

#include "platform/tilebridge/TileStore.h"

#include <QString>
#include <QUrl>

namespace tilebridge {

struct TileSettings {
    QString urlTemplate;

    static TileSettings load();

    // The tile's address; empty when the template is not an http(s) address with all three
    // places.
    QUrl tileUrl(const TileKey &key) const;
};

} // namespace tilebridge
