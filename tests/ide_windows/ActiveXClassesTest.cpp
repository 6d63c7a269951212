// The program's own control classes as the settings window and the ActiveX palette find
// them: registry entries, ProgIDs and the glyphs their toolbox bitmaps name.
#include "ide/ComponentPalette.h"
#include "ide/ControlClasses.h"
#include "ide/PaletteGlyphs.h"
#include "ide/UQPSettings.h"

#include "codeedit/KivQuillpad.h"
#include "platform/gdi/Bmp.h"
#include "platform/registry/Registry.h"
#include "platform/text/Cp1251.h"
#include "platform/vcl/BitmapResources.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using registry::Hive;

QImage pixels(const QPixmap &pixmap) { return pixmap.toImage().convertToFormat(QImage::Format_RGB32); }

class ActiveXClasses : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(controls::WriteControlEntries(classes, QStringLiteral(QP_PROGRAM_DIR)));
        // A control of another maker, without a toolbox bitmap.
        classes.writeValue(Hive::ClassesRoot, "CLSID\\" + kOther + "\\ProgID", "", "Other.Control");
        classes.createKey(Hive::ClassesRoot, "CLSID\\" + kOther + "\\Control");
    }
    std::string toolboxBitmap(const std::string &classId) const
    {
        return classes.readValue(Hive::ClassesRoot, "CLSID\\" + classId + "\\ToolboxBitmap32", "").value_or("");
    }

    const std::string kOther = "{A0000000-0000-0000-0000-000000000001}";
    QTemporaryDir dir;
    registry::Registry classes{dir.filePath("classes.ini")};
};

} // namespace

TEST_F(ActiveXClasses, TheEntriesNameEachClassItsProgIdAndItsBitmapBesideTheProgram)
{
    const std::vector<controls::ControlClass> &list = controls::ControlClasses();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].progId, "KivStrada.KivStrada");
    EXPECT_EQ(list[1].progId, "KivQuillpad.CodeEditor");
    const std::string strip = cp1251::fromQString(QDir(QStringLiteral(QP_PROGRAM_DIR)).filePath("KivControls.bmp"));
    for (const controls::ControlClass &cls : list) {
        const std::string key = "CLSID\\" + cls.classId;
        EXPECT_EQ(classes.readValue(Hive::ClassesRoot, key, "").value_or(""), cls.name);
        EXPECT_EQ(classes.readValue(Hive::ClassesRoot, key + "\\ProgID", "").value_or(""), cls.progId);
        EXPECT_TRUE(classes.keyExists(Hive::ClassesRoot, key + "\\Control"));
        EXPECT_EQ(toolboxBitmap(cls.classId), strip + "," + std::to_string(cls.glyph));
    }
    controls::RemoveControlEntries(classes);
    for (const controls::ControlClass &cls : list)
        EXPECT_FALSE(classes.keyExists(Hive::ClassesRoot, "CLSID\\" + cls.classId));
    EXPECT_TRUE(classes.keyExists(Hive::ClassesRoot, "CLSID\\" + kOther));
}

TEST_F(ActiveXClasses, TheSettingsScanListsOurClassesAndThePaletteShowsTheirGlyphs)
{
    qputenv("KIVQUILLPAD_REGISTRY", QFile::encodeName(dir.filePath("registry.ini")));
    TKivQuillpad code;
    ComponentPalette palette;
    PaletteActiveXList activeX(palette, classes);
    {
        TSettings settings(&code, activeX, classes);
        settings.ShowActiveXPage();
        QStringList offered;
        for (int i = 0; i < settings.ListBox1->count(); ++i) offered << settings.ListBox1->item(i)->text();
        EXPECT_EQ(offered, (QStringList{"KivQuillpad.CodeEditor", "KivStrada.KivStrada", "Other.Control"}));
        for (int row : {1, 0, 2}) {
            settings.ListBox1->setCurrentRow(row);
            settings.AddClick();
        }
        ASSERT_EQ(settings.PalActiveX->count(), 3);
        EXPECT_EQ(settings.PalActiveX->item(0)->text(), "KivStrada.KivStrada");
    }
    const std::vector<std::string> &ids = palette.activeXClasses();
    ASSERT_EQ(ids.size(), 3u);
    EXPECT_EQ(ids[0], controls::ControlClasses()[0].classId);

    // Our classes show their bitmaps of the glyph strip, the other class the host's glyph.
    const QImage fallback = pixels(PaletteGlyph("TQFACTIVEX"));
    const QImage map = pixels(ActiveXGlyph(classes, ids[0]));
    const QImage editor = pixels(ActiveXGlyph(classes, ids[1]));
    EXPECT_EQ(map, vcl::LoadToolboxBitmap(toolboxBitmap(ids[0])).convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(map.size(), QSize(kPaletteGlyphSize, kPaletteGlyphSize));
    EXPECT_NE(map, editor);
    EXPECT_NE(map, fallback);
    EXPECT_EQ(pixels(ActiveXGlyph(classes, ids[2])), fallback);
    const std::vector<QToolButton *> buttons = palette.activeXButtons();
    ASSERT_EQ(buttons.size(), 3u);
    EXPECT_EQ(buttons[0]->toolTip(), "KivStrada.KivStrada");
    EXPECT_EQ(pixels(buttons[0]->icon().pixmap(kPaletteGlyphSize, kPaletteGlyphSize)), map);
    qunsetenv("KIVQUILLPAD_REGISTRY");
}

TEST_F(ActiveXClasses, AToolboxBitmapNamesAFileAndABitmapNumberOrFallsBack)
{
    // A strip of eight bitmaps whose seventh is red.
    QImage strip(8 * 16, 16, QImage::Format_RGB32);
    strip.fill(Qt::white);
    for (int y = 0; y < 16; ++y)
        for (int x = 6 * 16; x < 7 * 16; ++x) strip.setPixel(x, y, qRgb(255, 0, 0));
    const std::string bytes = gdi::WriteBmp(strip);
    QFile file(dir.filePath("glyphs.bmp"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes.data(), qint64(bytes.size()));
    file.close();
    const std::string path = cp1251::fromQString(file.fileName());
    const QImage fallback = pixels(PaletteGlyph("TQFACTIVEX"));
    struct Case {
        std::string value;
        bool red;
    };
    for (const Case &c : {Case{path + ",7", true}, Case{path, false}, Case{path + ",9", false},
                          Case{"/nowhere/glyphs.bmp,7", false}, Case{"", false}}) {
        classes.writeValue(Hive::ClassesRoot, "CLSID\\" + kOther + "\\ToolboxBitmap32", "", c.value);
        const QImage glyph = pixels(ActiveXGlyph(classes, kOther));
        if (c.red) EXPECT_EQ(glyph.pixel(8, 8), qRgb(255, 0, 0)) << c.value;
        else EXPECT_EQ(glyph, fallback) << c.value;
    }
}
