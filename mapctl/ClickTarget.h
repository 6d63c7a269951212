// What a click on the map view lands on: a comm of a comm layer, searched first from the
// top comm layer down, or else the top-most map object of the top-most visible map layer.
#pragma once

#include <cstdint>

class TMapComm;
class TMapObject;
class TMapPage;

namespace mapview {

struct ClickTarget {
    TMapComm *comm = nullptr;
    TMapObject *object = nullptr;
};

// Comm layers take part when visible and not hidden; a comm found ends the search, so it
// hides the map objects under it. Map layers take part when visible.
ClickTarget FindClickTarget(const TMapPage &page, std::int32_t x, std::int32_t y);

} // namespace mapview
