#include "codeedit/TextAreaPainter.h"

#include "codeedit/LineTokenizer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

gdi::Font editorFont(int fontSize)
{
    gdi::Font font;
    font.face = "Lucida Console";
    font.height = fontSize > 0 ? fontSize : kDefaultFontSize;
    font.weight = 400;
    return font;
}

TextAreaPainter::TextAreaPainter(gdi::Dc &dc, int fontSize) : m_dc(dc)
{
    m_dc.SelectFont(editorFont(fontSize));
    m_dc.SetTextCharacterExtra(1);
    m_dc.SetBkColor(kEditorBackground);
    m_dc.SelectPen({gdi::PenStyle::Dash, 1, kEditorBackground});
    const gdi::Size a = m_dc.GetTextExtent("a");
    m_cell = {std::max(a.cx, 1), std::max(a.cy, 1)};
    constexpr int kProbe = 100;
    const double advance = m_dc.GetTextExtent(std::string(kProbe, 'a')).cx / double(kProbe);
    const double stray = std::abs(advance - m_cell.cx);
    m_chunk = stray * kProbe < 0.5 ? kProbe : std::max(1, int(0.5 / stray));
}

int TextAreaPainter::xOf(const CodeEditModel &model, int column) const
{
    const std::int64_t x = kTextLeft + (std::int64_t(column) - model.firstVisibleColumn()) * m_cell.cx;
    return int(std::clamp<std::int64_t>(x, -m_cell.cx, m_dc.size().cx + std::int64_t(m_cell.cx)));
}

void TextAreaPainter::paint(const CodeEditModel &model, BlockCommentStates &states,
                            const ClassColors &colors, gdi::Size control)
{
    m_dc.FillRect({0, 0, control.cx, control.cy}, gdi::Brush::solid(kEditorBackground));
    m_dc.SelectBrush(gdi::Brush::solid(kGutterColor));
    m_dc.Rectangle(0, 0, kGutterWidth, control.cy);
    paintErrorMark(model);

    m_dc.IntersectClipRect({kTextLeft, 0, control.cx, control.cy});
    const int rows = (m_dc.size().cy + m_cell.cy - 1) / m_cell.cy;
    for (int row = 0; row < rows; ++row) {
        const int line = model.firstVisibleLine() + row;
        if (line >= model.lines().Count()) break;
        paintRow(model, states, colors, line, row * m_cell.cy);
    }
    invertSelection(model, control.cx, rows);
}

void TextAreaPainter::paintErrorMark(const CodeEditModel &model)
{
    const int line = model.markedLine();
    if (line < 0 || line >= model.lines().Count()) return;
    const std::int64_t top = (std::int64_t(line) - model.firstVisibleLine()) * m_cell.cy;
    if (top < -m_cell.cy || top > m_dc.size().cy) return;
    const int t = int(top), cy = m_cell.cy;
    m_dc.SelectPen({gdi::PenStyle::Solid, 1, kErrorMarkColor});
    m_dc.SelectBrush(gdi::Brush::solid(kErrorMarkColor));
    m_dc.Ellipse(6, t, 10, t + cy - 5);
    m_dc.Ellipse(6, t + cy - 4, 10, t + cy);
}

void TextAreaPainter::paintRow(const CodeEditModel &model, BlockCommentStates &states,
                               const ClassColors &colors, int line, int y)
{
    const std::string &text = model.lines().text(line);
    std::vector<TextRun> runs;
    tokenizeLine(text, states.startsInComment(line), states.syntax(), &runs);
    // Only the columns in view (and one partly visible) are drawn.
    const std::int64_t firstColumn = model.firstVisibleColumn();
    const std::int64_t endColumn = firstColumn + (m_dc.size().cx - kTextLeft) / m_cell.cx + 2;
    std::string piece;
    for (const TextRun &run : runs) {
        std::int64_t from = std::max<std::int64_t>(run.column, firstColumn);
        const std::int64_t to = std::min<std::int64_t>(std::int64_t(run.column) + run.length, endColumn);
        if (from >= to) continue;
        m_dc.SetTextColor(colors[size_t(run.colorClass)]);
        for (; from < to; from += m_chunk) {
            piece.assign(text, size_t(from), size_t(std::min<std::int64_t>(m_chunk, to - from)));
            // Control characters take one cell, as every other character.
            std::replace_if(piece.begin(), piece.end(), [](char c) { return (unsigned char)c < 32; }, ' ');
            m_dc.TextOut(xOf(model, int(from)), y, piece);
        }
    }
}

void TextAreaPainter::invertSelection(const CodeEditModel &model, int width, int rows)
{
    if (!model.hasSelection()) return;
    const SelectionCoords s = model.getselectedcoord();
    const int first = std::max(s.startLine, model.firstVisibleLine());
    const int last = int(std::min<std::int64_t>(s.endLine, std::int64_t(model.firstVisibleLine()) + rows));
    for (int line = first; line <= last; ++line) {
        const int top = (line - model.firstVisibleLine()) * m_cell.cy;
        int left = kTextLeft, right = width;
        if (line == s.startLine) left = xOf(model, s.startColumn);
        if (line == s.startLine && line == s.endLine)
            right = xOf(model, s.endColumn);
        else if (line == s.startLine)
            right = left + width;
        else if (line == s.endLine)
            left = xOf(model, 0), right = xOf(model, s.endColumn);
        m_dc.InvertRect({left, top, right, top + m_cell.cy});
    }
}
