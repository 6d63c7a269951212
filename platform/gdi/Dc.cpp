/*
 * Holds the drawing state and its save stack. Setters swap in a new value and hand back the old
 * one, so a caller can restore it later. Each change to the clip ends in clipChanged(), after the
 * state is updated, so that an override sees the new clip.
 */
#include "platform/gdi/Dc.h"

#include <utility>

namespace gdi {

Pen DcBase::SelectPen(const Pen &pen) { return std::exchange(state_.pen, pen); }
Brush DcBase::SelectBrush(const Brush &brush) { return std::exchange(state_.brush, brush); }
Font DcBase::SelectFont(const Font &font) { return std::exchange(state_.font, font); }
BkMode DcBase::SetBkMode(BkMode mode) { return std::exchange(state_.bkMode, mode); }
COLORREF DcBase::SetBkColor(COLORREF color) { return std::exchange(state_.bkColor, color); }
COLORREF DcBase::SetTextColor(COLORREF color) { return std::exchange(state_.textColor, color); }
Point DcBase::SetBrushOrg(Point origin) { return std::exchange(state_.brushOrg, origin); }
int DcBase::SetTextCharacterExtra(int extra) { return std::exchange(state_.textCharacterExtra, extra); }

int DcBase::SaveDC()
{
    saved_.push_back(state_);
    return int(saved_.size());
}

bool DcBase::RestoreDC(int level)
{
    const int depth = int(saved_.size());
    // With three saved levels, -1 becomes 3 and -3 becomes 1.
    const int target = level < 0 ? depth + 1 + level : level;
    if (target < 1 || target > depth) return false;
    // Copied before the resize, which discards the target level along with those above it.
    state_ = saved_[size_t(target - 1)];
    saved_.resize(size_t(target - 1));
    clipChanged();
    return true;
}

void DcBase::SetWorldTransform(const XForm &transform) { state_.transform = transform; }

void DcBase::SelectClipRect(const Rect &rect)
{
    state_.clip = {ClipShape{true, rect.normalized(), {}}};
    clipChanged();
}

void DcBase::SelectClipPolygon(std::span<const Point> points)
{
    state_.clip = {ClipShape{false, {}, {points.begin(), points.end()}}};
    clipChanged();
}

void DcBase::IntersectClipRect(const Rect &rect)
{
    // Adds a part instead of replacing the list. An empty rectangle still counts as a part, unlike
    // an empty list.
    state_.clip.push_back(ClipShape{true, rect.normalized(), {}});
    clipChanged();
}

void DcBase::SelectClipNone()
{
    state_.clip.clear();
    clipChanged();
}

Point DcBase::MoveTo(int x, int y)
{
    // A new start point restarts the dash pattern.
    state_.penPhase = 0;
    return std::exchange(state_.position, Point{x, y});
}

} // namespace gdi
