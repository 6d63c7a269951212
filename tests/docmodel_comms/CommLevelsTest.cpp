// The comm layers of a collection: the layers editor is told of every change, the current
// layer is checked where it is used, user properties, and elements a script still holds
// after their collection let them go.
#include "CommFixture.h"

#include "docmodel/TMapLayersEdit.h"
#include "docmodel/TObjectParam.h"
#include "docmodel/TParams.h"

namespace {

struct CountingEditor : TMapLayersEdit {
    int reloads = 0;
    TMapPage *get_MapPage() const override { return nullptr; }
    void set_MapPage(TMapPage *) override { ++reloads; }
};

TEST(CommLevels, TheLayersEditorReloadsAfterEachLayerChange)
{
    CommNet net(0);
    CountingEditor editor;
    net.levels->SetLayersEditor(&editor);
    net.levels->Add();
    net.levels->Insert(0);
    net.levels->Delete(1);
    EXPECT_EQ(editor.reloads, 3);
    net.levels->Insert(5);
    net.levels->Delete(5);
    EXPECT_EQ(editor.reloads, 3);
    net.levels->SetLayersEditor(nullptr);
}

TEST(CommLevels, TheCurrentLayerIsNoneWhenItsIndexNamesNoLayer)
{
    CommNet net(2);
    EXPECT_EQ(net.levels->get_CurrentLayer(), nullptr);
    net.levels->CurrentLayerIndex = 1;
    EXPECT_EQ(net.levels->get_CurrentLayer(), net.layer(1));
    net.levels->Delete(1); // the index is not adjusted
    EXPECT_EQ(net.levels->get_CurrentLayer(), nullptr);
}

TEST(CommLevels, UserPropertiesOfComms)
{
    CommNet net;
    net.line(0, {{0, 0}});
    TMapComms *layer = net.layer(0);
    ASSERT_EQ(layer->AddUserParam("Давление", ptFloat), 1);
    EXPECT_EQ(layer->AddUserParam("Давление", ptFloat), 0);
    EXPECT_EQ(layer->AddUserParam("", ptFloat), 0);
    EXPECT_EQ(layer->AddUserParam("Тип", 9), 0);
    EXPECT_TRUE(net.comm(0, 0)->values()->HasValue(100000));
    net.line(0, {{5, 5}});
    EXPECT_TRUE(net.comm(0, 1)->values()->HasValue(100000)); // new comms get every ID
    EXPECT_EQ(layer->DeleteUserParam("Caption"), 0);          // fixed entries stay
    EXPECT_EQ(layer->DeleteUserParam("Давление"), 1);
    EXPECT_FALSE(net.comm(0, 0)->values()->HasValue(100000));
    EXPECT_EQ(layer->commSchema()->IndexOfName("Давление"), -1);
}

TEST(CommLevels, HeldElementsOutliveTheirCollection)
{
    auto *marks = new TMapMarks;
    auto *levels = new TMapCommLevels(marks, nullptr);
    TMapComms *layer = levels->get_Layer(levels->Add());
    TMapComm *a = layer->get_CommObject(layer->Add());
    a->AddNode(0, 0);
    a->AddNode(10, 0);
    TMapComm *b = layer->get_CommObject(layer->Add());
    b->AddNode(10, 0);
    TMapCommNode *node = a->get_Node(1);
    layer->AddRef();
    b->AddRef();
    node->AddRef();
    a->states()->AddRef();
    TMapCommStatus *states = a->states();
    levels->Release();
    marks->Release();
    // Detached: no collection, no links made, nothing renumbered, no state.
    EXPECT_EQ(layer->levels(), nullptr);
    EXPECT_EQ(layer->get_Count(), 2);
    b->SetNodeCoord(0, 10, 0);
    EXPECT_TRUE(linksOf(b->get_Node(0)).empty());
    b->set_MarkIndex(0);
    EXPECT_EQ(b->get_MarkIndex(), -1);
    layer->Delete(0); // comm a goes; its node, held, loses it
    layer->Release();
    EXPECT_EQ(node->comm(), nullptr);
    EXPECT_EQ(node->index(), -1);
    EXPECT_EQ(node->get_MapObject(), nullptr);
    node->PropagateState();
    EXPECT_EQ(states->get_CurrentState(), -1);
    node->Release();
    states->Release();
    EXPECT_EQ(b->get_TextID(), "-1/-1");
    b->Release();
}

} // namespace
