/*
 * Paints small documents into a recording device context and compares the text calls, with their
 * positions and colours, to values worked out by hand. A scene owns the model, the comment states
 * that follow its lines and the recording; painting scrolls the model, drops old calls and reads
 * the new texts back.
 */
#include "codeedit/TextAreaPainter.h"

#include "platform/gdi/RecordingDc.h"

#include <gtest/gtest.h>

namespace {

ClassColors defaultColors()
{
    ClassColors colors{};
    for (int i = 0; i < kColorClassCount; ++i) colors[size_t(i)] = defaultClassColor(i);
    return colors;
}

struct Drawn {
    std::string text;
    int x, y;
    COLORREF color;
    bool operator==(const Drawn &) const = default;
};

std::ostream &operator<<(std::ostream &os, const Drawn &d)
{
    // The base goes back to decimal, or the coordinates of the next item would print in hex.
    return os << "{" << d.text << " @" << d.x << "," << d.y << " 0x" << std::hex << d.color << std::dec << "}";
}

// The texts drawn, with their positions and colours, read back from the recording.
std::vector<Drawn> drawnTexts(const gdi::RecordingDc &dc)
{
    std::vector<Drawn> out;
    for (const gdi::DcCall &call : dc.calls()) {
        if (call.name != "TextOut") continue;
        // The text follows the second comma, with one extra character at each end. For var at 20,0
        // the commas are at 2 and 4, so it starts at 6 and is 10 - 4 - 3 = 3 long.
        const size_t c1 = call.args.find(','), c2 = call.args.find(',', c1 + 1);
        out.push_back({call.args.substr(c2 + 2, call.args.size() - c2 - 3), std::stoi(call.args.substr(0, c1)),
                       std::stoi(call.args.substr(c1 + 1, c2 - c1 - 1)), call.state.textColor});
    }
    return out;
}

struct Scene {
    CodeEditModel model;
    // Built from the model's lines, so the model must stay declared before it.
    BlockCommentStates states{model.lines()};
    gdi::RecordingDc dc{gdi::Size{300, 120}};

    std::vector<Drawn> paint(int firstLine = 0, int firstColumn = 0)
    {
        TextAreaPainter painter(dc, 12);
        model.setState(model.caret(), 0, 0, firstLine, firstColumn);
        dc.clear();
        painter.paint(model, states, defaultColors(), {316, 200});
        return drawnTexts(dc);
    }
};

} // namespace

TEST(TextAreaPainter, RunsAreDrawnAtTheirColumnsInTheirClassColours)
{
    Scene s;
    s.states.setSyntax(Syntax::forLanguage(kLanguageJScript));
    // Text starts at x 20 and a column is 7 wide: the quoted s in column 8 belongs at 20 + 56 =
    // 76. After the tab, if keeps the text colour.
    s.model.set_Body("var x = \"s\"; // c\r\n\tif");
    // The recording font's cell: 6 pixels plus the extra pixel, 12 high.
    const std::vector<Drawn> expected = {
        {"var", 20, 0, 0x5F5FFF}, {" ", 41, 0, 0}, {"x", 48, 0, 0}, {" = ", 55, 0, 0},
        {"\"s\"", 76, 0, 0xFF5F5F}, {"; ", 97, 0, 0}, {"// c", 111, 0, 0xAFAFAF},
        // A tab takes one cell like any other character.
        {" if", 20, 12, 0},
    };
    EXPECT_EQ(s.paint(), expected);
}

TEST(TextAreaPainter, CommentOpenedAboveTheViewColoursTheRowsInView)
{
    Scene s;
    s.model.set_Body("/*\r\na\r\nfor */ 7\r\nb");
    EXPECT_EQ(s.paint(2), (std::vector<Drawn>{{"for */", 20, 0, 0xAFAFAF}, {" ", 62, 0, 0}, {"7", 69, 0, 0x7F0000},
                                               {"b", 20, 12, 0}}));
    // Scrolled right: only the columns in view are drawn, each still at its own column.
    EXPECT_EQ(s.paint(2, 5), (std::vector<Drawn>{{"/", 20, 0, 0xAFAFAF}, {" ", 27, 0, 0}, {"7", 34, 0, 0x7F0000}}));
}

TEST(TextAreaPainter, AnUntabledLanguageDrawsEachLineWholeInTheTextColour)
{
    Scene s;
    s.states.setSyntax(Syntax::forLanguage(7));
    s.model.set_Body("\"a\" // 12");
    EXPECT_EQ(s.paint(), (std::vector<Drawn>{{"\"a\" // 12", 20, 0, 0}}));
}

TEST(TextAreaPainter, GutterFrameMarkAndClip)
{
    Scene s;
    s.model.set_Body("a\r\nb\r\nc");
    s.model.setViewSize(10, 30, 16);
    s.model.set_MarkLine(2);
    s.paint();
    const std::vector<std::string> calls = s.dc.texts();
    auto has = [&](const std::string &text) {
        return std::find(calls.begin(), calls.end(), text) != calls.end();
    };
    EXPECT_TRUE(has("Rectangle(0,0,15,200)"));
    EXPECT_TRUE(has("Ellipse(6,12,10,19)"));
    EXPECT_TRUE(has("Ellipse(6,20,10,24)"));
    EXPECT_TRUE(has("IntersectClipRect(20,0,316,200)"));
}
