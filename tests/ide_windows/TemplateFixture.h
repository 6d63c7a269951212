// Template documents for the window tests: a document whose "Main_menu" has an "Icon" item
// with a caption, an own glyph and, optionally, the quadrant items "Part1".."Part4".
#pragma once

#include "docmodel/TMapDocument.h"
#include "docmodel/TMapMenus.h"
#include "docmodel/TMapScriptData.h"
#include "platform/vcl/TBitmap.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A 16x16 BMP file of one colour.
inline QString writeGlyph(const QDir &dir, const QString &name, COLORREF colour)
{
    TBitmap bitmap;
    bitmap.SetSize(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) bitmap.SetPixel(x, y, colour);
    const QString path = dir.filePath(name);
    EXPECT_TRUE(bitmap.SaveToFile(path));
    return path;
}

struct TemplateSpec {
    QString file;
    std::string caption;
    COLORREF iconColour = 0x00FF00;
    std::vector<std::string> parts; // quadrant items present
    bool withMainMenu = true;
};

inline void writeTemplate(const QDir &dir, const TemplateSpec &spec)
{
    static const COLORREF partColours[] = {0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF};
    TMapDocument *doc = new TMapDocument;
    TMapMenus *menus = doc->scriptData()->Menus();
    TMapMenu *menu = menus->get_Menu(menus->Add());
    menu->set_Name(spec.withMainMenu ? "Main_menu" : "Other");
    TMapMenuItem *icon = menu->get_Items(menu->Add(spec.caption));
    icon->Name = "Icon";
    icon->LoadGlyph(writeGlyph(dir, spec.file + ".icon.bmp", spec.iconColour));
    for (const std::string &part : spec.parts) {
        TMapMenuItem *item = icon->get_Items(icon->Add(part));
        item->Name = part;
        const int n = part.back() - '1';
        item->LoadGlyph(writeGlyph(dir, spec.file + "." + QString::fromStdString(part) + ".bmp",
                                   partColours[n & 3]));
    }
    EXPECT_EQ(doc->SaveToFile(dir.filePath(spec.file)), TMapDocument::SaveOk);
    doc->Release();
}

inline const std::vector<std::string> allParts{"Part1", "Part2", "Part3", "Part4"};
