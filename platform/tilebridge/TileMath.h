// Web-Mercator arithmetic of the tile pyramid: 256-pixel tiles, level z has 2^z x 2^z of
// them; world pixels count from the top-left (180 W, 85.05 N) of the level.
#pragma once

#include <cstdint>
#include <optional>

namespace tilebridge {

inline constexpr int kTileSize = 256;
inline constexpr int kMaxZoom = 22;
inline constexpr double kMaxLatitude = 85.0511287798066;

struct WorldPoint {
    double x = 0;
    double y = 0;
};

// The place's world pixel at `zoom`; nullopt for a non-finite place or a level outside
// 0..kMaxZoom. Latitudes beyond the map's edge are taken at the edge.
std::optional<WorldPoint> worldPixel(double latitude, double longitude, int zoom);

// Centimetres of ground one tile pixel covers at that latitude and level, unrounded.
std::optional<double> groundPerPixel(double latitude, int zoom);

// groundPerPixel rounded to the nearest centimetre, at least 1; -1 when it is not defined.
std::int32_t discret(double latitude, double longitude, int zoom);

// Tiles on one side of a level.
inline std::int64_t tilesPerSide(int zoom) { return std::int64_t(1) << zoom; }

} // namespace tilebridge
