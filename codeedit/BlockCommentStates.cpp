#include "codeedit/BlockCommentStates.h"

#include "codeedit/LineTokenizer.h"

#include <algorithm>

BlockCommentStates::BlockCommentStates(TScriptLines &lines)
    : m_lines(lines), m_startState(size_t(lines.Count()), 0)
{
    markDirty(0, lines.Count());
    m_lines.setObserver(this);
}

BlockCommentStates::~BlockCommentStates()
{
    m_lines.setObserver(nullptr);
}

void BlockCommentStates::setSyntax(const Syntax &syntax)
{
    m_syntax = syntax;
    markDirty(0, m_lines.Count());
}

bool BlockCommentStates::startsInComment(int line)
{
    refresh();
    return line >= 0 && line < int(m_startState.size()) && m_startState[size_t(line)];
}

void BlockCommentStates::linesReplaced(int first, int removed, int inserted)
{
    m_startState.erase(m_startState.begin() + first, m_startState.begin() + first + removed);
    m_startState.insert(m_startState.begin() + first, size_t(inserted), 0);
    if (m_dirtyTo > first) m_dirtyTo = std::max(m_dirtyTo - removed, first) + inserted;
    // The line before the change is rescanned too: its end state is the new first line's start.
    markDirty(std::max(first - 1, 0), first + inserted);
}

void BlockCommentStates::markDirty(int from, int to)
{
    m_dirtyFrom = std::min(m_dirtyFrom, from);
    m_dirtyTo = std::max(m_dirtyTo, to);
}

void BlockCommentStates::refresh()
{
    const int count = int(m_startState.size());
    if (m_dirtyFrom >= count) {
        m_dirtyFrom = INT_MAX;
        m_dirtyTo = 0;
        return;
    }
    if (m_dirtyFrom == 0) m_startState[0] = 0;
    bool state = m_startState[size_t(m_dirtyFrom)];
    for (int i = m_dirtyFrom; i + 1 < count; ++i) {
        state = tokenizeLine(m_lines.text(i), state, m_syntax, nullptr);
        if (i + 1 >= m_dirtyTo && bool(m_startState[size_t(i + 1)]) == state) break;
        m_startState[size_t(i + 1)] = state;
    }
    m_dirtyFrom = INT_MAX;
    m_dirtyTo = 0;
}
