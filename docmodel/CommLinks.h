// Links between comm nodes and the passes that keep them pointing at the same nodes when
// comm layers, comms or nodes are inserted or deleted. A link names its target by index
// (comm layer, comm, node), so every such change first runs its passes over every link of
// the collection; the passes of all six changes come from one table below.
#pragma once

#include <cstdint>

// Link types, with the names the node editor shows.
enum CommLinkType : std::int32_t { ltNop = 0, ltAnd = 1, ltOr = 2 };

struct TMapCommLink {
    std::int32_t level = 0; // comm layer index
    std::int32_t comm = 0;  // comm index in that layer
    std::int32_t node = 0;  // node index in that comm
    std::int32_t type = ltNop;
    bool operator==(const TMapCommLink &) const = default;
};

// Where a node, a comm or a comm layer sits: the first `depth` fields of a link's target
// (1: the layer, 2: layer and comm, 3: layer, comm and node).
struct CommAddress {
    int depth = 3;
    std::int32_t level = 0;
    std::int32_t comm = 0;
    std::int32_t node = 0;

    static CommAddress ofLevel(std::int32_t level) { return {1, level, 0, 0}; }
    static CommAddress ofComm(std::int32_t level, std::int32_t comm) { return {2, level, comm, 0}; }
    static CommAddress ofNode(std::int32_t level, std::int32_t comm, std::int32_t node)
    {
        return {3, level, comm, node};
    }

    // The field at `depth`: the level, comm or node index the address ends in.
    std::int32_t last() const { return depth == 1 ? level : depth == 2 ? comm : node; }
};

// One pass over links: with `remove`, every link whose target lies at `at` (or inside it)
// is removed; otherwise every link into the container of `at` whose index at that depth is
// `at.last()` or more gets `delta` added.
struct LinkPass {
    bool remove = false;
    CommAddress at;
    std::int32_t delta = 0;

    static LinkPass removeTo(const CommAddress &at) { return {true, at, 0}; }
    static LinkPass shiftFrom(const CommAddress &at, std::int32_t delta) { return {false, at, delta}; }

    // Whether `link` points at `at` or inside it.
    static bool pointsAt(const TMapCommLink &link, const CommAddress &at)
    {
        if (link.level != at.level) return false;
        if (at.depth >= 2 && link.comm != at.comm) return false;
        return at.depth < 3 || link.node == at.node;
    }
    // False when the pass removes the link; otherwise applies the shift.
    bool apply(TMapCommLink &link) const
    {
        if (remove) return !pointsAt(link, at);
        if (at.depth >= 2 && link.level != at.level) return true;
        if (at.depth >= 3 && link.comm != at.comm) return true;
        std::int32_t &field = at.depth == 1 ? link.level : at.depth == 2 ? link.comm : link.node;
        if (field >= at.last()) field += delta;
        return true;
    }
};

// The passes run before an element at `at` is deleted or inserted, in order: deleting
// removes the links to it and moves those to later elements one down; inserting moves the
// links to it and to later elements one up.
struct LinkRenumbering {
    LinkPass passes[2];
    int count;

    static LinkRenumbering forDelete(const CommAddress &at)
    {
        return {{LinkPass::removeTo(at), LinkPass::shiftFrom(at, -1)}, 2};
    }
    static LinkRenumbering forInsert(const CommAddress &at)
    {
        return {{LinkPass::shiftFrom(at, +1), {}}, 1};
    }
};
