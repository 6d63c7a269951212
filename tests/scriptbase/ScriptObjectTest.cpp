#include "scriptbase/ScriptObject.h"
#include "scriptbase/TMapStructure.h"
#include "scriptbase/VariantHelpers.h"

#include "platform/text/Cp1251.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class TTestLayer;

// A collection with members of every kind, numbered from 1, unknown ids giving 0.
class TTestMap : public ScriptClass<TTestMap> {
public:
    static std::span<const Member<TTestMap>> members();
    static constexpr UnknownIdResult kUnknownId = UnknownIdResult::Zero;

    TTestMap();
    std::string name = "map";
    bool enabled = false;
    OwnedList<TTestLayer> layers;
    std::vector<std::int32_t> added;

private:
    void Count(Invocation &call) { call.returnInt(layers.size()); }
    void Name(Invocation &call)
    {
        if (call.isPut()) name = call.putText();
        else call.returnText(name);
    }
    void Add(Invocation &call)
    {
        added.push_back(call.intArg(0));
        call.returnInt(call.intArg(0) * 2 + int(call.textArg(1).size()));
    }
    void Scale(Invocation &call) { call.returnDouble(call.doubleArg(0) * 2); }
    void Enabled(Invocation &call) { enabled = call.putBool(); }
    void Layer(Invocation &call);
    void DeleteLayer(Invocation &call) { layers.remove(call.intArg(0)); }
    void Raw(Invocation &call) { call.returnCopy(call.variantArg(0)); }
    void GetTopCoord(Invocation &call) { call.returnFields({{"X", 10}, {"Y", std::string("y")}}); }
    void Convert(Invocation &call) { call.returnFields({{"Lat", 1.5}, {"Lon", 2.5}}, 2); }
};

class TTestLayer : public ScriptClass<TTestLayer> {
public:
    static std::span<const Member<TTestLayer>> members();
    static constexpr UnknownIdResult kUnknownId = UnknownIdResult::Null;

    explicit TTestLayer(TTestMap *map) { owner.attach(map); }
    void detach() { owner.detach(); }
    ParentPointer<TTestMap> owner;
    static int alive;

private:
    ~TTestLayer() override { --alive; }
    void OwnerName(Invocation &call) { call.returnText(owner ? owner.get()->name : "(detached)"); }
};
int TTestLayer::alive = 0;

TTestMap::TTestMap()
{
    for (int i = 0; i < 3; ++i) {
        ++TTestLayer::alive;
        layers.append(new TTestLayer(this));
    }
}

void TTestMap::Layer(Invocation &call) { call.returnChild(layers.at(call.intArg(0))); }

std::span<const Member<TTestMap>> TTestMap::members()
{
    static const Member<TTestMap> table[] = {
        {1, "Count", MemberKind::Get, "", &TTestMap::Count},
        {2, "Name", MemberKind::GetPut, "s", &TTestMap::Name},
        {3, "Add", MemberKind::Method, "is", &TTestMap::Add},
        {4, "Scale", MemberKind::Method, "d", &TTestMap::Scale},
        {5, "Enabled", MemberKind::Put, "b", &TTestMap::Enabled},
        {6, "Layer", MemberKind::Method, "i", &TTestMap::Layer},
        {7, "DeleteLayer", MemberKind::Method, "i", &TTestMap::DeleteLayer},
        {8, "Raw", MemberKind::Any, "v", &TTestMap::Raw},
        {9, "GetTopCoord", MemberKind::Method, "vv", &TTestMap::GetTopCoord},
        {10, "Convert", MemberKind::Method, "vvv", &TTestMap::Convert},
    };
    return table;
}

std::span<const Member<TTestLayer>> TTestLayer::members()
{
    static const Member<TTestLayer> table[] = {
        {1, "OwnerName", MemberKind::Get, "", &TTestLayer::OwnerName},
    };
    return table;
}

VARIANT I4(std::int32_t x) { VARIANT v; VariantFromInt(&v, x); return v; }
VARIANT R8(double x) { VARIANT v; VariantFromDouble(&v, x); return v; }
VARIANT Bool(bool x) { VARIANT v; VariantFromBool(&v, x); return v; }
VARIANT Text(const char *utf8) { VARIANT v; VariantFromString(&v, cp1251::fromUtf8(utf8)); return v; }

// Calls a member the way a script engine does: looks the name up, passes the arguments
// reversed, and owns every VARIANT involved.
struct Call {
    HRESULT hr = S_OK;
    VARIANT result;
    UINT argErr = 12345;
    std::vector<VARIANT> args; // reversed, as the engine passes them

    Call(IDispatch *object, const char *name, WORD flags, std::vector<VARIANT> scriptArgs,
         bool wantResult = true)
        : args(scriptArgs.rbegin(), scriptArgs.rend())
    {
        std::u16string wide = cp1251::toUtf16(name);
        OLECHAR *names[] = {wide.data()};
        DISPID id = 0;
        EXPECT_EQ(object->GetIDsOfNames(IID_IDispatch, names, 1, 0, &id), S_OK);
        DISPPARAMS params{args.data(), nullptr, UINT(args.size()), 0};
        hr = object->Invoke(id, IID_IDispatch, 0, flags, &params, wantResult ? &result : nullptr,
                            nullptr, &argErr);
    }
    ~Call()
    {
        VariantRelease(&result);
        for (VARIANT &v : args) VariantRelease(&v);
    }
    // The argument the script passed at position n, after the call.
    VARIANT &scriptArg(size_t n) { return args[args.size() - 1 - n]; }
};

constexpr WORD kGet = DISPATCH_PROPERTYGET;
constexpr WORD kPut = DISPATCH_PROPERTYPUT;
constexpr WORD kMethod = DISPATCH_METHOD;
constexpr WORD kCallOrGet = DISPATCH_METHOD | DISPATCH_PROPERTYGET;

class ScriptObjectTest : public ::testing::Test {
protected:
    void SetUp() override { map = new TTestMap; }
    void TearDown() override
    {
        EXPECT_EQ(map->Release(), 0u);
        EXPECT_EQ(TTestLayer::alive, 0);
    }
    TTestMap *map = nullptr;
};

} // namespace

TEST_F(ScriptObjectTest, NamesAreExactAndUnknownNamesGetTheUnknownId)
{
    for (const char *name : {"count", "COUNT", "Count ", "Nope", ""}) {
        std::u16string wide = cp1251::toUtf16(name);
        OLECHAR *names[] = {wide.data()};
        DISPID id = 0;
        EXPECT_EQ(map->GetIDsOfNames(IID_IDispatch, names, 1, 0, &id), S_OK) << name;
        EXPECT_EQ(id, DISPID_UNKNOWN) << name;
    }
    // Reading an unknown member succeeds with the class's unknown-id result.
    Call c(map, "count", kGet, {});
    EXPECT_EQ(c.hr, S_OK);
    EXPECT_EQ(c.result.vt, VT_I4);
    EXPECT_EQ(c.result.lVal, 0);
    TTestLayer *layer = map->layers.at(0);
    Call d(layer, "Nope", kGet, {});
    EXPECT_EQ(d.result.vt, VT_NULL);
}

TEST_F(ScriptObjectTest, FlagsAndArgumentCountsAreChecked)
{
    struct Case { const char *name; WORD flags; int argc; HRESULT hr; };
    const Case cases[] = {
        {"Count", kGet, 0, S_OK},
        {"Count", kCallOrGet, 0, S_OK},             // the engines' combined call satisfies get
        {"Count", kGet, 1, DISP_E_BADPARAMCOUNT},
        {"Count", kMethod, 0, DISP_E_BADPARAMCOUNT},
        {"Count", kPut, 1, DISP_E_BADPARAMCOUNT},
        {"Add", kMethod, 2, S_OK},
        {"Add", kMethod, 3, DISP_E_BADPARAMCOUNT},
        {"Add", kGet, 2, DISP_E_BADPARAMCOUNT},
        {"Enabled", kPut | DISPATCH_PROPERTYPUTREF, 1, S_OK},
        {"Enabled", kGet, 0, DISP_E_BADPARAMCOUNT},
        {"Name", kGet, 1, DISP_E_BADPARAMCOUNT},
        {"Name", kPut, 0, DISP_E_BADPARAMCOUNT},
        {"Raw", 0, 1, S_OK},                        // kind any: the flags are not examined
        {"Raw", kMethod, 2, DISP_E_BADPARAMCOUNT},
    };
    for (const Case &c : cases) {
        std::vector<VARIANT> args;
        for (int i = 0; i < c.argc; ++i) args.push_back(i == 1 ? Text("t") : I4(i + 1));
        if (std::string(c.name) == "Enabled" && c.argc == 1) args[0] = Bool(true);
        Call call(map, c.name, c.flags, args);
        EXPECT_EQ(call.hr, c.hr) << c.name << " flags " << c.flags << " argc " << c.argc;
        if (c.hr != S_OK) { EXPECT_EQ(call.argErr, UINT(c.argc)) << c.name; }
    }
}

TEST_F(ScriptObjectTest, ArgumentsArriveReversedAndConverted)
{
    Call add(map, "Add", kMethod, {R8(2.9), Text("abc")});
    EXPECT_EQ(add.hr, S_OK);
    EXPECT_EQ(add.result.vt, VT_I4);
    EXPECT_EQ(add.result.lVal, 2 * 2 + 3); // 2.9 truncated to 2
    Call negative(map, "Add", kMethod, {R8(-2.9), Text("")});
    EXPECT_EQ(negative.result.lVal, -4);
    Call byte(map, "Add", kMethod, {[] { VARIANT v; v.vt = VT_I1; v.bVal = 0xFF; return v; }(), Text("")});
    EXPECT_EQ(byte.result.lVal, 510);

    // Wrong types: nothing happens, the index names the argument count.
    const std::size_t before = map->added.size();
    Call textForInt(map, "Add", kMethod, {Text("12"), Text("x")});
    EXPECT_EQ(textForInt.hr, DISP_E_TYPEMISMATCH);
    EXPECT_EQ(textForInt.argErr, 2u);
    Call boolForInt(map, "Add", kMethod, {Bool(true), Text("x")});
    EXPECT_EQ(boolForInt.hr, DISP_E_TYPEMISMATCH);
    Call intForText(map, "Add", kMethod, {I4(1), I4(2)});
    EXPECT_EQ(intForText.hr, DISP_E_TYPEMISMATCH);
    EXPECT_EQ(map->added.size(), before);

    Call scale(map, "Scale", kMethod, {I4(3)});
    EXPECT_EQ(scale.result.vt, VT_R8);
    EXPECT_DOUBLE_EQ(scale.result.dblVal, 6);

    Call flag(map, "Enabled", kPut, {I4(256)}, false);
    EXPECT_EQ(flag.hr, S_OK);
    EXPECT_TRUE(map->enabled); // 256 is a non-zero flag
}

TEST_F(ScriptObjectTest, GetPutAndResultConventions)
{
    Call put(map, "Name", kPut, {Text("Карта")}, false);
    EXPECT_EQ(put.hr, S_OK);
    EXPECT_EQ(map->name, cp1251::fromUtf8("Карта"));
    Call get(map, "Name", kGet, {});
    ASSERT_EQ(get.result.vt, VT_BSTR);
    EXPECT_EQ(BstrView(get.result.bstrVal), u"Карта");

    // A member with nothing to return leaves null; its effect happens without a result too.
    Call del(map, "DeleteLayer", kMethod, {I4(2)});
    EXPECT_EQ(del.result.vt, VT_NULL);
    EXPECT_EQ(map->layers.size(), 2);
    Call delNoResult(map, "DeleteLayer", kMethod, {I4(0)}, false);
    EXPECT_EQ(map->layers.size(), 1);
    // An index out of range gives null, not an error.
    Call missing(map, "Layer", kMethod, {I4(7)});
    EXPECT_EQ(missing.hr, S_OK);
    EXPECT_EQ(missing.result.vt, VT_NULL);
    Call raw(map, "Raw", 0, {Text("x")});
    ASSERT_EQ(raw.result.vt, VT_BSTR);
    EXPECT_EQ(BstrView(raw.result.bstrVal), u"x");
}

TEST_F(ScriptObjectTest, MultiValueResultsWriteBackAndReturnARecord)
{
    Call c(map, "GetTopCoord", kMethod, {I4(0), I4(0)});
    ASSERT_EQ(c.hr, S_OK);
    EXPECT_EQ(c.scriptArg(0).vt, VT_I4);
    EXPECT_EQ(c.scriptArg(0).lVal, 10);
    ASSERT_EQ(c.scriptArg(1).vt, VT_BSTR);
    EXPECT_EQ(BstrView(c.scriptArg(1).bstrVal), u"y");
    ASSERT_EQ(c.result.vt, VT_DISPATCH);
    IDispatch *record = c.result.pdispVal;
    Call x(record, "x", kGet, {}); // the record ignores case
    EXPECT_EQ(x.result.vt, VT_I4);
    EXPECT_EQ(x.result.lVal, 10);
    Call y(record, "Y", kGet, {});
    EXPECT_EQ(y.result.vt, VT_BSTR);

    // Values may start at a later argument: the ones before it keep what the caller passed,
    // and values beyond the last argument reach only the record.
    Call later(map, "Convert", kMethod, {I4(7), I4(8), I4(0)});
    EXPECT_EQ(later.scriptArg(0).lVal, 7);
    EXPECT_EQ(later.scriptArg(1).lVal, 8);
    ASSERT_EQ(later.scriptArg(2).vt, VT_R8);
    EXPECT_DOUBLE_EQ(later.scriptArg(2).dblVal, 1.5);
    ASSERT_EQ(later.result.vt, VT_DISPATCH);
    Call lon(later.result.pdispVal, "Lon", kGet, {});
    EXPECT_DOUBLE_EQ(lon.result.dblVal, 2.5);

    // Without a result slot only the arguments are written.
    Call noSlot(map, "GetTopCoord", kMethod, {Text("a"), I4(0)}, false);
    EXPECT_EQ(noSlot.scriptArg(0).vt, VT_I4);
}

TEST(TMapStructure, FieldsByPositionIgnoringCase)
{
    auto *record = new TMapStructure;
    EXPECT_EQ(record->AddField("Width"), 0);
    EXPECT_EQ(record->AddField("Height"), 1);
    EXPECT_EQ(record->AddField("WIDTH"), -1);
    EXPECT_EQ(record->FieldValue(2), nullptr);
    EXPECT_EQ(record->FieldValue(-1), nullptr);
    VariantFromInt(record->FieldValue(1), 480);

    Call height(record, "height", kGet, {});
    EXPECT_EQ(height.result.lVal, 480);
    // Without a result the call is a put, whatever the flags say.
    Call put(record, "WIDTH", kGet, {Text("wide")}, false);
    Call width(record, "Width", 0, {});
    ASSERT_EQ(width.result.vt, VT_BSTR);
    EXPECT_EQ(BstrView(width.result.bstrVal), u"wide");

    VARIANT result;
    DISPPARAMS none;
    EXPECT_EQ(record->Invoke(4, IID_IDispatch, 0, kGet, &none, &result, nullptr, nullptr), S_OK);
    EXPECT_EQ(result.vt, VT_NULL);
    EXPECT_EQ(record->Release(), 0u);
}

TEST_F(ScriptObjectTest, ADetachedChildOutlivesItsCollection)
{
    VARIANT held;
    {
        Call c(map, "Layer", kCallOrGet, {I4(1)});
        ASSERT_EQ(c.result.vt, VT_DISPATCH);
        held = c.result;
        c.result = VARIANT(); // the script keeps the reference
    }
    auto *layer = static_cast<TTestLayer *>(ScriptObject::fromDispatch(held.pdispVal));
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->refCount(), 2);
    {
        Call name(layer, "OwnerName", kGet, {});
        EXPECT_EQ(BstrView(name.result.bstrVal), u"map");
    }
    Call del(map, "DeleteLayer", kMethod, {I4(1)});
    EXPECT_EQ(map->layers.size(), 2);
    EXPECT_EQ(TTestLayer::alive, 3);
    {
        Call name(layer, "OwnerName", kGet, {});
        EXPECT_EQ(BstrView(name.result.bstrVal), u"(detached)");
    }
    VariantRelease(&held); // the script's last release frees it
    EXPECT_EQ(TTestLayer::alive, 2);
}

TEST_F(ScriptObjectTest, IdentityAndTypeInformation)
{
    void *out = reinterpret_cast<void *>(1);
    EXPECT_EQ(map->QueryInterface(IID_IUnknown, &out), S_OK);
    EXPECT_EQ(out, static_cast<IDispatch *>(map));
    map->Release();
    const IID other = *GuidFromString("{29886C69-E35E-4BF6-BB9F-A7C2E07D1B6A}");
    EXPECT_EQ(map->QueryInterface(other, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    UINT count = 9;
    EXPECT_EQ(map->GetTypeInfoCount(&count), S_OK);
    EXPECT_EQ(count, 0u);
    ITypeInfo *info = reinterpret_cast<ITypeInfo *>(1);
    EXPECT_TRUE(FAILED(map->GetTypeInfo(0, 0, &info)));
    EXPECT_EQ(info, nullptr);

    const auto member = map->describeMember(3);
    ASSERT_TRUE(member);
    EXPECT_STREQ(member->name, "Add");
    EXPECT_EQ(member->kind, MemberKind::Method);
    EXPECT_EQ(member->argCount(), 2);
    const auto name = map->describeMember(2);
    EXPECT_EQ(name->argCount(false), 0);
    EXPECT_EQ(name->argCount(true), 1);
    EXPECT_FALSE(map->describeMember(99));

    // The same descriptions through the interface the script bridges ask for; no reference
    // is added for it.
    IDispatchMembers *members = DispatchMembersOf(static_cast<IDispatch *>(map));
    ASSERT_NE(members, nullptr);
    MemberKind kind = MemberKind::Any;
    int getArgCount = -1;
    ASSERT_TRUE(members->DescribeMember(3, kind, getArgCount));
    EXPECT_EQ(kind, MemberKind::Method);
    EXPECT_EQ(getArgCount, 2);
    ASSERT_TRUE(members->DescribeMember(2, kind, getArgCount));
    EXPECT_EQ(kind, MemberKind::GetPut);
    EXPECT_EQ(getArgCount, 0);
    EXPECT_FALSE(members->DescribeMember(99, kind, getArgCount));
    // And how each member reads its arguments, the put value last.
    EXPECT_STREQ(members->ArgumentTypes(3), "is");
    EXPECT_STREQ(members->ArgumentTypes(2), "s");
    EXPECT_STREQ(members->ArgumentTypes(1), "");
    EXPECT_EQ(members->ArgumentTypes(99), nullptr);
    EXPECT_EQ(DispatchMembersOf(nullptr), nullptr);
    EXPECT_EQ(map->AddRef(), 2u);
    EXPECT_EQ(map->Release(), 1u);
}
