// Which nodes of a comm collection hold links to a given (comm layer, comm, node), so that
// placing a node removes the links to it without visiting every node. Built on first use
// and kept up to date link by link; a renumbering pass changes the targets of many links
// at once and simply drops it, to be built again when it is next needed.
#pragma once

#include "docmodel/CommLinks.h"

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

class TMapCommNode;

class CommLinkIndex {
public:
    bool valid() const { return valid_; }
    void invalidate();
    // Starts a valid, empty index; the caller then adds every link.
    void startBuilding();
    void swap(CommLinkIndex &other) noexcept
    {
        holders_.swap(other.holders_);
        std::swap(valid_, other.valid_);
    }

    void added(TMapCommNode *holder, const TMapCommLink &link);
    void removed(TMapCommNode *holder, const TMapCommLink &link);
    // The nodes holding links to (level, comm, node), each once; the entry is removed, as
    // the caller removes those links.
    std::vector<TMapCommNode *> take(std::int32_t level, std::int32_t comm, std::int32_t node);

private:
    struct Key {
        std::int32_t level, comm, node;
        bool operator==(const Key &) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key &k) const
        {
            std::uint64_t h = std::uint32_t(k.level);
            h = h * 0x9E3779B97F4A7C15ull ^ std::uint32_t(k.comm);
            h = h * 0x9E3779B97F4A7C15ull ^ std::uint32_t(k.node);
            return std::size_t(h ^ (h >> 29));
        }
    };
    std::unordered_map<Key, std::vector<TMapCommNode *>, KeyHash> holders_;
    bool valid_ = false;
};
