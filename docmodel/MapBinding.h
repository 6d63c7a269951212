// What a comm node is bound to: a map object, named by the index of its layer in the page
// and its index in that layer (-1 for none). Nothing points across layers, so every insert
// and delete of a map layer or object first renumbers the bindings of the page's comm
// layers with one of these passes.
#pragma once

#include <cstdint>

struct MapBinding {
    std::int32_t layer = -1;
    std::int32_t object = -1;
    bool operator==(const MapBinding &) const = default;
};

// The pass a change of the objects of one layer runs: among the bindings to `layer`, those
// to an object in goneFirst..goneLast become none; any other bound object in first..last
// moves by `delta`.
struct ObjectRenumbering {
    std::int32_t layer;
    std::int32_t goneFirst;
    std::int32_t goneLast;
    std::int32_t delta;
    std::int32_t first;
    std::int32_t last;

    // Before an object is inserted at `index` of a layer of `count` objects.
    static ObjectRenumbering forInsert(std::int32_t layer, std::int32_t index, std::int32_t count)
    {
        return {layer, -1, -1, +1, index, count - 1};
    }
    // Before object `index` of a layer of `count` objects is deleted.
    static ObjectRenumbering forDelete(std::int32_t layer, std::int32_t index, std::int32_t count)
    {
        return {layer, index, index, -1, index + 1, count - 1};
    }
    // Before every object of a layer of `count` objects is deleted.
    static ObjectRenumbering forDeleteAll(std::int32_t layer, std::int32_t count)
    {
        return {layer, 0, count - 1, 0, 0, -1};
    }

    void apply(MapBinding &binding) const
    {
        if (binding.layer != layer) return;
        if (binding.object >= goneFirst && binding.object <= goneLast) binding = {};
        else if (binding.object >= first && binding.object <= last) binding.object += delta;
    }
};
