// Drawing helpers shared by map objects, comms and the map editor: rounding half away from
// zero, captions in their bold serif font at an angle, and a vector mark repeated along a
// polyline so that a line is drawn in the mark's pattern.
#pragma once

#include "platform/gdi/Color.h"
#include "platform/gdi/Geometry.h"

#include <cstdint>
#include <span>
#include <string_view>

class TMapMark;
namespace gdi {
class Dc;
}

// Half away from zero: 2.5 gives 3, -2.5 gives -3. Saturates at the 32-bit range; NaN gives 0.
std::int32_t RoundHalfAway(double v);

// Whether a caption of the font height shows at all (one of 4 pixels or less does not).
inline bool CaptionShows(int height) { return height > 4; }

// The caption text with the top-left of its cell at (x, y), running along `angle` (tenths of
// a degree, counter-clockwise), in `textColor`; the caller's background mode decides whether
// `bkColor` fills the cell. Nothing is drawn unless CaptionShows(height). The context's colours
// and font are as they were afterwards.
void DrawCaption(gdi::Dc &dc, int x, int y, int angle, COLORREF textColor, COLORREF bkColor,
                 int height, std::string_view text);
// The unrotated width and height in pixels of the text in the caption font of `fontHeight`.
void CaptionTextExtent(gdi::Dc &dc, int &width, int &height, int fontHeight,
                       std::string_view text);

// How DrawMarkAlongPolyline sizes the mark.
enum MarkAlongMode : int {
    kMarkScaled = 0,           // scaled by the zoom, zero-width lines one pixel wide
    kMarkScaledThinHidden = 1, // scaled by the zoom, zero-width lines left out
    kMarkNatural = 2,          // the mark's own size
};

// Draws the mark again and again along each segment of the polyline of device points,
// turned to the segment's direction and cut to a band along it; the pattern runs on round
// the corners. `zoom` is in percent; nothing is drawn for a zoom of 0 or less. Only the
// marks that can reach the context's surface are drawn, so a long segment costs what shows
// of it. The context's transform, clip and objects are as they were afterwards.
void DrawMarkAlongPolyline(gdi::Dc &dc, std::span<const gdi::Point> points, const TMapMark &mark,
                           double zoom, int mode);
