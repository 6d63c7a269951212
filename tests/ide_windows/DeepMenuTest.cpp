// A document whose menu is nested far deeper than a tree view can walk (its painting, layout
// and destruction recurse once per level) opens in the environment, shows whole in the
// objects window, is edited there and closes again.
#include "tests/ide/IdeFixture.h"
#include "tests/support/DialogButtons.h"
#include "tests/support/DialogSequence.h"

#include "dialogs/TKivDialogs.h"
#include "docmodel/TMapMenus.h"
#include "ide/UObjects.h"

#include <QLineEdit>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <memory>

namespace {

constexpr int kDepth = 100000;

int levelOf(const QTreeWidgetItem *node)
{
    int level = 0;
    for (const QTreeWidgetItem *above = node->parent(); above; above = above->parent()) ++level;
    return level;
}

// How deep the items hang below the menu's first item.
int chainDepth(const TMapMenu &menu)
{
    const TMapMenuItem *item = menu.get_Items(0);
    int depth = 1;
    for (; item->get_Count() == 1; ++depth) item = item->get_Items(0);
    return depth;
}

} // namespace

class DeepMenus : public IdeFixture {
protected:
    void SetUp() override
    {
        IdeFixture::SetUp();
        main->dialogs().setLibraryPath(QStringLiteral(QP_KIVDIALOGS_LIBRARY));
        objects = std::make_unique<TObjectsForm>(main->dialogs());
        Environment::instance().setObjects(objects.get());
        objects->show();
    }
    void TearDown() override
    {
        Environment::instance().setObjects(nullptr);
        objects.reset();
        IdeFixture::TearDown();
    }
    // A menu "Deep" whose first item holds a chain `depth` items deep, written by the model.
    bool writeDeepDocument(const QString &file, int depth)
    {
        auto *document = new TMapDocument();
        TMapMenus *menus = document->scriptData()->Menus();
        TMapMenu *menu = menus->get_Menu(menus->Add());
        menu->set_Name("Deep");
        TMapMenuItem *item = menu->get_Items(menu->Add("Level 1"));
        for (int level = 2; level <= depth; ++level)
            item = item->get_Items(item->Add("Level " + std::to_string(level)));
        item->Name = "bottom";
        const bool written = document->SaveToFile(file) == TMapDocument::SaveOk;
        document->Release();
        return written;
    }

    std::unique_ptr<TObjectsForm> objects;
};

TEST_F(DeepMenus, AHundredThousandLevelsOpenShowAndClose)
{
    ASSERT_TRUE(writeDeepDocument(path("deep.vmd"), kDepth));
    main->fileDialogs.openFileName = [this](const QString &) { return path("deep.vmd"); };
    main->OpenClick();
    ASSERT_EQ(main->FileName, path("deep.vmd"));
    TMapMenu *menu = document()->scriptData()->Menus()->get_Menu(0);
    ASSERT_TRUE(menu);
    ASSERT_EQ(chainDepth(*menu), kDepth);

    // Every item has its node; none lies deeper than the tree shows as a tree, and the ones
    // below follow in one list that tells their level.
    QTreeWidget *tree = objects->MenuTree;
    int nodes = 0, deepest = 0;
    QTreeWidgetItem *bottom = nullptr;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        ++nodes;
        deepest = std::max(deepest, levelOf(*it));
        if (const TMapMenuItem *item = NodeItem(*it); item && item->Name == "bottom") bottom = *it;
    }
    EXPECT_EQ(nodes, kDepth + 1);
    EXPECT_EQ(deepest, kMenuTreeDepth);
    ASSERT_TRUE(bottom);
    EXPECT_EQ(bottom->text(0), QStringLiteral("[100000] Level 100000"));
    EXPECT_EQ(levelOf(bottom), kMenuTreeDepth);
    EXPECT_FALSE(bottom->toolTip(0).isEmpty());

    // Opened down to the list and painted.
    for (QTreeWidgetItem *node = bottom->parent(); node; node = node->parent()) node->setExpanded(true);
    tree->scrollToItem(bottom);
    EXPECT_FALSE(objects->grab().isNull());

    // The item dialogs work at the bottom: a new item goes below it, its properties open and
    // close, and it is deleted from its own list, far below the node it shows under.
    const auto select = [tree](QTreeWidgetItem *node) {
        tree->setCurrentItem(node);
        node->setSelected(true);
    };
    select(bottom);
    {
        DialogSequence answers({[](QDialog &d) {
            const QList<QLineEdit *> edits = d.findChildren<QLineEdit *>();
            ASSERT_EQ(edits.size(), 2);
            edits[0]->setText("deeper");
            edits[1]->setText("Level 100001");
            clickButton(d, "Ok");
        }});
        objects->N4Click();
    }
    EXPECT_EQ(chainDepth(*menu), kDepth + 1);
    QTreeWidgetItem *deeper = nullptr;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if (const TMapMenuItem *item = NodeItem(*it); item && item->Name == "deeper") deeper = *it;
    ASSERT_TRUE(deeper);
    EXPECT_EQ(deeper->text(0), QStringLiteral("[100001] Level 100001"));
    select(deeper);
    {
        DialogSequence answers({[](QDialog &d) { clickButton(d, "Ok"); }});
        objects->N7Click();
    }
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if (const TMapMenuItem *item = NodeItem(*it); item && item->Name == "deeper") deeper = *it;
    select(deeper);
    {
        DialogSequence answers({[](QDialog &d) { clickButton(d, "Ok"); }});
        objects->N5Click();
    }
    EXPECT_EQ(chainDepth(*menu), kDepth);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("Deep"));
    // The windows and the document are closed by the fixture.
}
