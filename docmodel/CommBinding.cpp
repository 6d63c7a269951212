// How a comm node finds the map object it is bound to: by the binding's indices into the
// page's map layers, and, when the node editor binds it, by a hit test at its position.
#include "docmodel/TMapCommNode.h"
#include "docmodel/TMapObject.h"
#include "docmodel/TMapObjects.h"
#include "docmodel/TMapPage.h"

TMapObject *TMapCommNode::get_MapObject() const
{
    const TMapPage *page = this->page();
    const TMapObjects *layer = page ? page->get_Layer(binding_.layer) : nullptr;
    return layer ? layer->get_MapObject(binding_.object) : nullptr;
}

MapBinding TMapCommNode::bindingAt() const
{
    const TMapPage *page = this->page();
    if (!page || !has(nfBound)) return {};
    for (int l = page->get_LayerCount() - 1; l >= 0; --l) {
        const int object = page->get_Layer(l)->FindObject(x_, y_);
        if (object >= 0) return {l, object};
    }
    return {};
}

void TMapCommNode::FindBinding()
{
    setBinding(bindingAt());
}
