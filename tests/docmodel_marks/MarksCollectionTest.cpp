/*
 * Checks the collection and its marks both through their C++ methods and as a script reaches them,
 * by member name, comparing the HRESULT, result and argument error. Several tests label marks with
 * a MarkKey value, so the outcome of inserts, deletes and moves reads as one list of keys. On the
 * script side an out-of-range index or unknown name gives S_OK and a null result, while a wrong
 * argument count is an error.
 */
#include "MarkFixture.h"

#include "docmodel/TObjectParam.h"
#include "docmodel/TParams.h"
#include "tests/docmodel/ScriptCall.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The marks' keys in list order.
std::vector<std::string> keys(const TMapMarks &marks)
{
    std::vector<std::string> out;
    for (int i = 0; i < marks.get_Count(); ++i)
        out.push_back(marks.get_Items(i)->values()->GetValue(TMapMarks::kMarkKey));
    return out;
}

ComPtr<TMapMarks> keyedMarks(std::initializer_list<const char *> names)
{
    auto marks = ComPtr<TMapMarks>::adopt(new TMapMarks);
    for (const char *name : names)
        marks->get_Items(marks->Add())->values()->SetValue(TMapMarks::kMarkKey, name);
    return marks;
}

using Keys = std::vector<std::string>;

} // namespace

TEST(TMapMarks, NewCollectionHasTheFixedStringEntries)
{
    auto marks = ComPtr<TMapMarks>::adopt(new TMapMarks);
    const TParams *schema = marks->schema();
    ASSERT_EQ(schema->get_Count(), 3);
    const char *names[] = {"MarkKey", "MarkName", "Caption"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(schema->get_Items(i)->id(), i);
        EXPECT_EQ(schema->get_Items(i)->get_Name(), names[i]);
        EXPECT_EQ(schema->get_Items(i)->type(), ptString);
        EXPECT_FALSE(schema->get_Items(i)->defaultText());
    }
    // Repeating this is harmless: entries already present are not added again. A mark made by Add
    // then starts with one value for each of the three.
    marks->EnsureDefaultParams();
    EXPECT_EQ(schema->get_Count(), 3);
    EXPECT_EQ(marks->get_Items(marks->Add())->values()->get_Count(), 3);
}

TEST(TMapMarks, InsertDeleteAndMovesIgnoreIndicesOutOfRange)
{
    auto marks = keyedMarks({"a", "b", "c"});
    EXPECT_EQ(marks->Insert(4), -1);
    EXPECT_EQ(marks->Insert(-1), -1);
    EXPECT_EQ(marks->Insert(3), 3) << "at count appends";
    EXPECT_EQ(marks->Insert(0), 0);
    EXPECT_EQ(keys(*marks), (Keys{"", "a", "b", "c", ""}));
    marks->Delete(5);
    marks->Delete(-1);
    // The last mark goes first: after Delete(0), index 4 would be out of range and ignored.
    marks->Delete(4);
    marks->Delete(0);
    EXPECT_EQ(keys(*marks), (Keys{"a", "b", "c"}));

    // The last mark cannot move down nor the first one up, so 2 and 0 are ignored here just like
    // -1 and 3.
    for (int bad : {-1, 2, 3}) marks->MoveDown(bad);
    for (int bad : {-1, 0, 3}) marks->MoveUp(bad);
    EXPECT_EQ(keys(*marks), (Keys{"a", "b", "c"}));
    marks->MoveDown(0);
    EXPECT_EQ(keys(*marks), (Keys{"b", "a", "c"}));
    marks->MoveUp(2);
    EXPECT_EQ(keys(*marks), (Keys{"b", "c", "a"}));
    EXPECT_EQ(marks->get_Items(3), nullptr);
    EXPECT_EQ(marks->get_Items(-1), nullptr);
}

TEST(TMapMarks, AddParamCompletesEveryMarkOnceAndFindByGuidIsExact)
{
    auto marks = keyedMarks({"a", "b", "c"});
    EXPECT_EQ(marks->FindByGUID(""), -1) << "no mark has a GUID value yet";
    marks->AddParam(TMapMarks::kGuid, "GUID", ptString);
    // The key is already in the schema, so this call changes nothing: the name stays GUID and the
    // marks hold 3 + 1 = 4 values, not 5.
    marks->AddParam(TMapMarks::kGuid, "Other", ptInteger);
    EXPECT_EQ(marks->schema()->Find(TMapMarks::kGuid)->get_Name(), "GUID");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(marks->get_Items(i)->values()->get_Count(), 4);

    marks->get_Items(1)->values()->SetValue(TMapMarks::kGuid, "{AB}");
    marks->get_Items(2)->values()->SetValue(TMapMarks::kGuid, "{AB}");
    // Of two marks with the same GUID the lower index is returned. The comparison is
    // case-sensitive and does not accept a prefix.
    EXPECT_EQ(marks->FindByGUID("{AB}"), 1);
    EXPECT_EQ(marks->FindByGUID("{ab}"), -1);
    EXPECT_EQ(marks->FindByGUID("{AB"), -1);
    EXPECT_EQ(marks->FindByGUID(""), 0);
}

TEST(TMapMarks, AMarkHeldByAScriptOutlivesItsCollection)
{
    auto marks = keyedMarks({"a"});
    // This pointer is an owner of its own, so Delete(0) only takes the mark out of the list and
    // the object lives on.
    ComPtr<TMapMark> held(marks->get_Items(0));
    held->AddFigure(ftLine, 0, 0, 5, 5, 0, 0, 0, 0, 0, -1, 1);
    marks->Delete(0);
    EXPECT_EQ(marks->get_Count(), 0);
    EXPECT_EQ(held->values()->GetValue(TMapMarks::kMarkKey), "a");
    marks = nullptr; // the schema goes with the collection
    EXPECT_EQ(held->values()->GetValue(TMapMarks::kMarkKey), "a");
    // With the schema gone this call must still leave the mark usable, which the figure count and
    // the script call after it check.
    held->EnsureParamValues();
    EXPECT_EQ(held->get_FiguresCount(), 1);
    Call count(held.get(), "FiguresCount", kGet, {});
    EXPECT_EQ(count.result.lVal, 1);
}

TEST(TMapMarkScript, AddFigureTakesExactlyTwelveIntegers)
{
    MarkFixture f;
    auto twelve = [](VARIANT last) {
        std::vector<VARIANT> args;
        for (int i = 1; i <= 11; ++i) args.push_back(I4(i));
        args.push_back(last);
        return args;
    };
    {
        // The 9.9 is cut to 9, not rounded to 10. The arguments fill type, four points, border,
        // fill and width in that order, and the result is the new figure's index.
        Call add(f.mark, "AddFigure", kMethod, twelve(R8(9.9)));
        EXPECT_EQ(add.hr, S_OK);
        ASSERT_EQ(add.result.vt, VT_I4);
        EXPECT_EQ(add.result.lVal, 0);
        const TMapFigure expected{1, {{2, 3}, {4, 5}, {6, 7}, {8, 9}}, 10, 11, 9};
        EXPECT_EQ(*f.mark->GetFigure(0), expected);
    }
    {
        std::vector<VARIANT> eleven = twelve(I4(12));
        // VARIANT has no destructor, so pop_back alone would not release what the element holds.
        VariantRelease(&eleven.back());
        eleven.pop_back();
        Call add(f.mark, "AddFigure", kMethod, eleven);
        EXPECT_EQ(add.hr, DISP_E_BADPARAMCOUNT);
        EXPECT_EQ(add.argErr, 11u);
    }
    // Unlike a wrong count, an argument that is not a number lets the call succeed with -1. Even
    // text made of digits is not converted, and no figure is added.
    for (VARIANT bad : {Text("12"), Null(), Text("x")}) {
        Call add(f.mark, "AddFigure", kMethod, twelve(bad));
        EXPECT_EQ(add.hr, S_OK);
        ASSERT_EQ(add.result.vt, VT_I4);
        EXPECT_EQ(add.result.lVal, -1);
    }
    EXPECT_EQ(f.mark->get_FiguresCount(), 1);
}

TEST(TMapMarkScript, MembersOfAMark)
{
    MarkFixture f({figure(ftLine, {0, 0}, {1, 1}), figure(ftRectangle, {0, 0}, {2, 2})});
    {
        // Figure 0 exists, yet the script gets null: figures are not handed out here.
        Call figures(f.mark, "Figures", kGet, {I4(0)});
        EXPECT_EQ(figures.hr, S_OK);
        EXPECT_EQ(figures.result.vt, VT_NULL);
    }
    {
        Call params(f.mark, "Params", kGet, {});
        ASSERT_EQ(params.result.vt, VT_DISPATCH);
        EXPECT_EQ(params.result.pdispVal, static_cast<IDispatch *>(f.mark->values()));
    }
    {
        Call del(f.mark, "DeleteFigure", kMethod, {I4(5)});
        EXPECT_EQ(del.hr, S_OK);
        EXPECT_EQ(del.result.vt, VT_NULL);
    }
    // The 0.5 is taken as index 0, so the line goes and the rectangle becomes figure 0.
    Call del(f.mark, "DeleteFigure", kMethod, {R8(0.5)});
    ASSERT_EQ(f.mark->get_FiguresCount(), 1);
    EXPECT_EQ(f.mark->GetFigure(0)->type, ftRectangle);
    // Text is a type mismatch here, where AddFigure answers with S_OK and -1.
    Call bad(f.mark, "DeleteFigure", kMethod, {Text("0")});
    EXPECT_EQ(bad.hr, DISP_E_TYPEMISMATCH);
    Call count(f.mark, "FiguresCount", kCallOrGet, {});
    EXPECT_EQ(count.result.lVal, 1);
    // Member names are matched by case, and an unknown one gives null instead of an error.
    Call lower(f.mark, "figurescount", kGet, {});
    EXPECT_EQ(lower.hr, S_OK);
    EXPECT_EQ(lower.result.vt, VT_NULL);
}

TEST(TMapMarksScript, MembersOfACollection)
{
    auto marks = keyedMarks({"a"});
    {
        Call add(marks.get(), "Add", kMethod, {});
        EXPECT_EQ(add.result.lVal, 1);
    }
    {
        Call insert(marks.get(), "Insert", kMethod, {I4(0)});
        EXPECT_EQ(insert.hr, S_OK);
        EXPECT_EQ(insert.result.vt, VT_NULL) << "the index is not returned";
    }
    // Index 9 is past the end: the call succeeds but adds nothing, so the count stays at 3.
    Call insertOut(marks.get(), "Insert", kMethod, {I4(9)});
    EXPECT_EQ(insertOut.hr, S_OK);
    Call count(marks.get(), "Count", kGet, {});
    EXPECT_EQ(count.result.lVal, 3);
    {
        Call item(marks.get(), "Items", kGet, {I4(1)});
        ASSERT_EQ(item.result.vt, VT_DISPATCH);
        EXPECT_EQ(item.result.pdispVal, static_cast<IDispatch *>(marks->get_Items(1)));
    }
    Call outOfRange(marks.get(), "Items", kGet, {I4(3)});
    EXPECT_EQ(outOfRange.hr, S_OK);
    EXPECT_EQ(outOfRange.result.vt, VT_NULL);
    // The Insert at 0 moved a to index 1, so this removes it and leaves the two marks without a
    // key.
    Call del(marks.get(), "Delete", kMethod, {I4(1)});
    EXPECT_EQ(keys(*marks), (Keys{"", ""}));
    Call badCount(marks.get(), "Items", kGet, {});
    EXPECT_EQ(badCount.hr, DISP_E_BADPARAMCOUNT);
}
