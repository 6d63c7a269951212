#include "docmodel/CommLinkIndex.h"

#include <algorithm>

void CommLinkIndex::invalidate()
{
    valid_ = false;
    holders_.clear();
}

void CommLinkIndex::startBuilding()
{
    holders_.clear();
    valid_ = true;
}

void CommLinkIndex::added(TMapCommNode *holder, const TMapCommLink &link)
{
    if (valid_) holders_[{link.level, link.comm, link.node}].push_back(holder);
}

void CommLinkIndex::removed(TMapCommNode *holder, const TMapCommLink &link)
{
    if (!valid_) return;
    const auto entry = holders_.find({link.level, link.comm, link.node});
    if (entry == holders_.end()) return;
    std::vector<TMapCommNode *> &nodes = entry->second;
    if (const auto it = std::find(nodes.begin(), nodes.end(), holder); it != nodes.end()) {
        *it = nodes.back();
        nodes.pop_back();
    }
    if (nodes.empty()) holders_.erase(entry);
}

std::vector<TMapCommNode *> CommLinkIndex::take(std::int32_t level, std::int32_t comm, std::int32_t node)
{
    const auto entry = holders_.find({level, comm, node});
    if (entry == holders_.end()) return {};
    std::vector<TMapCommNode *> nodes = std::move(entry->second);
    holders_.erase(entry);
    std::sort(nodes.begin(), nodes.end());
    nodes.erase(std::unique(nodes.begin(), nodes.end()), nodes.end());
    return nodes;
}
