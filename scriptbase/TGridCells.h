// The cell store of a designer grid: one record per cell (text, colours, font size and
// style), row-major, and the script object through which a script reads and writes single
// cells. The grid holds one reference and paints from it; a script may keep the store alive
// after the grid is gone.
#pragma once

#include "scriptbase/ScriptObject.h"

#include <cstdint>
#include <string>
#include <vector>

struct GRIDCELLINFO {
    std::string Text;               // cp1251
    std::int32_t FontColor = 0;     // COLORREF
    std::int32_t BackColor = 0xFFFFFF;
    std::int32_t FontSize = 8;      // points
    int FontStyle = 0;              // TFontStyleBits
};

class TGridCells : public ScriptClass<TGridCells> {
public:
    // The most records a store keeps (about 12 MB); a resize beyond it is refused, so no
    // form text or script can make a grid exhaust memory.
    static constexpr std::int64_t kMaxCells = 1 << 18;

    TGridCells() = default;

    static std::span<const Member<TGridCells>> members();
    static constexpr UnknownIdResult kUnknownId = UnknownIdResult::Null;

    int ColCount() const { return colCount_; }
    int RowCount() const { return rowCount_; }
    int RecordCount() const { return int(cells_.size()); }

    // Every record keeps its (column, row); new cells get default records. While either
    // count is below 1 the store holds no records. False (nothing changes) when the store
    // would exceed kMaxCells.
    bool SetColCount(int count);
    bool SetRowCount(int count);
    // The record at column + row * column count; null outside the list.
    GRIDCELLINFO *Cell(std::int64_t col, std::int64_t row);
    // Every record back to the default; the counts stay.
    void Clear();

    // "Bold,Italic,Underline,StrikeOut" for the styles present, in this order.
    static std::string StyleText(int style);
    // The styles whose names the text contains (case-sensitive).
    static int StyleFromText(const std::string &text);

protected:
    ~TGridCells() override = default;

private:
    void Text(Invocation &call);
    void FontColor(Invocation &call);
    void FontSize(Invocation &call);
    void FontStyle(Invocation &call);
    void FonColor(Invocation &call);
    void intField(Invocation &call, std::int32_t GRIDCELLINFO::*field);
    GRIDCELLINFO *target(Invocation &call);
    void resize(int cols, int rows);

    int colCount_ = 0;
    int rowCount_ = 0;
    std::vector<GRIDCELLINFO> cells_;
};
