// A grid of square cells over map points that finds the elements whose bounds meet a box
// without looking at the others, so that painting a view and hit testing a point cost what
// lies there rather than what the layer holds. An element large enough to cover many cells
// is kept on one list that every search looks at.
#pragma once

#include "platform/text/Numeric.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>

// A box of map points, edges included.
struct MapBox {
    std::int64_t left = 0;
    std::int64_t top = 0;
    std::int64_t right = 0;
    std::int64_t bottom = 0;

    bool meets(const MapBox &o) const
    {
        return left <= o.right && o.left <= right && top <= o.bottom && o.top <= bottom;
    }
    bool operator==(const MapBox &) const = default;
};

// The box of map points a view shows (origin, size in pixels, zoom in percent): what drawing
// culls to. Map coordinates and sizes stay within 2^33, so a longer view reaches no further.
inline MapBox viewBox(std::int32_t ox, std::int32_t oy, std::int32_t viewWidth, std::int32_t viewHeight, double zoom)
{
    constexpr std::int64_t reach = std::int64_t(1) << 40;
    const auto span = [&](std::int32_t pixels) {
        return std::clamp(num::truncToI64(pixels * 100.0 / zoom), -reach, reach);
    };
    return {ox, oy, std::int64_t(ox) + span(viewWidth), std::int64_t(oy) + span(viewHeight)};
}

// The cells of the grid that a box covers, by column and row. Map coordinates and sizes
// stay within 2^33, so the cell numbers of an element's box fit 32 bits.
struct CellSpan {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = -1;
    std::int32_t bottom = -1;
    bool operator==(const CellSpan &) const = default;
};

template <class T>
class SpatialGrid {
public:
    static CellSpan cellsOf(const MapBox &box)
    {
        return {std::int32_t(cellOf(box.left)), std::int32_t(cellOf(box.top)), std::int32_t(cellOf(box.right)),
                std::int32_t(cellOf(box.bottom))};
    }

    void insert(T *item, const CellSpan &cells)
    {
        if (isLarge(cells)) {
            large_.push_back(item);
            return;
        }
        forEachCell(cells, [&](std::uint64_t key) { cells_[key].push_back(item); });
        ++count_;
    }
    void remove(T *item, const CellSpan &cells)
    {
        if (isLarge(cells)) {
            erase(large_, item);
            return;
        }
        forEachCell(cells, [&](std::uint64_t key) {
            const auto cell = cells_.find(key);
            if (cell == cells_.end()) return;
            erase(cell->second, item);
            if (cell->second.empty()) cells_.erase(cell);
        });
        --count_;
    }
    // The element's cells changed from `from` to `to`.
    void move(T *item, const CellSpan &from, const CellSpan &to)
    {
        remove(item, from);
        insert(item, to);
    }
    void clear()
    {
        cells_.clear();
        large_.clear();
        count_ = 0;
        built_ = false;
    }
    // Whether the grid holds its list's elements. It is filled on the first search, so a
    // list filled in bulk (a load, a script) spends nothing on it until it is looked at;
    // from then on the list puts each new element in.
    bool built() const { return built_; }

    // Adds to `found` every element whose box may meet `box`, some more than once. False
    // (nothing added) when the box covers so many cells, or its cells hold so many of the
    // elements, that looking at all of them costs less.
    bool search(const MapBox &box, std::vector<T *> &found) const
    {
        // An inverted box can still meet a wide element; the scan answers it. A view may
        // reach past 32-bit cell numbers.
        const WideSpan cells{cellOf(box.left), cellOf(box.top), cellOf(box.right), cellOf(box.bottom)};
        if (!fewCells(cells, kMaxSearchCells)) return false;
        const size_t start = found.size();
        const size_t most = count_ / 2 + kMaxSearchCells;
        size_t entries = 0;
        forEachCell(cells, [&](std::uint64_t key) {
            if (entries > most) return; // the scan answers: nothing more to gather
            const auto cell = cells_.find(key);
            if (cell == cells_.end()) return;
            found.insert(found.end(), cell->second.begin(), cell->second.end());
            entries += cell->second.size();
        });
        if (entries > most) {
            found.resize(start);
            return false;
        }
        found.insert(found.end(), large_.begin(), large_.end());
        return true;
    }

    // The elements of `all` (a list in drawing order whose elements answer bounds() and
    // slot(), their place in it) whose boxes meet the box, in that order: an element's box is
    // its bounds, or its gridBox() when it answers one (the box it joins the grid under).
    // What the grid finds comes in any order and may repeat; a box it turns down is answered
    // from `all`.
    template <class List>
    std::vector<T *> meeting(const MapBox &box, const List &all)
    {
        if (!built_) {
            for (T *item : all) item->indexIn(this);
            built_ = true;
        }
        std::vector<T *> found;
        if (!search(box, found)) {
            for (T *item : all)
                if (boxOf(item).meets(box)) found.push_back(item);
            return found;
        }
        std::sort(found.begin(), found.end(), [](const T *a, const T *b) { return a->slot() < b->slot(); });
        found.erase(std::unique(found.begin(), found.end()), found.end());
        std::erase_if(found, [&](const T *item) { return !boxOf(item).meets(box); });
        return found;
    }
    static MapBox boxOf(const T *item)
    {
        if constexpr (requires { item->gridBox(); }) return item->gridBox();
        else return item->bounds();
    }

private:
    static constexpr int kCellShift = 8; // cells of 256 x 256 map points
    static constexpr std::int64_t kMaxItemCells = 64;
    static constexpr std::int64_t kMaxSearchCells = 4096;

    static std::int64_t cellOf(std::int64_t v) { return v >> kCellShift; }
    struct WideSpan {
        std::int64_t left, top, right, bottom;
    };
    // Whether the span is upright and covers at most `limit` cells.
    template <class Span>
    static bool fewCells(const Span &cells, std::int64_t limit)
    {
        const std::int64_t columns = std::int64_t(cells.right) - cells.left + 1;
        const std::int64_t rows = std::int64_t(cells.bottom) - cells.top + 1;
        return columns >= 1 && rows >= 1 && columns <= limit && rows <= limit && columns * rows <= limit;
    }
    static bool isLarge(const CellSpan &cells) { return !fewCells(cells, kMaxItemCells); }
    template <class Span, class F>
    static void forEachCell(const Span &cells, F visit)
    {
        for (std::int64_t row = cells.top; row <= cells.bottom; ++row)
            for (std::int64_t column = cells.left; column <= cells.right; ++column)
                visit(std::uint64_t(std::uint32_t(row)) << 32 | std::uint32_t(column));
    }
    static void erase(std::vector<T *> &items, T *item)
    {
        const auto at = std::find(items.begin(), items.end(), item);
        if (at == items.end()) return;
        *at = items.back();
        items.pop_back();
    }

    std::unordered_map<std::uint64_t, std::vector<T *>> cells_;
    std::vector<T *> large_;
    size_t count_ = 0; // elements in cells
    bool built_ = false;
};

// An element's place in a grid: which grid holds it, and under which cells.
template <class T>
class GridPlace {
public:
    // Moves `item` into `grid` (none takes it out) under `box`.
    void join(SpatialGrid<T> *grid, T *item, const MapBox &box)
    {
        if (grid_) grid_->remove(item, cells_);
        grid_ = grid;
        cells_ = SpatialGrid<T>::cellsOf(box);
        if (grid_) grid_->insert(item, cells_);
    }
    // The grid was cleared whole: the item is in none, and nothing is removed from it.
    void forget() { grid_ = nullptr; }
    // The item's box is now `box`; the grid follows it, and within the same cells nothing
    // moves.
    void follow(T *item, const MapBox &box)
    {
        if (!grid_) return;
        const CellSpan cells = SpatialGrid<T>::cellsOf(box);
        if (cells == cells_) return;
        grid_->move(item, cells_, cells);
        cells_ = cells;
    }

private:
    SpatialGrid<T> *grid_ = nullptr;
    CellSpan cells_;
};
