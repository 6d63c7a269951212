// A host for script menus in tests: a window with a menu bar, a popup menu and a tool-bar
// area set as the targets of a menu collection, a click handler that records what it got,
// and a script menu "Main" with nested items and glyphs:
//     &Файл (glyph)  -> Open (glyph, Function "DoOpen"), -, Save && Exit -> Really
//     Help
#pragma once

#include "ScriptCall.h"
#include "ScriptDataSupport.h"

#include "docmodel/ScriptMenuBuild.h"
#include "docmodel/TMapMenus.h"

#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

class MenuHostFixture : public ::testing::Test {
protected:
    MenuHostFixture()
    {
        window = std::make_unique<QMainWindow>();
        window->setGeometry(100, 100, 400, 200);
        popup = new QMenu(window.get());
        toolArea = new QWidget(window.get());
        window->setCentralWidget(toolArea);
        menus->setClickHandler([this](TMapMenuItem &item) {
            clicked.push_back(&item);
            if (onClick) onClick(item);
        });
        menus->setMainMenu(window->menuBar());
        menus->setPopUpMenu(popup);
        menus->setToolBarParent(toolArea);

        Call(menus.p, "Add", kMethod, {Text("Main")});
        main = menus->get_Menu(0);
        file = main->get_Items(main->Add("&\xD4\xE0\xE9\xEB")); // "&Файл"
        help = main->get_Items(main->Add("Help"));
        open = file->get_Items(file->Add("Open"));
        open->Function = "DoOpen";
        file->Add("-");
        saveExit = file->get_Items(file->Add("Save && Exit"));
        saveExit->Add("Really");
        const QString glyphFile = glyphBmp(0x00FF00);
        file->LoadGlyph(glyphFile);
        open->LoadGlyph(glyphFile);
    }

    // A 16x16 BMP filled with `color`, its bottom-left pixel white.
    QString glyphBmp(COLORREF color)
    {
        TBitmap bitmap;
        bitmap.SetSize(16, 16);
        for (int x = 0; x < 16; ++x)
            for (int y = 0; y < 16; ++y) bitmap.SetPixel(x, y, color);
        bitmap.SetPixel(0, 15, 0xFFFFFF);
        const QString path = dir.filePath("glyph.bmp");
        EXPECT_TRUE(bitmap.SaveToFile(path));
        return path;
    }

    // The entries of a built menu bar or menu, as the script items they show.
    static std::vector<ScriptMenuAction *> entries(const QWidget *menu)
    {
        std::vector<ScriptMenuAction *> out;
        for (QAction *a : menu->actions()) out.push_back(qobject_cast<ScriptMenuAction *>(a));
        return out;
    }

    QTemporaryDir dir;
    std::unique_ptr<QMainWindow> window;
    QMenu *popup = nullptr;
    QWidget *toolArea = nullptr;
    Owned<TMapMenus> menus{new TMapMenus};
    TMapMenu *main = nullptr;
    TMapMenuItem *file = nullptr, *help = nullptr, *open = nullptr, *saveExit = nullptr;
    std::vector<TMapMenuItem *> clicked;
    std::function<void(TMapMenuItem &)> onClick;
};
