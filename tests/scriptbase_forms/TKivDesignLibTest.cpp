#include "FakeControl.h"
#include "../scriptbase_wrappers/ScriptCall.h"

#include <QImage>
#include <QPainter>

namespace {

std::vector<std::string> namesOf(const TKivDesignLib &lib)
{
    std::vector<std::string> names;
    for (int i = 0; i < lib.NameCount(); ++i) names.push_back(lib.NameAt(i));
    return names;
}

// Writes a text value, as the parser and the property grid do.
int setText(TKivDesignLib &lib, const char *name, const char *value)
{
    VARIANT v = Text(value);
    const int result = lib.SetPropertyValue(name, v);
    VariantRelease(&v);
    return result;
}

int setRaw(TKivDesignLib &lib, const char *name, VARIANT v)
{
    const int result = lib.SetPropertyValue(name, v);
    VariantRelease(&v);
    return result;
}

struct Read {
    VARIANT v;
    Read(const TKivDesignLib &lib, const char *name) : v(lib.GetPropertyValue(name)) {}
    ~Read() { VariantRelease(&v); }
};

} // namespace

TEST(DesignLists, StaticListsHoldTheirLinesInPaletteOrder)
{
    const auto classes = ListLines(DesignClassNames);
    ASSERT_EQ(classes.size(), 13u);
    EXPECT_EQ(classes[9], "TQFActiveX");
    EXPECT_EQ(classes[12], "TQFImage");
    const auto captions = ListLines(PaletteCaptions);
    ASSERT_EQ(captions.size(), 13u);
    EXPECT_EQ(captions[3], cp1251::fromUtf8("Панель группы"));
    EXPECT_EQ(ListLines(AlignNames).size(), 7u);
    EXPECT_EQ(ListLines(CommonPropertyNames).size(), 8u);
}

TEST(TKivDesignLib, NameListsAreCommonThenClassThenTheEvent)
{
    FakeControl label("TQFLabel");
    const std::vector<std::string> expected = {"Align", "Enabled", "Height", "Left", "Name", "Top",
                                               "Visible", "Width", "Caption", "Font", "WordWrap",
                                               "onClick"};
    EXPECT_EQ(namesOf(*label.Tag()), expected);

    const std::pair<const char *, int> classes[] = {
        {"TQFButton", 2}, {"TQFComboBox", 3}, {"TQFGroupBox", 1}, {"TQFCheckBox", 3},
        {"TQFRadioButton", 3}, {"TQFEdit", 3}, {"TQFMemo", 2}, {"TQFListBox", 3},
        {"TQFActiveX", 2}, {"TQFSpeedButton", 6}, {"TQFGrid", 7}, {"TQFImage", 7},
        {"TSomethingElse", 0},
    };
    for (auto [name, count] : classes) {
        FakeControl c(name);
        const TKivDesignLib &lib = *c.Tag();
        EXPECT_EQ(lib.NameCount(), 8 + count + 1) << name;
        EXPECT_EQ(lib.EventCount(), 1) << name;
        EXPECT_EQ(lib.NameAt(lib.NameCount() - 1), "onClick") << name;
        EXPECT_EQ(lib.NameAt(-1), "");
        EXPECT_EQ(lib.NameAt(lib.NameCount()), "");
    }
    FakeControl grid("TQFGrid");
    EXPECT_EQ(grid.Tag()->NameAt(12), "Cells");
}

TEST(TKivDesignLib, LookupsIgnoreCaseButTheValueListIsExact)
{
    FakeControl label("TQFLabel");
    TKivDesignLib &lib = *label.Tag();
    EXPECT_EQ(lib.IndexOfName("caption"), 8);
    EXPECT_EQ(lib.IndexOfName("ONCLICK"), 11);
    EXPECT_EQ(lib.IndexOfName("Checked"), -1);
    EXPECT_EQ(lib.IndexOfClass("tqfgrid"), 11);
    EXPECT_EQ(setText(lib, "caption", "Hello"), 0);
    EXPECT_EQ(label.textValue(DesignProp::Caption), "Hello");
    EXPECT_EQ(lib.PropertyValueList("Align"), AlignNames);
    EXPECT_EQ(lib.PropertyValueList("align"), "");
    EXPECT_EQ(lib.PropertyValueList("Caption"), "");
}

TEST(TKivDesignLib, ReadsGiveTheKindOfEachProperty)
{
    FakeControl edit("TQFEdit");
    TKivDesignLib &lib = *edit.Tag();
    edit.setNumberValue(DesignProp::Align, 5);
    edit.setFlagValue(DesignProp::Visible, true);
    edit.setNumberValue(DesignProp::Width, 120);
    edit.setTextValue(DesignProp::Text, "abc");
    {
        Read align(lib, "Align"), visible(lib, "Visible"), width(lib, "Width"), text(lib, "Text"),
            font(lib, "Font"), unknown(lib, "Caption"), event(lib, "onClick");
        EXPECT_EQ(align.v.vt, kVtAlign);
        EXPECT_EQ(align.v.lVal, 5);
        EXPECT_EQ(visible.v.vt, VT_BOOL);
        EXPECT_EQ(visible.v.boolVal, 1);
        EXPECT_EQ(width.v.vt, VT_I4);
        EXPECT_EQ(width.v.lVal, 120);
        EXPECT_EQ(VariantToText(&text.v), "abc");
        EXPECT_EQ(font.v.vt, kVtObject);
        EXPECT_EQ(font.v.byref, edit.designFont());
        EXPECT_EQ(unknown.v.vt, VT_EMPTY);
        EXPECT_EQ(event.v.vt, VT_BSTR);
        EXPECT_EQ(VariantToText(&event.v), "");
    }
    EXPECT_EQ(setText(lib, "onClick", "Button1Click"), 0);
    Read event(lib, "onclick");
    EXPECT_EQ(VariantToText(&event.v), "Button1Click");
}

TEST(TKivDesignLib, TextValuesFollowTheClassLibraryRules)
{
    FakeControl label("TQFLabel");
    TKivDesignLib &lib = *label.Tag();
    struct Case {
        const char *name, *text;
        DesignProp prop;
        int expected;
    };
    const Case cases[] = {
        {"Visible", "false", DesignProp::Visible, 0}, {"Visible", "False", DesignProp::Visible, 1},
        {"Visible", "0", DesignProp::Visible, 1},     {"Visible", "", DesignProp::Visible, 1},
        {"WordWrap", "false", DesignProp::WordWrap, 0}, {"Align", "client", DesignProp::Align, 5},
        {"Align", "Client", DesignProp::Align, 5},     {"Align", "CUSTOM", DesignProp::Align, 6},
        {"Height", "12abc", DesignProp::Height, 12},   {"Height", "abc", DesignProp::Height, 0},
        {"Left", "  -7", DesignProp::Left, -7},        {"Top", "99999999999", DesignProp::Top, 2147483647},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(setText(lib, c.name, c.text), 0) << c.name << "=" << c.text;
        const int got = label.flagValue(c.prop) + label.numberValue(c.prop);
        EXPECT_EQ(got, c.expected) << c.name << "=" << c.text;
    }
}

TEST(TKivDesignLib, RawValuesAreConverted)
{
    FakeControl list("TQFListBox");
    TKivDesignLib &lib = *list.Tag();
    EXPECT_EQ(setRaw(lib, "Visible", Bool(false)), 0);
    EXPECT_FALSE(list.flagValue(DesignProp::Visible));
    EXPECT_EQ(setRaw(lib, "Enabled", I4(2)), 0);
    EXPECT_TRUE(list.flagValue(DesignProp::Enabled));
    EXPECT_EQ(setRaw(lib, "Enabled", I4(0x10000)), 0);  // a flag reads the low 16 bits
    EXPECT_FALSE(list.flagValue(DesignProp::Enabled));
    EXPECT_EQ(setRaw(lib, "Visible", R8(0x10001)), 0);
    EXPECT_TRUE(list.flagValue(DesignProp::Visible));
    EXPECT_EQ(setRaw(lib, "Width", R8(80.6)), 0);
    EXPECT_EQ(list.numberValue(DesignProp::Width), 80);
    EXPECT_EQ(setRaw(lib, "ItemIndex", I4(0x1FFFF)), 0);  // the low 16 bits, signed
    EXPECT_EQ(list.numberValue(DesignProp::ItemIndex), -1);
    EXPECT_EQ(setRaw(lib, "Align", I4(0x103)), 0);  // the low byte
    EXPECT_EQ(list.numberValue(DesignProp::Align), 3);
    VARIANT align;
    align.vt = kVtAlign;
    align.lVal = 2;
    EXPECT_EQ(lib.SetPropertyValue("Align", align), 0);
    EXPECT_EQ(list.numberValue(DesignProp::Align), 2);
}

TEST(TKivDesignLib, RefusedValuesGiveOneAndChangeNothing)
{
    FakeControl label("TQFLabel");
    TKivDesignLib &lib = *label.Tag();
    setText(lib, "Align", "Top");
    EXPECT_EQ(setText(lib, "Align", "Middle"), 1);
    EXPECT_EQ(setRaw(lib, "Align", I4(7)), 1);
    EXPECT_EQ(label.numberValue(DesignProp::Align), 1);
    EXPECT_EQ(setText(lib, "Name", "Label1"), 0);
    EXPECT_EQ(setText(lib, "Name", "1Label"), 1);
    EXPECT_EQ(label.textValue(DesignProp::Name), "Label1");
    EXPECT_EQ(setRaw(lib, "Height", Text("")), 0);
    VARIANT object;
    object.vt = VT_DISPATCH;
    object.pdispVal = nullptr;
    EXPECT_EQ(lib.SetPropertyValue("Height", object), 1);
}

TEST(TKivDesignLib, ObjectAndUnlistedNamesAreIgnored)
{
    FakeControl edit("TQFEdit");
    TKivDesignLib &lib = *edit.Tag();
    EXPECT_EQ(setText(lib, "Font", "00"), 0);
    EXPECT_EQ(setText(lib, "Nothing", "x"), 0);
    FakeControl memo("TQFMemo");
    EXPECT_EQ(setText(*memo.Tag(), "Items", "x"), 0);
    FakeControl ax("TQFActiveX");
    EXPECT_EQ(setRaw(*ax.Tag(), "GUID", I4(5)), 0);
    EXPECT_EQ(ax.textValue(DesignProp::GUID), "");
    FakeControl grid("TQFGrid");
    EXPECT_EQ(setText(*grid.Tag(), "Cells", "x"), 0);
    EXPECT_EQ(edit.textValue(DesignProp::Text), "");
}

TEST(TKivDesignLib, GridCountsResizeTheCellStore)
{
    FakeControl grid("TQFGrid");
    TKivDesignLib &lib = *grid.Tag();
    ASSERT_EQ(grid.designCells()->RecordCount(), 25);
    const int writes = grid.numberWrites;
    EXPECT_EQ(setText(lib, "ColCount", "5"), 0);
    EXPECT_EQ(grid.numberWrites, writes);  // the same count is not set again
    EXPECT_EQ(grid.repaints, 1);           // but the grid repaints
    EXPECT_EQ(setText(lib, "ColCount", "7"), 0);
    EXPECT_EQ(setText(lib, "RowCount", "3"), 0);
    EXPECT_EQ(grid.designCells()->ColCount(), 7);
    EXPECT_EQ(grid.designCells()->RecordCount(), 21);
    EXPECT_EQ(setText(lib, "RowCount", "0"), 0);  // the grid keeps 1; the store follows it
    EXPECT_EQ(grid.designCells()->RowCount(), 1);
    EXPECT_EQ(grid.designCells()->RecordCount(), 7);
}

TEST(TKivDesignLib, DisplayTextsByType)
{
    VARIANT v;
    VariantFromInt(&v, -42);
    EXPECT_EQ(VariantDisplayText(v), "-42");
    v.vt = VT_BOOL;
    v.lVal = 0x10000;  // only the low 16 bits count
    EXPECT_EQ(VariantDisplayText(v), "false");
    v.boolVal = 1;
    EXPECT_EQ(VariantDisplayText(v), "true");
    v.vt = kVtObject;
    EXPECT_EQ(VariantDisplayText(v), "[OBJECT]");
    v.vt = kVtAlign;
    EXPECT_EQ(VariantDisplayText(v), "[RECORD]");
    VariantFromDouble(&v, 1.5);
    EXPECT_EQ(VariantDisplayText(v), "[UNDEFINED]");
    VARIANT t = Utf8("Текст");
    EXPECT_EQ(VariantDisplayText(t), cp1251::fromUtf8("Текст"));
    VariantRelease(&t);
}

TEST(TKivDesignLib, DesignMarksAreFourBlackCornerSquares)
{
    FakeControl label("TQFLabel");
    label.setNumberValue(DesignProp::Width, 10);
    label.setNumberValue(DesignProp::Height, 6);
    QImage image(10, 6, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    label.Tag()->PaintDesignMarks(p);
    p.end();
    int black = 0;
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 10; ++x) {
            const bool corner = (x < 2 || x >= 8) && (y < 2 || y >= 4);
            const bool isBlack = image.pixel(x, y) == qRgb(0, 0, 0);
            EXPECT_EQ(isBlack, corner) << x << "," << y;
            black += isBlack;
        }
    EXPECT_EQ(black, 16);
}
