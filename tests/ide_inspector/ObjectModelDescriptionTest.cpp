// The object-model description: lines, depth, the reference rule, dictionaries, the program's
// own description and the description pane.
#include "ide/DescriptionPane.h"
#include "ide/ObjectModelDescription.h"

#include <QFile>

#include <gtest/gtest.h>

#include <string>

namespace {

// "caption:image[Params|Type]{children}" for a whole tree.
std::string dump(const SyntaxTree &nodes)
{
    std::string out;
    for (const auto &node : nodes) {
        out += node->caption + ":" + std::to_string(node->image);
        if (!node->data.Params.empty() || !node->data.Type.empty())
            out += "[" + node->data.Params + "|" + node->data.Type + "]";
        if (!node->children.empty()) out += "{" + dump(node->children) + "}";
        out += ";";
    }
    return out;
}

SyntaxTree parse(const std::string &text)
{
    SyntaxTree tree;
    objectmodel::ParseDescription(text, tree);
    return tree;
}

// One line: depth TABs, the fields, TAB CR LF.
std::string line(int depth, const std::string &kind, const std::string &name, const std::string &text = "d")
{
    return std::string(std::size_t(depth), '\t') + kind + "\t" + name + "\t" + text + "\t\r\n";
}

const SyntaxNode *child(const SyntaxNode &node, const std::string &caption)
{
    for (const auto &c : node.children)
        if (c->caption == caption) return c.get();
    return nullptr;
}

} // namespace

TEST(ObjectModel, KindsNamesAndDepth)
{
    const std::string text = line(0, "IXUMDoc", "Doc") + line(1, "PRWint", "Count") + line(1, "PROstring", "Name") +
                             line(1, "PWOboolean", "Flag") + line(1, "Mvoid", "Items(int Index)") +
                             line(1, "PRStructure", "Bounds") + line(1, "I", "Bare") + line(1, "Xyz", "Odd") +
                             line(0, "I", "window");
    EXPECT_EQ(dump(parse(text)),
              "Doc:4[|XUMDoc]{Count:1[|int];Name:3[|string];Flag:2[|boolean];Items:0[int Index|void];"
              "Bounds:0[|tructure];Bare:4;Odd:0;};window:4;");
    // A line two levels deeper than the one before is that line's child; a shallower one closes
    // every deeper level.
    const std::string jump = line(0, "Ia", "A") + line(2, "Mvoid", "Deep") + line(1, "Mvoid", "Mid") + line(0, "Ib", "B");
    EXPECT_EQ(dump(parse(jump)), "A:4[|a]{Deep:0[|void];Mid:0[|void];};B:4[|b];");
    // Lines deeper than the first ever line become roots: there is no node to hang them on.
    EXPECT_EQ(dump(parse(line(1, "Mvoid", "Orphan") + line(0, "Mvoid", "Root"))), "Orphan:0[|void];Root:0[|void];");
}

TEST(ObjectModel, NameFieldsAndDescriptions)
{
    SyntaxTree tree = parse(line(0, "Mvoid", "AddTop(int X, int Y)", "Adds a vertex.") + line(0, "Mvoid", "Open(") +
                            line(0, "Mvoid", "Clear()"));
    ASSERT_EQ(tree.size(), 3u);
    EXPECT_EQ(tree[0]->data.Name, "AddTop");
    EXPECT_EQ(tree[0]->data.Params, "int X, int Y");
    EXPECT_EQ(tree[0]->data.Description, "Adds a vertex.");
    EXPECT_EQ(tree[1]->data.Params, "");
    EXPECT_EQ(tree[2]->data.Name, "Clear");
    EXPECT_EQ(tree[2]->data.Params, "");
    EXPECT_EQ(objectmodel::ParameterNames("int X, int Y"), (std::vector<std::string>{"X", "Y"}));
    EXPECT_EQ(objectmodel::ParameterNames("int Type, XUMCommObject Original"),
              (std::vector<std::string>{"Type", "Original"}));
}

TEST(ObjectModel, MalformedLinesAreSkipped)
{
    // A name field without a TAB after it, a kind field without one, and a line end without
    // its TAB, which runs the line on into the next one.
    const std::string text = line(0, "Mvoid", "First") + "Mvoid\tNoTab\t\r\n" + "NoFields\t\r\n" +
                             line(0, "Mvoid", "Kept") + "Mvoid\tRunsOn\tx\r\n" + line(0, "Mvoid", "Swallowed") +
                             line(0, "PRWint", "Empty", "") + "Mvoid\tTrailing\tnot ended";
    SyntaxTree tree = parse(text);
    EXPECT_EQ(dump(tree), "First:0[|void];Kept:0[|void];RunsOn:0[|void];Empty:1[|int];");
    EXPECT_EQ(tree[2]->data.Description, "x\r\nMvoid\tSwallowed\td");
    EXPECT_EQ(tree[3]->data.Description, "");
    EXPECT_TRUE(parse("").empty());
    EXPECT_TRUE(parse("\t\t\t\t\r\n").empty());
}

TEST(ObjectModel, ReferenceRuleCopiesAnEarlierDescription)
{
    const std::string text = line(0, "IXUMDocument", "Document") + line(1, "IXUMObjectParam", "Params") +
                             line(2, "PROint", "Count") + line(2, "PROint", "ID(int Index)") +
                             line(2, "PROstring", "Name(int ID)") + line(2, "PROvariant", "Value(variant ID)") +
                             line(1, "IXUMPage", "Page") + line(2, "IXUMObjectParam", "Params") +
                             line(3, "Mvoid", "Own");
    SyntaxTree tree = parse(text);
    const SyntaxNode *copy = child(*child(*tree[0], "Page"), "Params");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(dump(copy->children), "Count:3[|int];ID:3[int Index|int];Name:3[int ID|string];"
                                    "Value:3[variant ID|variant];Own:0[|void];");
    // The copy is the node's own: the original keeps its four members.
    EXPECT_EQ(child(*tree[0], "Params")->children.size(), 4u);
}

TEST(ObjectModel, RowOfItsAncestorsTypeGetsTheMembersAsTheyWere)
{
    const std::string text = line(0, "IXUMNode", "Node") + line(1, "PRWint", "X") + line(1, "IXUMNode", "Next") +
                             line(1, "PRWint", "Y") + line(0, "IXUMNode", "Again");
    SyntaxTree tree = parse(text);
    EXPECT_EQ(dump(tree), "Node:4[|XUMNode]{X:1[|int];Next:4[|XUMNode]{X:1[|int];};Y:1[|int];};"
                          "Again:4[|XUMNode]{X:1[|int];Next:4[|XUMNode]{X:1[|int];};Y:1[|int];};");
}

// Indented 3,000 deep (each line carries its depth, so a deeper text grows as its square),
// the lines below the deepest level held as such follow it in one list, each with its
// level: nothing walks the tree deeper than that.
TEST(ObjectModel, DeepIndentationDoesNotExhaustTheStack)
{
    constexpr int kLines = 3000;
    std::string text;
    for (int depth = 0; depth < kLines; ++depth) text += line(depth, "Mvoid", "N");
    SyntaxTree tree = parse(text);
    ASSERT_EQ(tree.size(), 1u);
    int depth = 0;
    const SyntaxNode *node = tree[0].get();
    for (; node->children.size() == 1; node = node->children[0].get()) ++depth;
    EXPECT_EQ(depth, int(objectmodel::kMaxLevels) - 1);
    ASSERT_EQ(node->children.size(), std::size_t(kLines) - objectmodel::kMaxLevels);
    EXPECT_EQ(node->children.front()->caption, "N") << "the deepest level held as such";
    EXPECT_EQ(node->children[1]->caption, "[34] N");
    EXPECT_EQ(node->children.back()->caption, "[3000] N");
    EXPECT_EQ(node->children.back()->data.Name, "N");
}

// Each row of the type inside its own first description copies all rows before it, so the
// tree would double with every line; it stops growing at its bound instead.
TEST(ObjectModel, ReferencesThatDoubleTheTreeStayBounded)
{
    std::string text = line(0, "IXUMNode", "Node");
    for (int i = 0; i < 40; ++i) text += line(1, "IXUMNode", "Next");
    text += line(0, "Mvoid", "After");
    SyntaxTree tree = parse(text);
    ASSERT_EQ(tree.size(), 2u);
    EXPECT_EQ(tree[1]->caption, "After");
    std::size_t nodes = 0;
    std::vector<const SyntaxNode *> open{tree[0].get()};
    while (!open.empty()) {
        const SyntaxNode *node = open.back();
        open.pop_back();
        ++nodes;
        for (const auto &c : node->children) open.push_back(c.get());
    }
    EXPECT_GT(nodes, 100000u);
    EXPECT_LE(nodes, 200000u);
    // The first rows still carry every member they were described with.
    EXPECT_EQ(dump(tree[0]->children[2]->children), "Next:4[|XUMNode];Next:4[|XUMNode]{Next:4[|XUMNode];};");
}

TEST(ObjectModel, Dictionaries)
{
    const std::string tabs = line(0, "IXUMDoc", "Doc") + line(1, "Mvoid", "Open(string FileName)", "Opens.");
    std::string bars = tabs;
    for (char &c : bars)
        if (c == '\t') c = '|';
    EXPECT_EQ(dump(parse(objectmodel::DictionaryToDescription("|\r\n" + bars))), dump(parse(tabs)));
    // A separator of several characters, compared case-sensitively.
    std::string words;
    for (char c : tabs) words += c == '\t' ? std::string("<s>") : std::string(1, c);
    EXPECT_EQ(dump(parse(objectmodel::DictionaryToDescription("<s>\r\n" + words))), dump(parse(tabs)));
    EXPECT_TRUE(parse(objectmodel::DictionaryToDescription("<S>\r\n" + words)).empty());
    // Without CR LF, or with an empty separator line, nothing.
    EXPECT_TRUE(parse(objectmodel::DictionaryToDescription("|Mvoid|A|d|")).empty());
    EXPECT_TRUE(parse(objectmodel::DictionaryToDescription("\r\n" + tabs)).empty());
}

TEST(ObjectModel, TheProgramsDescription)
{
    QFile file(QStringLiteral(":/INTFSTRADA"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const std::string text(bytes.constData(), std::size_t(bytes.size()));
    EXPECT_TRUE(text.ends_with("\t\r\n"));
    // Every row as written (before the reference copies), counted by kind.
    std::map<std::string, int> kinds;
    int rows = 0;
    for (std::size_t pos = 0, end; (end = text.find("\t\r\n", pos)) != std::string::npos; pos = end + 3) {
        std::string row = text.substr(pos, end - pos);
        row.erase(0, row.find_first_not_of('\t'));
        const std::string kind = row.substr(0, row.find('\t'));
        ++kinds[kind[0] == 'P' ? kind.substr(0, 3) : kind.substr(0, 1)];
        ++rows;
    }
    EXPECT_EQ(rows, 192);
    EXPECT_EQ(kinds, (std::map<std::string, int>{{"I", 36}, {"M", 75}, {"PRW", 44}, {"PRO", 35}, {"PWO", 1}, {"PRS", 1}}));

    SyntaxTree tree = parse(text);
    ASSERT_EQ(tree.size(), 2u);
    EXPECT_EQ(tree[0]->caption, "Document");
    EXPECT_EQ(tree[1]->caption, "window");
    EXPECT_EQ(tree[1]->data.Type, "");
    const SyntaxNode *page = child(*child(*tree[0], "Pages"), "Page");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(dump(child(*page, "Params")->children).substr(0, 9), "Count:3[|");
    EXPECT_EQ(child(*page, "Params")->children.size(), 4u);
    // Communications is described by CommCollections; Map's layers by MapMarks.
    EXPECT_EQ(dump(child(*page, "Communications")->children), dump(child(*tree[0], "CommCollections")->children));
    EXPECT_EQ(dump(child(*child(*page, "Map"), "Layer")->children), dump(child(*tree[0], "MapMarks")->children));
    const SyntaxNode *bounds = child(*tree[1], "Bounds");
    EXPECT_EQ(bounds->image, SyntaxNode::Method);
    EXPECT_EQ(bounds->data.Type, "tructure");
    EXPECT_EQ(child(*child(*tree[0], "MapMarks"), "FindObject")->data.Type, "IXUMMapObject");
}

TEST(DescriptionPaneText, ReadOnlyPropertyWithoutParameters)
{
    SyntaxTree tree = parse(line(0, "PROint", "Count", "The number of items."));
    const DescriptionPane pane = DescriptionPane::of(*tree[0]);
    EXPECT_EQ(pane.text, QString::fromUtf8("Свойство:\nCount\nТип: int\nОписание: \nThe number of items."));
    EXPECT_EQ(pane.colorAt(0), DescriptionPane::Label);
    EXPECT_EQ(pane.colorAt(int(pane.text.indexOf("Count"))), DescriptionPane::DarkGreen);
    EXPECT_EQ(pane.colorAt(int(pane.text.indexOf(QString::fromUtf8("Тип")))), DescriptionPane::Label);
    EXPECT_EQ(pane.colorAt(int(pane.text.indexOf(" int") + 1)), DescriptionPane::DarkGreen);
    EXPECT_EQ(pane.colorAt(int(pane.text.indexOf("number"))), DescriptionPane::Black);
}

TEST(DescriptionPaneText, MethodsAndIndexedProperties)
{
    SyntaxTree tree = parse(line(0, "Mvoid", "Move(int OffsetX, int OffsetY)", "Shifts by OffsetX and by OffsetY.") +
                            line(0, "PROint", "X(int Index)", "Vertex Index.") + line(0, "Mvoid", "Paint", "Paints."));
    const DescriptionPane method = DescriptionPane::of(*tree[0]);
    const QString second = method.text.section('\n', 1, 1);
    EXPECT_EQ(second, "Move ( int OffsetX, int OffsetY ) ");
    const int lineStart = int(method.text.indexOf(second));
    EXPECT_EQ(method.colorAt(lineStart), DescriptionPane::Blue);                      // Move
    EXPECT_EQ(method.colorAt(lineStart + 5), DescriptionPane::Blue);                  // (
    EXPECT_EQ(method.colorAt(lineStart + 7), DescriptionPane::Black);                 // int
    EXPECT_EQ(method.colorAt(lineStart + 11), DescriptionPane::Red);                  // OffsetX
    EXPECT_EQ(method.colorAt(int(second.lastIndexOf(')')) + lineStart), DescriptionPane::Blue);
    // The names also in the description, after a space.
    const int inText = int(method.text.lastIndexOf("OffsetY"));
    EXPECT_EQ(method.colorAt(inText), DescriptionPane::Red);
    EXPECT_EQ(method.colorAt(int(method.text.indexOf("Shifts"))), DescriptionPane::Black);
    EXPECT_TRUE(method.text.startsWith(QString::fromUtf8("Метод:\n")));
    EXPECT_TRUE(DescriptionPane::of(*tree[1]).text.startsWith(QString::fromUtf8("Индексированное свойство:\nX ( int Index ) ")));
    // A method without parameters still shows its brackets.
    EXPECT_EQ(DescriptionPane::of(*tree[2]).text.section('\n', 1, 1), "Paint (  ) ");
}
