/*
 * Feeds dialog descriptions to the parser and checks the tree of elements that comes back. A
 * description is a braced list of KEYWORD(arguments), and a group box may carry a nested block
 * that becomes its children. The parser works on CP1251 bytes, so the helpers convert both the
 * input and the expected texts from the UTF-8 of this source. Malformed input is never an error to
 * the caller: the bad part is left out and reading goes on where it can.
 */
#include "platform/kivdialogs/DialogDescription.h"

#include "platform/text/Cp1251.h"

#include <gtest/gtest.h>

using namespace kivdialogs;

namespace {

std::vector<DialogElement> parse(const char *utf8)
{
    return parseDialogDescription(cp1251::fromUtf8(utf8));
}

std::string cp(const char *utf8)
{
    return cp1251::fromUtf8(utf8);
}

std::vector<std::string> kinds(const std::vector<DialogElement> &elements)
{
    // Indexed by the numeric value of the element's kind, so the order here must be that of the
    // enumeration; a new kind needs its name at the same place.
    static const char *names[] = {"OKBUTTON", "CANCELBUTTON", "LABEL", "LABELEX", "GROUPBOX",
                                  "EDIT", "COMBOBOX", "CHECKBOX", "NUMBOX", "IMAGE"};
    std::vector<std::string> out;
    for (const DialogElement &e : elements) out.push_back(names[int(e.kind)]);
    return out;
}

} // namespace

TEST(DialogDescription, NewFormDialogFromTheExample)
{
    // The first argument is the result code of a button but the data block offset of an edit,
    // combo box or number box; x, y, width and height follow. A label has neither code nor offset
    // and starts at x. So EDIT(256,100,30,170,...) is the field at byte 256, placed at 100, 30 and
    // 170 wide.
    const auto elements = parse(
        "{OKBUTTON(1,115,125,70,20,0,Ok) LABEL(10,10,0,0,0,Имя: ) EDIT(0,100,10,170,0,0,0)"
        "LABEL(10,30,0,0,0,Заголовок: ) EDIT(256,100,30,170,0,0,0)LABEL(10,50,0,0,0,Тип: )  "
        "COMBOBOX(512,100,50,170,0,0,0,HTML форма,Обычная форма) LABEL(10,75,0,0,0,Ширина: ) "
        "NUMBOX(516,100,75,70,0,0,0,100,640)LABEL(10,95,0,0,0,Высота: ) "
        "NUMBOX(520,100,95,70,0,0,0,30,480) }");
    EXPECT_EQ(kinds(elements),
              (std::vector<std::string>{"OKBUTTON", "LABEL", "EDIT", "LABEL", "EDIT", "LABEL",
                                        "COMBOBOX", "LABEL", "NUMBOX", "LABEL", "NUMBOX"}));
    // The indexing below needs all eleven elements, so a wrong count ends the test here.
    ASSERT_EQ(elements.size(), 11u);
    const DialogElement &ok = elements[0];
    EXPECT_EQ(ok.code, 1);
    EXPECT_EQ((std::vector<int>{ok.x, ok.y, ok.w, ok.h}), (std::vector<int>{115, 125, 70, 20}));
    EXPECT_EQ(ok.text, "Ok");
    EXPECT_EQ(elements[1].text, cp("Имя: "));
    EXPECT_EQ(elements[4].offset, 256);
    EXPECT_EQ(elements[4].x, 100);
    EXPECT_EQ(elements[4].w, 170);
    EXPECT_EQ(elements[6].items, (std::vector<std::string>{cp("HTML форма"), cp("Обычная форма")}));
    EXPECT_EQ(elements[10].offset, 520);
    EXPECT_EQ(elements[10].minimum, 30);
    EXPECT_EQ(elements[10].maximum, 480);
}

TEST(DialogDescription, TextArguments)
{
    // Each description holds one element, and the text is expected byte for byte, blanks included.
    // Commas and braces belong to a last text; only the closing parenthesis ends it.
    struct Case { const char *description; const char *text; };
    const Case cases[] = {
        {"{LABEL(10,10,0,0,0,Имя: )}", "Имя: "},               // trailing blank kept
        {"{LABEL(10,10,0,0,0,  both  )}", "  both  "},
        {"{LABEL(10,10,0,0,0,)}", ""},                          // empty text
        {"{LABEL(10,10,0,0,0,a, b,c)}", "a, b,c"},              // the last text runs to ")"
        {"{LABEL(10,10,0,0,0,a{b}c)}", "a{b}c"},
        {"{CHECKBOX(260,10,20,0,0,0,Создать новую функцию)}", "Создать новую функцию"},
        {"{GROUPBOX(10,4,106,211,0,0,)}", ""},
        {"{CANCELBUTTON(1,200,180,70,25,0,Ok)}", "Ok"},
    };
    for (const Case &c : cases) {
        const auto elements = parse(c.description);
        ASSERT_EQ(elements.size(), 1u) << c.description;
        EXPECT_EQ(elements[0].text, cp(c.text)) << c.description;
    }
}

TEST(DialogDescription, ComboBoxItems)
{
    // Each comma after the seven numbers starts an item, even an empty one: "0,0,)" gives one
    // empty item, "0,0)" gives none, and "Main,Init,)" gives three.
    struct Case { const char *description; std::vector<std::string> items; };
    const Case cases[] = {
        {"{COMBOBOX(0,1,2,3,4,0,0,Main,Init,)}", {"Main", "Init", ""}}, // trailing comma
        {"{COMBOBOX(0,1,2,3,4,0,0,,)}", {"", ""}},
        {"{COMBOBOX(0,1,2,3,4,0,0,)}", {""}},
        {"{COMBOBOX(0,1,2,3,4,0,0)}", {}},
        {"{COMBOBOX(0,1,2,3,4,0,0, a ,b )}", {" a ", "b "}},
    };
    for (const Case &c : cases) {
        const auto elements = parse(c.description);
        ASSERT_EQ(elements.size(), 1u) << c.description;
        EXPECT_EQ(elements[0].items, c.items) << c.description;
    }
}

TEST(DialogDescription, NumbersMayBeNegativeAndMustBeWhole)
{
    // -2147483648 is the lowest 32-bit value and is taken; 2147483648, one above the highest, is
    // among the malformed numbers below.
    const auto elements = parse("{LABEL(-5,-10,0,0,-2147483648,x) NUMBOX(4,1,2,3,4,0,0,-100,-1)}");
    ASSERT_EQ(elements.size(), 2u);
    EXPECT_EQ(elements[0].x, -5);
    EXPECT_EQ(elements[0].y, -10);
    EXPECT_EQ(elements[0].color, INT32_MIN);
    EXPECT_EQ(elements[1].minimum, -100);
    EXPECT_EQ(elements[1].maximum, -1);

    // Malformed numbers make the element malformed; the next one is still read.
    for (const char *bad : {"LABEL(1,2,3,4,x,t)", "LABEL(1,2,3,4,2147483648,t)", "LABEL(1,2,3,,0,t)",
                            "LABEL(1,2,3,4,--1,t)", "EDIT(0,1,2,3,4,0,0,9)", "EDIT(0,1,2,3)",
                            "IMAGE(0,1,2,3,4)", "NUMBOX(0,1,2,3,4,0,0,1)"}) {
        // The good label follows the bad element directly, so a single element named "next" shows
        // both that the bad one left nothing behind and that reading resumed right after its
        // parenthesis. Too many and too few arguments count as malformed just like a bad number.
        const auto parsed = parse((std::string("{") + bad + "LABEL(0,0,0,0,0,next)}").c_str());
        ASSERT_EQ(parsed.size(), 1u) << bad;
        EXPECT_EQ(parsed[0].text, "next") << bad;
    }
}

TEST(DialogDescription, LabelExArguments)
{
    // The font name stands between the four position numbers and the colour, followed by point
    // size, style and text. The style may be empty without shifting the text, and the text keeps
    // its comma.
    const auto labels = parse("{LABELEX(132,10,0,0,Arial Black,0,10,BOLD,KIV) "
                              "LABELEX(130,15,0,0,Arial Black,255,26,,Quill, pad)}");
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[0].fontName, "Arial Black");
    EXPECT_EQ(labels[0].pointSize, 10);
    EXPECT_EQ(labels[0].style, "BOLD");
    EXPECT_EQ(labels[0].text, "KIV");
    EXPECT_EQ(labels[1].color, 255);
    EXPECT_EQ(labels[1].style, "");
    EXPECT_EQ(labels[1].text, "Quill, pad");
}

TEST(DialogDescription, GroupBoxesNestTheirBlocks)
{
    // The inner group closes with the first of the two adjacent braces and the outer one with the
    // second, so the last label belongs to the dialog again and not to a group.
    const auto elements = parse(
        "{OKBUTTON(1,115,120,70,20,0,Ok) GROUPBOX(10,40,280,70,0,0,Новая функция)"
        "{CHECKBOX(260,10,20,0,0,0,Создать) LABEL(10,40,0,0,0,Имя: ) "
        "GROUPBOX(1,2,3,4,0,0,inner){ IMAGE(0,3,8,100,200,0) }}LABEL(0,0,0,0,0,after)}");
    EXPECT_EQ(kinds(elements), (std::vector<std::string>{"OKBUTTON", "GROUPBOX", "LABEL"}));
    ASSERT_EQ(elements.size(), 3u);
    const DialogElement &group = elements[1];
    EXPECT_EQ(group.text, cp("Новая функция"));
    EXPECT_EQ(kinds(group.children), (std::vector<std::string>{"CHECKBOX", "LABEL", "GROUPBOX"}));
    ASSERT_EQ(group.children.size(), 3u);
    EXPECT_EQ(kinds(group.children[2].children), std::vector<std::string>{"IMAGE"});
    EXPECT_EQ(elements[2].text, "after");
}

TEST(DialogDescription, BlanksAndLineBreaksBetweenElementsAreIgnored)
{
    const auto tight = parse("{LABEL(1,2,0,0,0,a)LABEL(3,4,0,0,0,b)}");
    // A blank is also allowed between a keyword and its parenthesis, as in the second label.
    const auto loose = parse("  {\r\n  LABEL(1,2,0,0,0,a)\n\t LABEL (3,4,0,0,0,b)\r\n}  ");
    EXPECT_EQ(tight, loose);
    // Two empty results would be equal too, so the count is checked as well.
    EXPECT_EQ(tight.size(), 2u);
}

TEST(DialogDescription, BadInputIsSkippedNeverFatal)
{
    // The texts are those of the top level only: children are not collected, which is why the
    // unclosed group box below gives just "g" although a label stands inside it.
    struct Case { const char *description; std::vector<std::string> texts; };
    const Case cases[] = {
        // Unknown and lower-case keywords are skipped with any block after them.
        {"{BUTTON(1,2,3)LABEL(0,0,0,0,0,a) label(0,0,0,0,0,b)}", {"a"}},
        {"{WHATEVER(1){LABEL(0,0,0,0,0,hidden)}LABEL(0,0,0,0,0,a)}", {"a"}},
        // Only a group box may have a block.
        {"{LABEL(0,0,0,0,0,a){LABEL(0,0,0,0,0,hidden)}LABEL(0,0,0,0,0,b)}", {"a", "b"}},
        // A text holding ")" ends early; the rest is noise.
        {"{LABEL(0,0,0,0,0,a)b)LABEL(0,0,0,0,0,c)}", {"a", "c"}},
        // Unbalanced braces: a missing "}" ends at the end; an extra one ends the dialog.
        {"{GROUPBOX(0,0,0,0,0,0,g){LABEL(0,0,0,0,0,a)", {"g"}},
        {"{LABEL(0,0,0,0,0,a)}}LABEL(0,0,0,0,0,b)}", {"a"}},
        {"{{{LABEL(0,0,0,0,0,a)}", {}},
        // No ")" at all.
        {"{LABEL(0,0,0,0,0,a", {}},
        {"{LABEL(0,0", {}},
        {"", {}},
        {"}", {}},
        {"LABEL(0,0,0,0,0,no braces)", {"no braces"}},
        {"{ 123 ,;: LABEL(0,0,0,0,0,a) ) ( }", {"a"}},
    };
    for (const Case &c : cases) {
        std::vector<std::string> texts;
        for (const DialogElement &e : parse(c.description)) texts.push_back(e.text);
        EXPECT_EQ(texts, c.texts) << c.description;
    }
}

TEST(DialogDescription, DeepNestingIsCutOffWithoutExhaustingTheStack)
{
    // The input is plain ASCII and needs no conversion. It opens 100000 groups, each inside the
    // one before, so a parser that recursed once for each without a limit could run out of stack.
    std::string text = "{";
    for (int i = 0; i < 100000; ++i) text += "GROUPBOX(0,0,0,0,0,0,g){";
    text += std::string(100000, '}') + "LABEL(0,0,0,0,0,after)}";
    std::vector<DialogElement> elements = parseDialogDescription(text);
    int depth = 0;
    const std::vector<DialogElement> *level = &elements;
    // Goes down through the first child of each level and counts the levels that hold an element.
    // With one group a level, the count is the nesting that was kept.
    while (!level->empty()) {
        ++depth;
        level = &level->front().children;
    }
    EXPECT_EQ(depth, kMaxGroupDepth);
}
