// Vector marks shown as pictures in grid cells (the marks list, the comm editor's states,
// the state selector): the cell's background, the mark drawn off-screen at its own size and
// fitted into the cell with a margin of 4 pixels.
#pragma once

#include "platform/gdi/Geometry.h"

#include <cstdint>

class TMapMark;

namespace gdi {
class Dc;
}

// Where a picture of `picture` size goes in a cell: a margin of 4 on each side, copied at
// its size and centred when it fits, otherwise shrunk keeping its proportions.
gdi::Rect FitInCell(const gdi::Rect &cell, gdi::Size picture);

// The off-screen picture of a mark: its size grown by 2 each way. A side that a file makes
// larger than 1024 pixels is drawn at 1024.
gdi::Size MarkPictureSize(const TMapMark &mark);
// The same rule for a picture of `width` x `height` map units.
gdi::Size PictureSizeOf(std::int64_t width, std::int64_t height);

// Fills the cell with the selected or plain background and puts the mark, drawn at zoom
// 100 into a picture of `picture` size, into it. Without a mark the picture stays blank.
void DrawMarkInCell(gdi::Dc &dc, const gdi::Rect &cell, const TMapMark *mark, gdi::Size picture,
                    bool selected);
