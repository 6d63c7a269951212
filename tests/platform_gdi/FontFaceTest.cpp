/*
 * Checks that Windows face names lead to installed fonts and that the resulting QFont has the
 * height and spacing asked for. Each test passes a face, height, weight and escapement to
 * ScreenFontFor and measures the font with Qt, so the results depend on the fonts installed.
 */
#include "platform/gdi/FontFace.h"

#include <QFontInfo>
#include <QFontMetrics>

#include <gtest/gtest.h>

using namespace gdi;

TEST(FontFace, WindowsFacesMapToInstalledOnesAndOthersPassUnchanged)
{
    EXPECT_EQ(InstalledFace("Times New Roman"), "Liberation Serif");
    EXPECT_EQ(InstalledFace("arial"), "Liberation Sans");
    EXPECT_EQ(InstalledFace("Lucida Console"), "DejaVu Sans Mono");
    EXPECT_EQ(InstalledFace("MS Sans Serif"), "DejaVu Sans");
    // The cp1251 bytes of an unknown face are decoded to Unicode but not replaced.
    EXPECT_EQ(InstalledFace("\xCC\xEE\xE9"), QString::fromUtf8("Мой"));
    // The stand-ins are really installed (fonts-liberation2, fonts-dejavu-core).
    for (const char *face : {"Times New Roman", "Arial", "Lucida Console"}) {
        const ScreenFont sf = ScreenFontFor({face, 20, 400, 0}, 0);
        EXPECT_EQ(QFontInfo(sf.font).family(), InstalledFace(face)) << face;
    }
}

TEST(FontFace, CellHeightIsTheRequestedOneAndTheGlyphsFitIt)
{
    for (int cell : {8, 13, 20, 37}) {
        const ScreenFont sf = ScreenFontFor({"Times New Roman", cell, 700, 0}, 0);
        EXPECT_EQ(sf.cellHeight, cell);
        EXPECT_LE(QFontMetrics(sf.font).height(), cell);
        EXPECT_GE(QFontMetrics(sf.font).height(), cell - 2);
    }
    // A negative height is the character height: -12 gives a pixel size of 12, whatever the cell.
    const ScreenFont byCharacter = ScreenFontFor({"Arial", -12, 400, 0}, 0);
    EXPECT_EQ(byCharacter.font.pixelSize(), 12);
    const ScreenFont huge = ScreenFontFor({"Arial", 2147483647, 400, 0}, 0);
    EXPECT_LE(huge.font.pixelSize(), 4096);
}

TEST(FontFace, CharacterExtraWidensEveryCharacter)
{
    const ScreenFont plain = ScreenFontFor({"Lucida Console", 14, 400, 0}, 0);
    const ScreenFont spaced = ScreenFontFor({"Lucida Console", 14, 400, 0}, 1);
    // Four characters at 1 extra pixel each, the last included, add 4.
    EXPECT_EQ(QFontMetrics(spaced.font).horizontalAdvance("abcd"),
              QFontMetrics(plain.font).horizontalAdvance("abcd") + 4);
}
