#include "scriptbase/TGridCells.h"

#include "platform/vcl/TFont.h"

#include <algorithm>

std::span<const Member<TGridCells>> TGridCells::members()
{
    // A get takes (column, row), a put (column, row, value).
    static const Member<TGridCells> table[] = {
        {1, "Text", MemberKind::GetPut, "iis", &TGridCells::Text},
        {2, "FontColor", MemberKind::GetPut, "iii", &TGridCells::FontColor},
        {3, "FontSize", MemberKind::GetPut, "iii", &TGridCells::FontSize},
        {4, "FontStyle", MemberKind::GetPut, "iis", &TGridCells::FontStyle},
        {5, "FonColor", MemberKind::GetPut, "iii", &TGridCells::FonColor},
    };
    return table;
}

void TGridCells::resize(int cols, int rows)
{
    const std::int64_t newCols = std::max(cols, 0), newRows = std::max(rows, 0);
    const std::int64_t oldCols = std::max(colCount_, 0);
    std::vector<GRIDCELLINFO> next;
    if (newCols > 0 && newRows > 0) {
        next.resize(size_t(newCols * newRows));
        const std::int64_t keepCols = std::min(newCols, oldCols);
        for (std::int64_t row = 0; row < newRows; ++row)
            for (std::int64_t col = 0; col < keepCols; ++col) {
                const std::int64_t from = col + row * oldCols;
                if (from < std::int64_t(cells_.size()))
                    next[size_t(col + row * newCols)] = std::move(cells_[size_t(from)]);
            }
    }
    cells_.swap(next);
    colCount_ = cols;
    rowCount_ = rows;
}

bool TGridCells::SetColCount(int count)
{
    if (std::int64_t(std::max(count, 0)) * std::max(rowCount_, 0) > kMaxCells) return false;
    resize(count, rowCount_);
    return true;
}

bool TGridCells::SetRowCount(int count)
{
    if (std::int64_t(std::max(colCount_, 0)) * std::max(count, 0) > kMaxCells) return false;
    resize(colCount_, count);
    return true;
}

GRIDCELLINFO *TGridCells::Cell(std::int64_t col, std::int64_t row)
{
    if (col < -kMaxCells || col > kMaxCells || row < -kMaxCells || row > kMaxCells) return nullptr;
    const std::int64_t index = col + row * std::int64_t(colCount_);
    if (index < 0 || index >= std::int64_t(cells_.size())) return nullptr;
    return &cells_[size_t(index)];
}

void TGridCells::Clear()
{
    std::fill(cells_.begin(), cells_.end(), GRIDCELLINFO{});
}

std::string TGridCells::StyleText(int style)
{
    std::string text;
    if (style & fsBold) text += "Bold,";
    if (style & fsItalic) text += "Italic,";
    if (style & fsUnderline) text += "Underline,";
    if (style & fsStrikeOut) text += "StrikeOut,";
    if (!text.empty()) text.pop_back();
    return text;
}

int TGridCells::StyleFromText(const std::string &text)
{
    int style = 0;
    if (text.find("Bold") != std::string::npos) style |= fsBold;
    if (text.find("Italic") != std::string::npos) style |= fsItalic;
    if (text.find("Underline") != std::string::npos) style |= fsUnderline;
    if (text.find("StrikeOut") != std::string::npos) style |= fsStrikeOut;
    return style;
}

GRIDCELLINFO *TGridCells::target(Invocation &call)
{
    return Cell(call.intArg(0), call.intArg(1));
}

void TGridCells::Text(Invocation &call)
{
    GRIDCELLINFO *cell = target(call);
    if (call.isPut()) {
        if (cell) cell->Text = call.putText();
    } else {
        call.returnText(cell ? cell->Text : std::string());
    }
}

void TGridCells::intField(Invocation &call, std::int32_t GRIDCELLINFO::*field)
{
    GRIDCELLINFO *cell = target(call);
    if (call.isPut()) {
        if (cell) cell->*field = call.putInt();
    } else {
        call.returnInt(cell ? cell->*field : 0);
    }
}

void TGridCells::FontColor(Invocation &call) { intField(call, &GRIDCELLINFO::FontColor); }
void TGridCells::FontSize(Invocation &call) { intField(call, &GRIDCELLINFO::FontSize); }
void TGridCells::FonColor(Invocation &call) { intField(call, &GRIDCELLINFO::BackColor); }

void TGridCells::FontStyle(Invocation &call)
{
    GRIDCELLINFO *cell = target(call);
    if (call.isPut()) {
        if (cell) cell->FontStyle = StyleFromText(call.putText());
    } else if (cell) {
        call.returnText(StyleText(cell->FontStyle));
    } else {
        call.returnInt(0);
    }
}
