// What is selected is kept beside the layers (the page keeps its selected objects, a comm
// layer its selected comms), so that a click clears the old selection at the cost of what
// was selected. These cases check that the kept set always answers what the flags say:
// after deletions, across layers, and with the clicks that clear, move and delete.
#include "EditorFixture.h"

#include "platform/com/ComPtr.h"

namespace {

// A raster with a pixel set (so that a deselecting click keeps it) on a layer of the page.
TMapObject *addRasterTo(TMapObjects &layer, int x, int y)
{
    TMapObject *o = layer.get_MapObject(layer.AddRasterObject());
    o->AllocRaster(20, 20);
    o->SetPixel(0, 0, true);
    o->SetPosition(x, y);
    return o;
}

std::vector<TMapObject *> objectsOf(const TMapObjects &layer)
{
    std::vector<TMapObject *> out;
    for (int i = 0; i < layer.get_Count(); ++i) out.push_back(layer.get_MapObject(i));
    return out;
}

} // namespace

using SelectionSet = EditorFixture;

TEST_F(SelectionSet, TheLayerAnswersItsSelectedObjectsInListOrder)
{
    TMapObject *a = addRaster(0, 0, 10, 10);
    TMapObject *b = addRaster(20, 0, 10, 10);
    TMapObject *c = addRaster(40, 0, 10, 10);
    c->setSelected(true);
    a->setSelected(true);
    EXPECT_EQ(layer->selection(), (std::vector<TMapObject *>{a, c}));
    b->setSelected(true);
    a->setSelected(false);
    EXPECT_EQ(layer->selection(), (std::vector<TMapObject *>{b, c}));

    // Another layer of the page keeps its own.
    TMapObjects *second = page->get_Layer(page->AddLayer());
    TMapObject *d = addRasterTo(*second, 0, 0);
    d->setSelected(true);
    EXPECT_EQ(second->selection(), (std::vector<TMapObject *>{d}));
    EXPECT_EQ(layer->selection(), (std::vector<TMapObject *>{b, c}));

    // Moved in the list: the order follows.
    layer->Delete(0);
    EXPECT_EQ(layer->selection(), (std::vector<TMapObject *>{b, c}));
    EXPECT_EQ(b->slot(), 0);
}

TEST_F(SelectionSet, AnObjectLeavesTheSetWithItsLayer)
{
    TMapObject *a = addRaster(0, 0, 10, 10);
    const ComPtr<TMapObject> held(a); // as a script holds it
    a->setSelected(true);
    TMapObject *b = addRaster(20, 0, 10, 10);
    b->setSelected(true);
    layer->Delete(0);
    EXPECT_EQ(layer->selection(), (std::vector<TMapObject *>{b}));
    EXPECT_TRUE(held->selected()) << "a deleted object keeps its flag";
    held->setSelected(false); // of no page now: nothing else to tell

    // A deleted layer takes its selected objects out of the page's set; a click on the
    // layer that is current then clears only what is there.
    TMapObjects *second = page->get_Layer(page->AddLayer());
    TMapObject *gone = second->get_MapObject(second->AddRasterObject());
    const ComPtr<TMapObject> heldToo(gone);
    gone->setSelected(true);
    page->DeleteLayer(1);
    click(300, 300);
    EXPECT_FALSE(b->selected());
    EXPECT_TRUE(page->selectedObjects().empty());
}

TEST_F(SelectionSet, AClickClearsTheCurrentLayerOnlyAndDeletesItsEmptySelectedObjects)
{
    TMapObject *a = addRaster(0, 0, 10, 10);
    TMapObject *empty1 = addRaster(20, 0, 10, 10, false);
    TMapObject *b = addRaster(40, 0, 10, 10);
    TMapObject *empty2 = addRaster(60, 0, 10, 10, false);
    TMapObject *emptyUnselected = addRaster(80, 0, 10, 10, false);
    TMapObject *c = addRaster(100, 0, 10, 10);
    for (TMapObject *o : {empty1, b, empty2, c}) o->setSelected(true);
    TMapObjects *other = page->get_Layer(page->AddLayer());
    TMapObject *elsewhere = addRasterTo(*other, 200, 200);
    elsewhere->setSelected(true);

    click(5, 5);
    EXPECT_EQ(objectsOf(*layer), (std::vector<TMapObject *>{a, b, emptyUnselected, c}))
        << "the empty selected objects went, the rest kept their order";
    for (int i = 0; i < layer->get_Count(); ++i) EXPECT_EQ(layer->get_MapObject(i)->slot(), i);
    EXPECT_TRUE(a->selected());
    EXPECT_FALSE(b->selected() || c->selected());
    EXPECT_EQ(layer->selection(), (std::vector<TMapObject *>{a}));
    EXPECT_TRUE(elsewhere->selected()) << "the other layer's selection stays";

    // On the other layer the click clears that one's.
    page->setCurrentLayerIndex(1);
    click(300, 300);
    EXPECT_FALSE(elsewhere->selected());
    EXPECT_TRUE(a->selected());
}

TEST_F(SelectionSet, ADragMovesTheSelectedObjectsOfTheCurrentLayer)
{
    TMapObject *a = addRaster(0, 0, 20, 20);
    TMapObject *b = addRaster(100, 100, 20, 20);
    TMapObjects *other = page->get_Layer(page->AddLayer());
    TMapObject *elsewhere = addRasterTo(*other, 200, 200);
    elsewhere->setSelected(true);
    b->setSelected(true);
    drag({5, 5}, {{9, 8}}, true);
    EXPECT_EQ(a->x(), 4);
    EXPECT_EQ(b->x(), 104);
    EXPECT_EQ(elsewhere->x(), 200);
}

TEST_F(SelectionSet, CommsWithoutNodesAreFoundWhereverTheOthersLie)
{
    TMapComms *comms = addCommLayer();
    addComm(*comms, {{0, 0}, {10, 0}}); // where the grid keeps the empty ones
    addComm(*comms, {{5000, 5000}, {5100, 5000}});
    TMapComm *empty = comms->get_CommObject(comms->Add());
    TMapComm *emptied = addComm(*comms, {{7000, 7000}, {7100, 7000}});
    comms->CommsMeeting({}); // the grid is filled from here on
    while (emptied->get_NodesCount() > 0) emptied->DeleteNode(0);
    EXPECT_EQ(comms->CommsWithoutNodes(), (std::vector<TMapComm *>{empty, emptied}));
    empty->AddNode(300, 300);
    EXPECT_EQ(comms->CommsWithoutNodes(), (std::vector<TMapComm *>{emptied}));
}

TEST_F(SelectionSet, AClickOnTheCommLayerDeletesItsCommsWithoutNodesAndClearsItsSelection)
{
    tab = 1;
    TMapComms *other = addCommLayer();
    TMapComm *elsewhere = addComm(*other, {{0, 0}, {10, 0}});
    elsewhere->setSelected(true);
    other->get_CommObject(other->Add()); // no nodes, on another layer
    TMapComms *comms = addCommLayer();
    TMapComm *a = addComm(*comms, {{0, 100}, {50, 100}});
    comms->get_CommObject(comms->Add());
    TMapComm *b = addComm(*comms, {{0, 200}, {50, 200}});
    TMapComm *emptySelected = comms->get_CommObject(comms->Add());
    emptySelected->setSelected(true);
    const ComPtr<TMapComm> held(emptySelected);
    a->setSelected(true);
    b->setSelected(true);

    click(3000, 3000);
    ASSERT_EQ(comms->get_Count(), 2);
    EXPECT_EQ(comms->get_CommObject(0), a);
    EXPECT_EQ(comms->get_CommObject(1), b);
    EXPECT_TRUE(comms->selection().empty());
    EXPECT_FALSE(a->selected() || b->selected());
    EXPECT_EQ(other->get_Count(), 2) << "another comm layer is left as it was";
    EXPECT_TRUE(elsewhere->selected());
    EXPECT_EQ(other->selection(), (std::vector<TMapComm *>{elsewhere}));
}
