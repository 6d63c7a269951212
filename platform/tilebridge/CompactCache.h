// The compact caches a program has open: handles are checked against this list, so a stale
// or foreign handle is refused instead of used. A cache in use stays open until its user is
// done, even when it is disconnected meanwhile (downloads process events, and so may run
// code that disconnects it).
#pragma once

#include "platform/tilebridge/MbTilesCache.h"

namespace tilebridge {

class OpenCaches
{
public:
    static void *connect(const QString &path);
    // False for a handle that is not open.
    static bool disconnect(void *handle);
    // The open cache behind the handle; nullptr for none or one that is not open.
    static std::shared_ptr<MbTilesCache> find(void *handle);
};

// Copies the tiles of a cache folder (<z>/<x>/<y>.png) into the compact cache file; the
// number copied, or a failure code.
std::int32_t packFolder(const QString &tlzPath, const QString &folderPath);

} // namespace tilebridge
