// Map objects built for the drawing and hit tests, and pictures of what they paint.
#pragma once

#include "tests/docmodel_objects/ObjectFixture.h"
#include "tests/platform_gdi/PixelGrid.h"

#include "platform/gdi/ImageDc.h"
#include "platform/gdi/RecordingDc.h"

#include <vector>
#include <string>
#include <utility>

constexpr COLORREF kWhite = 0xFFFFFF, kBlack = 0, kRed = 0x0000FF, kGreen = 0x00FF00,
                   kBlue = 0xFF0000;
inline const std::map<COLORREF, char> kLegend = {
    {kWhite, '.'}, {kBlack, '#'}, {kRed, 'r'}, {kGreen, 'g'}, {kBlue, 'b'}};

inline ComPtr<TMapObject> polyline(const ObjectSchema &s, const std::vector<std::pair<int, int>> &vertices,
                                   std::uint8_t lineWidth = 1, MarkLibraryRef library = nullptr)
{
    ComPtr<TMapObject> o = makeObject(s, TMapObject::Polyline, std::move(library));
    for (const auto &[x, y] : vertices) o->AddTop(x, y);
    o->setLineWidth(lineWidth);
    return o;
}

// A raster object at (x, y) with the picture's '#' pixels set.
inline ComPtr<TMapObject> raster(const ObjectSchema &s, int x, int y, const std::vector<std::string> &rows)
{
    ComPtr<TMapObject> o = makeObject(s, TMapObject::Raster);
    o->AllocRaster(int(rows[0].size()), int(rows.size()));
    draw(*o, rows);
    o->SetPosition(x, y);
    return o;
}

// The object drawn on an image of the background colour, as a picture.
inline std::string drawnPicture(const TMapObject &o, int w, int h, int ox, int oy, double zoom,
                                COLORREF background = kWhite)
{
    QImage image = FilledImage(w, h, background);
    gdi::ImageDc dc(image);
    o.Draw(dc, ox, oy, w, h, zoom);
    return PixelGrid(image, kLegend);
}
