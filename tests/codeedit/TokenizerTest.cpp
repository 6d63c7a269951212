/*
 * Checks how a line is cut into coloured runs in each language, and how the open block comment
 * state passes from line to line. Runs are turned into one letter per column, so an expected
 * result reads directly against its source line. The state cache is then driven through model
 * edits and compared with a plain rescan from the top, which takes the tokenizer itself as given.
 */
#include "codeedit/BlockCommentStates.h"
#include "codeedit/CodeEditModel.h"
#include "codeedit/LineTokenizer.h"

#include "platform/text/Cp1251.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// One letter per column: t text, c comment, s string, k keyword, n number.
std::string classMap(std::string_view line, const std::vector<TextRun> &runs)
{
    // Indexed by the colour class number, so the letters must keep the order of classes 0 to 4.
    static const char letters[] = "tcskn";
    std::string map;
    for (const TextRun &r : runs) {
        // A run must start where the last one ended, which catches gaps and overlaps; the size
        // check after the loop catches an uncovered end.
        EXPECT_EQ(r.column, int(map.size())) << "runs must cover the line in order: " << line;
        map.append(size_t(r.length), letters[r.colorClass]);
    }
    EXPECT_EQ(map.size(), line.size()) << line;
    return map;
}

// Tokenizes lines in order, carrying the block-comment state; one class map per line.
std::vector<std::string> tokenize(const std::vector<std::string> &lines, const Syntax &syntax)
{
    std::vector<std::string> maps;
    bool state = false;
    for (const std::string &line : lines) {
        std::vector<TextRun> runs;
        state = tokenizeLine(line, state, syntax, &runs);
        maps.push_back(classMap(line, runs));
    }
    return maps;
}

struct LineCase {
    const char *line;
    const char *classes;
};

void expectLines(int language, std::initializer_list<LineCase> cases)
{
    const Syntax syntax = Syntax::forLanguage(language);
    for (const LineCase &c : cases) {
        std::vector<TextRun> runs;
        // A case starts outside a comment and must also end outside one, so a line that leaves a
        // block comment open cannot be listed here.
        EXPECT_FALSE(tokenizeLine(c.line, false, syntax, &runs)) << c.line;
        EXPECT_EQ(classMap(c.line, runs), c.classes) << c.line;
    }
}

} // namespace

TEST(Tokenizer, JScriptLines)
{
    // A backslash keeps the next quote inside the string, an unclosed string runs to the end of
    // the line, and keywords match by exact case. In 0x1F 1.5 a12 12a only the 1 and the 5 are
    // numbers: the dot parts them, and digits joined to letters stay text.
    expectLines(kLanguageJScript, {
        {"var x = 12;", "kkktttttnnt"},
        {"s = \"a // b\"; // c", "ttttssssssssttcccc"},
        {"\"a\\\"b\" x", "sssssstt"},
        {"\"open", "sssss"},
        {"For for FOR", "ttttkkktttt"},
        {"0x1F 1.5 a12 12a", "tttttntntttttttt"},
        {"a /* b */ c", "ttccccccctt"},
        {"/**/x", "cccct"},
        {"if(a)return;", "kktttkkkkkkt"},
        {"$if #if if2", "ttttttttttt"},
    });
}

TEST(Tokenizer, VBScriptLines)
{
    // Keywords match in any case and a backslash is an ordinary character, so in the second line
    // the string ends at the fourth column, b is text, and the next quote opens a string that runs
    // to the end. The last line holds three Cyrillic letters in code page 1251, one byte and one
    // column each.
    expectLines(kLanguageVBScript, {
        {"Loop LOOP loop", "kkkktkkkktkkkk"},
        {"\"a\\\"b\" x", "sssstsss"},
        {"x = 1 ' rem \"q\"", "ttttntccccccccc"},
        {"s = \"it's\"", "ttttssssss"},
        {"a /* b", "tttttt"},
        {"Dim \xC8\xEC\xFF", "kkktttt"},
    });
}

TEST(Tokenizer, MarkupAndPlainLines)
{
    expectLines(kLanguageMarkup, {
        {"<!-- x --> <b>", "cccccccccctttt"},
        {"<td width=\"12\">", "ttttttttttsssst"},
        {"a 12 // for", "ttnnttttttt"},
    });
    // A language without a table row draws the line whole in the text colour.
    std::vector<TextRun> runs;
    // The comment opener is not recognised either, so the returned state stays false.
    EXPECT_FALSE(tokenizeLine("\"x\" /* y", false, Syntax::forLanguage(-1), &runs));
    EXPECT_EQ(runs, (std::vector<TextRun>{{0, 8, ClassText}}));
}

TEST(Tokenizer, BlockCommentsCarryAcrossLines)
{
    const Syntax js = Syntax::forLanguage(kLanguageJScript);
    EXPECT_EQ(tokenize({"a /* b", "for", "\"x\"", "e */ for", "g"}, js),
              (std::vector<std::string>{"ttcccc", "ccc", "ccc", "cccctkkk", "t"}));
    // The opener's asterisk never begins the closer.
    EXPECT_EQ(tokenize({"/*/ x", "*/"}, js), (std::vector<std::string>{"ccccc", "cc"}));
    // A string does not continue into the next line; a comment opener inside a string is text.
    EXPECT_EQ(tokenize({"\"/* x", "y"}, js), (std::vector<std::string>{"sssss", "t"}));

    const Syntax html = Syntax::forLanguage(kLanguageMarkup);
    EXPECT_EQ(tokenize({"<p><!-- a", "b --> c"}, html), (std::vector<std::string>{"tttcccccc", "ccccctt"}));
}

TEST(Syntax, ColorClassesAndKeywordLists)
{
    // Names are kept in code page 1251 and need converting before the comparison. Numbers outside
    // 0 to 4 give an empty name.
    EXPECT_EQ(cp1251::toUtf8(colorClassName(0)), "Текст");
    EXPECT_EQ(cp1251::toUtf8(colorClassName(3)), "Зарезервированые слова");
    EXPECT_EQ(colorClassName(5), "");
    EXPECT_EQ(colorClassName(-1), "");
    const std::uint32_t defaults[] = {0x000000, 0xAFAFAF, 0xFF5F5F, 0x5F5FFF, 0x7F0000};
    for (int i = 0; i < kColorClassCount; ++i) EXPECT_EQ(defaultClassColor(i), defaults[i]);

    EXPECT_EQ(Syntax::forLanguage(kLanguageJScript).keywords.size(), 15u);
    EXPECT_EQ(Syntax::forLanguage(kLanguageVBScript).keywords.size(), 28u);
    // Before a language is chosen: JScript's markers but no keywords.
    const Syntax initial;
    EXPECT_FALSE(initial.isKeyword("for"));
    EXPECT_EQ(initial.blockOpen, "/*");
}

TEST(BlockCommentStates, FollowEditsLikeAFullRescan)
{
    CodeEditModel model;
    model.setViewSize(10, 40, 12);
    BlockCommentStates states(model.lines());
    states.setSyntax(Syntax::forLanguage(kLanguageJScript));

    // A fixed seed with a plain modulo repeats the same edits on every standard library, which a
    // standard distribution would not promise.
    std::mt19937 random(14);
    const char pieces[] = {'/', '*', 'a', '"', '\\', ' '};
    auto pick = [&](int n) { return int(random() % unsigned(n)); };
    for (int step = 0; step < 3000; ++step) {
        const int lines = model.lines().Count();
        const int line = pick(lines);
        // The column may equal the length of the line, which puts the caret behind its last
        // character.
        model.setState({line, pick(int(model.lines().text(line).size()) + 1)}, 0, 0, 0, 0);
        switch (pick(6)) {
        case 0: model.enter(false); break;
        case 1: model.backspace(); break;
        case 2: model.paste("x/*\r\ny\r\n*/z"); break;
        case 3: {
            // Selects up to 19 characters from the start of the line. The selection can cross line
            // ends, so one backspace may join lines and take an opener or closer with it.
            const int from = model.lines().OffsetOf(line, 0);
            model.setState(model.caret(), from, pick(20), 0, 0);
            model.backspace();
            break;
        }
        default: model.typeChar(pieces[pick(6)]); break;
        }
        // Every seventh step sets the whole text again, mostly to itself and about once in 40
        // times to a lone opener, which also keeps the document from growing on and on.
        if (step % 7 == 0) model.set_Body(pick(40) == 0 ? "/*" : model.get_Body());
        if (pick(3) != 0) continue; // let several edits pile up between reads
        bool state = false;
        for (int i = 0; i < model.lines().Count(); ++i) {
            ASSERT_EQ(states.startsInComment(i), state) << "step " << step << " line " << i;
            // With a null run list the tokenizer is asked for the state alone.
            state = tokenizeLine(model.lines().text(i), state, states.syntax(), nullptr);
        }
    }
}

TEST(BlockCommentStates, OpenerAboveTheViewColoursTheLinesBelow)
{
    CodeEditModel model;
    BlockCommentStates states(model.lines());
    model.set_Body("/*\r\na\r\nb\r\n*/\r\nc");
    EXPECT_EQ((std::vector<bool>{states.startsInComment(0), states.startsInComment(1), states.startsInComment(3),
                                 states.startsInComment(4)}),
              (std::vector<bool>{false, true, true, false}));
    // Removing the closer reaches every line below; choosing a language without block
    // comments clears them all.
    model.setState({3, 2}, 0, 0, 0, 0);
    model.backspace();
    EXPECT_TRUE(states.startsInComment(4));
    states.setSyntax(Syntax::forLanguage(kLanguageVBScript));
    EXPECT_FALSE(states.startsInComment(2));
}

TEST(BlockCommentStates, ACopiedModelDoesNotReportToTheOriginalsStates)
{
    CodeEditModel original;
    BlockCommentStates states(original.lines());
    original.set_Body("a\r\nb");
    // Reading here works the states out before the copy is made, so a report from the copy would
    // show as a change below.
    ASSERT_FALSE(states.startsInComment(1));
    CodeEditModel copy = original;
    copy.set_Body("/*\r\nx\r\ny");
    EXPECT_FALSE(states.startsInComment(1));
    original = copy;
    EXPECT_TRUE(states.startsInComment(2));
}
