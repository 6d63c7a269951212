/*
 * Checks a reference-counted store of grid cell records, first through its C++ calls and then
 * through the automation calls a script makes. The direct tests own their store through a small
 * holder that releases it at the end of the test, and label the records with their positions so
 * that a resize which moves one shows up. The script tests start from a two by two store and send
 * reversed arguments through ScriptCall, then compare the answer with the record itself. Both
 * routes reach the same records, so a value put by a script can be read back through the C++ side.
 */
#include "scriptbase/TGridCells.h"
#include "../scriptbase_wrappers/ScriptCall.h"

#include "platform/vcl/TFont.h"

namespace {

// Takes over the one reference that a new store starts with and gives it back in the destructor.
// Don't copy a Store: both copies would release that same reference.
struct Store {
    TGridCells *cells = new TGridCells;
    ~Store() { cells->Release(); }
    TGridCells *operator->() const { return cells; }

    // Marks every record with its own (column, row), so moves show.
    void label()
    {
        for (int r = 0; r < cells->RowCount(); ++r)
            for (int c = 0; c < cells->ColCount(); ++c)
                cells->Cell(c, r)->Text = std::to_string(c) + "," + std::to_string(r);
    }
    // Turns a null record into "none", so a test can tell a missing cell from a cell with empty
    // text.
    std::string at(int c, int r) { return cells->Cell(c, r) ? cells->Cell(c, r)->Text : "none"; }
};

// The state of a freshly made record: no text, black on white, size 8 and no style bits. Resize
// and Clear tests use it to prove that no old content leaks into new cells.
bool isDefault(const GRIDCELLINFO &cell)
{
    return cell.Text.empty() && cell.FontColor == 0 && cell.BackColor == 0xFFFFFF &&
           cell.FontSize == 8 && cell.FontStyle == 0;
}

} // namespace

// Records lie row after row, so a new column count changes the index of all rows but the first.
// Going from 2 to 3 columns moves cell (0,1) from index 2 to index 3, and its text must move with
// it.
TEST(TGridCells, ResizesKeepEveryRecordAtItsCell)
{
    Store s;
    s->SetRowCount(2);
    s->SetColCount(2);
    ASSERT_EQ(s->RecordCount(), 4);
    s.label();

    s->SetColCount(3);
    EXPECT_EQ(s->RecordCount(), 6);
    EXPECT_EQ(s.at(0, 0), "0,0");
    EXPECT_EQ(s.at(1, 0), "1,0");
    EXPECT_EQ(s.at(0, 1), "0,1");
    EXPECT_EQ(s.at(1, 1), "1,1");
    EXPECT_TRUE(isDefault(*s->Cell(2, 0)));
    EXPECT_TRUE(isDefault(*s->Cell(2, 1)));

    // Labels again so that the third column holds text too; otherwise dropping it could not be
    // told from dropping blanks.
    s.label();
    s->SetRowCount(3);
    s->SetColCount(2);  // drops the last column of every row
    EXPECT_EQ(s->RecordCount(), 6);
    EXPECT_EQ(s.at(1, 0), "1,0");
    EXPECT_EQ(s.at(0, 1), "0,1");
    EXPECT_EQ(s.at(1, 1), "1,1");
    // Row 2 was added after the labels were written, so it must still be blank once the columns
    // have been cut.
    EXPECT_TRUE(isDefault(*s->Cell(1, 2)));
    s->SetRowCount(1);  // drops the last rows
    EXPECT_EQ(s->RecordCount(), 2);
    EXPECT_EQ(s.at(1, 0), "1,0");
}

TEST(TGridCells, ACountBelowOneLeavesNoRecordsAndGrowingBackGivesDefaults)
{
    Store s;
    s->SetRowCount(2);
    s->SetColCount(3);
    s.label();
    s->SetColCount(0);
    EXPECT_EQ(s->RecordCount(), 0);
    EXPECT_EQ(s->Cell(0, 0), nullptr);
    s->SetColCount(3);
    ASSERT_EQ(s->RecordCount(), 6);
    // With three columns, counting the column from 0 to 5 in row 0 walks through both rows,
    // because the index is row * 3 + column.
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(isDefault(*s->Cell(i, 0)));

    s->SetRowCount(-4);
    EXPECT_EQ(s->RecordCount(), 0);
    // The column count of 3 outlives the spell without rows, so a single row brings back three
    // records.
    s->SetRowCount(1);
    EXPECT_EQ(s->RecordCount(), 3);
}

TEST(TGridCells, OversizedStoresAreRefusedAndClearKeepsTheLayout)
{
    Store s;
    s->SetRowCount(4);
    // Four rows of kMaxCells columns would pass the limit. The refusal must leave the old column
    // count in place, or the counts and the records would disagree.
    EXPECT_FALSE(s->SetColCount(int(TGridCells::kMaxCells)));
    EXPECT_EQ(s->ColCount(), 0);
    EXPECT_TRUE(s->SetColCount(2));
    s.label();
    s->Clear();
    EXPECT_EQ(s->RecordCount(), 8);
    EXPECT_TRUE(isDefault(*s->Cell(1, 3)));
    s->SetColCount(3);  // a resize after Clear still finds every row
    EXPECT_EQ(s->RecordCount(), 12);
}

TEST(TGridCells, CellsAreAddressedRowMajor)
{
    Store s;
    s->SetRowCount(2);
    s->SetColCount(2);
    s.label();
    EXPECT_EQ(s.at(2, 0), "0,1");  // a column past the end reaches into the next row
    EXPECT_EQ(s.at(4, 0), "none");
    // Column -1 of row 1 gives index 1 * 2 - 1 = 1, which is the record labelled "1,0". The bounds
    // check is on the final index, not on column and row apart.
    EXPECT_EQ(s.at(-1, 1), "1,0");
    EXPECT_EQ(s.at(-1, 0), "none");
    // The index for these arguments does not fit in 32 bits; it must come out as missing and not
    // wrap round onto a real record.
    EXPECT_EQ(s->Cell(2147483647, 2147483647), nullptr);
}

class GridCellsScript : public ::testing::Test {
protected:
    void SetUp() override
    {
        s->SetRowCount(2);
        s->SetColCount(2);
    }
    Store s;
};

TEST_F(GridCellsScript, MembersReadAndWriteTheCellWithColumnBeforeRow)
{
    EXPECT_EQ(ScriptCall(s.cells, "Text", kPut, {I4(1), I4(0), Utf8("Привет")}, false).hr, S_OK);
    EXPECT_EQ(s->Cell(1, 0)->Text, cp1251::fromUtf8("Привет"));
    EXPECT_EQ(ScriptCall(s.cells, "Text", kGet, {I4(1), I4(0)}).text(), cp1251::fromUtf8("Привет"));

    // A put carries its value after column and row, so these three calls all address column 0 of
    // row 1.
    ScriptCall(s.cells, "FontColor", kPut, {I4(0), I4(1), I4(0xFF)}, false);
    ScriptCall(s.cells, "FonColor", kPut, {I4(0), I4(1), R8(255.9)}, false);
    ScriptCall(s.cells, "FontSize", kPut, {I4(0), I4(1), I4(12)}, false);
    const GRIDCELLINFO &cell = *s->Cell(0, 1);
    EXPECT_EQ(cell.FontColor, 0xFF);
    EXPECT_EQ(cell.BackColor, 255);  // FonColor is the back colour
    EXPECT_EQ(cell.FontSize, 12);
    EXPECT_EQ(ScriptCall(s.cells, "FonColor", kGet, {I4(0), I4(1)}).integer(), 255);
    EXPECT_EQ(ScriptCall(s.cells, "FontSize", kCallOrGet, {I4(0), I4(1)}).integer(), 12);
    EXPECT_EQ(ScriptCall(s.cells, "FontColor", kGet, {I4(1), I4(1)}).integer(), 0);
}

TEST_F(GridCellsScript, FontStyleIsWrittenBySubstringsAndReadInAFixedOrder)
{
    ScriptCall(s.cells, "FontStyle", kPut, {I4(0), I4(0), Text("Italic Bold")}, false);
    EXPECT_EQ(s->Cell(0, 0)->FontStyle, fsBold | fsItalic);
    EXPECT_EQ(ScriptCall(s.cells, "FontStyle", kGet, {I4(0), I4(0)}).text(), "Bold,Italic");
    // A put replaces the whole style: bold and italic from the first put are gone. The text read
    // back follows the fixed order, not the order written.
    ScriptCall(s.cells, "FontStyle", kPut, {I4(0), I4(0), Text("StrikeOut,Underline")}, false);
    EXPECT_EQ(ScriptCall(s.cells, "FontStyle", kGet, {I4(0), I4(0)}).text(), "Underline,StrikeOut");
    // The substring search minds case, so "bold" matches nothing and clears the style instead of
    // being refused.
    ScriptCall(s.cells, "FontStyle", kPut, {I4(0), I4(0), Text("bold")}, false);
    EXPECT_EQ(s->Cell(0, 0)->FontStyle, 0);
    EXPECT_EQ(ScriptCall(s.cells, "FontStyle", kGet, {I4(0), I4(0)}).text(), "");
}

TEST_F(GridCellsScript, MissingCellsGiveEmptyValuesAndIgnorePuts)
{
    EXPECT_EQ(ScriptCall(s.cells, "Text", kPut, {I4(9), I4(9), Text("x")}, false).hr, S_OK);
    EXPECT_EQ(ScriptCall(s.cells, "Text", kGet, {I4(9), I4(9)}).text(), "");
    EXPECT_EQ(ScriptCall(s.cells, "FontSize", kGet, {I4(9), I4(9)}).integer(), 0);
    // A missing cell reads its style as the integer 0, whereas an existing cell without styles
    // gives an empty text.
    EXPECT_EQ(ScriptCall(s.cells, "FontStyle", kGet, {I4(9), I4(9)}).integer(), 0);
}

TEST_F(GridCellsScript, WrongCountsTypesAndNamesAreReported)
{
    struct Case {
        const char *name;
        WORD flags;
        std::vector<VARIANT> args;
        HRESULT hr;
        UINT argErr;
    };
    // In these rows argErr equals the number of arguments passed, also for a type mismatch:
    // FontSize with a bad first argument reports 2.
    const Case cases[] = {
        {"Text", kGet, {I4(0), I4(0), I4(0)}, DISP_E_BADPARAMCOUNT, 3},
        {"Text", kPut, {I4(0), I4(0)}, DISP_E_BADPARAMCOUNT, 2},
        {"Text", kMethod, {I4(0), I4(0)}, DISP_E_BADPARAMCOUNT, 2},
        {"Text", kPut, {I4(0), I4(0), I4(5)}, DISP_E_TYPEMISMATCH, 3},
        {"FontStyle", kPut, {I4(0), I4(0), I4(8)}, DISP_E_TYPEMISMATCH, 3},
        {"FontColor", kPut, {I4(0), I4(0), Text("255")}, DISP_E_TYPEMISMATCH, 3},
        {"FontSize", kGet, {Text("0"), I4(0)}, DISP_E_TYPEMISMATCH, 2},
    };
    for (const Case &c : cases) {
        ScriptCall call(s.cells, c.name, c.flags, c.args);
        EXPECT_EQ(call.hr, c.hr) << c.name;
        EXPECT_EQ(call.argErr, c.argErr) << c.name;
    }
    // The refused puts above aimed at this cell and must have left it alone.
    EXPECT_EQ(s->Cell(0, 0)->Text, "");
    EXPECT_EQ(s->Cell(0, 0)->FontColor, 0);
}

TEST_F(GridCellsScript, NamesAreExactAndUnknownIdsGiveNull)
{
    ScriptCall lower(s.cells, "text", kGet, {I4(0), I4(0)});
    // The look-up itself succeeds for an unknown name and hands out DISPID_UNKNOWN; invoking that
    // id then also succeeds, with a null result.
    EXPECT_EQ(lower.id, DISPID_UNKNOWN);
    EXPECT_EQ(lower.hr, S_OK);
    EXPECT_TRUE(lower.isNull());
    EXPECT_EQ(ScriptCall(s.cells, "Text", kGet, {I4(0), I4(0)}).id, 1);
    EXPECT_EQ(ScriptCall(s.cells, "FonColor", kGet, {I4(0), I4(0)}).id, 5);
}

TEST(TGridCells, AScriptReferenceOutlivesTheFirstOwner)
{
    TGridCells *cells = new TGridCells;
    cells->SetRowCount(1);
    cells->SetColCount(1);
    cells->AddRef();   // a script takes the store
    cells->Release();  // the grid lets it go
    EXPECT_EQ(cells->refCount(), 1);
    EXPECT_EQ(ScriptCall(cells, "FontSize", kGet, {I4(0), I4(0)}).integer(), 8);
    cells->Release();
}
