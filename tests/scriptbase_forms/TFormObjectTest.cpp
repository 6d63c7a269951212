#include "FormsFixture.h"

#include "scriptbase/TFormObject.h"
#include "scriptbase/TGridCells.h"

namespace {

class FormObjectTest : public FormsTest {
protected:
    // A script's view of a control, released at the end of the test.
    IDispatch *script(TQFControlBase *control)
    {
        objects.push_back(new TFormObject(control->Tag()));
        return objects.back();
    }
    ~FormObjectTest() override
    {
        for (IDispatch *o : objects) o->Release();
    }
    std::vector<IDispatch *> objects;
};

IDispatch *objectOf(const ScriptCall &call)
{
    EXPECT_EQ(call.result.vt, VT_DISPATCH);
    return call.result.vt == VT_DISPATCH ? call.result.pdispVal : nullptr;
}

} // namespace

TEST_F(FormObjectTest, MembersAreTheTablesNamesReadAndWritten)
{
    TQFControlBase *label = make(DesignClass::Label);
    set(label, "Name", "Label1");
    IDispatch *o = script(label);
    EXPECT_EQ(ScriptCall(o, "Name", kGet, {}).text(), "Label1");
    EXPECT_EQ(ScriptCall(o, "Caption", kGet, {}).id, 8);
    EXPECT_EQ(ScriptCall(o, "onClick", kGet, {}).text(), "");
    PutValue(o, "onClick", Text("Label1Click"));
    EXPECT_EQ(ScriptCall(o, "onClick", kGet, {}).text(), "Label1Click");

    PutValue(o, "Caption", Utf8("Новый"));
    EXPECT_EQ(static_cast<QLabel *>(label->widget())->text(), QString::fromUtf8("Новый"));
    PutValue(o, "Caption", I4(42));  // a number reads as its text
    EXPECT_EQ(get(label, "Caption"), "42");
    EXPECT_EQ(ScriptCall(o, "Visible", kGet, {}).result.boolVal, VARIANT_TRUE);
    PutValue(o, "Visible", Bool(false));
    EXPECT_TRUE(label->widget()->isHidden());
    PutValue(o, "Width", R8(33.9));
    EXPECT_EQ(label->widget()->width(), 33);
    EXPECT_EQ(ScriptCall(o, "Width", kGet, {}).integer(), 33);
}

TEST_F(FormObjectTest, AlignReadsAsItsNumberAndWritesByName)
{
    IDispatch *o = script(make(DesignClass::Button));
    PutValue(o, "Align", Text("top"));
    EXPECT_EQ(ScriptCall(o, "Align", kGet, {}).integer(), 1);
    PutValue(o, "Align", I4(5));
    EXPECT_EQ(ScriptCall(o, "Align", kGet, {}).integer(), 5);
}

TEST_F(FormObjectTest, NamesAreExactAndUnknownOnesLeaveTheResultAlone)
{
    IDispatch *o = script(make(DesignClass::Label));
    ScriptCall lower(o, "caption", kGet, {});
    EXPECT_EQ(lower.id, DISPID_UNKNOWN);
    EXPECT_EQ(lower.hr, S_OK);
    EXPECT_EQ(lower.result.vt, VT_EMPTY);
    EXPECT_EQ(ScriptCall(o, "Caption", kPut, {}, false).hr, S_OK);  // no argument: no change
}

TEST_F(FormObjectTest, ObjectValuesComeBackAsScriptObjects)
{
    TQFControlBase *button = make(DesignClass::Button);
    IDispatch *o = script(button);
    {
        ScriptCall font(o, "Font", kGet, {});
        IDispatch *f = objectOf(font);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(ScriptCall(f, "Size", kGet, {}).integer(), 8);
        PutValue(f, "Size", I4(16));
    }
    EXPECT_EQ(button->designFont()->Size(), 16);
    EXPECT_EQ(button->widget()->font().pixelSize(), 21);

    TQFControlBase *list = make(DesignClass::ListBox);
    {
        ScriptCall items(script(list), "Items", kGet, {});
        ScriptCall(objectOf(items), "Add", kMethod, {Text("row")});
    }
    EXPECT_EQ(static_cast<QListWidget *>(list->widget())->count(), 1);

    TQFControlBase *grid = make(DesignClass::Grid);
    IDispatch *g = script(grid);
    ScriptCall first(g, "Cells", kGet, {}), second(g, "Cells", kGet, {});
    EXPECT_EQ(objectOf(first), objectOf(second));
    EXPECT_EQ(objectOf(first), grid->designCells());
    EXPECT_EQ(grid->designCells()->refCount(), 3);

    TQFControlBase *image = make(DesignClass::Image);
    image->designBitmap()->SetSize(3, 2);
    ScriptCall bitmap(script(image), "Bitmap", kGet, {});
    EXPECT_EQ(ScriptCall(objectOf(bitmap), "Width", kGet, {}).integer(), 3);
}

TEST_F(FormObjectTest, ObjectsTakenFromAControlOutliveItSafely)
{
    TQFControlBase *grid = make(DesignClass::Grid);
    TQFControlBase *button = make(DesignClass::Button);
    IDispatch *o = script(button);
    ScriptCall cells(script(grid), "Cells", kGet, {});
    ScriptCall font(o, "Font", kGet, {});
    delete grid->widget();
    delete button->widget();

    IDispatch *store = objectOf(cells);
    EXPECT_EQ(ScriptCall(store, "FontSize", kGet, {I4(0), I4(0)}).integer(), 8);
    EXPECT_EQ(ScriptCall(o, "Caption", kGet, {}).id, DISPID_UNKNOWN);
    VARIANT args[1];
    VariantFromInt(&args[0], 5);
    DISPPARAMS params{args, nullptr, 1, 0};
    VARIANT result;
    EXPECT_EQ(o->Invoke(8, IID_IDispatch, 0, kGet, &params, &result, nullptr, nullptr), S_OK);
    EXPECT_EQ(result.vt, VT_EMPTY);
    EXPECT_EQ(o->Invoke(8, IID_IDispatch, 0, kPut, &params, nullptr, nullptr, nullptr), S_OK);
    PutValue(objectOf(font), "Size", I4(20));  // the font went with its control
}

TEST_F(FormObjectTest, TheSameGridCellsAreReachedFromScriptAndPainting)
{
    TQFControlBase *grid = make(DesignClass::Grid);
    ScriptCall cells(script(grid), "Cells", kGet, {});
    ScriptCall(objectOf(cells), "Text", kPut, {I4(1), I4(2), Text("x")}, false);
    EXPECT_EQ(grid->designCells()->Cell(1, 2)->Text, "x");
    set(grid, "ColCount", "8");
    EXPECT_EQ(ScriptCall(objectOf(cells), "Text", kGet, {I4(1), I4(2)}).text(), "x");
}
