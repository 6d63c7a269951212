// Shared pieces of the tool window tests: a document with one page, named map objects, comm
// devices with state tables drawn with comm marks of known sizes, and pixel reading.
#pragma once

#include "docmodel/TMapComm.h"
#include "docmodel/TMapCommLevels.h"
#include "docmodel/TMapCommNode.h"
#include "docmodel/TMapCommStatus.h"
#include "docmodel/TMapComms.h"
#include "docmodel/TMapDocument.h"
#include "docmodel/TMapMark.h"
#include "docmodel/TMapMarks.h"
#include "docmodel/TMapObject.h"
#include "docmodel/TMapObjects.h"
#include "docmodel/TMapPage.h"
#include "docmodel/TMapPages.h"
#include "docmodel/TObjectParam.h"
#include "platform/gdi/Color.h"
#include "platform/text/Cp1251.h"

#include <QImage>

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>

// Model text from UTF-8 source text.
inline std::string w1251(const char *utf8)
{
    return cp1251::fromUtf8(utf8);
}

inline COLORREF pixelAt(const QImage &image, int x, int y)
{
    return gdi::FromQRgb(image.pixel(x, y));
}

struct DocFixture : ::testing::Test {
    TMapDocument *doc = new TMapDocument;
    TMapPage *page;

    DocFixture()
    {
        doc->pages()->Add();
        page = doc->pages()->get_Page(0);
    }
    ~DocFixture() override { doc->Release(); }

    TMapObjects &layer(int index)
    {
        while (page->get_LayerCount() <= index) page->AddLayer();
        return *page->get_Layer(index);
    }
    // A raster box in layer `l` with the given name, caption and owner (UTF-8).
    TMapObject *addObject(int l, const char *name, const char *caption = "", const char *owner = "",
                          int x = 0, int y = 0, int width = 10, int height = 10)
    {
        TMapObjects &objects = layer(l);
        TMapObject *o = objects.get_MapObject(objects.AddRasterObject());
        EXPECT_EQ(o->AllocRaster(width, height), 0);
        o->SetPosition(x, y);
        o->EnsureParamValues();
        o->values()->SetValue(TMapObjects::ObjectName, w1251(name));
        o->values()->SetValue(TMapObjects::Caption, w1251(caption));
        o->values()->SetValue(TMapObjects::Owner, w1251(owner));
        return o;
    }

    TMapCommLevels &levels() { return *page->commLevels(); }
    TMapComms &commLayer(int l)
    {
        while (levels().get_Count() <= l) levels().Add();
        return *levels().get_Layer(l);
    }
    // A comm mark of width x height filled with `color`; returns its index.
    int addCommMark(int width, int height, COLORREF color)
    {
        TMapMarks &marks = *doc->commMarks();
        const int index = marks.Add();
        marks.get_Items(index)->AddFigure(ftRectangle, 0, 0, width, height, 0, 0, 0, 0, color, color, 1);
        return index;
    }
    // A device drawn with `mark` at (x, y) with one more node beside it.
    TMapComm *addDevice(int mark, int x = 100, int y = 100)
    {
        TMapComms &comms = commLayer(0);
        TMapComm *c = comms.get_CommObject(comms.Add());
        c->set_MarkIndex(mark);
        c->AddNode(x, y);
        c->AddNode(x + 5, y);
        return c;
    }
    // The node roles of state i (distinct for i < 64): the low three bits of i in node 0's
    // role bits, the next three in node 1's.
    static void setRolesOf(TMapComm &comm, int i)
    {
        comm.get_Node(0)->setFlags(std::uint8_t((i & 7) << 3));
        comm.get_Node(1)->setFlags(std::uint8_t((i >> 3 & 7) << 3));
    }
    // Gives the device `count` states, state i drawn with marks[i % marks.size()]; the comm
    // is left in the roles of the last one.
    void addStates(TMapComm &comm, int count, std::initializer_list<int> marks)
    {
        for (int i = 0; i < count; ++i) {
            comm.set_MarkIndex(marks.begin()[size_t(i) % marks.size()]);
            setRolesOf(comm, i);
            comm.states()->SaveState(true);
        }
    }
};
