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
    // Keeps the address where load finds it; false when the registry could not be written.
    bool save() const;

    // Whether `text` can be a tile address: an http or https address with a host and all
    // three places.
    static bool isTileAddress(const QString &text);

    // The tile's address; empty when the template is not a tile address.
    QUrl tileUrl(const TileKey &key) const;
};

} // namespace tilebridge
