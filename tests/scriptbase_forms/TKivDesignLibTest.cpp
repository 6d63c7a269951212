/*
 * Checks the table of design-time properties that a control carries in its Tag, using FakeControl
 * to record what the table writes. A name is looked up among the common properties, those of the
 * control's class and one event; a read then gives a VARIANT whose type tells the kind of
 * property, and a write converts a text or raw value before passing it to the control.
 * SetPropertyValue returns 1 for a refused value and 0 otherwise, including for names it ignores,
 * so the tests look at the control's state as well as the result. The last tests cover the
 * resizing of a grid's cell store, the display texts and the painted selection marks.
 */
#include "FakeControl.h"
#include "../scriptbase_wrappers/ScriptCall.h"

#include <QImage>
#include <QPainter>

#include <bit>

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
    // The VARIANT stays with the caller and is released straight after the write, so the table
    // must have taken what it needs before it returns.
    VariantRelease(&v);
    return result;
}

// Takes over the value and releases it after the write, so a test can pass a temporary such as
// Text("") without leaking it.
int setRaw(TKivDesignLib &lib, const char *name, VARIANT v)
{
    const int result = lib.SetPropertyValue(name, v);
    VariantRelease(&v);
    return result;
}

// Releases the VARIANT that GetPropertyValue hands to its caller. Use it in place and don't copy
// it, or the value would be released twice.
struct Read {
    VARIANT v;
    Read(const TKivDesignLib &lib, const char *name) : v(lib.GetPropertyValue(name)) {}
    ~Read() { VariantRelease(&v); }
};

} // namespace

TEST(DesignLists, StaticListsHoldTheirLinesInPaletteOrder)
{
    // Class names and captions are lists of lines addressed by position. A line inserted in the
    // middle shifts the ones after it, which the checks at positions 9, 12 and 3 catch.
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

    // The number beside a class counts its own properties only. The total adds the 8 common names
    // and the event, so TQFLabel with 3 has 12 names and an unknown class still has 9.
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
        // One step outside the list at either end gives an empty name, not an error.
        EXPECT_EQ(lib.NameAt(-1), "");
        EXPECT_EQ(lib.NameAt(lib.NameCount()), "");
    }
    FakeControl grid("TQFGrid");
    // Class properties start at position 8, so 12 is the fifth of the grid's seven.
    EXPECT_EQ(grid.Tag()->NameAt(12), "Cells");
}

TEST(TKivDesignLib, LookupsIgnoreCaseButTheValueListIsExact)
{
    FakeControl label("TQFLabel");
    TKivDesignLib &lib = *label.Tag();
    // Position 8 is the first name after the eight common ones, found here in spite of the small
    // initial.
    EXPECT_EQ(lib.IndexOfName("caption"), 8);
    EXPECT_EQ(lib.IndexOfName("ONCLICK"), 11);
    EXPECT_EQ(lib.IndexOfName("Checked"), -1);
    EXPECT_EQ(lib.IndexOfClass("tqfgrid"), 11);
    EXPECT_EQ(setText(lib, "caption", "Hello"), 0);
    EXPECT_EQ(label.textValue(DesignProp::Caption), "Hello");
    EXPECT_EQ(lib.PropertyValueList("Align"), AlignNames);
    // Unlike the look-ups above, this one compares the exact spelling, so callers must pass the
    // name as the table lists it. An unmatched name and a property without fixed choices both give
    // an empty list.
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
        // Caption is not a property of TQFEdit, so reading it gives VT_EMPTY. The event differs:
        // while it has no handler it still reads as a text, an empty one.
        Read align(lib, "Align"), visible(lib, "Visible"), width(lib, "Width"), text(lib, "Text"),
            font(lib, "Font"), unknown(lib, "Caption"), event(lib, "onClick");
        EXPECT_EQ(align.v.vt, kVtAlign);
        EXPECT_EQ(align.v.lVal, 5);
        EXPECT_EQ(visible.v.vt, VT_BOOL);
        // True is stored as 1 here, not as the -1 that automation commonly uses, so test a flag
        // for non-zero and not for equality with -1.
        EXPECT_EQ(visible.v.boolVal, 1);
        EXPECT_EQ(width.v.vt, VT_I4);
        EXPECT_EQ(width.v.lVal, 120);
        EXPECT_EQ(VariantToText(&text.v), "abc");
        EXPECT_EQ(font.v.vt, kVtObject);
        // The font is handed out as a pointer to the control's own object, so a change made
        // through it reaches the control directly.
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
    // For flags only the exact text "false" means false; "False", "0" and an empty text all give
    // true. Alignment names ignore case. Numbers take the leading digits, so "12abc" is 12 and
    // "abc" is 0, and a number that is too large stops at 2147483647.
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
        // Adds both kinds so that one table can serve flags and numbers. This relies on a property
        // reading 0 for the kind it does not use.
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
    // The real is first cut to an integer and then treated like one: 65537 has 1 in its low 16
    // bits, so the flag becomes true.
    EXPECT_EQ(setRaw(lib, "Visible", R8(0x10001)), 0);
    EXPECT_TRUE(list.flagValue(DesignProp::Visible));
    EXPECT_EQ(setRaw(lib, "Width", R8(80.6)), 0);
    EXPECT_EQ(list.numberValue(DesignProp::Width), 80);
    EXPECT_EQ(setRaw(lib, "ItemIndex", I4(0x1FFFF)), 0);  // the low 16 bits, signed
    EXPECT_EQ(list.numberValue(DesignProp::ItemIndex), -1);
    EXPECT_EQ(setRaw(lib, "Align", I4(0x103)), 0);  // the low byte
    EXPECT_EQ(list.numberValue(DesignProp::Align), 3);
    // This is the type that reading Align gives, so a value that was read can be written back
    // unchanged.
    VARIANT align;
    align.vt = kVtAlign;
    align.lVal = 2;
    EXPECT_EQ(lib.SetPropertyValue("Align", align), 0);
    EXPECT_EQ(list.numberValue(DesignProp::Align), 2);
}

// A value that is not a text is the number in its value field: a number property takes its
// 32 bits, a flag its low 16 bits, ItemIndex its low 16 bits as signed, Align its low byte
// (a byte that is no alignment is refused). Narrow integers keep their own sign, a boolean is
// its 16-bit value, reals are cut to integers, empty and null are 0; pointers and error codes
// are refused and change nothing.
TEST(TKivDesignLib, RawValuesTakeTheBitsEachPropertyReads)
{
    // Marks rows whose low byte is not an alignment. It cannot clash with a real expectation,
    // since alignments run from 0 to 6.
    constexpr int kRefused = -1;
    // One raw value with the outcome for four properties that read different parts of it. For I4
    // 65535 Left gets 65535, Visible is true, ItemIndex reads the low 16 bits as -1, and Align
    // sees the byte 255 and refuses. Reals pass through a wider integer: 2^32+6 keeps its low 32
    // bits and becomes 6, while 2^31 turns into the lowest 32-bit value.
    const struct Case {
        const char *what;
        VARIANT value;
        std::int32_t left;
        bool visible;
        std::int32_t itemIndex;
        int align;
    } cases[] = {
        {"I4 65535", I4(65535), 65535, true, -1, kRefused},
        {"I4 65536", I4(65536), 65536, false, 0, 0},
        {"I4 -1", I4(-1), -1, true, -1, kRefused},
        {"I4 256", I4(256), 256, true, 256, 0},
        {"I4 255", I4(255), 255, true, 255, kRefused},
        {"I4 0x10005", I4(0x10005), 0x10005, true, 5, 5},
        {"I4 2^31-1", I4(2147483647), 2147483647, true, -1, kRefused},
        {"R8 2^31", R8(2147483648.0), -2147483647 - 1, false, 0, 0},
        {"R8 2^32+6", R8(4294967302.0), 6, true, 6, 6},
        {"R8 -1.9", R8(-1.9), -1, true, -1, kRefused},
        {"R8 65536.7", R8(65536.7), 65536, false, 0, 0},
        {"R4 3.5", Raw(VT_R4, std::int64_t(0x40600000)), 3, true, 3, 3},
        {"DATE 2.9", Raw(VT_DATE, std::bit_cast<std::int64_t>(2.9)), 2, true, 2, 2},
        {"I8 2^32+3", Raw(VT_I8, std::int64_t(0x100000003)), 3, true, 3, 3},
        {"UI8 2^63", Raw(VT_UI8, std::int64_t(INT64_MIN)), 0, false, 0, 0},
        {"UI4 2^32-1", Raw(VT_UI4, std::int64_t(0xFFFFFFFF)), -1, true, -1, kRefused},
        {"UI2 65535", Raw(VT_UI2, std::int64_t(0xFFFF)), 65535, true, -1, kRefused},
        {"I2 -2", Raw(VT_I2, std::int64_t(0xFFFE)), -2, true, -2, kRefused},
        {"I1 -1", Raw(VT_I1, std::int64_t(0xFF)), -1, true, -1, kRefused},
        {"UI1 200", Raw(VT_UI1, std::int64_t(200)), 200, true, 200, kRefused},
        {"BOOL true", Bool(true), -1, true, -1, kRefused},
        {"BOOL false", Bool(false), 0, false, 0, 0},
        {"BOOL stored as 1", Raw(VT_BOOL, std::int64_t(1)), 1, true, 1, 1},
        {"EMPTY", VARIANT(), 0, false, 0, 0},
        {"NULL", Raw(VT_NULL, std::int64_t(0)), 0, false, 0, 0},
        {"alignment record", Raw(kVtAlign, std::int64_t(0x102)), 0x102, true, 0x102, 2},
    };
    FakeControl list("TQFListBox");
    TKivDesignLib &lib = *list.Tag();
    for (const Case &c : cases) {
        // Values that a write which did nothing would leave.
        setText(lib, "Left", "77777");
        // Starts from the opposite of the expected flag, so a write that does nothing fails the
        // test.
        setText(lib, "Visible", c.visible ? "false" : "true");
        setText(lib, "ItemIndex", "77777");
        // Right is alignment 4, the value expected below when the write is refused.
        setText(lib, "Align", "Right");
        EXPECT_EQ(lib.SetPropertyValue("Left", c.value), 0) << c.what;
        EXPECT_EQ(list.numberValue(DesignProp::Left), c.left) << c.what;
        EXPECT_EQ(lib.SetPropertyValue("Visible", c.value), 0) << c.what;
        EXPECT_EQ(list.flagValue(DesignProp::Visible), c.visible) << c.what;
        EXPECT_EQ(lib.SetPropertyValue("ItemIndex", c.value), 0) << c.what;
        EXPECT_EQ(list.numberValue(DesignProp::ItemIndex), c.itemIndex) << c.what;
        // The same VARIANT can be accepted by three properties and refused by this one, since the
        // result is decided by the property and not by the value alone.
        EXPECT_EQ(lib.SetPropertyValue("Align", c.value), c.align == kRefused ? 1 : 0) << c.what;
        EXPECT_EQ(list.numberValue(DesignProp::Align), c.align == kRefused ? 4 : c.align) << c.what;
    }
    // Its value bits are 0, which would be a fine number; the refusal has to come from the type.
    // An empty VARIANT, by contrast, is accepted as 0.
    VARIANT pointer = Raw(VT_DISPATCH, std::int64_t(0));
    VARIANT error = Raw(VT_ERROR, std::int64_t(0x80020004));
    for (const VARIANT &refused : {pointer, error}) {
        setText(lib, "Left", "77777");
        setText(lib, "Visible", "true");
        for (const char *name : {"Left", "Visible", "ItemIndex", "Align"})
            EXPECT_EQ(lib.SetPropertyValue(name, refused), 1) << name << " from type " << refused.vt;
        EXPECT_EQ(list.numberValue(DesignProp::Left), 77777);
        EXPECT_TRUE(list.flagValue(DesignProp::Visible));
    }
}

// The table's automation face answers only the name look-up, with a name's position in the
// table; it is not counted, hands out no interface and invokes nothing.
TEST(TKivDesignLib, TheAutomationFaceOnlyLooksUpNames)
{
    FakeControl label("TQFLabel");
    IDispatch *face = label.Tag();
    const struct {
        std::u16string name;
        DISPID id;
    } names[] = {{u"Align", 0}, {u"caption", 8}, {u"WORDWRAP", 10}, {u"onClick", 11}, {u"Items", -1}, {u"", -1}};
    for (const auto &n : names) {
        // GetIDsOfNames takes pointers to writable characters, so the constant name is copied
        // first.
        std::u16string text = n.name;
        // The second entry is null although two names are announced, so the table must not follow
        // it.
        OLECHAR *list[] = {text.data(), nullptr};
        // Starts from -7, which is neither a position nor the -1 for an unknown name, so an
        // untouched slot can be recognised.
        DISPID ids[2] = {-7, -7};
        EXPECT_EQ(face->GetIDsOfNames(IID{}, list, 2, 0, ids), S_OK);
        EXPECT_EQ(ids[0], n.id);
        EXPECT_EQ(ids[1], -7) << "only the first name is looked up";
    }
    DISPID id = -7;
    EXPECT_NE(face->GetIDsOfNames(IID{}, nullptr, 1, 0, &id), S_OK);
    EXPECT_EQ(id, -7);

    // Starts non-null to show that a refused interface request also clears the caller's pointer.
    void *got = face;
    for (REFIID iid : {IID_IUnknown, IID_IDispatch}) {
        EXPECT_EQ(face->QueryInterface(iid, &got), E_NOINTERFACE);
        EXPECT_EQ(got, nullptr);
    }
    // AddRef and Release give the same number because nothing is counted. The two extra releases
    // that follow would destroy a counted object, but the table belongs to its control.
    EXPECT_EQ(face->AddRef(), face->Release());
    face->Release();
    face->Release();
    EXPECT_EQ(label.Tag()->NameCount(), 12) << "the table outlives releases";

    // The outputs are filled beforehand so that the checks can see that the failing calls leave
    // them as they were.
    UINT count = 9;
    ITypeInfo *info = nullptr;
    VARIANT result = I4(5);
    EXPECT_NE(face->GetTypeInfoCount(&count), S_OK);
    EXPECT_EQ(count, 9u);
    EXPECT_NE(face->GetTypeInfo(0, 0, &info), S_OK);
    DISPPARAMS none;
    EXPECT_NE(face->Invoke(0, IID{}, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr), S_OK);
    EXPECT_EQ(result.vt, VT_I4);
    EXPECT_EQ(result.lVal, 5);
}

TEST(TKivDesignLib, RefusedValuesGiveOneAndChangeNothing)
{
    FakeControl label("TQFLabel");
    TKivDesignLib &lib = *label.Tag();
    setText(lib, "Align", "Top");
    // "Middle" is no alignment name and 7 is one past the last alignment, so both are refused and
    // Top, which is 1, stays.
    EXPECT_EQ(setText(lib, "Align", "Middle"), 1);
    EXPECT_EQ(setRaw(lib, "Align", I4(7)), 1);
    EXPECT_EQ(label.numberValue(DesignProp::Align), 1);
    EXPECT_EQ(setText(lib, "Name", "Label1"), 0);
    // A component name may not begin with a digit; the refusal keeps the earlier name.
    EXPECT_EQ(setText(lib, "Name", "1Label"), 1);
    EXPECT_EQ(label.textValue(DesignProp::Name), "Label1");
    // An empty text still counts as a number for Height and is accepted, unlike the object value
    // below.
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
    // A result of 0 means that nothing was refused, not that something was stored. Object
    // properties, unknown names and a GUID given as a number all end this way, without any change.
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
    // The grid starts with five columns and five rows, which is why writing "5" below counts as no
    // change.
    ASSERT_EQ(grid.designCells()->RecordCount(), 25);
    const int writes = grid.numberWrites;
    EXPECT_EQ(setText(lib, "ColCount", "5"), 0);
    EXPECT_EQ(grid.numberWrites, writes);  // the same count is not set again
    EXPECT_EQ(grid.repaints, 1);           // but the grid repaints
    EXPECT_EQ(setText(lib, "ColCount", "7"), 0);
    EXPECT_EQ(setText(lib, "RowCount", "3"), 0);
    EXPECT_EQ(grid.designCells()->ColCount(), 7);
    // Seven columns by three rows. The store is resized along with the grid, and the two must
    // agree or cells would be looked up at the wrong index.
    EXPECT_EQ(grid.designCells()->RecordCount(), 21);
    EXPECT_EQ(setText(lib, "RowCount", "0"), 0);  // the grid keeps 1; the store follows it
    EXPECT_EQ(grid.designCells()->RowCount(), 1);
    // The store takes the count that the grid reports back and not the 0 that was asked for: seven
    // columns by one row.
    EXPECT_EQ(grid.designCells()->RecordCount(), 7);
}

TEST(TKivDesignLib, DisplayTextsByType)
{
    VARIANT v;
    VariantFromInt(&v, -42);
    EXPECT_EQ(VariantDisplayText(v), "-42");
    // Only the type is switched and the value field is reused, which needs no release because none
    // of these values holds a string.
    v.vt = VT_BOOL;
    v.lVal = 0x10000;  // only the low 16 bits count
    EXPECT_EQ(VariantDisplayText(v), "false");
    v.boolVal = 1;
    EXPECT_EQ(VariantDisplayText(v), "true");
    v.vt = kVtObject;
    EXPECT_EQ(VariantDisplayText(v), "[OBJECT]");
    v.vt = kVtAlign;
    EXPECT_EQ(VariantDisplayText(v), "[RECORD]");
    // Reals have no display form here, so even a plain 1.5 shows as undefined.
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
    // Painting is ended before the pixels are read, so that the image holds the finished drawing.
    p.end();
    int black = 0;
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 10; ++x) {
            // The marks are two pixels wide and high and lie inside the control. For a size of 10
            // by 6 they cover columns 0-1 and 8-9 in rows 0-1 and 4-5, which makes 4 * 4 = 16
            // black pixels.
            const bool corner = (x < 2 || x >= 8) && (y < 2 || y >= 4);
            const bool isBlack = image.pixel(x, y) == qRgb(0, 0, 0);
            EXPECT_EQ(isBlack, corner) << x << "," << y;
            black += isBlack;
        }
    EXPECT_EQ(black, 16);
}
