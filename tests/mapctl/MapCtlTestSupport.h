// Shared pieces of the map control tests: counted holders, recorded messages, pages with
// raster objects at known places and the bytes of a saved document.
#pragma once

#include "docmodel/DocMessages.h"
#include "docmodel/TMapComm.h"
#include "docmodel/TMapCommLevels.h"
#include "docmodel/TMapComms.h"
#include "docmodel/TMapDocument.h"
#include "docmodel/TMapObject.h"
#include "docmodel/TMapObjects.h"
#include "docmodel/TMapPage.h"
#include "docmodel/TMapPages.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

// Records the plain messages shown while it lives.
struct RecordedMessages {
    std::vector<std::string> texts;
    RecordedMessages() { SetMessageSink([this](std::string_view t) { texts.emplace_back(t); }); }
    ~RecordedMessages() { SetMessageSink({}); }
};

// Adds a raster object covering x..x+width, y..y+height to the layer; returns it.
inline TMapObject *addBox(TMapObjects &layer, int x, int y, int width, int height)
{
    TMapObject *o = layer.get_MapObject(layer.AddRasterObject());
    EXPECT_EQ(o->AllocRaster(width, height), 0);
    o->SetPosition(x, y);
    return o;
}

// Adds a comm layer holding one comm line through the given points; returns the layer.
inline TMapComms *addCommLine(TMapPage &page, std::initializer_list<std::pair<int, int>> points)
{
    TMapCommLevels &levels = *page.commLevels();
    TMapComms *layer = levels.get_Layer(levels.Add());
    TMapComm *comm = layer->get_CommObject(layer->Add());
    for (auto [x, y] : points) comm->AddNode(x, y);
    return layer;
}

// A page's layer `index`, added when missing.
inline TMapObjects &layerOf(TMapPage &page, int index)
{
    while (page.get_LayerCount() <= index) page.AddLayer();
    return *page.get_Layer(index);
}

// Saves a document whose first page holds one box; returns the file name.
inline QString saveDocumentWithBox(const QTemporaryDir &dir, const QString &name, int x, int y, int width,
                                   int height)
{
    auto *doc = new TMapDocument;
    doc->pages()->Add();
    addBox(layerOf(*doc->pages()->get_Page(0), 0), x, y, width, height);
    const QString file = dir.filePath(name);
    EXPECT_EQ(doc->SaveToFile(file), TMapDocument::SaveOk);
    doc->Release();
    return file;
}
