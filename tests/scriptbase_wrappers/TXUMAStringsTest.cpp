#include "scriptbase/TXUMAStrings.h"
#include "ScriptCall.h"

#include <memory>

namespace {

class TXUMAStringsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        list = std::make_unique<TStrings>();
        list->Add("one");
        list->Add(cp1251::fromUtf8("Два"));
        wrapper = new TXUMAStrings(list.get());
    }
    void TearDown() override { wrapper->Release(); }
    std::unique_ptr<TStrings> list;
    TXUMAStrings *wrapper = nullptr;
};

} // namespace

TEST_F(TXUMAStringsTest, CountStringAddClear)
{
    EXPECT_EQ(ScriptCall(wrapper, "Count", kGet, {}).integer(), 2);
    EXPECT_EQ(ScriptCall(wrapper, "String", kCallOrGet, {I4(1)}).text(), cp1251::fromUtf8("Два"));
    EXPECT_EQ(ScriptCall(wrapper, "Add", kCallOrGet, {Text("three")}).integer(), 2);
    ScriptCall(wrapper, "Add", kMethod, {Text("four")}, false);
    EXPECT_EQ(list->Count(), 4);
    ScriptCall clear(wrapper, "Clear", kMethod, {});
    EXPECT_TRUE(clear.isNull());
    EXPECT_EQ(list->Count(), 0);
}

TEST_F(TXUMAStringsTest, StringPutOnlyInsideTheList)
{
    EXPECT_EQ(ScriptCall(wrapper, "String", kPut, {I4(0), Text("x")}, false).hr, S_OK);
    EXPECT_EQ(*list->At(0), "x");
    ScriptCall(wrapper, "String", kPut, {I4(2), Text("past the end")}, false);
    ScriptCall(wrapper, "String", kPut, {I4(-1), Text("before")}, false);
    ScriptCall(wrapper, "String", kPut, {I4(65536), Text("would wrap to 0")}, false);
    ScriptCall(wrapper, "String", kPut, {R8(1.9), Text("y")}, false);
    ScriptCall(wrapper, "String", kPut, {I4(0), I4(7)}, false);   // not a text
    ScriptCall(wrapper, "String", kPut, {Text("z")}, false);      // too few arguments
    EXPECT_EQ(list->Items(), (std::vector<std::string>{"x", "y"}));
}

TEST_F(TXUMAStringsTest, StringGetOutOfRangeOrBadIndexGivesNull)
{
    for (VARIANT index : {I4(2), I4(-1), Text("0"), I4(65536)}) {
        ScriptCall get(wrapper, "String", kCallOrGet, {index});
        EXPECT_EQ(get.hr, S_OK);
        EXPECT_TRUE(get.isNull());
    }
    EXPECT_TRUE(ScriptCall(wrapper, "String", kCallOrGet, {}).isNull());
}

TEST_F(TXUMAStringsTest, IndexOfIgnoresCaseCyrillicIncluded)
{
    EXPECT_EQ(ScriptCall(wrapper, "IndexOf", kCallOrGet, {Text("ONE")}).integer(), 0);
    EXPECT_EQ(ScriptCall(wrapper, "IndexOf", kCallOrGet, {Utf8("дВА")}).integer(), 1);
    EXPECT_EQ(ScriptCall(wrapper, "IndexOf", kCallOrGet, {Text("none")}).integer(), -1);
    EXPECT_TRUE(ScriptCall(wrapper, "IndexOf", kCallOrGet, {I4(1)}).isNull());
}

TEST_F(TXUMAStringsTest, WithoutAListEveryNameIsUnknown)
{
    auto *none = new TXUMAStrings(nullptr);
    ScriptCall count(none, "Count", kGet, {});
    EXPECT_EQ(count.id, DISPID_UNKNOWN);
    EXPECT_TRUE(count.isNull());
    none->Release();
    list.reset();  // the control's list is gone
    ScriptCall gone(wrapper, "Count", kGet, {});
    EXPECT_EQ(gone.id, DISPID_UNKNOWN);
    EXPECT_EQ(gone.hr, S_OK);
}

TEST(TStrings, TextFormSplitsAtEveryLineEndAndStopsAtNul)
{
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\rb\nc", {"a", "b", "c"}},
        {"a\n\nb", {"a", "", "b"}},
        {"\r\n", {""}},
        {"", {}},
        {std::string("a\r\nb\0c\r\n", 8), {"a", "b"}},
    };
    TStrings list;
    for (const Case &c : cases) {
        list.SetText(c.text);
        EXPECT_EQ(list.Items(), c.lines) << c.text;
    }
    list.SetText("x\ny");
    EXPECT_EQ(list.Text(), "x\r\ny\r\n");
    list.SetText(list.Text());
    EXPECT_EQ(list.Count(), 2) << "a round trip gains no line";
}
