// Form controls as scripts in both languages see them: properties read and written by name,
// object values used in place, flags that compare equal to True.
#include "FormsFixture.h"

#include "platform/script/ScriptControl.h"
#include "scriptbase/FormText.h"
#include "scriptbase/TGridCells.h"

namespace {

class ScriptFormsTest : public FormsTest, public ::testing::WithParamInterface<const char *> {
protected:
    void SetUp() override
    {
        ASSERT_EQ(ReadFormText(&form,
                               "FORM{TQFLABEL(Name=\"Label1\" Caption=\"x\" Width=\"40\")"
                               " TQFGRID(Name=\"Grid1\") TQFCHECKBOX(Name=\"Check1\")}",
                               false, nullptr),
                  "");
        ASSERT_TRUE(control.set_Language(GetParam()));
        for (const char *name : {"Label1", "Grid1", "Check1"}) {
            IDispatch *object = NewFormObjectByName(&form, name);
            ASSERT_NE(object, nullptr);
            control.AddObject(name, object);
            object->Release();
        }
    }
    int run(const std::string &code)
    {
        EXPECT_TRUE(control.AddCode(code)) << control.Error().Description();
        VARIANT result;
        EXPECT_TRUE(control.Run("Go", {}, &result)) << control.Error().Description();
        std::int32_t value = -99;
        VariantToInt(&result, value);
        VariantRelease(&result);
        return value;
    }
    TQFControlBase *named(const char *name)
    {
        for (TQFControlBase *c : OwnedDesignControls(&form))
            if (get(c, "Name") == name) return c;
        return nullptr;
    }

    script::ScriptControl control;
};

const char *const kJScript = R"(
function Go() {
    Label1.Caption = "Hi " + Label1.Width;
    Label1.Font.Size = 14;
    Grid1.Cells.Text(1, 2) = "cell";
    Grid1.Cells.FonColor(1, 2) = 255;
    Check1.Visible = false;
    if (Grid1.Cells.Text(1, 2) != "cell") return -1;
    return (Label1.Visible == true ? 1 : 0) + (Check1.Visible ? 10 : 0);
})";

const char *const kVBScript = R"(
Function Go()
    Label1.Caption = "Hi " & Label1.Width
    Label1.Font.Size = 14
    Grid1.Cells.Text(1, 2) = "cell"
    Grid1.Cells.FonColor(1, 2) = 255
    Check1.Visible = False
    If Grid1.Cells.Text(1, 2) <> "cell" Then
        Go = -1
        Exit Function
    End If
    Go = 0
    If Label1.Visible = True Then Go = Go + 1
    If Check1.Visible Then Go = Go + 10
End Function
)";

} // namespace

TEST_P(ScriptFormsTest, ScriptsReadAndWriteControlsByName)
{
    EXPECT_EQ(run(std::string(GetParam()) == "JScript" ? kJScript : kVBScript), 1);
    EXPECT_EQ(get(named("Label1"), "Caption"), "Hi 40");
    EXPECT_EQ(named("Label1")->designFont()->Size(), 14);
    const GRIDCELLINFO *cell = named("Grid1")->designCells()->Cell(1, 2);
    EXPECT_EQ(cell->Text, "cell");
    EXPECT_EQ(cell->BackColor, 255);
    EXPECT_TRUE(named("Check1")->widget()->isHidden());
}

INSTANTIATE_TEST_SUITE_P(Languages, ScriptFormsTest, ::testing::Values("JScript", "VBScript"));

// A grid larger than its cell store can hold is refused whole, with a script error that
// says why; the grid and its store keep one shape whatever the order of the counts.
TEST_P(ScriptFormsTest, AGridTooLargeForItsStoreIsAScriptErrorAndKeepsItsShape)
{
    const bool js = std::string(GetParam()) == "JScript";
    struct Case {
        const char *first, *second;
        int cols, rows; // what the grid keeps
    } const cases[] = {{"RowCount", "ColCount", 5, 600}, {"ColCount", "RowCount", 600, 5}};
    for (const Case &c : cases) {
        const std::string go = js ? std::string("function Go") + c.first + "() { Grid1." + c.first + " = 600; Grid1."
                                        + c.second + " = 600; return 0; }"
                                  : std::string("Function Go") + c.first + "()\nGrid1." + c.first + " = 600\nGrid1."
                                        + c.second + " = 600\nGo" + c.first + " = 0\nEnd Function\n";
        TQFControlBase *grid = named("Grid1");
        ASSERT_TRUE(control.AddCode(go)) << control.Error().Description();
        control.Error().Clear();
        EXPECT_FALSE(control.Run(std::string("Go") + c.first)) << c.first;
        EXPECT_NE(control.Error().Description().find("Grid too large"), std::string::npos)
            << c.first << ": " << control.Error().Description();
        EXPECT_EQ(grid->numberValue(DesignProp::ColCount), c.cols) << c.first;
        EXPECT_EQ(grid->numberValue(DesignProp::RowCount), c.rows) << c.first;
        const TGridCells *cells = grid->designCells();
        EXPECT_EQ(cells->ColCount(), c.cols) << c.first;
        EXPECT_EQ(cells->RowCount(), c.rows) << c.first;
        EXPECT_EQ(cells->RecordCount(), c.cols * c.rows) << c.first;
        // Back to the start for the next order.
        grid->Tag()->SetPropertyValue("RowCount", I4(5));
        grid->Tag()->SetPropertyValue("ColCount", I4(5));
    }
}
