#include "platform/text/Cp1251.h"

#include <gtest/gtest.h>

TEST(Cp1251, EveryByteSurvivesARoundTripThroughUtf16)
{
    std::string all;
    for (int b = 0; b < 256; ++b) all.push_back(char(b));
    const std::u16string wide = cp1251::toUtf16(all);
    ASSERT_EQ(wide.size(), 256u);
    EXPECT_EQ(cp1251::fromUtf16(wide), all);
    EXPECT_EQ(cp1251::fromQString(cp1251::toQString(all)), all);
}

TEST(Cp1251, MapsCyrillicAndPunctuation)
{
    struct Case { unsigned char byte; char16_t unit; };
    const Case cases[] = {
        {0xC0, u'А'}, {0xFF, u'я'}, {0xA8, u'Ё'}, {0xB8, u'ё'}, {0xB9, u'№'},
        {0x88, u'€'}, {0x96, u'–'}, {0xAB, u'«'}, {0xA5, u'Ґ'}, {0x41, u'A'},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(cp1251::toUnicode(c.byte), c.unit) << int(c.byte);
        EXPECT_EQ(static_cast<unsigned char>(cp1251::fromUnicode(c.unit)), c.byte) << int(c.byte);
    }
}

TEST(Cp1251, UnmappableCharactersBecomeQuestionMarks)
{
    EXPECT_EQ(cp1251::fromUtf16(u"a\u4E2Db"), "a?b");
    // A character outside the basic plane is one '?', not two.
    EXPECT_EQ(cp1251::fromUtf16(u"x\U0001F600y"), "x?y");
    EXPECT_EQ(cp1251::fromUtf8("Привет \xE2\x98\x83"), cp1251::fromUtf16(u"Привет ?"));
}

TEST(Cp1251, Utf8RoundTripOfRussianText)
{
    const std::string utf8 = "Новый слой";
    const std::string bytes = cp1251::fromUtf8(utf8);
    EXPECT_EQ(bytes.size(), 10u);
    EXPECT_EQ(cp1251::toUtf8(bytes), utf8);
}

TEST(Cp1251, CaseFoldingCoversLatinAndCyrillic)
{
    EXPECT_EQ(cp1251::toUpper(cp1251::fromUtf8("Ёлка ѓ ї count")), cp1251::fromUtf8("ЁЛКА Ѓ Ї COUNT"));
    EXPECT_EQ(cp1251::toLower(cp1251::fromUtf8("ЯБЛОКО Ў")), cp1251::fromUtf8("яблоко ў"));
    EXPECT_TRUE(cp1251::equalsIgnoreCase(cp1251::fromUtf8("Слой"), cp1251::fromUtf8("СЛОЙ")));
    EXPECT_FALSE(cp1251::equalsIgnoreCase("Count", "Counts"));
    EXPECT_LT(cp1251::compareIgnoreCase("abc", "ABD"), 0);
    EXPECT_GT(cp1251::compareIgnoreCase("abcd", "ABC"), 0);
    // Signs and digits have no case.
    EXPECT_EQ(cp1251::toUpper("1+[]"), "1+[]");
}
