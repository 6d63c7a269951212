// Tables of small programs and the text they print through the host "out", run with a fixed
// decimal point and date format so that the expected texts do not depend on the machine.
#pragma once

#include "VbTestHost.h"

#include "platform/text/RtlText.h"

#include <gtest/gtest.h>

#include <string>

struct Case {
    const char *code;
    const char *expected;
};

// Runs `statement` under On Error Resume Next and prints the error number it raised, or the
// subtype of x when it raised none.
inline std::string outcome(const std::string &statement)
{
    return runScript("On Error Resume Next\n" + statement +
                     "\nIf Err.Number Then out.Print Err.Number Else out.Print TypeName(x)");
}

inline void checkOutcomes(std::initializer_list<Case> cases)
{
    for (const Case &c : cases) EXPECT_EQ(outcome(c.code), c.expected) << c.code;
}

class VbLanguage : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = rtl::formatSettings();
        rtl::FormatSettings s;
        s.decimalSeparator = '.';
        s.shortDateFormat = "dd.MM.yyyy";
        s.longTimeFormat = "H:mm:ss";
        rtl::setFormatSettings(s);
    }
    void TearDown() override { rtl::setFormatSettings(saved_); }
    static void check(std::initializer_list<Case> cases)
    {
        for (const Case &c : cases) EXPECT_EQ(runScript(c.code), c.expected) << c.code;
    }

private:
    rtl::FormatSettings saved_;
};
