#include "mapctl/ClickTarget.h"

#include "docmodel/TMapCommLevels.h"
#include "docmodel/TMapComms.h"
#include "docmodel/TMapObjects.h"
#include "docmodel/TMapPage.h"

namespace mapview {

ClickTarget FindClickTarget(const TMapPage &page, std::int32_t x, std::int32_t y)
{
    ClickTarget target;
    const TMapCommLevels &levels = *page.commLevels();
    for (int i = levels.get_Count() - 1; i >= 0; --i) {
        const TMapComms *layer = levels.get_Layer(i);
        if (!layer || !layer->Visible || layer->Hidden) continue;
        if ((target.comm = layer->CommAt(x, y))) return target;
    }
    for (int i = page.get_LayerCount() - 1; i >= 0; --i) {
        const TMapObjects *layer = page.get_Layer(i);
        if (!layer || !layer->Visible()) continue;
        const int index = layer->FindObject(x, y);
        if (index >= 0) {
            target.object = layer->get_MapObject(index);
            return target;
        }
    }
    return target;
}

} // namespace mapview
