// A picture of a script menu applied to a window's menu bar, with its first menu open, and
// the same menu as a tool bar, as a real window system shows them; kept with the build for
// people to look at. It runs only under Xvfb; elsewhere it is skipped.
#include "MenuHostFixture.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

using Screenshot = MenuHostFixture;

TEST_F(Screenshot, MenuBarAndToolBar)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs a window system";
    open->ShortCut = "Ctrl+O";
    help->LoadGlyph(glyphBmp(0x0000FF));
    main->ApplyMenu(window->menuBar(), menus->clickHandler());
    QWidget *panel = main->BuildToolBar(toolArea, nullptr, menus->clickHandler());
    panel->move(240, 40);
    window->show();
    QTest::qWait(300);
    QMenuBar *bar = window->menuBar();
    bar->setActiveAction(bar->actions()[0]);
    QTest::qWait(200);
    QMenu *fileMenu = bar->actions()[0]->menu();
    fileMenu->setActiveAction(fileMenu->actions()[0]);
    QTest::qWait(300);
    EXPECT_TRUE(fileMenu->isVisible());
    const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    ASSERT_FALSE(shot.isNull());
    QDir().mkpath(QP_SCREENSHOT_DIR);
    const QString path = QStringLiteral(QP_SCREENSHOT_DIR "/script-menu-and-toolbar.png");
    EXPECT_TRUE(shot.save(path)) << path.toStdString();
    fileMenu->hide();
    bar->setActiveAction(nullptr);

    // The arrow button's menu drops down under the item's own button.
    auto *arrow = panel->findChild<ScriptArrowButton *>();
    ASSERT_NE(arrow, nullptr);
    QTest::mouseClick(arrow, Qt::LeftButton);
    QTest::qWait(300);
    QMenu *drop = arrow->dropDownMenu();
    EXPECT_TRUE(drop->isVisible());
    EXPECT_EQ(drop->pos(), panel->mapToGlobal(QPoint(0, 22)));
    const QImage dropShot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    const QString dropPath = QStringLiteral(QP_SCREENSHOT_DIR "/script-toolbar-dropdown.png");
    EXPECT_TRUE(dropShot.save(dropPath)) << dropPath.toStdString();
    drop->hide();
}
