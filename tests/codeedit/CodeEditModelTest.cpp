/*
 * Checks the code editor's text model without a window. A model gets a view size, a body and a
 * state, runs commands, and is then compared on text, caret, selection and scroll position, since
 * one command can move all of them. Selections are an anchor offset plus a signed length, and
 * offsets count a line break as one although the body spells it with two characters. The later
 * tests cover offset conversion, selected text, searching, the marked line and scroll limits.
 */
#include "codeedit/CodeEditModel.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// A view of 3 visible rows and 10 visible columns in a control 6 rows high.
CodeEditModel makeModel(const char *body, TextPosition caret, int selStart, int selLength,
                        int firstLine = 0, int firstColumn = 0)
{
    // The order matters: set_Body resets caret, selection and scroll position, so setState has to
    // come after it.
    CodeEditModel m;
    m.setViewSize(3, 10, 6);
    m.set_Body(body);
    m.setState(caret, selStart, selLength, firstLine, firstColumn);
    return m;
}

// selStart is the fixed end of the selection and selLength runs from it to the caret, negative
// when the caret stands before it: start 4 with length -3 puts the caret at offset 1. The scroll
// fields default to 0, so rows name them just when the view starts elsewhere.
struct Start {
    const char *body;
    TextPosition caret;
    int selStart, selLength;
    int firstLine = 0, firstColumn = 0;
};

struct Expect {
    const char *body;
    TextPosition caret;
    int selStart, selLength;
    int firstLine, firstColumn;
};

struct Case {
    const char *name;
    Start start;
    std::function<void(CodeEditModel &)> command;
    Expect expect;
};

} // namespace

TEST(CodeEditModel, CommandTable)
{
    auto enter = [](CodeEditModel &m) { m.enter(false); };
    auto backspace = [](CodeEditModel &m) { m.backspace(); };
    auto type = [](char c) { return [c](CodeEditModel &m) { m.typeChar(c); }; };
    // The lambda keeps the pointer and not the characters, so t must outlive the row; the string
    // literals below do.
    auto paste = [](const char *t) { return [t](CodeEditModel &m) { m.paste(t); }; };

    const Case cases[] = {
        {"enter keeps the indent of four spaces", {"    ab", {0, 6}, 6, 0}, enter,
         {"    ab\r\n    ", {1, 4}, 11, 0, 0, 0}},
        {"enter on a line of only spaces does not indent", {"   ", {0, 3}, 3, 0, 0, 2}, enter,
         {"   \r\n", {1, 0}, 4, 0, 0, 0}},
        {"enter splits the line and indents the rest", {"  ab cd", {0, 5}, 5, 0}, enter,
         {"  ab \r\n  cd", {1, 2}, 8, 0, 0, 0}},
        {"enter lowers the first column to the indent", {"      x", {0, 7}, 7, 0, 0, 9}, enter,
         {"      x\r\n      ", {1, 6}, 14, 0, 0, 6}},
        {"enter counts only spaces as indent", {"\t x", {0, 3}, 3, 0}, enter,
         {"\t x\r\n", {1, 0}, 4, 0, 0, 0}},
        {"enter keeps a selection's text and collapses it", {"abc", {0, 3}, 0, 3}, enter,
         {"abc\r\n", {1, 0}, 4, 0, 0, 0}},
        {"shift+enter still collapses", {"abc", {0, 3}, 3, 0}, [](CodeEditModel &m) { m.enter(true); },
         {"abc\r\n", {1, 0}, 4, 0, 0, 0}},
        {"enter below the view scrolls one line", {"a\r\nb\r\nc\r\nd", {3, 1}, 7, 0}, enter,
         {"a\r\nb\r\nc\r\nd\r\n", {4, 0}, 8, 0, 1, 0}},

        {"backspace at the start of the text does nothing", {"ab\r\ncd", {0, 0}, 0, 0}, backspace,
         {"ab\r\ncd", {0, 0}, 0, 0, 0, 0}},
        {"backspace at column 0 joins with the previous line", {"abc\r\ndef", {1, 0}, 4, 0}, backspace,
         {"abcdef", {0, 3}, 3, 0, 0, 0}},
        {"backspace joining a long line scrolls to its end", {"0123456789AB\r\nx", {1, 0}, 13, 0}, backspace,
         {"0123456789ABx", {0, 12}, 12, 0, 0, 2}},
        {"backspace deletes the character before the caret", {"abc", {0, 2}, 2, 0, 0, 2}, backspace,
         {"ac", {0, 1}, 1, 0, 0, 1}},
        {"backspace deletes a selection across lines", {"abc\r\ndef\r\nghi", {2, 1}, 1, 8}, backspace,
         {"ahi", {0, 1}, 1, 0, 0, 0}},
        {"backspace deletes a backward selection on one line", {"abcdef", {0, 1}, 4, -3}, backspace,
         {"aef", {0, 1}, 1, 0, 0, 0}},
        {"backspace deletes a selection that ends at a line break", {"abcde\r\nxy", {0, 4}, 6, -2}, backspace,
         {"abcdxy", {0, 4}, 4, 0, 0, 0}},

        {"shift+home extends from the anchor", {"  abc", {0, 4}, 4, 0, 0, 3},
         [](CodeEditModel &m) { m.home(true); }, {"  abc", {0, 0}, 4, -4, 0, 0}},
        {"end scrolls a long line", {"0123456789ABCD", {0, 0}, 0, 0},
         [](CodeEditModel &m) { m.end(false); }, {"0123456789ABCD", {0, 14}, 14, 0, 0, 4}},
        {"shift+end selects to the end", {"abc", {0, 1}, 1, 0}, [](CodeEditModel &m) { m.end(true); },
         {"abc", {0, 3}, 1, 2, 0, 0}},

        {"right at the end of a line stays", {"ab\r\ncd", {0, 2}, 2, 0},
         [](CodeEditModel &m) { m.moveRight(false); }, {"ab\r\ncd", {0, 2}, 2, 0, 0, 0}},
        {"right past the view scrolls one column", {"0123456789ABC", {0, 10}, 10, 0},
         [](CodeEditModel &m) { m.moveRight(false); }, {"0123456789ABC", {0, 11}, 11, 0, 0, 1}},
        {"left at column 0 stays", {"ab", {0, 0}, 0, 0}, [](CodeEditModel &m) { m.moveLeft(false); },
         {"ab", {0, 0}, 0, 0, 0, 0}},
        {"down onto a shorter line cuts the column", {"abcdef\r\nxy", {0, 5}, 5, 0},
         [](CodeEditModel &m) { m.moveDown(false); }, {"abcdef\r\nxy", {1, 2}, 9, 0, 0, 0}},
        {"down at the last line stays", {"ab\r\ncd", {1, 1}, 4, 0},
         [](CodeEditModel &m) { m.moveDown(false); }, {"ab\r\ncd", {1, 1}, 4, 0, 0, 0}},
        {"shift+down extends the selection", {"abc\r\ndef", {0, 1}, 1, 0},
         [](CodeEditModel &m) { m.moveDown(true); }, {"abc\r\ndef", {1, 1}, 1, 4, 0, 0}},
        {"up above the view scrolls one line", {"a\r\nb\r\nc", {1, 0}, 2, 0, 1},
         [](CodeEditModel &m) { m.moveUp(false); }, {"a\r\nb\r\nc", {0, 0}, 0, 0, 0, 0}},
        {"a caret far outside the view brings the view to it", {"a\r\nb\r\nc\r\nd\r\ne\r\nf", {5, 0}, 10, 0},
         [](CodeEditModel &m) { m.moveUp(false); }, {"a\r\nb\r\nc\r\nd\r\ne\r\nf", {4, 0}, 8, 0, 4, 0}},

        {"typing inserts and moves right", {"ab", {0, 1}, 1, 0}, type('X'), {"aXb", {0, 2}, 2, 0, 0, 0}},
        {"typing replaces the selection", {"abcd", {0, 3}, 1, 2}, type('X'), {"aXd", {0, 2}, 2, 0, 0, 0}},
        {"a Cyrillic letter is inserted", {"", {0, 0}, 0, 0}, type('\xC0'), {"\xC0", {0, 1}, 1, 0, 0, 0}},
        {"a tab is ignored", {"ab", {0, 1}, 1, 0}, type('\t'), {"ab", {0, 1}, 1, 0, 0, 0}},
        {"character 127 is ignored", {"ab", {0, 1}, 0, 2}, type('\x7f'), {"ab", {0, 1}, 0, 2, 0, 0}},

        {"paste of two segments into a line's middle", {"abcd", {0, 2}, 2, 0}, paste("XY\r\nZ"),
         {"abXY\r\nZcd", {0, 2}, 2, 0, 0, 0}},
        {"paste of three segments", {"ab", {0, 1}, 1, 0}, paste("1\r\n2\r\n3"),
         {"a1\r\n2\r\n3b", {0, 1}, 1, 0, 0, 0}},
        {"paste splits bare line feeds", {"ab", {0, 1}, 1, 0}, paste("1\n2\r\n3\n"),
         {"a1\r\n2\r\n3\r\nb", {0, 1}, 1, 0, 0, 0}},
        {"paste replaces the selection", {"abcd", {0, 3}, 1, 2}, paste("Q"), {"aQd", {0, 1}, 1, 0, 0, 0}},
        {"paste of nothing changes nothing", {"abcd", {0, 3}, 1, 2}, paste(""), {"abcd", {0, 3}, 1, 2, 0, 0}},
        {"cut removes the selection", {"abc\r\ndef", {1, 1}, 2, 3}, [](CodeEditModel &m) { m.cut(); },
         {"abef", {0, 2}, 2, 0, 0, 0}},

        {"a click goes to the cell, clamped to the line", {"a\r\nbc\r\nd", {0, 0}, 0, 0, 1},
         [](CodeEditModel &m) { m.placeCaretAtCell(0, 50, false); }, {"a\r\nbc\r\nd", {1, 2}, 4, 0, 1, 0}},
        {"a click left of the text goes to column 0", {"abc", {0, 2}, 2, 0},
         [](CodeEditModel &m) { m.placeCaretAtCell(0, -1, false); }, {"abc", {0, 0}, 0, 0, 0, 0}},
        {"a click below the text goes to the last line", {"ab\r\ncd", {0, 0}, 0, 0},
         [](CodeEditModel &m) { m.placeCaretAtCell(9, 1, false); }, {"ab\r\ncd", {1, 1}, 4, 0, 0, 0}},
        {"a drag extends from the anchor", {"abc\r\ndef", {0, 1}, 1, 0},
         [](CodeEditModel &m) { m.placeCaretAtCell(1, 2, true); }, {"abc\r\ndef", {1, 2}, 1, 5, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CodeEditModel m = makeModel(c.start.body, c.start.caret, c.start.selStart, c.start.selLength,
                                    c.start.firstLine, c.start.firstColumn);
        c.command(m);
        EXPECT_EQ(m.get_Body(), c.expect.body);
        EXPECT_EQ(m.caret(), c.expect.caret);
        EXPECT_EQ(m.selectionStart(), c.expect.selStart);
        EXPECT_EQ(m.selectionLength(), c.expect.selLength);
        EXPECT_EQ(m.firstVisibleLine(), c.expect.firstLine);
        EXPECT_EQ(m.firstVisibleColumn(), c.expect.firstColumn);
        // The model keeps at least one line, also after a command that empties the text.
        EXPECT_GE(m.lines().Count(), 1);
    }
}

TEST(ScriptLines, OffsetsCountEachLineBreakAsOne)
{
    CodeEditModel m;
    m.set_Body("abcde\r\nxy");
    const TScriptLines &lines = m.lines();
    EXPECT_EQ(lines.OffsetOf(1, 0), 6);
    EXPECT_EQ(lines.OffsetOf(1, 2), 8);
    EXPECT_EQ(lines.PositionOf(5), (TextPosition{0, 5}));
    EXPECT_EQ(lines.PositionOf(6), (TextPosition{1, 0}));
    // Past the text: the line after the last, with what is left of the offset.
    EXPECT_EQ(lines.PositionOf(12), (TextPosition{2, 3}));
    EXPECT_EQ(lines.Line(2), nullptr);
    EXPECT_EQ(lines.MaxLength(), 5);
}

TEST(CodeEditModel, SelectedTextOfABackwardSelectionOverALineBreak)
{
    CodeEditModel m = makeModel("abcde\r\nxy", {0, 4}, 6, -2);
    const SelectionCoords s = m.getselectedcoord();
    EXPECT_EQ((std::vector<int>{s.startColumn, s.startLine, s.endLine, s.endColumn}),
              (std::vector<int>{4, 0, 1, 0}));
    // The selected length is 2, but the text has three characters, as the break is written out as
    // CR LF.
    EXPECT_EQ(m.get_SelectedText(), "e\r\n");
    EXPECT_EQ(m.copy(), "e\r\n");

    CodeEditModel three = makeModel("abc\r\ndef\r\nghi", {2, 1}, 1, 8);
    EXPECT_EQ(three.get_SelectedText(), "bc\r\ndef\r\ng");
    EXPECT_EQ(makeModel("abc", {0, 1}, 1, 0).copy(), "");
}

TEST(CodeEditModel, SelectionPastTheTextIsCutToItsEnd)
{
    // A stale selection (the text changed under it) never reads past the last line.
    CodeEditModel m = makeModel("ab\r\ncd", {0, 0}, 2, 40);
    // The selection claims offsets 2 to 42 while the text ends at 5, so what remains is the break
    // and "cd".
    EXPECT_EQ(m.get_SelectedText(), "\r\ncd");
    m.backspace();
    EXPECT_EQ(m.get_Body(), "ab");
}

TEST(CodeEditModel, BodyTitleAndCodeComplete)
{
    // Caret, selection and scroll position all start away from zero, and a line is marked below,
    // so the reset by set_Body can be seen.
    CodeEditModel m = makeModel("x\r\ny", {1, 1}, 0, 3, 1, 1);
    m.set_MarkLine(2);
    m.set_Body("");
    EXPECT_EQ(m.lines().Count(), 1);
    EXPECT_EQ(m.caret(), (TextPosition{0, 0}));
    EXPECT_EQ(m.selectionLength(), 0);
    EXPECT_EQ(m.markedLine(), -1);
    EXPECT_EQ(m.firstVisibleLine(), 0);
    EXPECT_EQ(m.firstVisibleColumn(), 0);

    // set_Body breaks lines at CR LF alone: a bare CR or LF stays inside its line, unlike in a
    // paste, which splits at a bare LF. The final break opens an empty second line, which lets
    // get_Body return the text unchanged.
    m.set_Body("a\rb\nc\r\n");
    ASSERT_EQ(m.lines().Count(), 2);
    EXPECT_EQ(m.lines().text(0), "a\rb\nc");
    EXPECT_EQ(m.lines().text(1), "");
    EXPECT_EQ(m.get_Body(), "a\rb\nc\r\n");

    m.set_Title("function f()");
    m.set_SubTitle("}");
    m.set_Body("  return 1;");
    EXPECT_EQ(m.get_CodeComplete(), "function f()\r\n  return 1;\r\n}");
}

TEST(CodeEditModel, FindSearchesForwardFromTheCaret)
{
    CodeEditModel m = makeModel("alpha beta\r\nx\r\ny\r\nz\r\nbeta", {0, 3}, 3, 0);
    // The search starts at offset 3; the match covers 6 to 10, with the anchor at its start and
    // the caret at its end. It is already in view, so nothing scrolls.
    ASSERT_TRUE(m.FindTextA("beta"));
    EXPECT_EQ(m.caret(), (TextPosition{0, 10}));
    EXPECT_EQ(m.selectionStart(), 6);
    EXPECT_EQ(m.selectionLength(), 4);
    EXPECT_EQ(m.get_SelectedText(), "beta");
    EXPECT_EQ(m.firstVisibleLine(), 0);

    // The next find starts after the previous match and scrolls to a match below the view.
    ASSERT_TRUE(m.FindTextA("beta"));
    EXPECT_EQ(m.caret(), (TextPosition{4, 4}));
    EXPECT_EQ(m.firstVisibleLine(), 4);

    // No wrap: the only occurrence lies before the caret.
    EXPECT_FALSE(m.FindTextA("alpha"));
    EXPECT_EQ(m.caret(), (TextPosition{4, 4}));
    EXPECT_EQ(m.get_SelectedText(), "beta");
    // Case-sensitive, and an empty text finds nothing (it would match at the caret for ever).
    m.setState({0, 0}, 0, 0, 0, 0);
    EXPECT_FALSE(m.FindTextA("BETA"));
    EXPECT_FALSE(m.FindTextA(""));
    EXPECT_EQ(m.selectionLength(), 0);
}

// MarkLine takes numbers from 1 and stores the index from 0. Number 10 becomes index 9 and the
// view starts two lines above it, at 7; for number 1 that would be -2, so the view stays at 0.
TEST(CodeEditModel, MarkedLineIsCentredAndClamped)
{
    std::string body = "0";
    for (int i = 1; i < 20; ++i) body += "\r\n" + std::to_string(i);
    struct Row { int n; int marked; int firstLine; };
    const Row rows[] = {{10, 9, 7}, {1, 0, 0}, {-1, -2, 0}, {30, 29, 19}, {23, 22, 20}};
    for (const Row &r : rows) {
        CodeEditModel m = makeModel(body.c_str(), {0, 0}, 0, 0, 5, 4);
        m.set_MarkLine(r.n);
        EXPECT_EQ(m.markedLine(), r.marked) << r.n;
        EXPECT_EQ(m.firstVisibleLine(), r.firstLine) << r.n;
        EXPECT_EQ(m.firstVisibleColumn(), 0) << r.n;
    }
    CodeEditModel m = makeModel(body.c_str(), {0, 0}, 0, 0);
    // The smallest int has no int below it, so turning the number into an index is an overflow
    // edge here; the view must still end at 0.
    m.set_MarkLine(std::numeric_limits<int>::min());
    EXPECT_EQ(m.firstVisibleLine(), 0);
}

TEST(CodeEditModel, ScrollPositionIsClampedToTheText)
{
    // Five lines in 3 rows leave 2 as the last scroll line, and 16 characters in 10 columns leave
    // 6.
    CodeEditModel m = makeModel("a\r\nb\r\nc\r\nd\r\n0123456789ABCDEF", {0, 0}, 0, 0, 0, 0);
    m.scrollToLine(9);
    EXPECT_EQ(m.firstVisibleLine(), 2);
    m.scrollToLine(-3);
    EXPECT_EQ(m.firstVisibleLine(), 0);

    // setState puts the view far outside; clampScrollPosition then pulls it back and reports
    // position and limit for both directions.
    m.setState({0, 0}, 0, 0, 40, 40);
    const ScrollRanges r = m.clampScrollPosition();
    EXPECT_EQ(r.verticalMax, 2);
    EXPECT_EQ(r.verticalPosition, 2);
    EXPECT_EQ(r.horizontalMax, 6);
    EXPECT_EQ(r.horizontalPosition, 6);

    // A text shorter than the view gives empty ranges.
    CodeEditModel small = makeModel("ab", {0, 0}, 0, 0, 3, 3);
    // 1 - 3 rows and 2 - 10 columns are negative, so both limits are held at 0.
    const ScrollRanges s = small.clampScrollPosition();
    EXPECT_EQ((std::vector<int>{s.verticalMax, s.verticalPosition, s.horizontalMax, s.horizontalPosition}),
              (std::vector<int>{0, 0, 0, 0}));
}
