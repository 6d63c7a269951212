// A document of one page with one layer of many mixed map objects (rasters, polylines,
// library-mark objects without a library mark, multi-state objects with state pictures, each
// with a caption), for the tests that open a large layer where threads or memory are scarce.
// It holds no library mark, so that every open of it gives the same document.
#pragma once

#include "docmodel/TMapDocument.h"
#include "docmodel/TMapMarks.h"
#include "docmodel/TMapObject.h"
#include "docmodel/TMapObjects.h"
#include "docmodel/TMapPages.h"
#include "docmodel/TObjectParam.h"

#include <QString>

#include <string>

inline bool saveLargeLayer(const QString &path, int objects)
{
    auto *doc = new TMapDocument;
    TMapPage *page = doc->pages()->get_Page(doc->pages()->Add());
    TMapObjects *layer = page->get_Layer(page->AddLayer());
    for (int i = 0; i < objects; ++i) {
        TMapObject *o = layer->get_MapObject(layer->Add(i % 4));
        switch (o->type()) {
        case TMapObject::Raster: o->AllocRaster(3, 2); break;
        case TMapObject::Polyline:
            for (int v = 0; v < 3 + i % 5; ++v) o->AddTop(i + v, v - i);
            break;
        case TMapObject::LibraryMark: o->SetPosition(i, -i); break;
        case TMapObject::MultiState: {
            TMapMark *state = o->stateMarks()->get_Items(o->stateMarks()->Add());
            state->AddFigure(1, 0, 0, 4, 4, 0, 0, 0, 0, 255, -1, 1);
            break;
        }
        }
        o->values()->SetValue(TMapObjects::Caption, "object " + std::to_string(i));
    }
    const bool saved = doc->SaveToFile(path) == TMapDocument::SaveOk;
    doc->Release();
    return saved;
}
