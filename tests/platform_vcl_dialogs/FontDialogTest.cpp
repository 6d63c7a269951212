// The font dialog with colour: it edits a copy, gives it to the font only on OK, and keeps a
// colour that is none of its sixteen unless another is chosen.
#include "platform/vcl/FontDialog.h"

#include "tests/support/DialogSequence.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>

#include <gtest/gtest.h>

using vcl::FontDialog;

namespace {

struct Font {
    std::string name;
    TColor color;
    int size;
    int style;
};

Font of(const TFont &font) { return {font.Name(), font.Color(), font.Size(), font.Style()}; }
bool operator==(const Font &a, const Font &b)
{
    return a.name == b.name && a.color == b.color && a.size == b.size && a.style == b.style;
}

void set(TFont &font, const Font &f)
{
    font.SetName(f.name);
    font.SetColor(f.color);
    font.SetSize(f.size);
    font.SetStyle(f.style);
}

} // namespace

TEST(FontDialog, OkGivesTheFontFaceSizeStylesAndColour)
{
    TFont font;
    set(font, {"Arial", clWindowText, 8, fsItalic});
    DialogSequence answers({[](QDialog &d) {
        auto &dialog = static_cast<FontDialog &>(d);
        EXPECT_EQ(dialog.FaceBox->currentText(), "Arial");
        EXPECT_EQ(dialog.SizeBox->value(), 8);
        EXPECT_TRUE(dialog.ItalicBox->isChecked());
        EXPECT_EQ(dialog.ColorBox->currentText(), QString::fromUtf8("Текущий"));
        dialog.FaceBox->setCurrentText("Courier New");
        dialog.SizeBox->setValue(14);
        dialog.BoldBox->setChecked(true);
        dialog.ItalicBox->setChecked(false);
        dialog.StrikeOutBox->setChecked(true);
        dialog.ColorBox->setCurrentIndex(dialog.ColorBox->findText(QString::fromUtf8("Красный")));
        EXPECT_EQ(dialog.chosenFont().Size(), 14) << "the sample follows the controls";
        dialog.accept();
    }});
    FontDialog dialog;
    EXPECT_TRUE(dialog.Execute(font));
    EXPECT_EQ(of(font), (Font{"Courier New", 0x0000FF, 14, fsBold | fsStrikeOut}));
}

TEST(FontDialog, CancelAndAnUntouchedOkLeaveTheFont)
{
    struct Case {
        Font font;
        bool ok;
    } const cases[] = {
        {{"MS Sans Serif", clWindowText, 8, 0}, true},    // a system colour is kept
        {{"Times New Roman", 0x808000, 12, fsUnderline}, true},
        {{"Arial", 0x123456, 10, fsBold}, true},          // a colour of its own is kept
        {{"Arial", 0xFF0000, 10, 0}, false},
    };
    for (const Case &c : cases) {
        TFont font;
        set(font, c.font);
        DialogSequence answers({[&](QDialog &d) {
            auto &dialog = static_cast<FontDialog &>(d);
            if (c.ok) {
                dialog.accept();
                return;
            }
            dialog.SizeBox->setValue(30);
            dialog.reject();
        }});
        FontDialog dialog;
        EXPECT_EQ(dialog.Execute(font), c.ok) << c.font.name;
        EXPECT_EQ(of(font), c.font) << c.font.name;
    }
}

TEST(FontDialog, TheSixteenColoursAndTheFontsOwn)
{
    TFont basic, own;
    set(basic, {"Arial", 0xFFFFFF, 8, 0});
    set(own, {"Arial", 0x010203, 8, 0});
    int basicCount = 0, ownCount = 0;
    QString basicChosen;
    DialogSequence answers({[&](QDialog &d) {
                                auto &dialog = static_cast<FontDialog &>(d);
                                basicCount = dialog.ColorBox->count();
                                basicChosen = dialog.ColorBox->currentText();
                                dialog.reject();
                            },
                            [&](QDialog &d) {
                                ownCount = static_cast<FontDialog &>(d).ColorBox->count();
                                d.reject();
                            }});
    FontDialog first, second;
    first.Execute(basic);
    second.Execute(own);
    EXPECT_EQ(basicCount, 16);
    EXPECT_EQ(basicChosen, QString::fromUtf8("Белый"));
    EXPECT_EQ(ownCount, 17);
}
