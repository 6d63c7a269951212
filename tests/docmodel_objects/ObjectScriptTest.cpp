// The script members of map objects.
#include "ObjectFixture.h"
#include "ScriptCall.h"

#include "docmodel/TObjectParam.h"

#include <gtest/gtest.h>

// The polyline is fresh for each test, and calls go through Call, which keeps the HRESULT, the
// result and the arguments. The arguments are held in COM order, last one first, so args[0] is the
// final argument of a call.
class ObjectScript : public ::testing::Test {
protected:
    ObjectSchema s;
    ComPtr<TMapObject> line = makeObject(s, TMapObject::Polyline);
};

// A put also answers with the value now stored, which shows the masking at once: Color and
// CaptionColor lose their top byte on a polyline, while ColorA keeps all 32 bits.
TEST_F(ObjectScript, NumberPropertiesIgnoreValuesThatDoNotConvert)
{
    struct Case {
        const char *name;
        std::int32_t put, got;
    } cases[] = {
        {"Color", 0x11223344, 0x00223344},
        {"ColorA", 0x11223344, 0x11223344},
        {"CaptionX", -12, -12},
        {"CaptionY", 34, 34},
        {"CaptionColor", 0x7F010203, 0x00010203},
        {"CaptionSize", 70000, 70000}, // memory keeps the whole integer
        {"MarkIndex", 5, 5},
    };
    for (const Case &c : cases) {
        Call put(line.get(), c.name, kPut, {I4(c.put)});
        EXPECT_EQ(put.hr, S_OK) << c.name;
        EXPECT_EQ(put.result.lVal, c.got) << c.name;
        // Text that is no number still succeeds and leaves the property alone. The get that
        // follows must return the earlier value, not 0.
        Call ignored(line.get(), c.name, kPut, {Text("not a number")});
        EXPECT_EQ(ignored.hr, S_OK) << c.name;
        Call get(line.get(), c.name, kGet, {});
        ASSERT_EQ(get.result.vt, VT_I4) << c.name;
        EXPECT_EQ(get.result.lVal, c.got) << c.name;
    }
}

TEST_F(ObjectScript, LineWidthAnswersWhetherItIsAPolyline)
{
    // Only the low byte becomes the width: 0x1203 gives 3, and 256 gives 0, which makes the object
    // a polygon. The script gets a boolean for "width is not 0" and not the width itself.
    Call put(line.get(), "LineWidth", kPut, {I4(0x1203)});
    EXPECT_EQ(line->LineWidth(), 3);
    ASSERT_EQ(put.result.vt, VT_BOOL);
    EXPECT_EQ(put.result.boolVal, VARIANT_TRUE);
    Call polygon(line.get(), "LineWidth", kPut, {I4(256)});
    EXPECT_EQ(line->LineWidth(), 0);
    Call get(line.get(), "LineWidth", kGet, {});
    EXPECT_EQ(get.result.boolVal, VARIANT_FALSE);

    Call constSize(line.get(), "ConstSize", kPut, {I4(1)});
    EXPECT_TRUE(line->notScaled);
    Call getConst(line.get(), "ConstSize", kGet, {});
    EXPECT_EQ(getConst.result.boolVal, VARIANT_TRUE);
}

// The vertices become (-1,-2), (10,20), (40,6) after the insert and SetTopCoord, and (0,-1),
// (11,21), (41,7) after the move. The box is therefore at (0,-1), 41 wide and 22 high. SetTopCoord
// replaces the vertex added with 30.9, so the test does not depend on how that fraction converts.
TEST_F(ObjectScript, VerticesThroughScripts)
{
    Call add(line.get(), "AddTop", kMethod, {I4(10), I4(20)});
    EXPECT_EQ(add.result.lVal, 0);
    Call add2(line.get(), "AddTop", kCallOrGet, {R8(30.9), I4(5)});
    EXPECT_EQ(add2.result.lVal, 1);
    Call insert(line.get(), "InsertTop", kMethod, {I4(0), I4(-1), I4(-2)});
    EXPECT_EQ(insert.result.vt, VT_NULL);
    Call set(line.get(), "SetTopCoord", kMethod, {I4(2), I4(40), I4(6)});
    Call move(line.get(), "Move", kMethod, {I4(1), I4(1)});
    EXPECT_EQ(Call(line.get(), "TopsCount", kGet, {}).result.lVal, 3);
    EXPECT_EQ(Call(line.get(), "X", kGet, {}).result.lVal, 0);
    EXPECT_EQ(Call(line.get(), "Y", kGet, {}).result.lVal, -1);
    EXPECT_EQ(Call(line.get(), "Width", kGet, {}).result.lVal, 41);
    EXPECT_EQ(Call(line.get(), "Height", kGet, {}).result.lVal, 22);
    EXPECT_EQ(Call(line.get(), "Type", kGet, {}).result.lVal, 1);

    // With three arguments in reverse order, args[2] is the index, args[1] receives X and args[0]
    // receives Y.
    Call coord(line.get(), "GetTopCoord", kMethod, {I4(2), Null(), Null()});
    ASSERT_EQ(coord.hr, S_OK);
    // The arguments are overwritten, and a record answers X and Y.
    EXPECT_EQ(coord.args[1].vt, VT_I4);
    EXPECT_EQ(coord.args[1].lVal, 41);
    EXPECT_EQ(coord.args[0].lVal, 7);
    ASSERT_EQ(coord.result.vt, VT_DISPATCH);
    EXPECT_EQ(Call(coord.result.pdispVal, "X", kGet, {}).result.lVal, 41);
    EXPECT_EQ(Call(coord.result.pdispVal, "Y", kGet, {}).result.lVal, 7);

    // Three vertices have indexes 0 to 2, so 3 is outside. The call still succeeds, but the result
    // is null and the caller's arguments keep their values.
    Call outside(line.get(), "GetTopCoord", kMethod, {I4(3), I4(-5), I4(-6)});
    EXPECT_EQ(outside.hr, S_OK);
    EXPECT_EQ(outside.result.vt, VT_NULL);
    EXPECT_EQ(outside.args[1].lVal, -5);
    EXPECT_EQ(outside.args[0].lVal, -6);

    // Another type answers -1.
    ComPtr<TMapObject> raster = makeObject(s, TMapObject::Raster);
    EXPECT_EQ(Call(raster.get(), "AddTop", kMethod, {I4(1), I4(1)}).result.lVal, -1);
}

TEST_F(ObjectScript, CallErrors)
{
    // Method arguments are stricter than property puts: text that does not convert is an error
    // here, where a put ignores it.
    Call typeMismatch(line.get(), "AddTop", kMethod, {Text("x"), I4(1)});
    EXPECT_EQ(typeMismatch.hr, DISP_E_TYPEMISMATCH);
    EXPECT_EQ(typeMismatch.argErr, 2u);
    Call badCount(line.get(), "AddTop", kMethod, {I4(1)});
    EXPECT_EQ(badCount.hr, DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(badCount.argErr, 1u);
    // Using a member the wrong way gives the same code as a wrong argument count. Move has both
    // its arguments but is asked for as a property, and Type is read-only and keeps its value.
    Call asGet(line.get(), "Move", kGet, {I4(1), I4(1)});
    EXPECT_EQ(asGet.hr, DISP_E_BADPARAMCOUNT);
    Call putToGet(line.get(), "Type", kPut, {I4(3)});
    EXPECT_EQ(putToGet.hr, DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(line->type(), 1);

    VARIANT result;
    VariantInit(&result);
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    // Invoke is called directly with null pointers for the exception and the argument error, so a
    // successful call must not write through them.
    EXPECT_EQ(line->Invoke(24, IID_IDispatch, 0, kGet, &none, &result, nullptr, nullptr), S_OK);
    EXPECT_EQ(result.vt, VT_I4);
    EXPECT_EQ(result.lVal, 0);
}

TEST_F(ObjectScript, ChildrenAreNewReferences)
{
    Call params(line.get(), "Params", kGet, {});
    ASSERT_EQ(params.result.vt, VT_DISPATCH);
    // The script receives the object's own values, not a copy, so changes made through either are
    // seen by both.
    EXPECT_EQ(ScriptObject::fromDispatch(params.result.pdispVal), line->values());
    EXPECT_EQ(Call(line.get(), "PictList", kGet, {}).result.vt, VT_NULL);

    ComPtr<TMapObject> multi = makeObject(s, TMapObject::MultiState);
    addState(multi->stateMarks(), 3, 3);
    multi->set_Color(0);
    EXPECT_EQ(Call(multi.get(), "PictIndex", kGet, {}).result.lVal, 0);
    Call pictures(multi.get(), "PictList", kGet, {});
    ASSERT_EQ(pictures.result.vt, VT_DISPATCH);
    EXPECT_EQ(ScriptObject::fromDispatch(pictures.result.pdispVal), multi->stateMarks());
    // One reference belongs to the map object and one to the result in `pictures`, which is still
    // alive here. Without the second, releasing the result would destroy a list the object still
    // uses.
    EXPECT_EQ(multi->stateMarks()->refCount(), 2);
}
