// The component palettes: the standard entries, the selection the designer reads, and the
// ActiveX palette built from the class list in the registry.
#include "ide/ComponentPalette.h"
#include "ide/PaletteGlyphs.h"
#include "platform/registry/Registry.h"
#include "platform/text/Cp1251.h"

#include <QImage>
#include <QSet>

#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

TEST(Palette, StandardEntries)
{
    ComponentPalette palette;
    const auto buttons = palette.standardButtons();
    ASSERT_EQ(buttons.size(), 12u);
    const int tags[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12};
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(buttons[std::size_t(i)]->property("tag").toInt(), tags[i]);
        EXPECT_EQ(buttons[std::size_t(i)]->geometry(), QRect(i * 24, 0, 24, 24));
    }
    EXPECT_EQ(buttons[0]->toolTip(), QString::fromUtf8("Текст"));
    EXPECT_EQ(buttons[9]->toolTip(), QString::fromUtf8("Быстрая кнопка"));
    EXPECT_EQ(palette.StandardPanel->width(), 12 * 24 + 10);
    EXPECT_EQ(palette.tabText(0), QString::fromUtf8("Стандартные"));
    EXPECT_EQ(palette.tabText(1), "ActiveX");
    EXPECT_EQ(palette.selectedEntry(), -1);
    EXPECT_TRUE(palette.standardNoneDown());
    EXPECT_TRUE(palette.activeXNoneDown());
}

TEST(Palette, EveryButtonShowsTheGlyphOfItsClass)
{
    // Glyphs are found by class name without regard to case, and they differ from each other.
    QSet<QByteArray> pictures;
    for (const DesignerControlKind &kind : DesignerControlKinds) {
        SCOPED_TRACE(kind.className);
        const QImage glyph = PaletteGlyph(kind.className).toImage();
        ASSERT_EQ(glyph.size(), QSize(kPaletteGlyphSize, kPaletteGlyphSize));
        EXPECT_EQ(PaletteGlyph(cp1251::toUpper(kind.className)).toImage(), glyph);
        int inked = 0;
        for (int y = 0; y < glyph.height(); ++y)
            for (int x = 0; x < glyph.width(); ++x) inked += qAlpha(glyph.pixel(x, y)) != 0;
        EXPECT_GT(inked, 20);
        pictures.insert(QByteArray(reinterpret_cast<const char *>(glyph.constBits()), int(glyph.sizeInBytes())));
    }
    EXPECT_EQ(pictures.size(), int(DesignerControlKinds.size()));
    EXPECT_TRUE(PaletteGlyph("TQFNOTHING").isNull());

    ComponentPalette palette;
    for (QToolButton *button : palette.standardButtons()) {
        const int kind = button->property("tag").toInt();
        EXPECT_EQ(button->icon().pixmap(kPaletteGlyphSize).toImage(),
                  PaletteGlyph(DesignerControlKinds[std::size_t(kind)].className).toImage());
    }
}

TEST(Palette, SelectionFollowsTheDesignersForm)
{
    ComponentPalette palette;
    bool formOpen = false;
    int picked = 0;
    palette.FormOpen = [&] { return formOpen; };
    palette.OnPicked = [&] { ++picked; };
    QToolButton *edit = palette.standardButtons()[6];

    // Without a form in the designer nothing stays selected.
    edit->click();
    EXPECT_EQ(picked, 1);
    EXPECT_EQ(palette.selectedEntry(), -1);
    EXPECT_TRUE(palette.standardNoneDown());
    EXPECT_FALSE(edit->isChecked());

    formOpen = true;
    edit->click();
    EXPECT_EQ(palette.selectedEntry(), 6);
    EXPECT_TRUE(edit->isChecked());
    EXPECT_FALSE(palette.standardNoneDown());
    EXPECT_TRUE(palette.activeXNoneDown());
    QToolButton *grid = palette.standardButtons()[10];
    grid->click();
    EXPECT_EQ(palette.selectedEntry(), 11);
    EXPECT_FALSE(edit->isChecked());

    palette.StandardNone->click();
    EXPECT_EQ(palette.selectedEntry(), -1);
    EXPECT_FALSE(grid->isChecked());
    EXPECT_TRUE(palette.activeXNoneDown());

    // Showing a page clears the selection too.
    grid->click();
    palette.setCurrentIndex(1);
    EXPECT_EQ(palette.selectedEntry(), -1);
    EXPECT_FALSE(grid->isChecked());
}

TEST(Palette, ActiveXPaletteFromTheRegistry)
{
    QTemporaryDir dir;
    registry::Registry reg(dir.filePath("registry.ini"));
    EXPECT_TRUE(palette::ReadActiveXList(reg).empty());
    const std::vector<std::string> ids = {"{11111111-0000-0000-0000-000000000001}", "{22222222-0000-0000-0000-000000000002}"};
    ASSERT_TRUE(palette::WriteActiveXList(reg, ids));
    EXPECT_EQ(reg.readValue(registry::Hive::CurrentUser, "Quillpad\\AXPalett", ""),
              ids[0] + "\r\n" + ids[1] + "\r\n");
    EXPECT_EQ(palette::ReadActiveXList(reg), ids);
    reg.writeValue(registry::Hive::ClassesRoot, "CLSID\\" + ids[0] + "\\ProgID", "", "Shapes.Circle");

    ComponentPalette palette;
    palette.FormOpen = [] { return true; };
    palette.setActiveXClasses(ids, reg);
    const auto buttons = palette.activeXButtons();
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(buttons[0]->toolTip(), "Shapes.Circle");
    EXPECT_EQ(buttons[1]->toolTip(), "");
    EXPECT_EQ(buttons[1]->geometry(), QRect(24, 0, 24, 24));
    EXPECT_EQ(palette.ActiveXPanel->width(), 48);
    palette.setCurrentIndex(1);
    buttons[1]->click();
    EXPECT_EQ(palette.activeXDownIndex(), 1);
    EXPECT_EQ(palette.selectedEntry(), 1);
    EXPECT_FALSE(palette.activeXNoneDown());
    // The standard page keeps its "none" down: the designer places an ActiveX host.
    EXPECT_TRUE(palette.standardNoneDown());
    EXPECT_EQ(buttons[1]->icon().pixmap(kPaletteGlyphSize).toImage(), PaletteGlyph("TQFActiveX").toImage());

    // A rebuilt palette drops its old buttons.
    palette.setActiveXClasses({ids[1]}, reg);
    EXPECT_EQ(palette.activeXButtons().size(), 1u);
    EXPECT_EQ(palette.activeXDownIndex(), -1);
}
