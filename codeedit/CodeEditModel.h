// The code editor's text model without any widget: lines, caret, anchored selection,
// scroll position and the editing commands. The widget feeds it the view's measures
// (visible rows and columns) and turns keys, mouse and clipboard into these calls.
#pragma once

#include "codeedit/ScriptLines.h"

#include <string>
#include <string_view>

// The ordered ends of the selection, as getselectedcoord gives them.
struct SelectionCoords {
    int startColumn = 0;
    int startLine = 0;
    int endLine = 0;
    int endColumn = 0;
};

// The scroll bars' state after the scroll position was clamped to the text.
struct ScrollRanges {
    int verticalMax = 0;
    int verticalPosition = 0;
    int horizontalMax = 0;
    int horizontalPosition = 0;
};

class CodeEditModel {
public:
    CodeEditModel();

    const TScriptLines &lines() const { return m_lines; }
    TScriptLines &lines() { return m_lines; }

    // View measures, in cells. `rows` is the control's whole height in rows (used to
    // centre a marked line); the visible counts exclude the panels and the scroll bar.
    void setViewSize(int visibleRows, int visibleColumns, int rows);
    int visibleRows() const { return m_visibleRows; }
    int visibleColumns() const { return m_visibleColumns; }

    TextPosition caret() const { return m_caret; }
    int firstVisibleLine() const { return m_firstLine; }
    int firstVisibleColumn() const { return m_firstColumn; }
    int selectionStart() const { return m_selStart; }
    int selectionLength() const { return m_selLength; }
    bool hasSelection() const { return m_selLength != 0; }
    int markedLine() const { return m_markedLine; }

    // Places caret, selection and scroll position directly (tests and state restore).
    void setState(TextPosition caret, int selStart, int selLength, int firstLine, int firstColumn);

    void set_Body(std::string_view text);
    std::string get_Body() const;
    void set_Title(std::string text) { m_title = std::move(text); }
    void set_SubTitle(std::string text) { m_subTitle = std::move(text); }
    const std::string &title() const { return m_title; }
    const std::string &subTitle() const { return m_subTitle; }
    std::string get_CodeComplete() const;
    SelectionCoords getselectedcoord() const;
    std::string get_SelectedText() const;
    void set_MarkLine(int n);
    bool FindTextA(std::string_view text);

    // Key commands.
    void enter(bool shift);
    void backspace();
    void home(bool shift);
    void end(bool shift);
    void moveRight(bool shift);
    void moveLeft(bool shift);
    void moveDown(bool shift);
    void moveUp(bool shift);
    // Inserts one character; codes below 32 and 127 are ignored. False when ignored.
    bool typeChar(char c);
    // The selected text to put on the clipboard, or "" when nothing is selected.
    std::string copy() const { return hasSelection() ? get_SelectedText() : std::string(); }
    std::string cut();
    void paste(std::string_view clipboardText);
    void keepCaretInView();

    // Mouse: the caret goes to the cell (row, column) counted from the text area's
    // top-left; `extend` keeps the anchor (a drag), otherwise the selection collapses.
    void placeCaretAtCell(int row, int column, bool extend);

    // Scroll bar changes, and the clamp that painting applies before it sets the bars.
    void scrollToLine(int position);
    void scrollToColumn(int position);
    ScrollRanges clampScrollPosition();

private:
    int caretOffset() const { return m_lines.OffsetOf(m_caret.line, m_caret.column); }
    TextPosition clampToText(TextPosition p) const;
    void collapseAtCaret();
    void extendToCaret() { m_selLength = caretOffset() - m_selStart; }
    void finishMove(bool shift);
    void deleteSelection();

    TScriptLines m_lines;
    std::string m_title;
    std::string m_subTitle;
    TextPosition m_caret;
    int m_firstLine = 0;
    int m_firstColumn = 0;
    int m_selStart = 0;
    int m_selLength = 0;
    int m_markedLine = -1;
    int m_visibleRows = 1;
    int m_visibleColumns = 1;
    int m_rows = 1;
};
