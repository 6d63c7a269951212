/*
 * Formats integers, reals and dates as text and parses numbers back. The formatting of reals and
 * dates reads one shared settings object, filled from the system locale on first use unless
 * setFormatSettings has stored one before. The parsers do not consult it: parseReal takes either a
 * comma or a point. They differ in strictness, as atol32 stops at the first character that is no
 * digit while parseInt32 and parseReal refuse the whole text.
 */
#include "platform/text/RtlText.h"

#include <QDate>
#include <QLocale>
#include <QTime>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>

namespace rtl {
namespace {

std::optional<FormatSettings> &currentSettings()
{
    static std::optional<FormatSettings> settings;
    return settings;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

} // namespace

FormatSettings systemFormatSettings()
{
    FormatSettings s;
    const QLocale locale = QLocale::system();
    const QString point = locale.decimalPoint();
    // The setting holds a single char, so a separator that is longer or outside ASCII falls back
    // to a point.
    s.decimalSeparator = (point.size() == 1 && point[0].unicode() < 0x80) ? char(point[0].unicode()) : '.';
    return s;
}

const FormatSettings &formatSettings()
{
    auto &settings = currentSettings();
    // Later changes assign into the same object, so a reference returned earlier sees the new
    // settings.
    if (!settings) settings = systemFormatSettings();
    return *settings;
}

void setFormatSettings(const FormatSettings &settings)
{
    currentSettings() = settings;
}

std::string IntToStr(std::int64_t value)
{
    return std::to_string(value);
}

std::string FloatToStr(double value)
{
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
    // Negative zero also compares equal to 0 and so prints without a sign.
    if (value == 0) return "0";

    // 15 significant digits, rounded: "d.dddddddddddddde+XX".
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(value));
    std::string digits;
    const char *p = buf;
    // Keeping only the digits drops the point, whatever character the C locale uses for it. The
    // loop stops on the 'e', and the exponent is read from just after it.
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') digits.push_back(*p);
    const int exponent = std::atoi(p + 1);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

    const char sep = formatSettings().decimalSeparator;
    std::string out = value < 0 ? "-" : "";
    const int n = int(digits.size());
    // Exponents from -5 to 14 print in plain notation, the rest in scientific.
    if (exponent >= -5 && exponent < 15) {
        if (exponent >= 0) {
            // The exponent places the separator: 1234.5 has digits 12345 and exponent 3, so four
            // digits go before it. Stripped zeros are put back here, as 1200 is held as 12 with
            // exponent 3.
            for (int i = 0; i <= exponent; ++i) out.push_back(i < n ? digits[i] : '0');
            if (n > exponent + 1) {
                out.push_back(sep);
                out.append(digits, size_t(exponent + 1), std::string::npos);
            }
        } else {
            out += '0';
            out.push_back(sep);
            // 0.00012 has digits 12 and exponent -4, so three zeros precede them.
            out.append(size_t(-exponent - 1), '0');
            out += digits;
        }
    } else {
        out.push_back(digits[0]);
        if (n > 1) {
            out.push_back(sep);
            out.append(digits, 1, std::string::npos);
        }
        out += 'E';
        out += std::to_string(exponent);
    }
    return out;
}

std::string DateTimeToStr(double value)
{
    // Day 0 is 1899-12-30; the fraction is the time of day (its absolute value for
    // dates before day 0). Years 1..9999 only.
    if (!std::isfinite(value) || value < -693594.0 || value >= 2958466.0) return {};
    // Truncation is toward zero, so -1.25 is day -1, 1899-12-29, and its fraction 0.25 gives
    // 21600000 ms, 06:00.
    const double days = std::trunc(value);
    std::int64_t ms = std::llround(std::fabs(value - days) * 86400000.0);
    // A fraction just under one can round up to a full day, which is no valid time of day; it
    // becomes the last millisecond and the date stays.
    if (ms >= 86400000) ms = 86400000 - 1;
    const QDate date = QDate(1899, 12, 30).addDays(std::int64_t(days));
    if (!date.isValid() || date.year() < 1 || date.year() > 9999) return {};
    const FormatSettings &fs = formatSettings();
    std::string out = date.toString(QString::fromStdString(fs.shortDateFormat)).toStdString();
    // Exact midnight prints as the date alone.
    if (ms != 0) {
        const QTime time = QTime::fromMSecsSinceStartOfDay(int(ms));
        out += ' ';
        out += time.toString(QString::fromStdString(fs.longTimeFormat)).toStdString();
    }
    return out;
}

// Text without leading digits gives 0, and "12abc" gives 12.
std::int32_t atol32(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && isBlank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    std::int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // The cap lies beyond both 32-bit limits, so the clamps below still apply, and the next
        // multiplication by 10 stays well within 64 bits.
        if (value > std::int64_t(1) << 32) value = std::int64_t(1) << 32; // saturated below
    }
    if (negative) value = -value;
    if (value > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (value < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return std::int32_t(value);
}

// Blanks are skipped only in front; a trailing one is no digit and fails the parse. The sign comes
// before any hexadecimal prefix.
std::optional<std::int32_t> parseInt32(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && isBlank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    std::string_view digits = text.substr(i);
    int base = 10;
    if (digits.starts_with('$')) {
        base = 16;
        digits.remove_prefix(1);
    } else if (digits.starts_with("0x") || digits.starts_with("0X")) {
        base = 16;
        digits.remove_prefix(2);
    }
    if (digits.empty()) return std::nullopt;
    // Hexadecimal may fill all 32 bits, so "$FFFFFFFF" gives -1. A negative decimal may be one
    // larger than a positive one, to reach -2147483648.
    const std::uint64_t max = base == 16 ? 0xFFFFFFFFu : negative ? 0x80000000u : 0x7FFFFFFFu;
    std::uint64_t value = 0;
    for (const char c : digits) {
        const int d = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                             : 99;
        if (d >= base) return std::nullopt;
        value = value * std::uint64_t(base) + std::uint64_t(d);
        // Checked after each digit, so value stays small enough that the next step cannot overflow
        // 64 bits, however long the text.
        if (value > max) return std::nullopt;
    }
    const auto bits = std::uint32_t(value);
    // Negated as unsigned because 0x80000000 has no positive signed counterpart; it maps to
    // itself, the smallest 32-bit integer.
    return std::int32_t(negative ? 0u - bits : bits);
}

bool parseReal(std::string_view text, double &out)
{
    std::string s(trimmed(text));
    if (s.empty()) return false;
    // A text with both marks fails: "1,234.5" becomes "1.234.5", and parsing stops at the second
    // point.
    for (char &c : s)
        if (c == ',') c = '.';
    bool negative = false;
    size_t start = 0;
    if (s[0] == '+' || s[0] == '-') {
        negative = s[0] == '-';
        start = 1;
    }
    // from_chars would also accept "inf", "nan" and a minus of its own, so a digit or point must
    // follow the sign taken here.
    if (start >= s.size() || !(s[start] == '.' || (s[start] >= '0' && s[start] <= '9'))) return false;
    double v = 0;
    const char *first = s.data() + start, *last = s.data() + s.size();
    const auto [end, ec] = std::from_chars(first, last, v);
    // Values outside the range of double and leftover characters both fail, and out is then left
    // as it was.
    if (ec != std::errc() || end != last) return false;
    out = negative ? -v : v;
    return true;
}

} // namespace rtl
