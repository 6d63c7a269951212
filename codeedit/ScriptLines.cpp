/*
 * Keeps the text as a vector of lines and converts between line and column and a single offset
 * that counts one separator per line. Each change made here ends in notify(), after the vector is
 * updated, telling the observer how many lines at an index were replaced by how many.
 */
#include "codeedit/ScriptLines.h"

#include "platform/text/Numeric.h"

#include <algorithm>
#include <cstdint>

namespace {
// Lets text() return a reference even for an index out of range.
const std::string kNoText;
}

const std::string *TScriptLines::Line(int i) const
{
    return i >= 0 && i < Count() ? &m_lines[size_t(i)] : nullptr;
}

const std::string &TScriptLines::text(int i) const
{
    const std::string *line = Line(i);
    return line ? *line : kNoText;
}

// There is always at least one part: empty text gives one empty line, and "a\r\n" gives "a" and an
// empty line. A lone line feed stays inside its line.
std::vector<std::string> splitAtCrLf(std::string_view text)
{
    std::vector<std::string> parts;
    size_t from = 0;
    for (size_t at; (at = text.find("\r\n", from)) != std::string_view::npos; from = at + 2)
        parts.emplace_back(text.substr(from, at - from));
    parts.emplace_back(text.substr(from));
    return parts;
}

void TScriptLines::Insert(int i, std::string text)
{
    InsertRange(i, {std::move(text)});
}

void TScriptLines::InsertRange(int i, std::vector<std::string> lines)
{
    if (lines.empty()) return;
    i = std::clamp(i, 0, Count());
    m_lines.insert(m_lines.begin() + i, std::make_move_iterator(lines.begin()),
                   std::make_move_iterator(lines.end()));
    // Only the strings were moved out; the vector itself still has its size.
    notify(i, 0, int(lines.size()));
}

void TScriptLines::Delete(int i)
{
    DeleteRange(i, 1);
}

void TScriptLines::DeleteRange(int first, int count)
{
    if (first < 0 || count <= 0 || first >= Count()) return;
    count = std::min(count, Count() - first);
    m_lines.erase(m_lines.begin() + first, m_lines.begin() + first + count);
    notify(first, count, 0);
}

void TScriptLines::Clear()
{
    const int removed = Count();
    m_lines.clear();
    notify(0, removed, 0);
}

void TScriptLines::setText(int i, std::string text)
{
    if (i < 0 || i >= Count()) return;
    m_lines[size_t(i)] = std::move(text);
    notify(i, 1, 1);
}

void TScriptLines::assign(std::vector<std::string> lines)
{
    const int removed = Count();
    m_lines = std::move(lines);
    notify(0, removed, Count());
}

int TScriptLines::OffsetOf(int line, int column) const
{
    std::int64_t offset = column;
    const int before = std::clamp(line, 0, Count());
    for (int i = 0; i < before; ++i) offset += std::int64_t(m_lines[size_t(i)].size()) + 1;
    return num::clampToI32(offset);
}

TextPosition TScriptLines::PositionOf(int offset) const
{
    std::int64_t rest = offset;
    int line = 0;
    while (line < Count() && rest > std::int64_t(m_lines[size_t(line)].size())) {
        rest -= std::int64_t(m_lines[size_t(line)].size()) + 1;
        ++line;
    }
    return {line, num::clampToI32(rest)};
}

int TScriptLines::MaxLength() const
{
    size_t longest = 0;
    for (const std::string &line : m_lines) longest = std::max(longest, line.size());
    return num::clampToI32(std::int64_t(longest));
}

void TScriptLines::notify(int first, int removed, int inserted)
{
    if (m_observer) m_observer->linesReplaced(first, removed, inserted);
}
