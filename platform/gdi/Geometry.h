// Integer points, sizes and rectangles in the platform's form: a rectangle's right and
// bottom lie just outside it.
#pragma once

#include <algorithm>
#include <cstdint>

namespace gdi {

struct Point {
    int x = 0;
    int y = 0;
    bool operator==(const Point &) const = default;
};

struct PointF {
    double x = 0;
    double y = 0;
};

struct Size {
    int cx = 0;
    int cy = 0;
    bool operator==(const Size &) const = default;
};

struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    // 64-bit, so that rectangles from damaged files never overflow.
    std::int64_t width() const { return std::int64_t(right) - left; }
    std::int64_t height() const { return std::int64_t(bottom) - top; }
    bool isEmpty() const { return right <= left || bottom <= top; }
    bool contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    // The same rectangle with left <= right and top <= bottom.
    Rect normalized() const
    {
        return {std::min(left, right), std::min(top, bottom), std::max(left, right),
                std::max(top, bottom)};
    }
    Rect intersected(const Rect &o) const
    {
        return {std::max(left, o.left), std::max(top, o.top), std::min(right, o.right),
                std::min(bottom, o.bottom)};
    }
    bool operator==(const Rect &) const = default;
};

} // namespace gdi
