// Tool windows given an owner: the owner is their window's parent and may be destroyed
// before them, even from inside a dialog the tool window opened. The tool then has no
// window, shows nothing, changes nothing and deletes nothing twice.
#include "ToolWindowTestSupport.h"

#include "mapctl/toolwindows/TMapFind.h"
#include "mapctl/toolwindows/TMapStateSelector.h"
#include "mapctl/toolwindows/TNodeEdit.h"

#include <QPointer>
#include <QWidget>

#include <memory>

namespace {

using OwnerGoesFirst = DocFixture;

TEST_F(OwnerGoesFirst, NodeEditorOwnerFreedDuringTheColourQuestion)
{
    auto *owner = new QWidget;
    auto editor = std::make_unique<TNodeEdit>(owner);
    int closed = 0;
    editor->OnClosed = [&] { ++closed; };
    TMapComms &comms = commLayer(0);
    TMapComm *device = comms.get_CommObject(comms.Add());
    device->AddNode(10, 10);
    TMapCommNode *node = device->get_Node(0);
    node->setFlags(nfSource);
    node->setActiveColor(0xAA000000);
    editor->Show(node, 10, 10);
    const QPointer<QWidget> window(editor->window());
    ASSERT_TRUE(window && window->isVisible());

    // The host's dialog closes, and its window with the editor's, while the question is up.
    editor->askColor = [&](COLORREF, QWidget *) -> std::optional<COLORREF> {
        delete owner;
        return 0x123456;
    };
    editor->FormMouseDown(110, 75);  // the active colour's swatch
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(editor->window(), nullptr);
    EXPECT_EQ(editor->blockedBox(), nullptr);
    EXPECT_EQ(node->activeColor(), 0xAA000000u);

    // Nothing is shown or changed any more.
    editor->Show(node, 10, 10);
    editor->FormMouseDown(65, 45);
    editor->BlockedClick();
    EXPECT_TRUE(editor->render().isNull());
    EXPECT_EQ(node->Flags(), nfSource);
    editor->FormDeactivate();
    EXPECT_EQ(closed, 1);
    editor.reset();
}

TEST_F(OwnerGoesFirst, FindDialogAndStateSelector)
{
    addObject(0, "дом");
    TMapComm *device = addDevice(addCommMark(10, 10, 0x0000FF));
    device->states()->SaveState(true);

    auto *owner = new QWidget;
    auto find = std::make_unique<TMapFind>(owner);
    auto selector = std::make_unique<TMapStateSelector>(owner);
    int changes = 0;
    selector->OnChange = [&] { ++changes; };
    find->Show(page, 10, 10);
    selector->Show(device, 10, 10);
    ASSERT_TRUE(find->get_Visible());
    ASSERT_NE(selector->comm(), nullptr);
    delete owner;

    EXPECT_EQ(find->window(), nullptr);
    EXPECT_EQ(find->criteria(), nullptr);
    EXPECT_EQ(find->results(), nullptr);
    EXPECT_FALSE(find->get_Visible());
    find->Show(page, 10, 10);
    find->FindClick();
    find->ResultDblClick();

    EXPECT_EQ(selector->window(), nullptr);
    EXPECT_EQ(selector->grid(), nullptr);
    selector->CellClick();
    EXPECT_EQ(changes, 0);
    selector->Show(device, 10, 10);
    selector->Close();
    EXPECT_EQ(selector->comm(), nullptr);

    find.reset();
    selector.reset();
}

} // namespace
