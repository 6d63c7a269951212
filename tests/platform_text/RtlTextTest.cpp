#include "platform/text/RtlText.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

namespace {

class SeparatorTest : public ::testing::TestWithParam<char> {
protected:
    void SetUp() override
    {
        saved_ = rtl::formatSettings();
        rtl::FormatSettings fs = saved_;
        fs.decimalSeparator = GetParam();
        rtl::setFormatSettings(fs);
    }
    void TearDown() override { rtl::setFormatSettings(saved_); }

    // The expected text written with '.', turned into the pinned separator.
    static std::string sep(std::string text)
    {
        for (char &c : text)
            if (c == '.') c = GetParam();
        return text;
    }

private:
    rtl::FormatSettings saved_;
};

} // namespace

TEST_P(SeparatorTest, FloatToStrUsesFifteenDigitsAndTheSeparator)
{
    struct Case { double value; const char *text; };
    const Case cases[] = {
        {0, "0"},
        {-0.0, "0"},
        {1, "1"},
        {-2.5, "-2.5"},
        {0.1, "0.1"},
        {double(0.1f), "0.100000001490116"},
        {1.0 / 3, "0.333333333333333"},
        {123456789012345, "123456789012345"},
        {999999999999999, "999999999999999"},
        {1e15, "1E15"},
        {1e20, "1E20"},
        {1.5e20, "1.5E20"},
        {0.00001, "0.00001"},
        {0.0001234, "0.0001234"},
        {1e-6, "1E-6"},
        {-2.5e-7, "-2.5E-7"},
        {999999999999999.9, "1E15"}, // rounds to 15 digits before choosing the form
        {std::numeric_limits<double>::quiet_NaN(), "NAN"},
        {std::numeric_limits<double>::infinity(), "INF"},
        {-std::numeric_limits<double>::infinity(), "-INF"},
    };
    for (const Case &c : cases) EXPECT_EQ(rtl::FloatToStr(c.value), sep(c.text)) << c.text;
}

INSTANTIATE_TEST_SUITE_P(BothSeparators, SeparatorTest, ::testing::Values('.', ','));

TEST(RtlText, DateTimeToStrShowsTheTimeUnlessMidnight)
{
    const rtl::FormatSettings saved = rtl::formatSettings();
    rtl::FormatSettings fs;
    fs.shortDateFormat = "dd.MM.yyyy";
    fs.longTimeFormat = "H:mm:ss";
    rtl::setFormatSettings(fs);

    EXPECT_EQ(rtl::DateTimeToStr(0), "30.12.1899");
    EXPECT_EQ(rtl::DateTimeToStr(39622), "23.06.2008");
    EXPECT_EQ(rtl::DateTimeToStr(39622.75), "23.06.2008 18:00:00");
    EXPECT_EQ(rtl::DateTimeToStr(2.5), "01.01.1900 12:00:00");
    // Before day 0 the fraction still counts forward from midnight.
    EXPECT_EQ(rtl::DateTimeToStr(-1.25), "29.12.1899 6:00:00");
    // Outside the years 1..9999 there is no text.
    EXPECT_EQ(rtl::DateTimeToStr(1e10), "");
    EXPECT_EQ(rtl::DateTimeToStr(-1e7), "");
    EXPECT_EQ(rtl::DateTimeToStr(std::nan("")), "");
    rtl::setFormatSettings(saved);
}

TEST(RtlText, Atol32ReadsLikeCWithA32BitLong)
{
    struct Case { const char *text; std::int32_t value; };
    const Case cases[] = {
        {"42", 42}, {"  -17xyz", -17}, {"+8", 8}, {"", 0}, {"abc", 0}, {"- 5", 0},
        {"2147483647", 2147483647}, {"2147483648", 2147483647},
        {"-2147483648", -2147483647 - 1}, {"-99999999999999999999", -2147483647 - 1},
        {"12.9", 12}, {"\t\n7", 7},
    };
    for (const Case &c : cases) EXPECT_EQ(rtl::atol32(c.text), c.value) << c.text;
}

TEST(RtlText, ParseInt32ReadsDecimalAndHexadecimal)
{
    struct Case {
        const char *text;
        std::optional<std::int32_t> value;
    } const cases[] = {
        {"0xff", 255}, {"$FF", 255}, {"255", 255}, {"  -12", -12}, {"+7", 7},
        {"0xFF000000", -16777216}, {"$FFFFFFFF", -1}, {"-$10", -16},
        {"2147483647", 2147483647}, {"-2147483648", INT32_MIN},
        {"2147483648", std::nullopt}, {"0x100000000", std::nullopt}, {"12abc", std::nullopt},
        {"", std::nullopt}, {"0x", std::nullopt}, {"$", std::nullopt}, {"12 ", std::nullopt},
        {"-", std::nullopt}, {"0xG", std::nullopt},
    };
    for (const Case &c : cases) EXPECT_EQ(rtl::parseInt32(c.text), c.value) << c.text;
}

TEST(RtlText, ParseRealAcceptsBothSeparators)
{
    double v = 0;
    EXPECT_TRUE(rtl::parseReal("3.25", v)); EXPECT_DOUBLE_EQ(v, 3.25);
    EXPECT_TRUE(rtl::parseReal(" -3,25 ", v)); EXPECT_DOUBLE_EQ(v, -3.25);
    EXPECT_TRUE(rtl::parseReal("1e3", v)); EXPECT_DOUBLE_EQ(v, 1000);
    EXPECT_TRUE(rtl::parseReal(".5", v)); EXPECT_DOUBLE_EQ(v, 0.5);
    for (const char *bad : {"", " ", "abc", "1.2.3", "inf", "nan", "+", "1,5x", "--1"})
        EXPECT_FALSE(rtl::parseReal(bad, v)) << bad;
}
