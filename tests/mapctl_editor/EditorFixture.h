// A document with one page and one map layer, and a map editor working on it through a
// host that records the events and cursors the editor asks for.
#pragma once

#include "docmodel/TMapComm.h"
#include "docmodel/TMapCommLevels.h"
#include "docmodel/TMapComms.h"
#include "docmodel/TMapDocument.h"
#include "docmodel/TMapMarks.h"
#include "docmodel/TMapObject.h"
#include "docmodel/TMapObjects.h"
#include "docmodel/TMapPage.h"
#include "docmodel/TMapPages.h"
#include "mapctl/MapEditor.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

using Points = std::vector<TMapObject::Vertex>;

// A page rectangle as left, top, right, bottom.
inline std::array<int, 4> edges(const MapRect &r)
{
    return {r.left, r.top, r.right, r.bottom};
}

inline Points verticesOf(const TMapObject &o)
{
    return Points(o.vertices().begin(), o.vertices().end());
}

class EditorFixture : public ::testing::Test {
protected:
    EditorFixture()
    {
        document->pages()->Add();
        page = document->pages()->get_Page(0);
        page->AddLayer();
        page->setCurrentLayerIndex(0);
        layer = page->get_CurrentLayer();
        MapEditorHost host;
        host.currentPage = [this] { return page; };
        host.activeTab = [this] { return tab; };
        host.paint = [this] { ++paints; };
        host.setCursor = [this](EditorCursor c) { cursor = c; };
        host.editorEvent = [this](int code) { events.push_back(code); };
        host.chooseMark = [this](TMapMarks *marks, int index) {
            markListIndex = index;
            for (int i = 0; i < marksToAdd; ++i) marks->Add();
            if (duringDialog) duringDialog();
            return chosenMark;
        };
        host.editNode = [this](TMapComm *, int node) { editedNode = node; };
        host.editComm = [this](TMapComm *comm) {
            editedComms.push_back(comm);
            if (duringDialog) duringDialog();
        };
        editor = std::make_unique<MapEditor>(host);
    }
    ~EditorFixture() override
    {
        editor.reset();
        document->Release();
    }

    static TShiftState leftDown(bool withShift = false)
    {
        return {std::uint8_t(TShiftState::ssLeft | (withShift ? TShiftState::ssShift : 0))};
    }

    // A left click: down and up at the point.
    void click(int x, int y, bool withShift = false)
    {
        editor->FormMouseDown(TMouseButton::mbLeft, leftDown(withShift), x, y);
        editor->FormMouseUp(TMouseButton::mbLeft, {withShift ? std::uint8_t(TShiftState::ssShift) : std::uint8_t(0)}, x, y);
    }
    // The mouse moves to the point without a button.
    void hover(int x, int y) { editor->FormMouseMove({}, x, y); }
    // Hover at `from`, press, drag through the steps and release at the last point.
    void drag(std::pair<int, int> from, std::initializer_list<std::pair<int, int>> steps, bool withShift = false)
    {
        hover(from.first, from.second);
        editor->FormMouseDown(TMouseButton::mbLeft, leftDown(withShift), from.first, from.second);
        auto last = from;
        for (auto step : steps) {
            editor->FormMouseMove(leftDown(withShift), step.first, step.second);
            last = step;
        }
        editor->FormMouseUp(TMouseButton::mbLeft, {}, last.first, last.second);
    }
    // Clicks with the mouse moving to each point before it, as a person draws.
    void drawClicks(std::initializer_list<std::pair<int, int>> points)
    {
        for (auto [x, y] : points) {
            hover(x, y);
            click(x, y);
        }
    }

    TMapObject *addRaster(int x, int y, int w, int h, bool withBit = true)
    {
        TMapObject *o = layer->get_MapObject(layer->AddRasterObject());
        EXPECT_EQ(o->AllocRaster(w, h), 0);
        o->SetPosition(x, y);
        if (withBit) o->SetPixel(0, 0, true);
        return o;
    }
    TMapObject *addPolyline(std::initializer_list<std::pair<int, int>> points, int lineWidth = 1)
    {
        TMapObject *o = layer->get_MapObject(layer->Add(TMapObject::Polyline));
        for (auto [x, y] : points) o->AddTop(x, y);
        o->setLineWidth(std::uint8_t(lineWidth));
        return o;
    }
    TMapComms *addCommLayer()
    {
        TMapCommLevels &levels = *page->commLevels();
        TMapComms *comms = levels.get_Layer(levels.Add());
        levels.CurrentLayerIndex = levels.get_Count() - 1;
        return comms;
    }
    static TMapComm *addComm(TMapComms &comms, std::initializer_list<std::pair<int, int>> points)
    {
        TMapComm *comm = comms.get_CommObject(comms.Add());
        for (auto [x, y] : points) comm->AddNode(x, y);
        return comm;
    }

    TMapDocument *document = new TMapDocument;
    TMapPage *page = nullptr;
    TMapObjects *layer = nullptr;
    std::unique_ptr<MapEditor> editor;
    int tab = 0;
    int paints = 0;
    EditorCursor cursor = EditorCursor::Default;
    std::vector<int> events;
    int chosenMark = -1;
    int markListIndex = -2;
    // Marks the list adds (as a person would) before the choice.
    int marksToAdd = 0;
    int editedNode = -1;
    std::vector<TMapComm *> editedComms;
    // What happens while the marks list or the comm editor is up (they are modal).
    std::function<void()> duringDialog;
};
