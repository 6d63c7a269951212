/*
 * Turns a mark into cell content in two steps: the mark is painted into an image of the size the
 * caller passes, then the image is copied or shrunk into the rectangle that FitInCell picks.
 * MarkPictureSize and PictureSizeOf supply that size within fixed limits.
 */
#include "mapctl/dialogs/MarkPicture.h"

#include "docmodel/TMapMark.h"
#include "platform/gdi/Dc.h"
#include "platform/gdi/ImageDc.h"

#include <QImage>

#include <algorithm>

namespace {

constexpr COLORREF SelectedBackground = 0xCFFFCF;
constexpr COLORREF Background = 0xFFFFFF;
constexpr std::int64_t MaxPictureSide = 1024;

// Adding in 64 bits keeps the largest 32-bit extent from overflowing. An extent of 30 gives 32, 0
// gives 2, -5 gives 1 and 5000 gives 1024.
int pictureSide(std::int64_t extent)
{
    return int(std::clamp<std::int64_t>(extent + 2, 1, MaxPictureSide));
}

} // namespace

gdi::Rect FitInCell(const gdi::Rect &cell, gdi::Size picture)
{
    const int aw = cell.right - cell.left - 8, ah = cell.bottom - cell.top - 8;
    const std::int64_t bw = std::max(1, picture.cx), bh = std::max(1, picture.cy);
    int left, top, width, height;
    if (aw >= bw && ah >= bh) {
        width = int(bw);
        height = int(bh);
        left = cell.left + 4 + (aw - width) / 2;
        top = cell.top + 4 + (ah - height) / 2;
    } else if (bh < bw) {
        // The longer side fills the inner length, which also bounds the shorter one because the
        // grid's cells are square. In a 48-pixel cell an 80 x 20 picture becomes 40 x 10, at left
        // 4 and top 4 + 15 = 19.
        width = aw;
        height = int(aw * bh / bw);
        left = cell.left + 4;
        top = cell.top + 4 + (ah - height) / 2;
    } else {
        width = int(ah * bw / bh);
        height = ah;
        left = cell.left + 4 + (aw - width) / 2;
        top = cell.top + 4;
    }
    return {left, top, left + width, top + height};
}

gdi::Size PictureSizeOf(std::int64_t width, std::int64_t height)
{
    return {pictureSide(width), pictureSide(height)};
}

gdi::Size MarkPictureSize(const TMapMark &mark)
{
    std::int32_t w = 0, h = 0;
    mark.GetSize(w, h);
    return PictureSizeOf(w, h);
}

void DrawMarkInCell(gdi::Dc &dc, const gdi::Rect &cell, const TMapMark *mark, gdi::Size picture, bool selected)
{
    const COLORREF background = selected ? SelectedBackground : Background;
    dc.FillRect(cell, gdi::Brush::solid(background));
    QImage image(std::max(1, picture.cx), std::max(1, picture.cy), QImage::Format_RGB32);
    image.fill(gdi::ToQColor(background));
    if (mark) {
        gdi::ImageDc pictureDc(image);
        mark->Draw(pictureDc, 0, 0, 100);
    }
    const gdi::Rect target = FitInCell(cell, {image.width(), image.height()});
    dc.StretchBlt(target.left, target.top, target.right - target.left, target.bottom - target.top, image, 0, 0,
                  image.width(), image.height());
}
