#include "codeedit/CodeEditModel.h"

#include "platform/text/Numeric.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr std::string_view kCrLf = "\r\n";

// Clipboard text from other programs may break lines with a bare LF: make every break CR LF.
std::string normaliseLineBreaks(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
        out += text[i];
    }
    return out;
}

int leadingSpaces(const std::string &text)
{
    const size_t n = text.find_first_not_of(' ');
    return int(n == std::string::npos ? text.size() : n);
}

int length(const std::string &text)
{
    return num::clampToI32(std::int64_t(text.size()));
}

} // namespace

CodeEditModel::CodeEditModel()
{
    m_lines.Insert(0);
}

void CodeEditModel::setViewSize(int visibleRows, int visibleColumns, int rows)
{
    m_visibleRows = visibleRows;
    m_visibleColumns = visibleColumns;
    m_rows = rows;
}

void CodeEditModel::setState(TextPosition caret, int selStart, int selLength, int firstLine,
                             int firstColumn)
{
    m_caret = clampToText(caret);
    m_selStart = selStart;
    m_selLength = selLength;
    m_firstLine = firstLine;
    m_firstColumn = firstColumn;
}

TextPosition CodeEditModel::clampToText(TextPosition p) const
{
    if (p.line >= m_lines.Count()) return {m_lines.Count() - 1, length(m_lines.text(m_lines.Count() - 1))};
    p.line = std::max(p.line, 0);
    p.column = std::clamp(p.column, 0, length(m_lines.text(p.line)));
    return p;
}

void CodeEditModel::collapseAtCaret()
{
    m_selStart = caretOffset();
    m_selLength = 0;
}

void CodeEditModel::set_Body(std::string_view text)
{
    m_selStart = 0;
    m_selLength = 0;
    m_markedLine = -1;
    m_lines.assign(splitAtCrLf(text));
    m_caret = {};
    m_firstLine = 0;
    m_firstColumn = 0;
}

std::string CodeEditModel::get_Body() const
{
    std::string body;
    for (int i = 0; i < m_lines.Count(); ++i) {
        if (i > 0) body += kCrLf;
        body += m_lines.text(i);
    }
    return body;
}

std::string CodeEditModel::get_CodeComplete() const
{
    return m_title + std::string(kCrLf) + get_Body() + std::string(kCrLf) + m_subTitle;
}

SelectionCoords CodeEditModel::getselectedcoord() const
{
    const std::int64_t moving = std::int64_t(m_selStart) + m_selLength;
    const TextPosition a = clampToText(m_lines.PositionOf(num::clampToI32(std::min<std::int64_t>(m_selStart, moving))));
    const TextPosition b = clampToText(m_lines.PositionOf(num::clampToI32(std::max<std::int64_t>(m_selStart, moving))));
    return {a.column, a.line, b.line, b.column};
}

std::string CodeEditModel::get_SelectedText() const
{
    const SelectionCoords s = getselectedcoord();
    if (s.startLine == s.endLine)
        return m_lines.text(s.startLine).substr(size_t(s.startColumn), size_t(s.endColumn - s.startColumn));
    std::string text = m_lines.text(s.startLine).substr(size_t(s.startColumn));
    for (int i = s.startLine + 1; i < s.endLine; ++i) {
        text += kCrLf;
        text += m_lines.text(i);
    }
    text += kCrLf;
    text += m_lines.text(s.endLine).substr(0, size_t(s.endColumn));
    return text;
}

void CodeEditModel::set_MarkLine(int n)
{
    m_markedLine = num::clampToI32(std::int64_t(n) - 1);
    m_firstColumn = 0;
    std::int64_t first = std::int64_t(n) - m_rows / 2;
    if (first > m_lines.Count()) first = m_lines.Count() - 1;
    m_firstLine = int(std::max<std::int64_t>(first, 0));
}

bool CodeEditModel::FindTextA(std::string_view text)
{
    if (text.empty()) return false;
    for (int line = m_caret.line; line < m_lines.Count(); ++line) {
        const size_t from = line == m_caret.line ? size_t(m_caret.column) : 0;
        const size_t at = m_lines.text(line).find(text, from);
        if (at == std::string::npos) continue;
        m_selStart = m_lines.OffsetOf(line, int(at));
        m_selLength = num::clampToI32(std::int64_t(text.size()));
        m_caret = {line, int(at + text.size())};
        keepCaretInView();
        return true;
    }
    return false;
}

void CodeEditModel::keepCaretInView()
{
    if (m_caret.line < m_firstLine || std::int64_t(m_caret.line) > std::int64_t(m_firstLine) + m_visibleRows)
        m_firstLine = m_caret.line;
}

void CodeEditModel::finishMove(bool shift)
{
    if (shift)
        extendToCaret();
    else
        collapseAtCaret();
    keepCaretInView();
}

void CodeEditModel::moveRight(bool shift)
{
    m_caret.column = std::min(m_caret.column + 1, length(m_lines.text(m_caret.line)));
    if (std::int64_t(m_caret.column) > std::int64_t(m_firstColumn) + m_visibleColumns) ++m_firstColumn;
    finishMove(shift);
}

void CodeEditModel::moveLeft(bool shift)
{
    m_caret.column = std::max(m_caret.column - 1, 0);
    if (m_caret.column < m_firstColumn) --m_firstColumn;
    finishMove(shift);
}

void CodeEditModel::moveDown(bool shift)
{
    m_caret.line = std::min(m_caret.line + 1, m_lines.Count() - 1);
    m_caret.column = std::min(m_caret.column, length(m_lines.text(m_caret.line)));
    if (std::int64_t(m_caret.line) > std::int64_t(m_firstLine) + m_visibleRows) ++m_firstLine;
    finishMove(shift);
}

void CodeEditModel::moveUp(bool shift)
{
    m_caret.line = std::max(m_caret.line - 1, 0);
    m_caret.column = std::min(m_caret.column, length(m_lines.text(m_caret.line)));
    if (m_caret.line < m_firstLine) --m_firstLine;
    finishMove(shift);
}

void CodeEditModel::home(bool shift)
{
    m_firstColumn = 0;
    m_caret.column = 0;
    finishMove(shift);
}

void CodeEditModel::end(bool shift)
{
    const int len = length(m_lines.text(m_caret.line));
    m_caret.column = len;
    if (m_visibleColumns < len) m_firstColumn = len - m_visibleColumns;
    finishMove(shift);
}

void CodeEditModel::enter(bool shift)
{
    const std::string &line = m_lines.text(m_caret.line);
    const size_t column = std::min(size_t(m_caret.column), line.size());
    std::string kept = line.substr(0, column);
    std::string rest = line.substr(column);
    const int indent = leadingSpaces(kept);
    if (indent == length(kept)) {
        m_caret.column = 0;
        m_firstColumn = 0;
    } else {
        rest.insert(0, size_t(indent), ' ');
        m_caret.column = indent;
        m_firstColumn = std::min(m_firstColumn, indent);
    }
    m_lines.setText(m_caret.line, std::move(kept));
    m_lines.Insert(m_caret.line + 1, std::move(rest));
    moveDown(shift);
    collapseAtCaret();
}

void CodeEditModel::deleteSelection()
{
    const SelectionCoords s = getselectedcoord();
    const std::string &first = m_lines.text(s.startLine);
    const std::string &last = m_lines.text(s.endLine);
    std::string joined = first.substr(0, size_t(s.startColumn)) + last.substr(size_t(s.endColumn));
    m_lines.DeleteRange(s.startLine + 1, s.endLine - s.startLine);
    m_lines.setText(s.startLine, std::move(joined));
    m_caret = {s.startLine, s.startColumn};
    collapseAtCaret();
}

void CodeEditModel::backspace()
{
    if (hasSelection()) {
        deleteSelection();
    } else if (m_caret.column > 0) {
        std::string line = m_lines.text(m_caret.line);
        line.erase(size_t(m_caret.column - 1), 1);
        m_lines.setText(m_caret.line, std::move(line));
        moveLeft(false);
    } else if (m_caret.line > 0) {
        const int previous = m_caret.line - 1;
        const int previousLength = length(m_lines.text(previous));
        m_lines.setText(previous, m_lines.text(previous) + m_lines.text(m_caret.line));
        m_lines.Delete(m_caret.line);
        moveUp(false);
        m_caret.column = previousLength;
        if (previousLength > m_visibleColumns) m_firstColumn = previousLength - m_visibleColumns;
        collapseAtCaret();
    }
}

bool CodeEditModel::typeChar(char c)
{
    const unsigned char code = static_cast<unsigned char>(c);
    if (code < 32 || code == 127) return false;
    if (hasSelection()) deleteSelection();
    std::string line = m_lines.text(m_caret.line);
    line.insert(size_t(m_caret.column), 1, c);
    m_lines.setText(m_caret.line, std::move(line));
    moveRight(false);
    return true;
}

std::string CodeEditModel::cut()
{
    std::string text = copy();
    if (hasSelection()) deleteSelection();
    return text;
}

void CodeEditModel::paste(std::string_view clipboardText)
{
    if (clipboardText.empty()) return;
    if (hasSelection()) deleteSelection();
    std::vector<std::string> segments = splitAtCrLf(normaliseLineBreaks(clipboardText));
    const std::string &line = m_lines.text(m_caret.line);
    const std::string before = line.substr(0, size_t(m_caret.column));
    const std::string after = line.substr(size_t(m_caret.column));
    segments.front().insert(0, before);
    segments.back() += after;
    m_lines.setText(m_caret.line, std::move(segments.front()));
    segments.erase(segments.begin());
    m_lines.InsertRange(m_caret.line + 1, std::move(segments));
}

void CodeEditModel::placeCaretAtCell(int row, int column, bool extend)
{
    const std::int64_t line = std::clamp<std::int64_t>(std::int64_t(row) + m_firstLine, 0, m_lines.Count() - 1);
    m_caret.line = int(line);
    m_caret.column = int(std::clamp<std::int64_t>(std::int64_t(column) + m_firstColumn, 0,
                                                  length(m_lines.text(m_caret.line))));
    if (extend)
        extendToCaret();
    else
        collapseAtCaret();
}

void CodeEditModel::scrollToLine(int position)
{
    m_firstLine = std::max(std::min(position, m_lines.Count() - m_visibleRows), 0);
}

void CodeEditModel::scrollToColumn(int position)
{
    m_firstColumn = position;
}

ScrollRanges CodeEditModel::clampScrollPosition()
{
    const int highestLine = m_lines.Count() - m_visibleRows;
    m_firstLine = std::max(std::min(m_firstLine, highestLine), 0);
    const int highestColumn = m_lines.MaxLength() - m_visibleColumns;
    m_firstColumn = std::max(std::min(m_firstColumn, highestColumn), 0);
    return {std::max(highestLine, 0), m_firstLine, std::max(highestColumn, 0), m_firstColumn};
}
