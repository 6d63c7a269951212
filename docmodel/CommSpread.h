// One spread of state from a source node over its comm network (see CommPropagation.cpp).
#pragma once

#include "docmodel/TMapCommLevels.h"
#include "docmodel/TMapCommNode.h"

#include <cstdint>
#include <vector>

struct CommSpread {
    CommSpread(TMapCommLevels &levels, TMapCommNode &source)
        : levels(levels), number(levels.nextSpread())
    {
        append(&source);
    }

    bool queued(const TMapCommNode *node) const { return node->queuedIn == number; }
    void append(TMapCommNode *node)
    {
        node->queuedIn = number;
        queue.push_back(node);
    }

    TMapCommLevels &levels;
    const std::uint32_t number;
    std::vector<TMapCommNode *> queue;
};
