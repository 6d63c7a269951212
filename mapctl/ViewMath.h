// The arithmetic of the map view: window pixels to map points at a page's zoom, the
// centring of a point, and where a freshly opened page's view starts. Integer divisions
// truncate toward zero and multiply first, in 64 bits.
#pragma once

#include "docmodel/TMapPage.h"

#include <cstdint>

namespace mapview {

// A distance of (dx, dy) window pixels in map points at `zoom` percent (never 0).
MapPoint PixelsToMap(std::int64_t dx, std::int64_t dy, std::int32_t zoom);
// The map point under the window pixel (x, y) of the page's view.
MapPoint PixelToMap(const TMapPage &page, std::int32_t x, std::int32_t y);
// The view origin that puts the map point (x, y) at the centre of a window of
// width x height pixels.
MapPoint CentredOrigin(const TMapPage &page, std::int32_t x, std::int32_t y, std::int32_t width,
                       std::int32_t height);
// The view origin that puts the centre of the page's content at the window's top-left corner.
MapPoint ContentCentre(const TMapPage &page);

} // namespace mapview
