#include "scriptbase/TXUMAFont.h"
#include "ScriptCall.h"

#include <memory>

namespace {

class TXUMAFontTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        font = std::make_unique<TFont>();
        font->SetStyle(fsBold | fsItalic);
        wrapper = new TXUMAFont(font.get());
    }
    void TearDown() override { wrapper->Release(); }
    std::unique_ptr<TFont> font;
    TXUMAFont *wrapper = nullptr;
};

} // namespace

TEST_F(TXUMAFontTest, StylePutOnlyAddsStyles)
{
    EXPECT_EQ(ScriptCall(wrapper, "Style", kGet, {}).integer(), 12);
    EXPECT_EQ(PutValue(wrapper, "Style", I4(0)), S_OK);
    EXPECT_EQ(font->Style(), 12);
    PutValue(wrapper, "Style", I4(1));
    EXPECT_EQ(font->Style(), 13);
    PutValue(wrapper, "Style", I4(0x10002));  // only the low 16 bits count
    EXPECT_EQ(font->Style(), 15);
}

TEST_F(TXUMAFontTest, NameColorAndSizeReadAndWrite)
{
    PutValue(wrapper, "Name", Utf8("Таймс"));
    EXPECT_EQ(font->Name(), cp1251::fromUtf8("Таймс"));
    EXPECT_EQ(ScriptCall(wrapper, "Name", kGet, {}).text(), cp1251::fromUtf8("Таймс"));
    PutValue(wrapper, "Size", I4(12));
    EXPECT_EQ(font->Size(), 12);
    PutValue(wrapper, "Size", R8(14.7));  // converted, not read as raw bytes
    EXPECT_EQ(font->Size(), 14);
    PutValue(wrapper, "Color", I4(0x0000FF));
    EXPECT_EQ(ScriptCall(wrapper, "Color", kGet, {}).integer(), 0x0000FF);
}

TEST_F(TXUMAFontTest, ValuesOfTheWrongTypeAndMissingArgumentsChangeNothing)
{
    PutValue(wrapper, "Name", I4(5));
    PutValue(wrapper, "Size", Text("12"));
    PutValue(wrapper, "Color", Bool(true));
    EXPECT_EQ(ScriptCall(wrapper, "Size", kPut, {}, false).hr, S_OK);
    EXPECT_EQ(font->Name(), "MS Sans Serif");
    EXPECT_EQ(font->Size(), 8);
    EXPECT_EQ(font->Color(), clWindowText);
}

TEST_F(TXUMAFontTest, NamesAreExactAndUnknownIdsGiveNull)
{
    ScriptCall lower(wrapper, "size", kGet, {});
    EXPECT_EQ(lower.id, DISPID_UNKNOWN);
    EXPECT_EQ(lower.hr, S_OK);
    EXPECT_TRUE(lower.isNull());
    // Flags and counts are not examined: a get with extra arguments still reads.
    EXPECT_EQ(ScriptCall(wrapper, "Size", kMethod, {I4(1), I4(2)}).integer(), 8);
}

TEST_F(TXUMAFontTest, AFontThatIsGoneAnswersWithoutTouchingIt)
{
    font.reset();
    EXPECT_TRUE(ScriptCall(wrapper, "Name", kGet, {}).isNull());
    EXPECT_EQ(PutValue(wrapper, "Size", I4(3)), S_OK);
}

TEST(TFont, HeightFollowsSizeAtNinetySixPixelsPerInchAndChangesAreSignalled)
{
    TFont font;
    int changes = 0;
    QObject::connect(&font, &TFont::changed, [&] { ++changes; });
    EXPECT_EQ(font.Height(), -11);
    font.SetSize(12);
    EXPECT_EQ(font.Height(), -16);
    font.SetSize(12);
    font.SetStyle(0xFF);
    EXPECT_EQ(font.Style(), kAllFontStyles);
    EXPECT_EQ(changes, 2);
    const gdi::Font g = font.ToGdiFont();
    EXPECT_EQ(g.weight, 700);
    EXPECT_TRUE(g.italic && g.underline && g.strikeOut);
    EXPECT_EQ(g.height, -16);
}
