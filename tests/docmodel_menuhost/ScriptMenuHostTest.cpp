// Script menus built for a host: menus applied to a menu bar and a popup, tool bars with
// arrow buttons, clicks reaching the host's handler, and rebuilds and deletions from inside
// a click that never touch freed entries or items.
#include "MenuHostFixture.h"

#include "tests/support/MenuWhileOpen.h"

#include "platform/vcl/OwnerDrawMenu.h"
#include "platform/vcl/VclComponent.h"

#include <QCoreApplication>
#include <QCursor>
#include <QImage>
#include <QStyleOptionMenuItem>
#include <QPointer>
#include <QTest>

#include <string>
#include <utility>

namespace {

using ScriptMenuHost = MenuHostFixture;

int widthIncrementOf(const QWidget *w)
{
    const auto *style = qobject_cast<const OwnerDrawMenuStyle *>(w->style());
    return style ? style->widthIncrement() : -1;
}

TEST_F(ScriptMenuHost, MainMenuGetsBarItemsAndOwnerDrawnRows)
{
    QAction *hostOwn = window->menuBar()->addAction(QStringLiteral("host's own"));
    Call apply(menus.p, "SetMainMenu", kMethod, {Text("Main")});
    ASSERT_EQ(apply.result.vt, VT_BOOL);
    EXPECT_EQ(apply.result.boolVal, VARIANT_TRUE);
    EXPECT_FALSE(window->menuBar()->actions().contains(hostOwn)); // the target is cleared first

    QMenuBar *bar = window->menuBar();
    EXPECT_EQ(widthIncrementOf(bar), 0); // bar items keep their proposed width
    const auto top = entries(bar);
    ASSERT_EQ(top.size(), 2u);
    EXPECT_EQ(top[0]->item(), file);
    EXPECT_EQ(top[0]->text(), QStringLiteral("&Файл"));
    EXPECT_TRUE(top[0]->icon().isNull()); // bar items are drawn without the glyph
    EXPECT_EQ(top[1]->item(), help);
    EXPECT_EQ(top[1]->menu(), nullptr);

    QMenu *fileMenu = top[0]->menu();
    ASSERT_NE(fileMenu, nullptr);
    EXPECT_EQ(widthIncrementOf(fileMenu), ScriptMenuTree::kRowWidthIncrement);
    const auto rows = entries(fileMenu);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0]->item(), open);
    EXPECT_FALSE(rows[0]->icon().isNull());
    EXPECT_EQ(rows[0]->icon().pixmap(16, 16).toImage().pixel(5, 5), qRgb(0, 0xFF, 0));
    EXPECT_TRUE(rows[0]->shortcut().isEmpty()); // items get no shortcut from their ShortCut text
    EXPECT_TRUE(rows[1]->isSeparator());
    EXPECT_EQ(rows[2]->text(), QStringLiteral("Save && Exit"));
    ASSERT_NE(rows[2]->menu(), nullptr);
    EXPECT_EQ(entries(rows[2]->menu()).at(0)->text(), QStringLiteral("Really"));

    // Applying again replaces what was built.
    help->Caption = "Help!";
    EXPECT_EQ(Call(menus.p, "SetMainMenu", kMethod, {Text("Main")}).result.boolVal, VARIANT_TRUE);
    ASSERT_EQ(bar->actions().size(), 2);
    EXPECT_EQ(bar->actions()[1]->text(), QStringLiteral("Help!"));
    EXPECT_EQ(bar->findChildren<ScriptMenuTree *>().size(), 1);

    // An unknown menu leaves the bar alone.
    EXPECT_EQ(Call(menus.p, "SetMainMenu", kMethod, {Text("Other")}).result.boolVal, VARIANT_FALSE);
    EXPECT_EQ(bar->actions().size(), 2);
}

TEST_F(ScriptMenuHost, RowsAreMeasuredThirtyPixelsWider)
{
    main->ApplyMenu(popup, {});
    OwnerDrawMenuStyle plain(0);
    QStyleOptionMenuItem option;
    option.initFrom(popup);
    option.text = QStringLiteral("Open");
    option.menuItemType = QStyleOptionMenuItem::Normal;
    const QSize content(60, 18);
    EXPECT_EQ(popup->style()->sizeFromContents(QStyle::CT_MenuItem, &option, content, popup).width(),
              plain.sizeFromContents(QStyle::CT_MenuItem, &option, content, popup).width() + 30);
}

TEST_F(ScriptMenuHost, PopupMenuGetsRowsAndPopsUpWhereAsked)
{
    EXPECT_EQ(Call(menus.p, "SetPopUpMenu", kMethod, {Text("Main")}).result.boolVal, VARIANT_TRUE);
    const auto rows = entries(popup);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_FALSE(rows[0]->icon().isNull()); // rows of a popup carry the glyph
    EXPECT_NE(rows[0]->menu(), nullptr);
    EXPECT_EQ(widthIncrementOf(popup), ScriptMenuTree::kRowWidthIncrement);

    window->show();
    struct Case {
        int x, y;
        bool atCursor;
    };
    for (const Case &c : {Case{20, 30, false}, Case{0, 1, false}, Case{0, 0, true}, Case{-5, 40, true}, Case{50, -1, true}}) {
        MenuWhileOpen open(popup, MenuWhileOpen::Dismiss);
        Call popUp(menus.p, "PopUp", kMethod, {I4(c.x), I4(c.y)});
        EXPECT_EQ(popUp.result.vt, VT_NULL);
        EXPECT_FALSE(popup->isVisible()) << "PopUp returns once the menu closed";
        const QPoint expected = c.atCursor ? QCursor::pos() : QPoint(c.x, c.y);
        EXPECT_EQ(open.shownAt(), expected) << c.x << "," << c.y;
    }
}

// PopUp returns once the menu closed, and the entry chosen is clicked only after that, from
// the event loop; a dismissed menu clicks nothing. While the menu is open, another PopUp
// shows nothing and returns at once, and a rebuild of the menu waits until it closed.
TEST_F(ScriptMenuHost, PopUpWaitsForItsMenuAndTheChosenClickComesAfter)
{
    EXPECT_EQ(Call(menus.p, "SetPopUpMenu", kMethod, {Text("Main")}).result.boolVal, VARIANT_TRUE);
    std::vector<std::string> events;
    onClick = [&](TMapMenuItem &item) { events.push_back("click " + item.Caption); };
    const auto popUpAgain = [&](QMenu &menu) {
        Call again(menus.p, "PopUp", kMethod, {I4(40), I4(40)});
        events.push_back(menu.isVisible() ? "again returned" : "again closed the menu");
        MenuWhileOpen::Dismiss(menu);
    };
    const auto rebuild = [&](QMenu &menu) {
        const QPointer<QAction> helpEntry = menu.actions()[1];
        EXPECT_EQ(Call(menus.p, "SetPopUpMenu", kMethod, {Text("Main")}).result.boolVal, VARIANT_TRUE);
        events.push_back(helpEntry ? "entries kept" : "entries freed while open");
        MenuWhileOpen::Choose(menu, 1);
    };
    const struct {
        const char *what;
        std::function<void(QMenu &)> close;
        std::vector<std::string> expected;
    } cases[] = {
        {"chosen", [](QMenu &menu) { MenuWhileOpen::Choose(menu, 1); }, {"open", "returned", "click Help"}},
        {"dismissed", MenuWhileOpen::Dismiss, {"open", "returned"}},
        {"popped up again", popUpAgain, {"open", "again returned", "returned"}},
        {"rebuilt", rebuild, {"open", "entries kept", "returned", "click Help"}},
    };
    for (const auto &c : cases) {
        events.clear();
        MenuWhileOpen open(popup, [&](QMenu &menu) {
            events.push_back("open");
            c.close(menu);
        });
        Call popUp(menus.p, "PopUp", kMethod, {I4(20), I4(30)});
        EXPECT_EQ(popUp.hr, S_OK);
        events.push_back("returned");
        QTest::qWait(20);
        EXPECT_EQ(events, c.expected) << c.what;
    }
    EXPECT_EQ(entries(popup).size(), 2u);
}

// What runs while the menu is open may free the menu with its owner, and even let the menu
// collection go: PopUp returns without touching them, and a click chosen just before is
// dropped with its menu.
TEST_F(ScriptMenuHost, PopUpSurvivesItsMenuAndTheMenusFreedWhileOpen)
{
    const struct {
        const char *what;
        bool chooseFirst;
        bool dropMenus;
    } cases[] = {{"owner freed", false, false}, {"chosen, then the owner freed", true, false},
                 {"chosen, then the owner and the menus freed", true, true}};
    for (const auto &c : cases) {
        auto owner = std::make_unique<QWidget>();
        auto *menu = new QMenu(owner.get());
        menus->setPopUpMenu(menu);
        EXPECT_EQ(Call(menus.p, "SetPopUpMenu", kMethod, {Text("Main")}).result.boolVal, VARIANT_TRUE);
        clicked.clear();
        TMapMenus *collection = menus.p;
        MenuWhileOpen open(menu, [&](QMenu &shown) {
            if (c.chooseFirst) MenuWhileOpen::Choose(shown, 1);
            owner.reset();
            if (c.dropMenus) std::exchange(menus.p, nullptr)->Release();
        });
        Call popUp(collection, "PopUp", kMethod, {I4(20), I4(30)});
        EXPECT_EQ(popUp.hr, S_OK) << c.what;
        EXPECT_EQ(popUp.result.vt, VT_NULL) << c.what;
        EXPECT_FALSE(owner) << c.what << ": the menu did not wait";
        QTest::qWait(20);
        EXPECT_TRUE(clicked.empty()) << c.what;
        if (menus.p) EXPECT_EQ(menus->popUpMenu(), nullptr) << c.what;
    }
}

TEST_F(ScriptMenuHost, ClicksReachTheHandlerWithTheirItem)
{
    main->ApplyMenu(window->menuBar(), menus->clickHandler());
    QMenu *fileMenu = window->menuBar()->actions()[0]->menu();
    fileMenu->actions()[0]->trigger();
    window->menuBar()->actions()[1]->trigger();
    ASSERT_EQ(clicked.size(), 2u);
    EXPECT_EQ(clicked[0], open);
    EXPECT_EQ(clicked[0]->Function, "DoOpen");
    EXPECT_EQ(clicked[1], help);

    // An entry with sub-items is clicked when its submenu opens.
    clicked.clear();
    emit fileMenu->aboutToShow();
    ASSERT_EQ(clicked.size(), 1u);
    EXPECT_EQ(clicked[0], file);
}

TEST_F(ScriptMenuHost, ToolBarButtonsArrowAndPanelReuse)
{
    Call build(menus.p, "SetToolBar", kMethod, {Text("Main"), I4(0)});
    EXPECT_EQ(build.result.boolVal, VARIANT_TRUE);
    ASSERT_EQ(vcl::Components(toolArea).size(), 1);
    auto *panel = qobject_cast<ScriptToolBarPanel *>(vcl::Components(toolArea)[0]);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->parentWidget(), toolArea);
    EXPECT_EQ(panel->size(), QSize(22 + 10 + 22, 22));

    const QList<QObject *> parts = vcl::Components(panel);
    ASSERT_EQ(parts.size(), 3);
    auto *fileButton = qobject_cast<ScriptToolButton *>(parts[0]);
    auto *arrow = qobject_cast<ScriptArrowButton *>(parts[1]);
    auto *helpButton = qobject_cast<ScriptToolButton *>(parts[2]);
    ASSERT_TRUE(fileButton && arrow && helpButton);
    EXPECT_EQ(fileButton->geometry(), QRect(0, 0, 22, 22));
    EXPECT_EQ(arrow->geometry(), QRect(22, 0, 10, 22));
    EXPECT_EQ(helpButton->geometry(), QRect(32, 0, 22, 22));
    for (QToolButton *b : {static_cast<QToolButton *>(fileButton), static_cast<QToolButton *>(arrow)}) {
        EXPECT_TRUE(b->autoRaise());
        EXPECT_EQ(b->toolTip(), QStringLiteral("&Файл"));
    }
    EXPECT_EQ(fileButton->item(), file);
    EXPECT_FALSE(fileButton->icon().isNull());
    EXPECT_TRUE(helpButton->icon().isNull());
    // The glyph's bottom-left colour is transparent on the button.
    const QImage shown = fileButton->icon().pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(qAlpha(shown.pixel(0, 15)), 0);
    EXPECT_EQ(shown.pixel(5, 5), qRgb(0, 0xFF, 0));

    // The arrow's own menu holds the sub-items.
    const auto drop = entries(arrow->dropDownMenu());
    ASSERT_EQ(drop.size(), 3u);
    EXPECT_EQ(drop[0]->item(), open);
    EXPECT_EQ(widthIncrementOf(arrow->dropDownMenu()), ScriptMenuTree::kRowWidthIncrement);

    // Index 0 is now the panel: it is reused, its buttons built again.
    QPointer<QObject> oldButton(parts[0]);
    help->Add("Sub");
    EXPECT_EQ(Call(menus.p, "SetToolBar", kMethod, {Text("Main"), I4(0)}).result.boolVal, VARIANT_TRUE);
    EXPECT_EQ(vcl::Components(toolArea).size(), 1);
    EXPECT_TRUE(oldButton.isNull());
    EXPECT_EQ(vcl::Components(panel).size(), 4);
    EXPECT_EQ(panel->size(), QSize(64, 22));

    // Out of range, or a component that is not a panel built here: a new panel.
    auto *foreign = new QWidget(toolArea);
    vcl::InsertComponent(toolArea, foreign);
    EXPECT_EQ(Call(menus.p, "SetToolBar", kMethod, {Text("Main"), I4(7)}).result.boolVal, VARIANT_TRUE);
    EXPECT_EQ(Call(menus.p, "SetToolBar", kMethod, {Text("Main"), I4(1)}).result.boolVal, VARIANT_TRUE);
    EXPECT_EQ(vcl::Components(toolArea).size(), 4);
    EXPECT_TRUE(vcl::Components(foreign).isEmpty());
    EXPECT_EQ(Call(menus.p, "SetToolBar", kMethod, {Text("Nothing"), I4(0)}).result.boolVal, VARIANT_FALSE);

    Call clear(menus.p, "ClearToolBar", kMethod, {});
    EXPECT_EQ(clear.result.vt, VT_NULL);
    EXPECT_EQ(vcl::Components(toolArea).size(), 4);
}

TEST_F(ScriptMenuHost, ToolBarClicksAndDropDown)
{
    window->show();
    QWidget *panel = main->BuildToolBar(toolArea, nullptr, menus->clickHandler());
    panel->move(40, 10);
    const QList<QObject *> parts = vcl::Components(panel);
    qobject_cast<ScriptToolButton *>(parts[2])->click();
    ASSERT_EQ(clicked.size(), 1u);
    EXPECT_EQ(clicked[0], help);

    auto *arrow = qobject_cast<ScriptArrowButton *>(parts[1]);
    arrow->click();
    QMenu *drop = arrow->dropDownMenu();
    EXPECT_TRUE(drop->isVisible());
    // Under the item's own button: (left - 22, top + height) of the arrow, in its parent.
    EXPECT_EQ(drop->pos(), panel->mapToGlobal(QPoint(22 - 22, 0 + 22)));
    drop->actions()[0]->trigger();
    EXPECT_EQ(clicked.back(), open);
    drop->hide();
}

TEST(ScriptToolBarGlyph, ArrowIsAnEightByEightTriangle)
{
    const char *rows[] = {
        "........", "........", "........", "#######.", ".#####..", "..###...", "...#....", "........",
    };
    const QImage glyph = ToolBarArrowGlyph();
    ASSERT_EQ(glyph.size(), QSize(8, 8));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(glyph.pixel(x, y), rows[y][x] == '#' ? qRgb(0, 0, 0) : qRgb(255, 255, 255)) << x << "," << y;
}

TEST_F(ScriptMenuHost, RebuildsFromInsideAClickWaitUntilItIsOver)
{
    main->ApplyMenu(window->menuBar(), menus->clickHandler());
    QPointer<QAction> clickedEntry = window->menuBar()->actions()[0]->menu()->actions()[0];
    QPointer<QMenu> oldMenu = window->menuBar()->actions()[0]->menu();
    bool entryAliveDuringClick = false;
    onClick = [&](TMapMenuItem &) {
        Call(menus.p, "SetMainMenu", kMethod, {Text("Main")});
        Call(menus.p, "SetToolBar", kMethod, {Text("Main"), I4(0)});
        main->Delete(0); // the clicked item's branch goes too
        entryAliveDuringClick = !clickedEntry.isNull() && !oldMenu.isNull();
    };
    clickedEntry->trigger();
    EXPECT_TRUE(entryAliveDuringClick);
    ASSERT_EQ(clicked.size(), 1u);
    QCoreApplication::processEvents();
    EXPECT_TRUE(clickedEntry.isNull());
    EXPECT_TRUE(oldMenu.isNull());
    // Rebuilt from the menu as it was when the rebuild ran: only "Help" is left.
    ASSERT_EQ(window->menuBar()->actions().size(), 1);
    EXPECT_EQ(window->menuBar()->actions()[0]->text(), QStringLiteral("Help"));
    ASSERT_EQ(vcl::Components(toolArea).size(), 1);
    EXPECT_EQ(vcl::Components(vcl::Components(toolArea)[0]).size(), 1);

    // A tool-bar button that rebuilds its own tool bar.
    onClick = [&](TMapMenuItem &) { Call(menus.p, "SetToolBar", kMethod, {Text("Main"), I4(0)}); };
    QPointer<QObject> button = vcl::Components(vcl::Components(toolArea)[0])[0];
    qobject_cast<ScriptToolButton *>(button.data())->click();
    EXPECT_FALSE(button.isNull());
    QCoreApplication::processEvents();
    EXPECT_TRUE(button.isNull());
    EXPECT_EQ(clicked.size(), 2u);
}

TEST_F(ScriptMenuHost, AMouseClickThatRebuildsItsOwnMenu)
{
    window->show();
    main->ApplyMenu(popup, menus->clickHandler());
    QMenu *fileMenu = entries(popup)[0]->menu();
    popup->popup(QPoint(20, 20));
    fileMenu->popup(QPoint(200, 20));
    EXPECT_EQ(clicked, std::vector<TMapMenuItem *>{file}); // its opening clicks the parent item
    clicked.clear();
    QPointer<QMenu> oldFileMenu = fileMenu;
    onClick = [&](TMapMenuItem &item) {
        EXPECT_EQ(Call(menus.p, "SetPopUpMenu", kMethod, {Text("Main")}).result.boolVal, VARIANT_TRUE);
        file->Delete(file->IndexOf(&item));
    };
    QAction *openEntry = fileMenu->actions()[0];
    const QPoint at = fileMenu->actionGeometry(openEntry).center();
    QTest::mouseMove(fileMenu, at);
    QTest::mouseClick(fileMenu, Qt::LeftButton, {}, at);
    ASSERT_EQ(clicked.size(), 1u);
    EXPECT_EQ(file->get_Count(), 2);
    QCoreApplication::processEvents();
    EXPECT_TRUE(oldFileMenu.isNull());
    EXPECT_EQ(entries(entries(popup)[0]->menu()).size(), 2u);
    popup->hide();
}

TEST_F(ScriptMenuHost, DeletedItemsAreNotClickedAndFreeNothingTwice)
{
    main->ApplyMenu(popup, menus->clickHandler());
    QWidget *panel = main->BuildToolBar(toolArea, nullptr, menus->clickHandler());
    auto *helpEntry = entries(popup)[1];
    auto *helpButton = qobject_cast<ScriptToolButton *>(vcl::Components(panel)[2]);
    QAction *openEntry = entries(popup)[0]->menu()->actions()[0];
    popup->popup(QPoint(10, 10)); // shown while its items go

    // A script deletes the items the shown entries and buttons stand for.
    Call(main, "Delete", kMethod, {I4(1)});
    Call(file, "Delete", kMethod, {I4(0)});
    EXPECT_EQ(helpEntry->item(), nullptr);
    EXPECT_EQ(helpButton->item(), nullptr);
    helpEntry->trigger();
    helpButton->click();
    openEntry->trigger();
    EXPECT_TRUE(clicked.empty());

    // An item that deletes itself from inside its own click lives until the click is over.
    onClick = [&](TMapMenuItem &item) {
        file->Delete(file->IndexOf(&item));
        EXPECT_EQ(item.Caption, "Save && Exit");
    };
    QPointer<QAction> saveEntry = entries(popup)[0]->menu()->actions()[2];
    saveEntry->trigger();
    EXPECT_EQ(clicked.size(), 1u);
    EXPECT_EQ(qobject_cast<ScriptMenuAction *>(saveEntry.data())->item(), nullptr);
    popup->hide();
}

TEST_F(ScriptMenuHost, TargetsThatAreGoneCountAsUnset)
{
    delete popup;
    EXPECT_EQ(menus->popUpMenu(), nullptr);
    EXPECT_EQ(Call(menus.p, "SetPopUpMenu", kMethod, {Text("Main")}).result.boolVal, VARIANT_TRUE);
    EXPECT_EQ(Call(menus.p, "PopUp", kMethod, {I4(1), I4(1)}).hr, S_OK);
    delete toolArea;
    EXPECT_EQ(Call(menus.p, "SetToolBar", kMethod, {Text("Main"), I4(0)}).result.boolVal, VARIANT_FALSE);
    Call clear(menus.p, "ClearToolBar", kMethod, {});
    EXPECT_EQ(clear.result.vt, VT_BOOL);
    // Other targets build nothing.
    QWidget plain;
    main->ApplyMenu(&plain, {});
    main->ApplyMenu(nullptr, {});
    EXPECT_TRUE(plain.actions().isEmpty());
}

// A menu nested deeper than a walk nesting once per level could go on a sanitizer build's
// stack is built into the menu bar and the popup, reached level by level and clicked at its
// bottom, and freed again. (Each level is a menu window of its own: a hundred thousand take
// about 2 GB in the sanitizer build.)
TEST_F(ScriptMenuHost, DeepMenusBuildAndFreeWithoutNesting)
{
    constexpr int kDepth = 30000;
    TMapMenuItem *item = help;
    for (int level = 1; level < kDepth; ++level) item = item->get_Items(item->Add("Level"));
    item->Function = "Bottom";
    main->ApplyMenu(window->menuBar(), menus->clickHandler());
    main->ApplyMenu(popup, menus->clickHandler());
    // As in a host, the event loop runs before the menus are used (or freed).
    QCoreApplication::processEvents();
    QMenu *sub = entries(popup)[1]->menu();
    int levels = 1; // the entry of "Help"
    while (sub && sub->actions().size() == 1) {
        QAction *entry = sub->actions()[0];
        ++levels;
        if (!entry->menu()) {
            entry->trigger();
            break;
        }
        sub = entry->menu();
    }
    EXPECT_EQ(levels, kDepth);
    ASSERT_EQ(clicked.size(), 1u);
    EXPECT_EQ(clicked[0]->Function, "Bottom");
    // Rebuilt and freed twice: once by the next build, once by the closing window.
    main->ApplyMenu(popup, menus->clickHandler());
    QCoreApplication::processEvents();
    window.reset();
}

} // namespace
