// What the map editor's tile picture must show, for the tests of the control and of the
// environment's windows: the tile level the editor asks for, the tile pixel under a window
// pixel (as the local tile server draws its tiles), and the check that the picture covers
// the window with the tiles of the view shown.
#pragma once

#include "docmodel/TBMP.h"
#include "docmodel/TMapDocument.h"
#include "docmodel/TMapPage.h"
#include "docmodel/TMapPages.h"
#include "mapctl/TKivStradaED.h"
#include "platform/tilebridge/TileMath.h"
#include "tools/tileserver/TileServer.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace editortiles {

// Makes the editor's only page one whose map point is a metre on the tiles' sphere (half
// its circumference spans pi * 637813700 map points), so that window pixels at zoom 100
// are the library's pixels; the default page's geography makes a point a centimetre.
inline TMapPage *useMetrePage(TKivStradaED &editor)
{
    TMapPages *pages = editor.Document()->pages();
    pages->Add(6378137, 100);
    pages->Delete(0);
    return editor.currentPage();
}

// The tile pixel that window pixel (i, j) shows at the current view and tile level: the
// picture pixel under it, and the tile pixel under that one's centre.
inline QRgb tilePixel(const TKivStradaED &editor, const TMapPage &page, int i, int j, int level)
{
    const MapPoint origin = page.GetViewCoord();
    const GeoPoint place = page.LinearToGeoCoord(origin.x, origin.y, editor.KLat, editor.KLon);
    const auto world = tilebridge::worldPixel(-place.lat, place.lon, level);
    const TKivStradaED::TileScale scale = TKivStradaED::tileScaleOf(page, editor.KLon);
    const double step = scale.cmPerPixel / *tilebridge::groundPerPixel(-place.lat, level);
    const auto picturePixel = [&](int k, int side) {
        return std::min(int((k + 0.5) * scale.pictureStep), int(std::ceil(side * scale.pictureStep)) - 1);
    };
    const auto x = std::int64_t(world->x + (picturePixel(i, editor.width()) + 0.5) * step);
    const auto y = std::int64_t(world->y + (picturePixel(j, editor.height()) + 0.5) * step);
    return qRgb(int(x % 256), int(y % 256), TileServer::tileBlue(level, x / 256, y / 256));
}

// The level the editor asks for: the finest one not finer than a picture pixel.
inline int expectedLevel(const TKivStradaED &editor, const TMapPage &page)
{
    const MapPoint origin = page.GetViewCoord();
    const GeoPoint place = page.LinearToGeoCoord(origin.x, origin.y, editor.KLat, editor.KLon);
    const std::int32_t perPixel = TKivStradaED::tileScaleOf(page, editor.KLon).cmPerPixel;
    for (int z = 20; z >= 2; --z)
        if (tilebridge::discret(-place.lat, place.lon, z) >= perPixel) return z;
    return 1;
}

// A pan by the right button, in one step of the mouse.
inline void rightDrag(QWidget &editor, QPoint from, QPoint to)
{
    QTest::mousePress(&editor, Qt::RightButton, {}, from);
    QMouseEvent move(QEvent::MouseMove, QPointF(to), editor.mapToGlobal(QPointF(to)), Qt::NoButton, Qt::RightButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&editor, &move);
    QTest::mouseRelease(&editor, Qt::RightButton, {}, to);
}

// Tile pictures are built off the window's thread; this waits until the last has come.
inline void waitForTiles(const TKivStradaED &editor)
{
    EXPECT_TRUE(QTest::qWaitFor([&] { return !editor.tilesLoading(); }, 20000));
}

// The picture covers the window one to one, shows the tiles of `level` at the view shown,
// and the window shows it as it is where nothing is drawn over it (the compass sits in the
// bottom-right corner).
inline void expectTilesCoverTheWindow(TKivStradaED &editor, TMapPage &page, int level)
{
    waitForTiles(editor);
    const TBMP &picture = page.BackgroundPicture();
    EXPECT_EQ(picture.X, page.GetViewCoord().x);
    EXPECT_EQ(picture.Y, page.GetViewCoord().y);
    EXPECT_EQ(picture.Scale, page.get_Scale());
    EXPECT_TRUE(picture.Visible);
    ASSERT_EQ(picture.bitmap().size(), editor.size());
    const int w = editor.width(), h = editor.height();
    for (const auto &[i, j] : {std::pair{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}, {w / 2, h / 2}})
        EXPECT_EQ(picture.bitmap().pixel(i, j), tilePixel(editor, page, i, j, level)) << i << "," << j;
    const QImage frame = editor.frame();
    for (const auto &[i, j] : {std::pair{0, 0}, {w - 1, 0}, {0, h - 1}, {w / 2, h / 2}, {w * 25 / 32, h * 5 / 8}})
        EXPECT_EQ(frame.pixel(i, j), picture.bitmap().pixel(i, j)) << "shown as it is, " << i << "," << j;
}

} // namespace editortiles
