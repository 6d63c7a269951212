// Builds the map picture of a window: finds the tiles the window covers at one level, takes
// them from the cache or the tile server, and samples them into the caller's bitmap, one
// bitmap pixel per given ground size.
#pragma once

#include "platform/tilebridge/TileFetcher.h"
#include "platform/tilebridge/TileSettings.h"
#include "platform/tilebridge/TilebridgeEntries.h"

namespace tilebridge {

struct RectangleRequest {
    double latitude = 0;  // of the top-left pixel, north positive
    double longitude = 0;
    std::int32_t cmPerPixel = 0;
    std::int32_t zoom = 0;
};

struct TileSource {
    TileStore *store = nullptr;       // none: nothing is read from or kept in a cache
    bool keepDownloaded = false;
    TileSettings settings;            // the tile server's address
    const TileFetcher *fetcher = nullptr;
    bool download = false;            // off: only the cache is used
};

inline constexpr std::int32_t kMaxBitmapSide = 8192;
inline constexpr std::int64_t kMaxTilesPerPicture = 1024;
inline constexpr std::uint32_t kNoTileColor = 0xFFFFFFFFu;

// The number of tiles drawn, or a failure code (the bitmap's pixels are unchanged then):
// kTileDownloadFailed when tiles had to come from the server and none did, nor from the cache.
// The bitmap's tilesMissing counts the tiles that could not be drawn.
std::int32_t drawRectangle(const RectangleRequest &request, TileBitmap &bitmap,
                           const TileSource &source);

} // namespace tilebridge
