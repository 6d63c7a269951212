// VBScript dates: serial day numbers counted from 30 December 1899, the time of day as the
// fraction (its absolute value for dates before the epoch), years 100 to 9999.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vb {

struct DateParts {
    int year = 1899, month = 12, day = 30;
    int hour = 0, minute = 0, second = 0;
    int weekday = 7; // 1 = Sunday
};

constexpr double kMinDate = -657434.0;      // 1 January 100
constexpr double kMaxDate = 2958465.99999;  // 31 December 9999, 23:59:59

// Rounds to the second. Serials outside the years 100..9999 (a host may send any DATE)
// are taken at the nearest end of the range.
DateParts splitDate(double serial);
// DateSerial: months and days outside their range carry into the next unit. Empty outside
// the years 100..9999.
std::optional<double> makeDate(std::int64_t year, std::int64_t month, std::int64_t day);
double makeTime(std::int64_t hour, std::int64_t minute, std::int64_t second);
// Joins a date serial and a time fraction the way VBScript stores them.
double joinDateTime(double datePart, double timeFraction);

// The general date text: the short date, then the long time, each left out when zero.
std::string dateToText(double serial);
std::string shortDateText(double serial);
std::string longTimeText(double serial);
std::string shortTimeText(double serial); // hh:mm

// Reads a date and/or time as CDate, DateValue and IsDate accept them: the locale's order of
// day, month and year, ISO year-month-day, separators . / -, and a time h:mm[:ss] [AM|PM].
// `literal` reads a #...# literal, where dates with "/" are month/day/year in every locale.
std::optional<double> parseDateText(const std::string &text, bool literal = false);

double nowSerial();

} // namespace vb
