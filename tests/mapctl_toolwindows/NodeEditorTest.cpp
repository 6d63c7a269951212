// The node editor offscreen: the schematic it paints for each role, the click areas and what
// each one changes, the colour question, the link menu, the blocked box, placement, and
// closing, which recomputes the network and tells the host.
#include "ToolWindowTestSupport.h"

#include "ModalDriver.h"
#include "mapctl/toolwindows/TNodeEdit.h"

#include <QAction>
#include <QCheckBox>
#include <QColorDialog>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QTest>

#include <optional>

namespace {

constexpr COLORREF Grey = 0x7F7F7F, Red = 0x0000FF, Green = 0x00FF00, Blue = 0xFF0000;

struct NodeEditor : DocFixture {
    TNodeEdit editor;
    int closed = 0;
    std::optional<COLORREF> answer;
    int questions = 0;

    NodeEditor()
    {
        editor.OnClosed = [this] { ++closed; };
        editor.askColor = [this](COLORREF, QWidget *) {
            ++questions;
            return answer;
        };
    }
    // A comm line through the points in comm layer 0.
    TMapComm *line(std::initializer_list<std::pair<int, int>> points)
    {
        TMapComms &comms = commLayer(0);
        TMapComm *c = comms.get_CommObject(comms.Add());
        for (auto [x, y] : points) c->AddNode(x, y);
        return c;
    }
    // The single node of a new one-node device.
    TMapCommNode *lonelyNode()
    {
        TMapComm *c = addDevice(addCommMark(10, 10, 0));
        c->DeleteNode(1);
        return c->get_Node(0);
    }
    TMapCommNode *open(TMapCommNode *node, std::uint8_t flags)
    {
        node->setFlags(flags);
        editor.Show(node, 10, 10);
        return node;
    }
    COLORREF at(int x, int y) { return pixelAt(editor.render(), x, y); }
    void click(int x, int y) { QTest::mouseClick(editor.window(), Qt::LeftButton, {}, QPoint(x, y)); }
};

TEST_F(NodeEditor, ANewNodeShowsAClosedSwitchNoRoleAndNoLinks)
{
    TMapCommNode *node = lonelyNode();
    ASSERT_EQ(node->Flags(), 0x60);
    editor.Show(node, 10, 10);
    EXPECT_TRUE(editor.window()->isVisible());
    EXPECT_EQ(editor.window()->size(), QSize(140, 170));
    EXPECT_EQ(editor.window()->windowTitle().toStdString(), "Свойства узла 0");
    EXPECT_TRUE(editor.blockedBox()->isChecked());
    EXPECT_EQ(at(60, 25), Blue) << "closed switch";
    EXPECT_EQ(at(65, 18), Grey) << "no open switch";
    EXPECT_EQ(at(58, 18), Grey) << "circle filled grey";
    EXPECT_EQ(at(65, 50), Grey) << "the cross";
    EXPECT_EQ(at(95, 25), Red) << "no links";
    EXPECT_EQ(at(35, 17), pixelAt(editor.render(), 5, 5)) << "a device has no angle mark";
}

TEST_F(NodeEditor, TheSymbolShowsTheSwitchTheRoleColourAndInnerNodes)
{
    TMapComm *c = line({{0, 0}, {50, 0}, {100, 0}});
    const COLORREF face = at(5, 5);
    open(c->get_Node(1), nfSource);
    EXPECT_EQ(at(65, 20), Blue) << "open switch";
    EXPECT_EQ(at(60, 25), Red) << "circle filled red for a source";
    EXPECT_EQ(at(65, 44), Red) << "the arrow up";
    EXPECT_EQ(at(35, 17), Blue) << "an inner node has the angle mark";
    open(c->get_Node(0), nfBound | nfConducting);
    EXPECT_EQ(at(58, 18), Green);
    EXPECT_EQ(at(65, 46), Green) << "the arrow down";
    EXPECT_EQ(at(35, 17), face) << "the first node has no angle mark";
    open(c->get_Node(2), 0);
    EXPECT_EQ(at(35, 17), face) << "nor has the last";
}

TEST_F(NodeEditor, TheRoleCyclesSourceBoundNeitherAndNeverSetsBoth)
{
    TMapCommNode *node = open(lonelyNode(), nfConducting);
    const std::uint8_t expected[] = {nfSource, nfBound, 0, nfSource};
    for (std::uint8_t role : expected) {
        click(65, 45);
        EXPECT_EQ(node->Flags() & (nfSource | nfBound), role);
        EXPECT_TRUE(node->has(nfConducting));
    }
    // A node that is both (from a file) goes on as a source would.
    node->setFlags(nfSource | nfBound);
    click(65, 45);
    EXPECT_EQ(node->Flags() & (nfSource | nfBound), nfBound);
}

TEST_F(NodeEditor, OneClickChangesOneThingJudgedByTheNodeBeforeTheClick)
{
    addObject(0, "Дом", "", "", 0, 0, 40, 40);
    TMapCommNode *node = open(line({{10, 10}, {60, 60}})->get_Node(0), nfSource);
    // (65, 54) lies in the role area and in the object square of a bound node.
    click(65, 54);
    EXPECT_EQ(node->Flags() & (nfSource | nfBound), nfBound);
    EXPECT_EQ(node->Binding(), MapBinding{}) << "becoming bound does not bind as well";
    click(65, 54);
    EXPECT_EQ(node->Flags() & (nfSource | nfBound), 0);
}

TEST_F(NodeEditor, TheMaskStripsToggleBit31MinusTheColumn)
{
    TMapCommNode *node = open(lonelyNode(), nfSource);
    struct Case {
        int x, y;
        std::uint32_t activeBit, passiveBit;
    } cases[] = {
        {26, 70, 1u << 29, 0}, {26, 75, 1u << 29, 0}, {6, 84, 1u << 31, 0}, {84, 66, 1u << 24, 0},
        {26, 100, 0, 1u << 29}, {84, 91, 0, 1u << 24},
        {4, 70, 0, 0}, {85, 70, 0, 0}, {26, 65, 0, 0}, {26, 85, 0, 0}, {26, 88, 0, 0},
    };
    for (const Case &c : cases) {
        node->setActiveColor(0x00123456);
        node->setPassiveColor(0x00654321);
        click(c.x, c.y);
        EXPECT_EQ(node->activeColor(), 0x00123456u ^ c.activeBit) << c.x << "," << c.y;
        EXPECT_EQ(node->passiveColor(), 0x00654321u ^ c.passiveBit) << c.x << "," << c.y;
    }
    // The same clicks do nothing on a node that is no source.
    node->setFlags(nfBound);
    node->setActiveColor(0);
    click(26, 70);
    EXPECT_EQ(node->activeColor(), 0u);
}

TEST_F(NodeEditor, ASourceShowsItsMasksAndColours)
{
    TMapCommNode *node = lonelyNode();
    node->setActiveColor(0x80336699);  // bit 31 set, bit 30 clear
    node->setPassiveColor(0x40000000); // bit 31 clear, bit 30 set
    open(node, nfSource);
    EXPECT_EQ(at(10, 70), Green);
    EXPECT_EQ(at(10, 80), Grey);
    EXPECT_EQ(at(20, 70), Grey);
    EXPECT_EQ(at(20, 80), Green);
    EXPECT_EQ(at(10, 105), Red);
    EXPECT_EQ(at(20, 95), Red);
    EXPECT_EQ(at(110, 75), 0x336699u);
    EXPECT_EQ(at(110, 100), 0x000000u);
}

TEST_F(NodeEditor, TheSwatchesAskForAColourAndKeepTheMask)
{
    TMapCommNode *node = lonelyNode();
    node->setActiveColor(0xA0000001);
    node->setPassiveColor(0x0F000002);
    open(node, nfSource);
    answer = 0x123456;
    click(110, 75);
    EXPECT_EQ(node->activeColor(), 0xA0123456u);
    answer = 0xFFFFFF;
    click(110, 100);
    EXPECT_EQ(node->passiveColor(), 0x0FFFFFFFu);
    answer.reset();
    click(110, 75);
    EXPECT_EQ(node->activeColor(), 0xA0123456u) << "cancelled: the colour stays";
    EXPECT_EQ(questions, 3);
    // Not a source: the swatch area asks nothing.
    node->setFlags(0);
    click(110, 75);
    EXPECT_EQ(questions, 3);
}

TEST_F(NodeEditor, TheStandardColourDialogAnswersAndDoesNotCloseTheEditor)
{
    TNodeEdit plain; // with the real colour dialog
    TMapCommNode *node = lonelyNode();
    node->setFlags(nfSource);
    node->setActiveColor(0xAA000000);
    plain.Show(node, 10, 10);
    ModalDriver driver([&](QDialog &dialog) {
        plain.FormDeactivate(); // the dialog took the focus
        auto *colors = qobject_cast<QColorDialog *>(&dialog);
        ASSERT_NE(colors, nullptr);
        colors->setCurrentColor(QColor(0x12, 0x34, 0x56));
        colors->accept();
    });
    plain.FormMouseDown(110, 75);
    EXPECT_TRUE(driver.answered());
    EXPECT_EQ(node->activeColor(), 0xAA563412u);
    EXPECT_TRUE(plain.window()->isVisible());
}

TEST_F(NodeEditor, TheObjectSquareBindsAndUnbinds)
{
    TMapObject *o = addObject(0, "Дом", "", "", 0, 0, 40, 40);
    TMapCommNode *node = open(line({{10, 10}, {60, 60}})->get_Node(0), nfBound);
    const QImage unbound = editor.render();
    click(65, 85);
    EXPECT_EQ(node->get_MapObject(), o);
    EXPECT_NE(editor.render(), unbound);
    click(65, 85);
    EXPECT_EQ(node->Binding(), MapBinding{});
    EXPECT_EQ(editor.render(), unbound) << "the three lines of text again";
    // A binding that names no object counts as none: the click binds again.
    node->setBinding({0, 7});
    click(65, 85);
    EXPECT_EQ(node->get_MapObject(), o);
    // Outside the square nothing happens.
    click(96, 85);
    EXPECT_EQ(node->get_MapObject(), o);
}

TEST_F(NodeEditor, TheBoundObjectIsFittedIntoTheSquare)
{
    struct Case {
        int width, height;
        QPoint inside, outside;
    } cases[] = {
        {20, 10, {60, 84}, {50, 84}},    // small: at its size, centred (54..74, 79..89)
        {200, 100, {65, 84}, {65, 66}},  // wide: across the square, centred vertically
        {100, 100, {65, 85}, {35, 55}},  // as large as the square: its corner is cut off
    };
    for (const Case &c : cases) {
        TMapObject *o = addObject(0, "Дом", "", "", 1000, 1000, c.width, c.height);
        o->FloodFill(0, 0);
        o->set_Color(Red);
        TMapCommNode *node = line({{1005, 1005}, {900, 900}})->get_Node(0);
        node->setFlags(nfBound);
        node->FindBinding();
        ASSERT_EQ(node->get_MapObject(), o);
        editor.Show(node, 10, 10);
        EXPECT_EQ(at(c.inside.x(), c.inside.y()), Red) << c.width << "x" << c.height;
        EXPECT_EQ(at(c.outside.x(), c.outside.y()), Grey) << c.width << "x" << c.height;
        layer(0).Delete(0);
    }
}

TEST_F(NodeEditor, TheLinkMenuSetsTheTypeOfTheLinkUnderTheClick)
{
    TMapComm *a = line({{0, 100}, {100, 100}});
    line({{100, 100}, {200, 100}}); // linked to a's end
    TMapCommNode *node = a->get_Node(1);
    node->AddLink(9, 0, 0, ltOr); // names no comm: never drawn or hit
    ASSERT_EQ(node->get_LinksCount(), 2);
    const TMapCommLink before = *node->GetLink(0);
    open(node, nfConducting);
    EXPECT_EQ(editor.window()->width(), 320);
    const int middle = (170 - 10) / 2 + 5;
    EXPECT_EQ(at(95, 25), Green) << "the node has links";
    EXPECT_EQ(at(220, middle - 3), 0x3F3F3Fu) << "the node's mark";
    EXPECT_EQ(at(260, middle), 0xFFFFFFu) << "the linked comm (white) drawn right of the node";
    EXPECT_EQ(at(180, middle), Grey) << "the node's own comm is not drawn";

    click(260, 40); // empty grey space
    EXPECT_FALSE(editor.linkMenu()->isVisible());
    click(260, middle);
    ASSERT_TRUE(editor.linkMenu()->isVisible());
    EXPECT_EQ(editor.linkMenuTag(), 0);
    const QList<QAction *> items = editor.linkMenu()->actions();
    ASSERT_EQ(items.size(), 3);
    EXPECT_TRUE(items[0]->isChecked());
    editor.FormDeactivate(); // the menu has the focus: the editor stays
    EXPECT_TRUE(editor.window()->isVisible());
    items[1]->trigger();
    editor.linkMenu()->hide();
    EXPECT_EQ(node->GetLink(0)->type, ltAnd);
    EXPECT_EQ(node->GetLink(0)->comm, before.comm);
    EXPECT_EQ(node->GetLink(0)->node, before.node);
    EXPECT_EQ(node->GetLink(1)->type, ltOr) << "the other link and the order stay";
    click(260, middle);
    EXPECT_TRUE(items[1]->isChecked());
    EXPECT_FALSE(items[0]->isChecked());
    editor.linkMenu()->hide();
}

TEST_F(NodeEditor, TheBlockedBoxSetsAndClearsItsBit)
{
    TMapCommNode *node = open(lonelyNode(), nfBlocked | nfSource);
    QTest::mouseClick(editor.blockedBox(), Qt::LeftButton);
    EXPECT_EQ(node->Flags(), nfSource);
    QTest::mouseClick(editor.blockedBox(), Qt::LeftButton);
    EXPECT_EQ(node->Flags(), nfSource | nfBlocked);
    // Showing another node sets the box without writing to either node.
    TMapCommNode *other = lonelyNode();
    other->setFlags(0);
    editor.Show(other, 10, 10);
    EXPECT_FALSE(editor.blockedBox()->isChecked());
    EXPECT_EQ(node->Flags(), nfSource | nfBlocked);
    EXPECT_EQ(other->Flags(), 0);
}

TEST_F(NodeEditor, TheBlockedBoxShowsItsWholeCaptionInTheNarrowWindow)
{
    open(lonelyNode(), 0);
    const QCheckBox *box = editor.blockedBox();
    EXPECT_GE(box->width(), box->sizeHint().width());
    EXPECT_LE(box->geometry().right(), TNodeEdit::NarrowWidth - 1);
}

TEST_F(NodeEditor, OpensLeftOfOrAboveThePointNearTheScreenEdges)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    TMapCommNode *node = lonelyNode();
    editor.Show(node, 10, 20);
    // The window's outer size, frame included, has to fit.
    const QSize outer = editor.window()->frameGeometry().size();
    ASSERT_GE(outer.width(), 140);
    const int w = outer.width(), h = outer.height();
    struct Case {
        QPoint at, expected;
    } cases[] = {
        {{10, 20}, {10, 20}},
        {{screen.width() - w, 20}, {screen.width() - w, 20}},
        {{screen.width() - w + 1, 20}, {screen.width() - w + 1 - w, 20}},
        {{10, screen.height() - h + 1}, {10, screen.height() - h + 1 - h}},
    };
    for (const Case &c : cases) {
        editor.Show(node, c.at.x(), c.at.y());
        EXPECT_EQ(editor.window()->pos(), c.expected) << c.at.x() << "," << c.at.y();
    }
}

TEST_F(NodeEditor, ClosingRecomputesTheNetworkAndTellsTheHostEvenWithoutChanges)
{
    TMapComm *c = line({{0, 0}, {50, 0}});
    TMapCommNode *source = c->get_Node(0);
    TMapCommNode *other = c->get_Node(1);
    source->setFlags(nfSource | nfConducting);
    other->setFlags(nfConducting);
    editor.Show(other, 10, 10);
    editor.OnClosed = [&] {
        ++closed;
        EXPECT_TRUE(other->has(nfActive)) << "recomputed before the host repaints";
        EXPECT_FALSE(editor.window()->isVisible());
    };
    editor.FormDeactivate();
    EXPECT_EQ(closed, 1);
    editor.FormDeactivate(); // already closed
    EXPECT_EQ(closed, 1);
}

TEST_F(NodeEditor, AnotherActiveWindowClosesTheEditor)
{
    QWidget other;
    other.resize(50, 50);
    editor.Show(open(lonelyNode(), 0), 10, 10);
    QApplication::setActiveWindow(editor.window());
    ASSERT_TRUE(editor.window()->isActiveWindow());
    other.show();
    QApplication::setActiveWindow(&other);
    EXPECT_FALSE(editor.window()->isVisible());
    EXPECT_EQ(closed, 1);
}

TEST_F(NodeEditor, ANodeDeletedWhileOpenIsHarmless)
{
    TMapComm *c = line({{0, 0}, {50, 0}, {100, 0}});
    TMapCommNode *node = open(c->get_Node(1), nfSource);
    commLayer(0).Delete(0);
    EXPECT_NO_FATAL_FAILURE(editor.render());
    click(65, 45);
    click(26, 70);
    editor.FormDeactivate();
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(editor.node(), nullptr);
    (void)node;
}

} // namespace
