/*
 * Converts between VBScript date serials, calendar fields and text. Calendar work goes through a
 * count of days from 1970-01-01, which kEpochOffset shifts to the serial's own zero. The text
 * functions take a serial apart with splitDate and let Qt format the fields. parseDateText goes
 * the other way: it cuts text into numbers and words, sorts the numbers into date and time, and
 * builds a serial with makeDate, makeTime and joinDateTime. No state is kept between calls, but
 * results can depend on the format settings, the default locale and the clock.
 */
#include "platform/script/vbscript/VbDate.h"

#include "platform/text/Cp1251.h"
#include "platform/text/RtlText.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <vector>

namespace vb {
namespace {

// Days from 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
std::int64_t daysFromCivil(std::int64_t y, int m, int d)
{
    // Years are counted from 1 March, so January and February belong to the year before and a leap
    // day comes last, where it shifts no other month.
    y -= m <= 2;
    // Division truncates towards zero; taking 399 off a negative year makes it round down, which
    // keeps yoe within 0..399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    // March is month 0, and (153 * month + 2) / 5 gives the days before a month. For 30 December
    // the month is 9: 275 + 29 = day 304, counted from 0.
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// Inverse of daysFromCivil: takes off the 400-year era of 146097 days, then the year, then the
// month and day.
void civilFromDays(std::int64_t z, int &y, int &m, int &d)
{
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    m = int(mp < 10 ? mp + 3 : mp - 9);
    y = int(yoe + era * 400 + (m <= 2));
}

// Works out to -25569. Adding it to a serial gives days from 1970-01-01; subtracting it goes back.
const std::int64_t kEpochOffset = daysFromCivil(1899, 12, 30); // serial 0

QDate qdateOf(const DateParts &p) { return QDate(p.year, p.month, p.day); }
QTime qtimeOf(const DateParts &p) { return QTime(p.hour, p.minute, p.second); }

} // namespace

DateParts splitDate(double serial)
{
    // The negated test also catches NaN, which becomes serial 0. Clamping must precede the integer
    // casts below, as converting a double outside the integer's range is undefined.
    if (!(serial >= kMinDate)) serial = std::isnan(serial) ? 0 : kMinDate;
    if (serial > kMaxDate) serial = kMaxDate;
    // trunc, not floor: -2.75 is day -2 with the time 0.75, that is 28 December 1899, 18:00. floor
    // would give day -3.
    double days = std::trunc(serial);
    double frac = std::fabs(serial - days);
    std::int64_t seconds = std::llround(frac * 86400.0);
    if (seconds >= 86400) {
        seconds -= 86400;
        days += serial < 0 ? -1 : 1;
    }
    DateParts p;
    civilFromDays(std::int64_t(days) + kEpochOffset, p.year, p.month, p.day);
    p.hour = int(seconds / 3600);
    p.minute = int(seconds / 60 % 60);
    p.second = int(seconds % 60);
    // The remainder is negative for days before 1970, hence the + 7 below. Serial 0 gives -25565 %
    // 7 = -1, then 6, then weekday 7, a Saturday.
    const std::int64_t dow = (std::int64_t(days) + kEpochOffset + 4) % 7; // 1970-01-01 was Thursday
    p.weekday = int((dow + 7) % 7) + 1; // 1 = Sunday
    return p;
}

std::optional<double> makeDate(std::int64_t year, std::int64_t month, std::int64_t day)
{
    // Years 0..29 mean 2000..2029 and 30..99 mean 1930..1999. This comes before the month carry,
    // so year 99 with month 13 is January 2000.
    if (year >= 0 && year < 30) year += 2000;
    else if (year >= 30 && year < 100) year += 1900;
    // Keeps the sums below far from overflow. The limits are wide because a large day or month can
    // still land in range; the check on the serial decides.
    if (std::llabs(year) > 100000 || std::llabs(month) > 1200000 || std::llabs(day) > 100000000)
        return std::nullopt;
    std::int64_t m0 = month - 1;
    // Division rounded down: month 14 is m0 13, February of the next year; month 0 is m0 -1,
    // December of the year before.
    year += m0 >= 0 ? m0 / 12 : (m0 - 11) / 12;
    m0 = ((m0 % 12) + 12) % 12;
    // The day is added as a plain count from the first of the month, so day 0 is the last day of
    // the month before.
    const double serial = double(daysFromCivil(year, int(m0) + 1, 1) - kEpochOffset + day - 1);
    if (serial < kMinDate || serial > kMaxDate) return std::nullopt;
    return serial;
}

// The parts are not range-checked: 6 hours give 0.25, but 24 hours give 1.0, a whole day.
// parseDateText checks them before calling.
double makeTime(std::int64_t hour, std::int64_t minute, std::int64_t second)
{
    return double(hour * 3600 + minute * 60 + second) / 86400.0;
}

double joinDateTime(double datePart, double timeFraction)
{
    // Before the epoch the time counts away from zero: -1.25 is 29 Dec 1899, 06:00.
    if (datePart < 0) return datePart - timeFraction;
    return datePart + timeFraction;
}

std::string shortDateText(double serial)
{
    const DateParts p = splitDate(serial);
    return cp1251::fromQString(qdateOf(p).toString(QString::fromStdString(rtl::formatSettings().shortDateFormat)));
}

std::string longTimeText(double serial)
{
    const DateParts p = splitDate(serial);
    return cp1251::fromQString(qtimeOf(p).toString(QString::fromStdString(rtl::formatSettings().longTimeFormat)));
}

// Always 24-hour, whatever the format settings say, and the seconds are cut off: 10:29:59 gives
// 10:29.
std::string shortTimeText(double serial)
{
    const DateParts p = splitDate(serial);
    return cp1251::fromQString(qtimeOf(p).toString(QStringLiteral("HH:mm")));
}

std::string dateToText(double serial)
{
    const DateParts p = splitDate(serial);
    const bool hasTime = p.hour || p.minute || p.second;
    // Without a time the date is shown even for day zero, so the text is not empty: 0 gives 30
    // December 1899, 0.25 only the time, 1.25 both.
    const bool hasDate = std::trunc(serial) != 0 || !hasTime;
    std::string text;
    if (hasDate) text = shortDateText(serial);
    if (hasTime) {
        if (!text.empty()) text += ' ';
        text += longTimeText(serial);
    }
    return text;
}

namespace {

enum class NameKind { Month, Weekday };

// Whether an upper-case word names a month (1..12) or a weekday, in English or in the
// language of the locale, in full or shortened (a shortening's dot is the text's business).
std::optional<int> nameIndex(const std::string &word, NameKind kind)
{
    static const char *const kMonths[] = {"JANUARY", "FEBRUARY", "MARCH", "APRIL", "MAY", "JUNE", "JULY",
                                          "AUGUST", "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};
    // Starts on Monday to match QLocale's day numbers, unlike DateParts::weekday, because one
    // index k serves both the list and the locale.
    static const char *const kWeekdays[] = {"MONDAY", "TUESDAY", "WEDNESDAY", "THURSDAY", "FRIDAY", "SATURDAY", "SUNDAY"};
    const int count = kind == NameKind::Month ? 12 : 7;
    const QLocale locale;
    auto same = [&word](const QString &name) {
        // Brings the locale's name to the form of the word, which holds upper-case letters only;
        // hence the dots are dropped too.
        std::string upper = cp1251::toUpper(cp1251::fromQString(name));
        while (!upper.empty() && upper.back() == '.') upper.pop_back();
        return !upper.empty() && upper == word;
    };
    for (int k = 1; k <= count; ++k) {
        const std::string english = kind == NameKind::Month ? kMonths[k - 1] : kWeekdays[k - 1];
        if (word == english || word == english.substr(0, 3)) return k;
        for (const QLocale::FormatType format : {QLocale::LongFormat, QLocale::ShortFormat}) {
            // Some languages, Russian among them, inflect a month's name beside a day number, so
            // both the inflected and the standalone form are tried.
            const bool found = kind == NameKind::Month
                                   ? same(locale.monthName(k, format)) || same(locale.standaloneMonthName(k, format))
                                   : same(locale.dayName(k, format)) || same(locale.standaloneDayName(k, format));
            if (found) return k;
        }
    }
    return std::nullopt;
}

bool isLetter(char c) { return cp1251::toUpper(c) != cp1251::toLower(c); }

} // namespace

std::optional<double> parseDateText(const std::string &input, bool literal)
{
    // Split into numbers and the separators between them.
    std::vector<std::int64_t> dateNums, timeNums;
    bool pm = false, am = false, sawColon = false;
    std::optional<int> monthName;
    std::string upper = cp1251::toUpper(input);
    size_t i = 0;
    const size_t n = upper.size();
    std::vector<std::pair<std::int64_t, char>> tokens; // number and the separator after it
    while (i < n) {
        const char c = upper[i];
        if (std::isdigit(static_cast<unsigned char>(c))) {
            std::int64_t v = 0;
            size_t digits = 0;
            while (i < n && std::isdigit(static_cast<unsigned char>(upper[i]))) {
                // At most five digits, leading zeros included, so v cannot overflow and the later
                // casts to int are in range.
                if (++digits > 5) return std::nullopt;
                v = v * 10 + (upper[i] - '0');
                ++i;
            }
            char sep = 0;
            // A separator counts only directly after a number or a word; in "1 / 2" the slash
            // stands alone and the text is rejected.
            if (i < n && (upper[i] == '.' || upper[i] == '/' || upper[i] == '-' || upper[i] == ':')) sep = upper[i++];
            tokens.push_back({v, sep});
        } else if (c == ' ' || c == '\t' || c == ',') {
            ++i;
        } else if (isLetter(c)) {
            // A word is AM or PM, a month's name, or a weekday's name, which says nothing more.
            const size_t from = i;
            while (i < n && isLetter(upper[i])) ++i;
            const std::string word = upper.substr(from, i - from);
            if (word == "AM" || word == "PM") {
                (word == "AM" ? am : pm) = true;
            } else if (const std::optional<int> m = nameIndex(word, NameKind::Month); m && !monthName) {
                monthName = *m;
            } else if (!nameIndex(word, NameKind::Weekday)) {
                // A second month name also ends here, unless it names a weekday too.
                return std::nullopt;
            }
            // Skips the dot of "Jan." or the second dash of "5-Jan-2009", which would otherwise be
            // rejected as a stray separator.
            if (i < n && (upper[i] == '.' || upper[i] == '-' || upper[i] == '/')) ++i;
        } else {
            return std::nullopt;
        }
    }
    // A run of numbers joined by ':' (or followed by AM/PM) is the time; the rest is the date.
    for (size_t k = 0; k < tokens.size(); ++k) {
        // The last number of a time has no colon after it, so the token before is checked:
        // "5.1.2009 10:30" sends 10 and 30 to the time.
        const bool colonBefore = k > 0 && tokens[k - 1].second == ':';
        if (tokens[k].second == ':' || colonBefore) {
            timeNums.push_back(tokens[k].first);
            sawColon = true;
        } else {
            dateNums.push_back(tokens[k].first);
        }
    }
    // In "5 PM" no colon marks the time, so the lone number is moved over as the hour.
    if ((am || pm) && !sawColon && !monthName && dateNums.size() == 1) {
        timeNums.push_back(dateNums.back());
        dateNums.clear();
    }
    if (dateNums.empty() && timeNums.empty()) return std::nullopt;
    double datePart = 0;
    if (monthName && (dateNums.empty() || dateNums.size() > 2)) return std::nullopt;
    if (!dateNums.empty()) {
        if (!monthName && (dateNums.size() < 2 || dateNums.size() > 3)) return std::nullopt;
        std::int64_t y, m, d;
        const std::string &fmt = rtl::formatSettings().shortDateFormat;
        const size_t dPos = fmt.find('d'), mPos = fmt.find('M'), yPos = fmt.find('y');
        const bool usOrder = literal && input.find('/') != std::string::npos;
        if (monthName) {
            // With the month named, the numbers are its day and the year in either order
            // ("January 5, 2009", "5 Jan 2009", "2009 Jan 5"); a number above 31 alone is a
            // year (its month's first day), any other a day of this year.
            m = *monthName;
            const bool yearFirst = dateNums[0] > 31;
            if (dateNums.size() == 1) {
                d = yearFirst ? 1 : dateNums[0];
                y = yearFirst ? dateNums[0] : QDate::currentDate().year();
            } else {
                d = dateNums[yearFirst ? 1 : 0];
                y = dateNums[yearFirst ? 0 : 1];
            }
        } else if (dateNums.size() == 3 && dateNums[0] > 31) { // ISO order
            // A number above 31 can be neither day nor month, so it is the year even in a literal
            // or a day-first locale.
            y = dateNums[0]; m = dateNums[1]; d = dateNums[2];
        } else if (dateNums.size() == 3 && usOrder) {
            m = dateNums[0]; d = dateNums[1]; y = dateNums[2];
        } else if (dateNums.size() == 3) {
            // Order the three numbers as the locale's short date orders d, M and y.
            struct Slot { size_t pos; std::int64_t *target; };
            Slot order[3] = {{dPos, &d}, {mPos, &m}, {yPos, &y}};
            // With "dd.MM.yyyy" the text 5.1.2009 is 5 January; with "M/d/yyyy" the same numbers
            // are 1 May.
            std::sort(std::begin(order), std::end(order), [](const Slot &a, const Slot &b) { return a.pos < b.pos; });
            for (int k = 0; k < 3; ++k) *order[k].target = dateNums[size_t(k)];
        } else {
            // Two numbers: day and month in the locale's order, this year.
            const bool dayFirst = !usOrder && dPos < mPos;
            d = dayFirst ? dateNums[0] : dateNums[1];
            m = dayFirst ? dateNums[1] : dateNums[0];
            y = QDate::currentDate().year();
        }
        if (m < 1 || m > 12 || d < 1 || d > 31) return std::nullopt;
        // Same rule as in makeDate, needed earlier here because the validity check must see the
        // full year: 29.2.00 exists only as 2000.
        if (y >= 0 && y < 30) y += 2000;
        else if (y >= 30 && y < 100) y += 1900;
        // makeDate would carry 30 February into March; a date read from text has to exist, so it
        // is rejected first.
        if (!QDate::isValid(int(y), int(m), int(d))) return std::nullopt;
        const auto serial = makeDate(y, m, d);
        if (!serial) return std::nullopt;
        datePart = *serial;
    }
    double timePart = 0;
    if (!timeNums.empty()) {
        if (timeNums.size() > 3) return std::nullopt;
        std::int64_t h = timeNums[0], mi = timeNums.size() > 1 ? timeNums[1] : 0,
                     s = timeNums.size() > 2 ? timeNums[2] : 0;
        if (am || pm) {
            if (h < 1 || h > 12) return std::nullopt;
            // 12 AM is hour 0 and 12 PM is hour 12, so 12 becomes 0 before PM adds its 12.
            if (h == 12) h = 0;
            if (pm) h += 12;
        }
        if (h > 23 || mi > 59 || s > 59) return std::nullopt;
        timePart = makeTime(h, mi, s);
    }
    // A missing part is 0: a time alone falls on serial 0, a date alone is midnight.
    return joinDateTime(datePart, timePart);
}

double nowSerial()
{
    // The clock is read once, so date and time cannot fall on different sides of midnight.
    // Milliseconds are dropped.
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    return *makeDate(d.year(), d.month(), d.day()) + makeTime(t.hour(), t.minute(), t.second());
}

} // namespace vb
