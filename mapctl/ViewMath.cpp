#include "mapctl/ViewMath.h"

#include "platform/text/Numeric.h"

namespace mapview {

MapPoint PixelsToMap(std::int64_t dx, std::int64_t dy, std::int32_t zoom)
{
    return {num::clampToI32(num::mulDiv(dx, 100, zoom)), num::clampToI32(num::mulDiv(dy, 100, zoom))};
}

MapPoint PixelToMap(const TMapPage &page, std::int32_t x, std::int32_t y)
{
    const MapPoint d = PixelsToMap(x, y, page.get_Scale());
    const MapPoint origin = page.GetViewCoord();
    return {num::clampToI32(std::int64_t(d.x) + origin.x), num::clampToI32(std::int64_t(d.y) + origin.y)};
}

MapPoint CentredOrigin(const TMapPage &page, std::int32_t x, std::int32_t y, std::int32_t width,
                       std::int32_t height)
{
    const MapPoint half = PixelsToMap(width / 2, height / 2, page.get_Scale());
    return {num::clampToI32(std::int64_t(x) - half.x), num::clampToI32(std::int64_t(y) - half.y)};
}

MapPoint ContentCentre(const TMapPage &page)
{
    const MapBounds b = page.GetSize();
    return {num::clampToI32(std::int64_t(b.x) + b.width / 2), num::clampToI32(std::int64_t(b.y) + b.height / 2)};
}

} // namespace mapview
