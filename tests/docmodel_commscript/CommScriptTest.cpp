// The comm network's script members, called as a script engine calls them: comm layers,
// comms, nodes and state tables, their argument errors, puts that do not convert, children
// that do not exist, and objects a script keeps after the model let them go.
#include "CommFixture.h"
#include "ScriptCall.h"

#include "docmodel/TMapObject.h"
#include "docmodel/TMapObjects.h"
#include "docmodel/TMapPage.h"
#include "docmodel/TObjectParam.h"
#include "scriptbase/TMapStructure.h"

#include <vector>

namespace {

// The pointer is borrowed from the Call, which holds the reference, so the object is sure to exist
// only while the Call or the model keeps it. A result that is no object gives null, and a
// comparison then fails instead of reading the wrong member of the VARIANT.
ScriptObject *objectOf(const Call &c)
{
    return c.result.vt == VT_DISPATCH ? ScriptObject::fromDispatch(c.result.pdispVal) : nullptr;
}

// Every member answers to its name with its place in the table, counted from 1; an id past
// the table answers S_OK with the integer 0.
TEST(CommScript, MembersAreNumberedInTableOrderAndUnknownIdsAnswerZero)
{
    CommNet net(1, 1);
    TMapComm *device = net.device(0, 0, {{0, 0}});
    struct Table {
        IDispatch *object;
        std::vector<const char *> names;
    } tables[] = {
        {net.levels, {"Count", "Layer", "Add", "BuildModel", "Delete", "Insert"}},
        {net.layer(0), {"CommObject", "Count", "Params", "Visible", "Add", "Clone", "Delete", "Insert"}},
        {device, {"Color", "FillMarkIndex", "MarkIndex", "Node", "NodesCount", "Params", "State", "HSize",
                  "VSize", "Width", "AddNode", "DeleteNode", "InsertNode", "SetStatus", "TextID"}},
        {device->get_Node(0), {"ActiveColor", "LinksCount", "MapObject", "PassiveColor", "X", "Y", "GetLink"}},
        {device->states(), {"Count", "CurrentState", "MarkIndex"}},
    };
    for (const Table &t : tables) {
        auto *so = ScriptObject::fromDispatch(t.object);
        for (size_t i = 0; i < t.names.size(); ++i) EXPECT_EQ(so->lookupName(t.names[i]), DISPID(i + 1)) << t.names[i];
        EXPECT_EQ(so->lookupName("count"), DISPID_UNKNOWN); // names are matched exactly
        // One past the table, zero and a negative id are tried. The result starts as a null
        // VARIANT, so the integer 0 checked below must have been written by Invoke itself.
        for (DISPID id : {DISPID(t.names.size() + 1), DISPID(0), DISPID(-7)}) {
            VARIANT result = Null();
            DISPPARAMS none{nullptr, nullptr, 0, 0};
            EXPECT_EQ(t.object->Invoke(id, IID_IDispatch, 0, kMethod, &none, &result, nullptr, nullptr), S_OK);
            EXPECT_EQ(result.vt, VT_I4);
            EXPECT_EQ(result.lVal, 0);
        }
    }
}

TEST(CommScript, CommLayersAreCountedAddedInsertedAndDeleted)
{
    CommNet net(3);
    EXPECT_EQ(Call(net.levels, "Count", kGet, {}).result.lVal, 3);
    Call second(net.levels, "Layer", kCallOrGet, {I4(1)});
    EXPECT_EQ(objectOf(second), net.layer(1));
    EXPECT_EQ(net.layer(1)->refCount(), 2); // the script's own reference
    EXPECT_EQ(Call(net.levels, "Layer", kGet, {I4(5)}).result.vt, VT_NULL);
    EXPECT_EQ(Call(net.levels, "Layer", kGet, {I4(-1)}).result.vt, VT_NULL);
    // Text is not converted to an index, even when it spells a number. A number outside the list
    // is no error: it answers null, as the two calls above show.
    Call textIndex(net.levels, "Layer", kGet, {Text("1")});
    EXPECT_EQ(textIndex.hr, DISP_E_TYPEMISMATCH);
    EXPECT_EQ(textIndex.argErr, 1u);

    EXPECT_EQ(Call(net.levels, "Add", kMethod, {}).result.lVal, 3);
    // This layer is followed by identity through the changes: it stands at 2, the insert at 0
    // moves it to 3, and the delete at 0 brings it back to 2.
    TMapComms *third = net.layer(2);
    EXPECT_EQ(Call(net.levels, "Insert", kMethod, {I4(0)}).result.vt, VT_NULL);
    EXPECT_EQ(net.levels->get_Count(), 5);
    EXPECT_EQ(net.layer(3), third);
    Call(net.levels, "Insert", kMethod, {I4(9)}); // refused
    Call(net.levels, "Delete", kMethod, {I4(-1)}); // ignored
    EXPECT_EQ(net.levels->get_Count(), 5);
    EXPECT_EQ(Call(net.levels, "Delete", kMethod, {I4(0)}).result.vt, VT_NULL);
    EXPECT_EQ(net.levels->get_Count(), 4);
    EXPECT_EQ(net.layer(2), third);
    EXPECT_EQ(Call(net.levels, "Add", kMethod, {I4(1)}).hr, DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(Call(net.levels, "Count", kPut, {I4(1)}).hr, DISP_E_BADPARAMCOUNT);
}

TEST(CommScript, BuildModelSpreadsTheStateFromTheSources)
{
    CommNet net;
    TMapComm *line = net.line(0, {{0, 0}, {10, 0}, {20, 0}});
    line->get_Node(0)->setFlags(line->get_Node(0)->Flags() | nfSource);
    EXPECT_FALSE(line->get_Node(2)->has(nfActive));
    EXPECT_EQ(Call(net.levels, "BuildModel", kMethod, {}).result.vt, VT_NULL);
    EXPECT_TRUE(line->get_Node(2)->has(nfActive | nfAlongComm));
}

TEST(CommScript, CommLayerMembers)
{
    CommNet net;
    TMapComms *layer = net.layer(0);
    EXPECT_EQ(Call(layer, "Add", kMethod, {}).result.lVal, 0);
    EXPECT_EQ(Call(layer, "Add", kMethod, {}).result.lVal, 1);
    TMapComm *first = layer->get_CommObject(0);
    EXPECT_EQ(Call(layer, "Count", kGet, {}).result.lVal, 2);
    EXPECT_EQ(objectOf(Call(layer, "CommObject", kCallOrGet, {I4(0)})), first);
    EXPECT_EQ(Call(layer, "CommObject", kGet, {I4(2)}).result.vt, VT_NULL);
    EXPECT_EQ(Call(layer, "CommObject", kGet, {Text("a")}).hr, DISP_E_TYPEMISMATCH);
    EXPECT_EQ(objectOf(Call(layer, "Params", kGet, {})), layer->layerValues());

    Call(layer, "Insert", kMethod, {I4(0)});
    EXPECT_EQ(layer->get_Count(), 3);
    EXPECT_EQ(layer->get_CommObject(1), first);
    Call(layer, "Insert", kMethod, {I4(4)}); // refused
    Call(layer, "Delete", kMethod, {I4(3)}); // ignored
    EXPECT_EQ(layer->get_Count(), 3);
    Call(layer, "Delete", kMethod, {I4(0)});
    EXPECT_EQ(layer->get_CommObject(0), first);

    // Clone takes exactly four arguments, converts none of them and does nothing.
    Call three(layer, "Clone", kMethod, {I4(0), Null(), I4(0)});
    EXPECT_EQ(three.hr, DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(three.argErr, 3u);
    // None of the four values is converted: text and a fraction pass without a type error, the
    // answer is null and the layer still has two comms. This differs from TMapComms::Clone called
    // from C++, which adds a copy.
    Call four(layer, "Clone", kMethod, {Text("x"), I4(0), R8(5.5), Null()});
    EXPECT_EQ(four.hr, S_OK);
    EXPECT_EQ(four.result.vt, VT_NULL);
    EXPECT_EQ(layer->get_Count(), 2);
}

TEST(CommScript, VisibleIsAFlag)
{
    CommNet net;
    TMapComms *layer = net.layer(0);
    Call get(layer, "Visible", kGet, {});
    EXPECT_EQ(get.result.vt, VT_BOOL);
    EXPECT_EQ(get.result.boolVal, VARIANT_TRUE);
    struct Case {
        VARIANT value;
        std::uint8_t stored;
    } cases[] = {{I4(0), 0}, {R8(2.5), 1}, {R8(0.4), 0}, {Text("1"), 0}, {Null(), 0}, {I4(-3), 1}};
    // The flag is stored as 0 or 1: 2.5 and -3 give 1, while 0.4 loses its fraction and gives 0.
    // Text is not read as a number, so "1" leaves 0. A put that does not convert still answers
    // S_OK.
    for (Case &c : cases) {
        Call put(layer, "Visible", kPut, {c.value});
        EXPECT_EQ(put.hr, S_OK);
        EXPECT_EQ(layer->Visible, c.stored);
        // VARIANT_TRUE is -1, not 1, so the stored byte has to be mapped before the two can be
        // compared.
        EXPECT_EQ(put.result.boolVal, c.stored ? VARIANT_TRUE : VARIANT_FALSE); // the value after the put
    }
}

// Puts of the comm's and the node's numeric properties: the value each stores, and what a
// put that does not convert leaves.
TEST(CommScript, NumericPropertiesStoreWhatTheModelStores)
{
    CommNet net(1, 4);
    TMapComm *comm = net.device(0, 1, {{0, 0}, {5, 5}});
    TMapCommNode *node = comm->get_Node(1);
    // The rows run in order on the same two objects, so a row whose value does not convert expects
    // what the row before it left: "red" leaves the colour, "3" leaves width 7. Moving a row
    // changes what its neighbours must expect. Width keeps the low eight bits, so 300 reads back
    // as 44, and 7.9 is cut to 7.
    struct Case {
        IDispatch *object;
        const char *name;
        VARIANT value;
        std::int32_t readBack;
    } cases[] = {
        {comm, "Color", I4(std::int32_t(0xFF123456)), std::int32_t(0xFF123456)},
        {comm, "Color", Text("red"), std::int32_t(0xFF123456)},
        {comm, "Width", I4(300), 44},
        {comm, "Width", R8(7.9), 7},
        {comm, "Width", Text("3"), 7},
        {comm, "FillMarkIndex", I4(3), 3},
        {comm, "FillMarkIndex", I4(4), -1},
        {comm, "FillMarkIndex", Null(), -1},
        {comm, "MarkIndex", I4(2), 2},
        {comm, "MarkIndex", Text("0"), 2},
        {node, "ActiveColor", I4(std::int32_t(0x01FF00FF)), std::int32_t(0x01FF00FF)},
        {node, "ActiveColor", Text("x"), std::int32_t(0x01FF00FF)},
        {node, "PassiveColor", I4(std::int32_t(0xFE000000)), std::int32_t(0xFE000000)},
    };
    for (Case &c : cases) {
        SCOPED_TRACE(c.name);
        Call put(c.object, c.name, kPut, {c.value});
        EXPECT_EQ(put.hr, S_OK);
        EXPECT_EQ(put.result.lVal, c.readBack);
        EXPECT_EQ(Call(c.object, c.name, kGet, {}).result.lVal, c.readBack);
    }
    // Scripts see colours as signed 32-bit integers. The model's getters return the same bits
    // unsigned, so nothing is lost on the way, the top byte included.
    EXPECT_EQ(comm->get_Color(), 0xFF123456u);
    EXPECT_EQ(comm->get_Width(), 7);
    EXPECT_EQ(node->activeColor(), 0x01FF00FFu);
    EXPECT_EQ(node->passiveColor(), 0xFE000000u);
    // Read-only members take no put.
    for (const char *name : {"NodesCount", "HSize", "TextID", "State"})
        EXPECT_EQ(Call(comm, name, kPut, {I4(1)}).hr, DISP_E_BADPARAMCOUNT) << name;
    for (const char *name : {"X", "Y", "LinksCount"})
        EXPECT_EQ(Call(node, name, kPut, {I4(1)}).hr, DISP_E_BADPARAMCOUNT) << name;
    EXPECT_EQ(node->x(), 5);
}

TEST(CommScript, AnInvalidMarkIndexMakesADeviceALineWithoutStates)
{
    CommNet net(1, 4);
    TMapComm *device = net.device(0, 2, {{0, 0}, {10, 0}});
    device->SaveState();
    // The role has to change between the saves; with equal roles the second save would match state
    // 0 and the table would hold one record.
    device->get_Node(1)->setFlags(nfSource);
    device->SaveState();
    ASSERT_EQ(device->states()->get_Count(), 2);
    Call state(device, "State", kGet, {});
    EXPECT_EQ(objectOf(state), device->states());
    EXPECT_EQ(Call(state.result.pdispVal, "Count", kGet, {}).result.lVal, 2);

    EXPECT_EQ(Call(device, "MarkIndex", kPut, {I4(99)}).result.lVal, -1);
    EXPECT_TRUE(device->isLine());
    // The script's table object was fetched before the put and is asked again here: the table is
    // emptied in place, so a script that holds it sees the count drop from 2 to 0.
    EXPECT_EQ(Call(state.result.pdispVal, "Count", kGet, {}).result.lVal, 0);
}

TEST(CommScript, NodesAreAddedInsertedAndDeletedThroughTheComm)
{
    CommNet net;
    TMapComm *line = net.line(0, {{0, 0}});
    Call add(line, "AddNode", kMethod, {I4(10), I4(20)});
    EXPECT_EQ(add.hr, S_OK);
    EXPECT_EQ(add.result.vt, VT_NULL);
    EXPECT_EQ(Call(line, "NodesCount", kGet, {}).result.lVal, 2);
    // A line node placed on the line's last node is merged into it.
    Call(line, "AddNode", kMethod, {I4(10), I4(20)});
    EXPECT_EQ(line->get_NodesCount(), 2);

    // Valid places for an insert run from 0 to the node count. With two nodes, 1 puts the new node
    // between them; with three, 4 is refused below without an error.
    EXPECT_EQ(Call(line, "InsertNode", kMethod, {I4(1), I4(5), I4(-5)}).result.vt, VT_NULL);
    ASSERT_EQ(line->get_NodesCount(), 3);
    EXPECT_EQ(line->get_Node(1)->x(), 5);
    Call(line, "InsertNode", kMethod, {I4(4), I4(0), I4(0)}); // outside 0..count
    EXPECT_EQ(line->get_NodesCount(), 3);
    EXPECT_EQ(Call(line, "InsertNode", kMethod, {I4(0), Text("1"), I4(0)}).hr, DISP_E_TYPEMISMATCH);
    EXPECT_EQ(Call(line, "AddNode", kMethod, {I4(0)}).hr, DISP_E_BADPARAMCOUNT);

    Call node(line, "Node", kCallOrGet, {I4(1)});
    // held is a bare pointer and adds no reference. After DeleteNode it is the Call named node
    // that keeps the object alive, so node must outlive each use of held.
    TMapCommNode *held = line->get_Node(1);
    EXPECT_EQ(objectOf(node), held);
    EXPECT_EQ(Call(node.result.pdispVal, "X", kGet, {}).result.lVal, 5);
    EXPECT_EQ(Call(node.result.pdispVal, "Y", kGet, {}).result.lVal, -5);
    EXPECT_EQ(Call(line, "Node", kGet, {I4(3)}).result.vt, VT_NULL);

    Call(line, "DeleteNode", kMethod, {I4(7)}); // ignored
    EXPECT_EQ(Call(line, "DeleteNode", kMethod, {I4(1)}).result.vt, VT_NULL);
    EXPECT_EQ(line->get_NodesCount(), 2);
    EXPECT_EQ(line->IndexOfNode(held), -1);
    // The script's node lives on, detached.
    EXPECT_EQ(Call(node.result.pdispVal, "X", kGet, {}).result.lVal, 5);
    EXPECT_EQ(Call(node.result.pdispVal, "GetLink", kMethod, {I4(0), Null(), Null()}).result.vt, VT_NULL);
}

TEST(CommScript, BoundsAndTextId)
{
    CommNet net;
    for (int i = 0; i < 3; ++i) net.layer(0)->Add();
    TMapComm *line = net.line(0, {{10, 20}, {40, 25}});
    EXPECT_EQ(Call(line, "HSize", kGet, {}).result.lVal, line->width());
    EXPECT_EQ(Call(line, "VSize", kGet, {}).result.lVal, line->height());
    // The bounds are 30 wide and 5 high. With unequal sides, HSize and VSize answering each
    // other's value would fail the two checks above.
    EXPECT_GT(line->width(), line->height());
    Call id(line, "TextID", kGet, {});
    EXPECT_EQ(id.result.vt, VT_BSTR);
    EXPECT_EQ(id.text(), "0/3");
    Call params(line, "Params", kGet, {});
    EXPECT_EQ(objectOf(params), line->values());
}

TEST(CommScript, SetStatusAppliesAStateAndTheTableFollows)
{
    CommNet net(1, 3);
    TMapComm *device = net.device(0, 0, {{0, 0}, {10, 0}});
    TMapCommStatus *st = device->states();
    // No states: no current state and no mark for it.
    EXPECT_EQ(Call(st, "CurrentState", kGet, {}).result.lVal, -1);
    EXPECT_EQ(Call(st, "MarkIndex", kGet, {}).result.lVal, -1);

    device->SaveState(); // state 0: mark 0, node 1 conducting
    device->set_MarkIndex(2);
    device->get_Node(1)->setFlags(nfSource);
    device->SaveState(); // state 1: mark 2, node 1 a source
    // The current state is found by comparing the nodes' roles with the records, not remembered
    // from the last save or SetStatus, which is why the nfBound written near the end of this test
    // gives -1.
    EXPECT_EQ(Call(st, "CurrentState", kGet, {}).result.lVal, 1);
    EXPECT_EQ(Call(st, "MarkIndex", kGet, {}).result.lVal, 2);

    EXPECT_EQ(Call(device, "SetStatus", kMethod, {I4(0)}).result.vt, VT_NULL);
    EXPECT_EQ(device->get_MarkIndex(), 0);
    EXPECT_EQ(device->get_Node(1)->Flags() & nfRole, nfConducting);
    EXPECT_EQ(Call(st, "CurrentState", kGet, {}).result.lVal, 0);
    EXPECT_EQ(Call(st, "MarkIndex", kGet, {}).result.lVal, 0);
    Call(device, "SetStatus", kMethod, {I4(2)}); // no such state
    EXPECT_EQ(device->get_MarkIndex(), 0);
    EXPECT_EQ(Call(device, "SetStatus", kMethod, {Text("1")}).hr, DISP_E_TYPEMISMATCH);

    // Nodes that match no state: none current.
    device->get_Node(1)->setFlags(nfBound);
    EXPECT_EQ(Call(st, "CurrentState", kGet, {}).result.lVal, -1);
    EXPECT_EQ(Call(st, "MarkIndex", kGet, {}).result.lVal, -1);
}

// The value of a field of a multi-value record.
const VARIANT &field(const Call &c, const char *name)
{
    // The reference points into the record that the Call's result holds, so it is valid only while
    // that Call lives. The cast is unchecked: use this just on results that are a record, with a
    // name the record has.
    auto *record = static_cast<TMapStructure *>(ScriptObject::fromDispatch(c.result.pdispVal));
    return *record->FieldValue(record->lookupName(name));
}

TEST(CommScript, GetLinkAnswersTheLinkedCommAndNode)
{
    CommNet net(2);
    TMapComm *a = net.line(0, {{0, 0}, {10, 0}});
    net.line(1, {{50, 50}});
    TMapComm *b = net.line(1, {{70, 70}, {80, 80}, {90, 90}});
    TMapCommNode *n = a->get_Node(1);
    // The four links are stored as given and resolved only when asked for. Layer 1 holds two comms
    // and b has nodes 0 to 2, so link 0 resolves to node 2 of b, while comm 5, layer 4 and node 3
    // do not exist.
    n->AddLink(1, 1, 2, ltOr);
    n->AddLink(1, 5, 0, ltNop); // names no comm
    n->AddLink(4, 0, 0, ltNop); // names no comm layer
    n->AddLink(1, 1, 3, ltNop); // names no node (only a damaged file holds such links)
    EXPECT_EQ(Call(n, "LinksCount", kGet, {}).result.lVal, 4);

    Call found(n, "GetLink", kMethod, {I4(0), Null(), Null()});
    ASSERT_EQ(found.hr, S_OK);
    // The arguments receive the comm and the node index (args are reversed)...
    ASSERT_EQ(found.args[1].vt, VT_DISPATCH);
    EXPECT_EQ(ScriptObject::fromDispatch(found.args[1].pdispVal), b);
    EXPECT_EQ(found.args[0].vt, VT_I4);
    EXPECT_EQ(found.args[0].lVal, 2);
    // ...and so does the record, in that order.
    ASSERT_EQ(found.result.vt, VT_DISPATCH);
    auto *record = static_cast<TMapStructure *>(ScriptObject::fromDispatch(found.result.pdispVal));
    ASSERT_EQ(record->FieldCount(), 2);
    EXPECT_EQ(record->lookupName("CommObject"), 0);
    EXPECT_EQ(ScriptObject::fromDispatch(field(found, "CommObject").pdispVal), b);
    EXPECT_EQ(field(found, "NodeIndex").lVal, 2);
    EXPECT_EQ(b->refCount(), 3); // the layer's, the argument's and the record's

    // Links 1 to 3 exist but lead nowhere, 4 is one past the last and -1 is below the first; they
    // all answer alike. The arguments start as 77, so the null object and the -1 found in them
    // afterwards were written by the call.
    for (std::int32_t index : {1, 2, 3, 4, -1}) {
        SCOPED_TRACE(index);
        Call none(n, "GetLink", kMethod, {I4(index), I4(77), I4(77)});
        EXPECT_EQ(none.hr, S_OK);
        EXPECT_EQ(none.result.vt, VT_NULL);
        EXPECT_EQ(none.args[1].vt, VT_DISPATCH);
        EXPECT_EQ(none.args[1].pdispVal, nullptr);
        EXPECT_EQ(none.args[0].vt, VT_I4);
        EXPECT_EQ(none.args[0].lVal, -1);
    }
    // A node without links.
    Call noLinks(a->get_Node(0), "GetLink", kMethod, {I4(0), Null(), Null()});
    EXPECT_EQ(noLinks.result.vt, VT_NULL);
    EXPECT_EQ(noLinks.args[0].lVal, -1);

    Call textIndex(n, "GetLink", kMethod, {Text("0"), Null(), Null()});
    EXPECT_EQ(textIndex.hr, DISP_E_TYPEMISMATCH);
    // The index is the first argument written and the last in the reversed array; 3 is its place
    // there, counted from 1.
    EXPECT_EQ(textIndex.argErr, 3u);
    EXPECT_EQ(Call(n, "GetLink", kMethod, {I4(0)}).hr, DISP_E_BADPARAMCOUNT);
}

TEST(CommScript, GetLinkWithoutAResultStillFillsTheArguments)
{
    CommNet net;
    TMapComm *a = net.line(0, {{0, 0}});
    TMapComm *b = net.line(0, {{5, 5}});
    a->get_Node(0)->AddLink(0, 1, 0, ltNop);
    std::vector<VARIANT> args{Null(), Null(), I4(0)}; // reversed
    DISPPARAMS params{args.data(), nullptr, UINT(args.size()), 0};
    IDispatch *node = a->get_Node(0);
    const DISPID id = ScriptObject::fromDispatch(node)->lookupName("GetLink");
    // The result pointer is null, so no record is handed out and b is held by its layer and the
    // argument alone, which makes 2 references. The caller owns what the arguments received and
    // must release them to bring b back to 1.
    ASSERT_EQ(node->Invoke(id, IID_IDispatch, 0, kMethod, &params, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(ScriptObject::fromDispatch(args[1].pdispVal), b);
    EXPECT_EQ(args[0].lVal, 0);
    EXPECT_EQ(b->refCount(), 2);
    for (VARIANT &v : args) VariantRelease(&v);
    EXPECT_EQ(b->refCount(), 1);
}

TEST(CommScript, MapObjectIsTheBoundObject)
{
    // Being declared first, ref is destroyed last, after the Call objects below have let go of
    // their references. It also releases the page when an ASSERT leaves the test early.
    struct PageRef {
        TMapPage *page = new TMapPage(nullptr);
        ~PageRef() { page->Release(); }
    } ref;
    TMapPage *page = ref.page;
    TMapObjects *mapLayer = page->get_Layer(page->AddLayer());
    TMapObject *object = mapLayer->get_MapObject(mapLayer->Add(TMapObject::MultiState));
    TMapMark *picture = object->stateMarks()->get_Items(object->stateMarks()->Add());
    picture->AddFigure(ftRectangle, 0, 0, 20, 20, 0, 0, 0, 0, 0, 0, 1);
    // The picture is 20 by 20 and the object stands at (100, 100), so the line's node at (105,
    // 105) falls on it and FindBinding has an object to find.
    object->SetPosition(100, 100);
    object->set_Color(0);
    page->commLevels()->Add();
    TMapComms *layer = page->commLevels()->get_Layer(0);
    TMapComm *line = layer->get_CommObject(layer->Add());
    line->AddNode(105, 105);
    TMapCommNode *n = line->get_Node(0);
    EXPECT_EQ(Call(n, "MapObject", kGet, {}).result.vt, VT_NULL); // unbound
    // The node lies on the object from the start, yet it answers null until it has the nfBound
    // role and FindBinding has run.
    n->setFlags(n->Flags() | nfBound);
    n->FindBinding();
    ASSERT_EQ(n->get_MapObject(), object);
    Call bound(n, "MapObject", kGet, {});
    EXPECT_EQ(objectOf(bound), object);
    // One reference is the map layer's, the other the script result's; the node's binding adds
    // none.
    EXPECT_EQ(object->refCount(), 2);
    n->setBinding({0, 3}); // names no object
    EXPECT_EQ(Call(n, "MapObject", kGet, {}).result.vt, VT_NULL);
}

// A script may keep a comm layer's elements after the layer is deleted; their members then
// answer from what they still hold and never reach the collection.
TEST(CommScript, ElementsKeptByAScriptOutliveTheirLayer)
{
    CommNet net(1, 2);
    TMapComm *device = net.device(0, 1, {{0, 0}, {10, 0}});
    device->SaveState();
    device->get_Node(1)->AddLink(0, 0, 0, ltNop);
    // These four references have to be taken before the delete, as afterwards no index leads to
    // the objects. Each Call holds its object until the test ends.
    Call comm(net.layer(0), "CommObject", kGet, {I4(0)});
    Call state(comm.result.pdispVal, "State", kGet, {});
    Call node(comm.result.pdispVal, "Node", kGet, {I4(1)});
    Call layer(net.levels, "Layer", kGet, {I4(0)});
    Call(net.levels, "Delete", kMethod, {I4(0)});
    EXPECT_EQ(net.levels->get_Count(), 0);

    EXPECT_EQ(Call(layer.result.pdispVal, "Count", kGet, {}).result.lVal, 1); // keeps its comms
    IDispatch *c = comm.result.pdispVal;
    EXPECT_EQ(Call(c, "NodesCount", kGet, {}).result.lVal, 2);
    EXPECT_EQ(Call(c, "TextID", kGet, {}).text(), "-1/-1");
    // The results of these three are not compared: the point is that a comm without a collection
    // gets through them.
    Call(c, "AddNode", kMethod, {I4(30), I4(0)});
    Call(c, "MarkIndex", kPut, {I4(0)});
    Call(c, "SetStatus", kMethod, {I4(0)});
    EXPECT_EQ(Call(state.result.pdispVal, "Count", kGet, {}).result.vt, VT_I4);
    Call(state.result.pdispVal, "CurrentState", kGet, {});
    Call(state.result.pdispVal, "MarkIndex", kGet, {});
    Call link(node.result.pdispVal, "GetLink", kMethod, {I4(0), Null(), Null()});
    // The node was given a link to comm 0 of layer 0 above, but finding a target needs the comm
    // layers, so the answer is the same as for a link that leads nowhere.
    EXPECT_EQ(link.result.vt, VT_NULL);
    EXPECT_EQ(link.args[0].lVal, -1);
    EXPECT_EQ(Call(node.result.pdispVal, "MapObject", kGet, {}).result.vt, VT_NULL);
}

} // namespace
