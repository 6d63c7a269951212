// A document with one page painting into an image target, and helpers that put map objects
// on its layers, for the page painting, geography and comm drawing tests.
#pragma once

#include "docmodel/PaintTarget.h"
#include "docmodel/TMapDocument.h"
#include "docmodel/TMapObjects.h"
#include "docmodel/TMapPage.h"
#include "docmodel/TMapPages.h"
#include "platform/gdi/Color.h"

#include <gtest/gtest.h>

#include <QImage>

#include <string>
#include <utility>
#include <vector>

struct PageFixture {
    TMapDocument *doc = new TMapDocument;
    TMapPage *page;
    ImagePaintTarget target;

    explicit PageFixture(int width = 300, int height = 200, int targetWidth = 0, int targetHeight = 0)
        : target(targetWidth ? targetWidth : width, targetHeight ? targetHeight : height)
    {
        doc->pages()->Add();
        page = doc->pages()->get_Page(0);
        doc->SetWindow({&target, 0, 0, width, height});
    }
    ~PageFixture() { doc->Release(); }
    PageFixture(const PageFixture &) = delete;

    TMapObjects *layer(int index)
    {
        while (page->get_LayerCount() <= index) page->AddLayer();
        return page->get_Layer(index);
    }
    // A raster object of the size with every pixel set, at (x, y).
    TMapObject *block(int layerIndex, int x, int y, int width, int height, COLORREF color)
    {
        TMapObjects *l = layer(layerIndex);
        TMapObject *o = l->get_MapObject(l->AddRasterObject());
        o->AllocRaster(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) o->SetPixel(x, y, true);
        o->SetPosition(x, y);
        o->set_Color(color);
        return o;
    }
    TMapObject *polyline(int layerIndex, const std::vector<std::pair<int, int>> &vertices, int lineWidth = 1)
    {
        TMapObjects *l = layer(layerIndex);
        TMapObject *o = l->get_MapObject(l->Add(TMapObject::Polyline));
        for (const auto &[x, y] : vertices) o->AddTop(x, y);
        o->setLineWidth(std::uint8_t(lineWidth));
        return o;
    }
};

inline COLORREF pixelAt(const QImage &image, int x, int y) { return gdi::FromQRgb(image.pixel(x, y)); }
