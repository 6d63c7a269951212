// Remembers, for every line, whether it starts inside a block comment, so that a paint
// needs to tokenize only the rows in view. After an edit the states are recomputed from
// the edited lines on, until they agree with the remembered ones again.
#pragma once

#include "codeedit/ScriptLines.h"
#include "codeedit/Syntax.h"

#include <climits>
#include <vector>

class BlockCommentStates : public LinesObserver {
public:
    // Watches `lines` (which must outlive this object) for changes.
    explicit BlockCommentStates(TScriptLines &lines);
    ~BlockCommentStates() override;
    BlockCommentStates(const BlockCommentStates &) = delete;
    BlockCommentStates &operator=(const BlockCommentStates &) = delete;

    void setSyntax(const Syntax &syntax);
    const Syntax &syntax() const { return m_syntax; }

    // Whether line i (0 <= i < Count) starts inside a block comment.
    bool startsInComment(int line);

    void linesReplaced(int first, int removed, int inserted) override;

private:
    void markDirty(int from, int to);
    void refresh();

    TScriptLines &m_lines;
    Syntax m_syntax;
    std::vector<char> m_startState;
    // Lines [m_dirtyFrom, m_dirtyTo) changed since the last refresh; the state at the
    // start of m_dirtyFrom is still right.
    int m_dirtyFrom = INT_MAX;
    int m_dirtyTo = 0;
};
