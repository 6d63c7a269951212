// Where tiles are kept between runs: a cache folder (z/x/y.png) or a compact cache file.
#pragma once

#include <QByteArray>

#include <cstdint>
#include <optional>

namespace tilebridge {

struct TileKey {
    int z = 0;
    std::int64_t x = 0;
    std::int64_t y = 0; // counted from the north, as in tile addresses
};

// Tiles larger than this are neither stored nor read back.
inline constexpr std::int64_t kMaxTileBytes = 4 * 1024 * 1024;

class TileStore
{
public:
    virtual ~TileStore() = default;
    // The stored tile; nullopt when there is none (or it cannot be read).
    virtual std::optional<QByteArray> read(const TileKey &key) = 0;
    // False when the tile could not be kept.
    virtual bool write(const TileKey &key, const QByteArray &data) = 0;
};

} // namespace tilebridge
