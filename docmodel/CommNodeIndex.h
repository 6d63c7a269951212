// The nodes of a comm collection by position, so that placing a node finds the nodes it
// coincides with without visiting every node of every comm.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

class TMapCommNode;

class CommNodeIndex {
public:
    void add(TMapCommNode *node, std::int32_t x, std::int32_t y);
    void remove(TMapCommNode *node, std::int32_t x, std::int32_t y);
    // The nodes at exactly (x, y), in no particular order; empty when none.
    const std::vector<TMapCommNode *> &at(std::int32_t x, std::int32_t y) const;
    std::size_t size() const { return size_; }
    void swap(CommNodeIndex &other) noexcept
    {
        cells_.swap(other.cells_);
        std::swap(size_, other.size_);
    }

private:
    static std::uint64_t key(std::int32_t x, std::int32_t y)
    {
        return std::uint64_t(std::uint32_t(x)) << 32 | std::uint32_t(y);
    }
    std::unordered_map<std::uint64_t, std::vector<TMapCommNode *>> cells_;
    std::size_t size_ = 0;
};
