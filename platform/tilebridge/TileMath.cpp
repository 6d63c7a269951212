#include "platform/tilebridge/TileMath.h"

#include "platform/tilebridge/TilebridgeEntries.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tilebridge {

namespace {

// The equator's length in centimetres over the pixels of level 0.
constexpr double kEquatorCm = 2.0 * std::numbers::pi * kEarthRadiusCm;

bool validZoom(int zoom) { return zoom >= 0 && zoom <= kMaxZoom; }

double clampLatitude(double latitude)
{
    return std::clamp(latitude, -kMaxLatitude, kMaxLatitude);
}

} // namespace

std::optional<WorldPoint> worldPixel(double latitude, double longitude, int zoom)
{
    if (!validZoom(zoom) || !std::isfinite(latitude) || !std::isfinite(longitude))
        return std::nullopt;
    const double side = double(kTileSize) * double(tilesPerSide(zoom));
    const double lat = clampLatitude(latitude) * std::numbers::pi / 180.0;
    const double x = (longitude + 180.0) / 360.0 * side;
    const double y = (1.0 - std::log(std::tan(lat) + 1.0 / std::cos(lat)) / std::numbers::pi)
        / 2.0 * side;
    return WorldPoint{x, y};
}

std::optional<double> groundPerPixel(double latitude, int zoom)
{
    if (!validZoom(zoom) || !std::isfinite(latitude)) return std::nullopt;
    const double lat = clampLatitude(latitude) * std::numbers::pi / 180.0;
    return kEquatorCm * std::cos(lat) / (double(kTileSize) * double(tilesPerSide(zoom)));
}

std::int32_t discret(double latitude, double longitude, int zoom)
{
    const auto ground = groundPerPixel(latitude, zoom);
    if (!ground || !std::isfinite(longitude)) return -1;
    return std::int32_t(std::max(1.0, std::round(*ground)));
}

} // namespace tilebridge
