#include "docmodel/CommNodeIndex.h"

#include <algorithm>

void CommNodeIndex::add(TMapCommNode *node, std::int32_t x, std::int32_t y)
{
    cells_[key(x, y)].push_back(node);
    ++size_;
}

void CommNodeIndex::remove(TMapCommNode *node, std::int32_t x, std::int32_t y)
{
    const auto cell = cells_.find(key(x, y));
    if (cell == cells_.end()) return;
    std::vector<TMapCommNode *> &nodes = cell->second;
    const auto it = std::find(nodes.begin(), nodes.end(), node);
    if (it == nodes.end()) return;
    *it = nodes.back();
    nodes.pop_back();
    --size_;
    if (nodes.empty()) cells_.erase(cell);
}

const std::vector<TMapCommNode *> &CommNodeIndex::at(std::int32_t x, std::int32_t y) const
{
    static const std::vector<TMapCommNode *> none;
    const auto cell = cells_.find(key(x, y));
    return cell == cells_.end() ? none : cell->second;
}
