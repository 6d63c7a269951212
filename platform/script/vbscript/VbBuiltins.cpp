#include "platform/script/vbscript/VbBuiltins.h"

#include "platform/script/vbscript/VbDate.h"
#include "platform/script/vbscript/VbInterpreter.h"
#include "platform/script/vbscript/VbScriptObjects.h"
#include "platform/text/Cp1251.h"
#include "platform/text/RtlText.h"

#include <QDate>
#include <QLocale>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <optional>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <unordered_map>

namespace vb {
namespace {

using Values = std::vector<Value>;


bool given(const Values &a, size_t i) { return i < a.size() && !a[i].isEmpty(); }
bool anyNull(const Values &a, size_t count)
{
    for (size_t i = 0; i < count && i < a.size(); ++i)
        if (a[i].isNull()) return true;
    return false;
}
std::int32_t longArg(const Values &a, size_t i, std::int32_t fallback)
{
    return given(a, i) ? toLong(a[i]) : fallback;
}
// A compare argument: vbBinaryCompare (0) or vbTextCompare (1); true for text.
bool textCompare(const Values &a, size_t i)
{
    if (!given(a, i)) return false;
    const std::int32_t mode = toLong(a[i]);
    if (mode != 0 && mode != 1) raise(ErrInvalidCall);
    return mode == 1;
}
Value text(std::string s)
{
    return Value::string(std::move(s));
}

std::string fold(const std::string &s, bool ignoreCase) { return ignoreCase ? cp1251::toLower(s) : s; }

size_t checkedLength(std::int64_t n)
{
    if (n < 0) raise(ErrInvalidCall);
    if (size_t(n) > kMaxStringLength) raise(ErrOutOfStringSpace);
    return size_t(n);
}

// ---- strings ----------------------------------------------------------------------------

Value fnLen(Interp &, Values &a)
{
    if (a[0].isNull()) return a[0];
    return Value::lng(std::int32_t(toString(a[0]).size()));
}

// Each character of a text is one UTF-16 unit of two bytes.
Value fnLenB(Interp &, Values &a)
{
    if (a[0].isNull()) return a[0];
    return Value::lng(std::int32_t(toString(a[0]).size() * 2));
}

// The built-ins with several arguments check them the way VBScript does: each one is
// converted in turn (Null is "Invalid use of Null", text that is no number "Type mismatch"),
// then the ranges ("Invalid procedure call or argument"), and only then does a Null text
// give Null.

Value fnLeft(Interp &, Values &a)
{
    const std::int32_t n = toLong(a[1]);
    if (n < 0) raise(ErrInvalidCall);
    if (a[0].isNull()) return a[0];
    return text(toString(a[0]).substr(0, size_t(n)));
}

Value fnRight(Interp &, Values &a)
{
    const std::int32_t n = toLong(a[1]);
    if (n < 0) raise(ErrInvalidCall);
    if (a[0].isNull()) return a[0];
    const std::string s = toString(a[0]);
    return text(size_t(n) >= s.size() ? s : s.substr(s.size() - size_t(n)));
}

Value fnMid(Interp &, Values &a)
{
    const std::int32_t start = toLong(a[1]);
    const std::int32_t len = given(a, 2) ? toLong(a[2]) : INT32_MAX;
    if (start < 1 || len < 0) raise(ErrInvalidCall);
    if (a[0].isNull()) return a[0];
    const std::string s = toString(a[0]);
    if (size_t(start) > s.size()) return text("");
    return text(s.substr(size_t(start) - 1, size_t(len)));
}

Value fnInStr(Interp &, Values &a)
{
    const size_t i = a.size() >= 3 ? 1 : 0; // the start is optional, and first
    const std::int32_t start = i ? toLong(a[0]) : 1;
    const bool ic = a.size() >= 4 && textCompare(a, 3);
    if (start < 1) raise(ErrInvalidCall);
    if (a[i].isNull() || a[i + 1].isNull()) return Value::null();
    const std::string s = fold(toString(a[i]), ic), find = fold(toString(a[i + 1]), ic);
    if (size_t(start) > s.size()) return Value::lng(0);
    if (find.empty()) return Value::lng(start);
    const size_t at = s.find(find, size_t(start) - 1);
    return Value::lng(at == std::string::npos ? 0 : std::int32_t(at) + 1);
}

Value fnInStrRev(Interp &, Values &a)
{
    std::int32_t start = longArg(a, 2, -1);
    const bool ic = textCompare(a, 3);
    if (start == 0 || start < -1) raise(ErrInvalidCall);
    if (a[0].isNull() || a[1].isNull()) return Value::null();
    const std::string s = fold(toString(a[0]), ic), find = fold(toString(a[1]), ic);
    if (start == -1) start = std::int32_t(s.size());
    if (size_t(start) > s.size()) return Value::lng(0);
    if (find.empty()) return Value::lng(start);
    if (find.size() > size_t(start)) return Value::lng(0);
    const size_t at = s.rfind(find, size_t(start) - find.size());
    return Value::lng(at == std::string::npos ? 0 : std::int32_t(at) + 1);
}

Value fnReplace(Interp &, Values &a)
{
    const std::string s = toString(a[0]), find = toString(a[1]), with = toString(a[2]); // Null is an error here
    const std::int32_t start = longArg(a, 3, 1);
    std::int32_t count = longArg(a, 4, -1);
    const bool ic = textCompare(a, 5);
    if (start < 1 || count < -1) raise(ErrInvalidCall);
    if (size_t(start) > s.size()) return text("");
    const std::string rest = s.substr(size_t(start) - 1);
    if (find.empty() || count == 0) return text(rest);
    const std::string hay = fold(rest, ic), needle = fold(find, ic);
    std::string out;
    size_t pos = 0;
    while (count != 0) {
        const size_t at = hay.find(needle, pos);
        if (at == std::string::npos) break;
        out.append(rest, pos, at - pos);
        out += with;
        if (out.size() > kMaxStringLength) raise(ErrOutOfStringSpace);
        pos = at + needle.size();
        if (count > 0) --count;
    }
    out.append(rest, pos, std::string::npos);
    return text(std::move(out));
}

Value fnUCase(Interp &, Values &a) { return a[0].isNull() ? a[0] : text(cp1251::toUpper(toString(a[0]))); }
Value fnLCase(Interp &, Values &a) { return a[0].isNull() ? a[0] : text(cp1251::toLower(toString(a[0]))); }

Value trimmed(const Value &v, bool left, bool right)
{
    if (v.isNull()) return v;
    const std::string s = toString(v);
    size_t b = 0, e = s.size();
    if (left) while (b < e && s[b] == ' ') ++b;
    if (right) while (e > b && s[e - 1] == ' ') --e;
    return text(s.substr(b, e - b));
}
Value fnTrim(Interp &, Values &a) { return trimmed(a[0], true, true); }
Value fnLTrim(Interp &, Values &a) { return trimmed(a[0], true, false); }
Value fnRTrim(Interp &, Values &a) { return trimmed(a[0], false, true); }

Value fnSpace(Interp &, Values &a) { return text(std::string(checkedLength(toLong(a[0])), ' ')); }

Value fnString(Interp &, Values &a)
{
    if (a[0].isNull() || a[1].isNull()) return Value::null();
    const size_t n = checkedLength(toLong(a[0]));
    char c;
    if (a[1].isString()) {
        if (a[1].s.empty()) raise(ErrInvalidCall);
        c = a[1].s[0];
    } else {
        c = char(toLong(a[1]) & 0xFF);
    }
    return text(std::string(n, c));
}

Value fnStrComp(Interp &, Values &a)
{
    if (a[0].isNull() || a[1].isNull()) return Value::null();
    bool isNull = false;
    const int r = compare(Value::string(toString(a[0])), Value::string(toString(a[1])), textCompare(a, 2), LiteralSide::None, isNull);
    return Value::integer(std::int16_t(r));
}

Value fnStrReverse(Interp &, Values &a)
{
    if (a[0].isNull()) raise(ErrInvalidNull);
    std::string s = toString(a[0]);
    std::reverse(s.begin(), s.end());
    return text(std::move(s));
}

Value fnChr(Interp &, Values &a)
{
    const std::int32_t n = toLong(a[0]);
    if (n < 0 || n > 255) raise(ErrInvalidCall);
    return text(std::string(1, char(n)));
}

Value fnChrW(Interp &, Values &a)
{
    std::int32_t n = toLong(a[0]);
    if (n < -32768 || n > 65535) raise(ErrInvalidCall);
    if (n < 0) n += 65536;
    return text(std::string(1, cp1251::fromUnicode(char16_t(n))));
}

Value fnAsc(Interp &, Values &a)
{
    const std::string s = toString(a[0]);
    if (s.empty()) raise(ErrInvalidCall);
    return Value::integer(std::int16_t(static_cast<unsigned char>(s[0])));
}

char16_t firstUnit(const Value &v)
{
    const std::string s = toString(v);
    if (s.empty()) raise(ErrInvalidCall);
    return cp1251::toUnicode(static_cast<unsigned char>(s[0]));
}
Value fnAscW(Interp &, Values &a) { return Value::lng(std::int32_t(firstUnit(a[0]))); }
// The first byte of the text's UTF-16 form: the low byte of its first unit.
Value fnAscB(Interp &, Values &a) { return Value::integer(std::int16_t(firstUnit(a[0]) & 0xFF)); }

// Escape and Unescape work on the UTF-16 units the texts stand for (as URL forms of
// Unicode text), not on their code-page bytes: "Ж" is %u0416, "©" %A9.
bool keptByEscape(char16_t u)
{
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') ||
           (u < 128 && std::string_view("@*_+-./").find(char(u)) != std::string_view::npos);
}

Value fnEscape(Interp &, Values &a)
{
    if (a[0].isNull()) return a[0];
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : toString(a[0])) {
        const char16_t u = cp1251::toUnicode(static_cast<unsigned char>(c));
        if (keptByEscape(u)) {
            out += c;
            continue;
        }
        out += '%';
        if (u >= 256) out += 'u';
        for (int shift = u >= 256 ? 12 : 4; shift >= 0; shift -= 4) out += digits[(u >> shift) & 0xF];
        if (out.size() > kMaxStringLength) raise(ErrOutOfStringSpace);
    }
    return text(std::move(out));
}

// The unit that `count` hex digits at `at` give, if they are all there.
std::optional<char16_t> hexUnit(const std::string &s, size_t at, size_t count)
{
    if (at + count > s.size()) return std::nullopt;
    unsigned value = 0;
    for (size_t i = at; i < at + count; ++i) {
        const char c = s[i];
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (digit < 0) return std::nullopt;
        value = value << 4 | unsigned(digit);
    }
    return char16_t(value);
}

// %uXXXX and %XX give their unit (in the code page, '?' for what it cannot hold); any other
// '%' stays as it is.
Value fnUnescape(Interp &, Values &a)
{
    if (a[0].isNull()) return a[0];
    const std::string s = toString(a[0]);
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%') {
            const bool wide = i + 1 < s.size() && s[i + 1] == 'u';
            if (const std::optional<char16_t> u = hexUnit(s, i + (wide ? 2 : 1), wide ? 4 : 2)) {
                out += cp1251::fromUnicode(*u);
                i += wide ? 5 : 2;
                continue;
            }
        }
        out += s[i];
    }
    return text(std::move(out));
}

std::shared_ptr<Array> vectorArray(std::vector<Value> items)
{
    auto arr = std::make_shared<Array>();
    arr->upper = {std::int32_t(items.size()) - 1};
    arr->data = std::move(items);
    return arr;
}

Value fnSplit(Interp &, Values &a)
{
    const std::string s = toString(a[0]);
    const std::string delim = given(a, 1) ? toString(a[1]) : " ";
    std::int32_t count = longArg(a, 2, -1);
    const bool ic = textCompare(a, 3);
    if (count < -1) raise(ErrInvalidCall);
    std::vector<Value> parts;
    if (!s.empty() && count != 0) {
        if (delim.empty()) {
            parts.push_back(text(s));
        } else {
            const std::string hay = fold(s, ic), needle = fold(delim, ic);
            size_t pos = 0;
            for (;;) {
                if (count > 0 && std::int32_t(parts.size()) == count - 1) break;
                const size_t at = hay.find(needle, pos);
                if (at == std::string::npos) break;
                if (parts.size() >= kMaxArrayElements) raise(ErrOutOfMemory);
                parts.push_back(text(s.substr(pos, at - pos)));
                pos = at + needle.size();
            }
            parts.push_back(text(s.substr(pos)));
        }
    }
    return Value::array(vectorArray(std::move(parts)));
}

const Array &arrayArg(const Value &v)
{
    if (!v.isArray()) raise(ErrTypeMismatch);
    return *v.arr;
}

Value fnJoin(Interp &ip, Values &a)
{
    const Array &arr = arrayArg(a[0]);
    if (arr.upper.size() != 1) raise(ErrSubscript);
    const std::string delim = given(a, 1) ? toString(a[1]) : " ";
    std::string out;
    for (size_t i = 0; i < arr.data.size(); ++i) {
        if (i) out += delim;
        out += toText(ip.defaultValue(arr.data[i]));
        if (out.size() > kMaxStringLength) raise(ErrOutOfStringSpace);
    }
    return text(std::move(out));
}

Value fnFilter(Interp &ip, Values &a)
{
    const Array &arr = arrayArg(a[0]);
    if (arr.upper.size() != 1) raise(ErrSubscript);
    if (a[1].isNull()) raise(ErrInvalidNull);
    const bool ic = textCompare(a, 3);
    const std::string match = fold(toString(a[1]), ic);
    const bool include = !given(a, 2) || toBool(a[2]);
    std::vector<Value> out;
    for (const Value &v : arr.data) {
        const std::string s = toString(ip.defaultValue(v));
        if ((fold(s, ic).find(match) != std::string::npos) == include) out.push_back(text(s));
    }
    return Value::array(vectorArray(std::move(out)));
}

// ---- conversions ------------------------------------------------------------------------

Value fnCStr(Interp &, Values &a) { return text(toString(a[0])); }
Value fnCInt(Interp &, Values &a) { return Value::integer(toInteger(a[0])); }
Value fnCLng(Interp &, Values &a) { return Value::lng(toLong(a[0])); }
Value fnCDbl(Interp &, Values &a) { return Value::dbl(toDouble(a[0])); }
Value fnCSng(Interp &, Values &a) { return Value::single(toSingle(a[0])); }
Value fnCBool(Interp &, Values &a) { return Value::boolean(toBool(a[0])); }
Value fnCByte(Interp &, Values &a) { return Value::byte(toByte(a[0])); }
Value fnCCur(Interp &, Values &a) { return Value::currency(toCurrency(a[0])); }
Value fnCDate(Interp &, Values &a) { return Value::date(toDate(a[0])); }

// Int and Fix keep the subtype of their argument (text becomes Double).
Value integerPart(const Value &v, bool floorIt)
{
    switch (v.type) {
    case Type::Null: case Type::Byte: case Type::Integer: case Type::Long: return v;
    case Type::Empty: return Value::integer(0);
    case Type::Boolean: return Value::integer(v.b ? -1 : 0);
    case Type::Single: return Value::single(floorIt ? std::floor(v.f) : std::trunc(v.f));
    case Type::Currency: {
        std::int64_t q = v.cy / 10000;
        if (floorIt && v.cy < 0 && v.cy % 10000) --q;
        return Value::currency(q * 10000);
    }
    case Type::Date: return Value::date(floorIt ? std::floor(v.d) : std::trunc(v.d));
    default: {
        const double d = toDouble(v);
        return Value::dbl(floorIt ? std::floor(d) : std::trunc(d));
    }
    }
}
Value fnInt(Interp &, Values &a) { return integerPart(a[0], true); }
Value fnFix(Interp &, Values &a) { return integerPart(a[0], false); }

Value fnAbs(Interp &, Values &a)
{
    const Value &v = a[0];
    switch (v.type) {
    case Type::Null: case Type::Byte: return v;
    case Type::Empty: return Value::integer(0);
    case Type::Boolean: return Value::integer(v.b ? 1 : 0);
    case Type::Integer: case Type::Long: return v.i < 0 ? negate(v) : v;
    case Type::Single: return Value::single(std::fabs(v.f));
    case Type::Currency: return v.cy < 0 ? negate(v) : v;
    default: return Value::dbl(std::fabs(toDouble(v)));
    }
}

Value fnSgn(Interp &, Values &a)
{
    const double d = toDouble(a[0]); // Null is an error, not Null
    return Value::integer(d > 0 ? 1 : d < 0 ? -1 : 0);
}

Value fnRound(Interp &, Values &a)
{
    const Value &v = a[0];
    if (v.isNull()) return v;
    const std::int32_t digits = longArg(a, 1, 0);
    if (digits < 0) raise(ErrInvalidCall);
    if (v.type == Type::Integer || v.type == Type::Long || v.type == Type::Byte || v.type == Type::Boolean) return v;
    const double x = toDouble(v);
    double r;
    if (digits == 0) {
        r = roundHalfEven(x);
    } else if (digits > 15) {
        r = x;
    } else {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.*f", int(digits), x); // decimal rounding of the printed value
        r = std::strtod(buf, nullptr);
    }
    if (v.type == Type::Single) return Value::single(float(r));
    if (v.type == Type::Currency) return Value::currency(toCurrency(Value::dbl(r)));
    return Value::dbl(r);
}

std::string radixText(const Value &v, int base)
{
    const std::int32_t n = toLong(v);
    std::uint32_t u = std::uint32_t(n);
    if (n < 0 && (v.type == Type::Integer || v.type == Type::Byte || v.type == Type::Boolean || (n >= -32768 && v.type != Type::Long)))
        u &= 0xFFFF;
    char buf[40];
    std::snprintf(buf, sizeof buf, base == 16 ? "%X" : "%o", u);
    return buf;
}
Value fnHex(Interp &, Values &a) { return a[0].isNull() ? a[0] : text(radixText(a[0], 16)); }
Value fnOct(Interp &, Values &a) { return a[0].isNull() ? a[0] : text(radixText(a[0], 8)); }

Value mathResult(double r)
{
    if (!std::isfinite(r)) raise(ErrOverflow);
    return Value::dbl(r);
}
Value fnSqr(Interp &, Values &a)
{
    if (a[0].isNull()) return a[0];
    const double x = toDouble(a[0]);
    if (x < 0) raise(ErrInvalidCall);
    return Value::dbl(std::sqrt(x));
}
Value fnExp(Interp &, Values &a) { return a[0].isNull() ? a[0] : mathResult(std::exp(toDouble(a[0]))); }
Value fnLog(Interp &, Values &a)
{
    if (a[0].isNull()) return a[0];
    const double x = toDouble(a[0]);
    if (x <= 0) raise(ErrInvalidCall);
    return Value::dbl(std::log(x));
}
Value fnSin(Interp &, Values &a) { return a[0].isNull() ? a[0] : Value::dbl(std::sin(toDouble(a[0]))); }
Value fnCos(Interp &, Values &a) { return a[0].isNull() ? a[0] : Value::dbl(std::cos(toDouble(a[0]))); }
Value fnTan(Interp &, Values &a) { return a[0].isNull() ? a[0] : mathResult(std::tan(toDouble(a[0]))); }
Value fnAtn(Interp &, Values &a) { return a[0].isNull() ? a[0] : Value::dbl(std::atan(toDouble(a[0]))); }

Value fnRnd(Interp &ip, Values &a)
{
    const double x = given(a, 0) ? toDouble(a[0]) : 1.0;
    return Value::single(ip.nextRandom(x));
}

Value fnRandomize(Interp &ip, Values &a)
{
    const double seed = given(a, 0)
                            ? toDouble(a[0])
                            : double(std::chrono::steady_clock::now().time_since_epoch().count() % 86400000) / 1000.0;
    ip.randomize(seed);
    return Value();
}

// ---- tests ------------------------------------------------------------------------------

Value fnIsEmpty(Interp &, Values &a) { return Value::boolean(a[0].isEmpty()); }
Value fnIsNull(Interp &, Values &a) { return Value::boolean(a[0].isNull()); }
Value fnIsObject(Interp &, Values &a) { return Value::boolean(a[0].isObject()); }
Value fnIsArray(Interp &, Values &a) { return Value::boolean(a[0].isArray()); }
// What IsNumeric and IsDate look at: an object's default value; nothing for Nothing and for
// an object without a default member (both answer False then).
std::optional<Value> testedValue(Interp &ip, const Value &v)
{
    if (!v.isObject()) return v;
    if (!v.obj) return std::nullopt;
    try {
        return ip.defaultValue(v);
    } catch (const VbError &e) {
        if (e.number == ErrNoMember) return std::nullopt;
        throw;
    }
}
Value fnIsNumeric(Interp &ip, Values &a)
{
    const std::optional<Value> v = testedValue(ip, a[0]);
    return Value::boolean(v && isNumericValue(*v));
}
Value fnIsDate(Interp &ip, Values &a)
{
    const std::optional<Value> v = testedValue(ip, a[0]);
    if (!v) return Value::boolean(false);
    if (v->type == Type::Date) return Value::boolean(true);
    return Value::boolean(v->isString() && parseDateText(v->s).has_value());
}
Value fnTypeName(Interp &, Values &a)
{
    if (VbObject *o = VbObject::from(a[0])) return text(o->className());
    return text(typeName(a[0]));
}
Value fnVarType(Interp &, Values &a) { return Value::integer(std::int16_t(varType(a[0]))); }

// ---- arrays -----------------------------------------------------------------------------

Value fnArray(Interp &, Values &a) { return Value::array(vectorArray(a)); }

Value bound(Values &a, bool upper)
{
    const Array &arr = arrayArg(a[0]);
    const std::int32_t dim = longArg(a, 1, 1);
    if (dim < 1 || size_t(dim) > arr.upper.size()) raise(ErrSubscript);
    return Value::lng(upper ? arr.upper[size_t(dim) - 1] : 0);
}
Value fnUBound(Interp &, Values &a) { return bound(a, true); }
Value fnLBound(Interp &, Values &a) { return bound(a, false); }

// ---- dates ------------------------------------------------------------------------------

double dateArg(const Value &v) { return toDate(v); }
DateParts partsOf(const Value &v) { return splitDate(dateArg(v)); }

Value fnNow(Interp &, Values &) { return Value::date(nowSerial()); }
Value fnDate(Interp &, Values &) { return Value::date(std::floor(nowSerial())); }
Value fnTime(Interp &, Values &)
{
    const double now = nowSerial();
    return Value::date(now - std::floor(now));
}
Value fnTimer(Interp &, Values &)
{
    const QTime t = QTime::currentTime();
    return Value::single(float(t.msecsSinceStartOfDay()) / 1000.0f);
}

Value datePartValue(const Value &v, int DateParts::*field)
{
    if (v.isNull()) return v;
    return Value::integer(std::int16_t(partsOf(v).*field));
}
Value fnYear(Interp &, Values &a) { return datePartValue(a[0], &DateParts::year); }
Value fnMonth(Interp &, Values &a) { return datePartValue(a[0], &DateParts::month); }
Value fnDay(Interp &, Values &a) { return datePartValue(a[0], &DateParts::day); }
Value fnHour(Interp &, Values &a) { return datePartValue(a[0], &DateParts::hour); }
Value fnMinute(Interp &, Values &a) { return datePartValue(a[0], &DateParts::minute); }
Value fnSecond(Interp &, Values &a) { return datePartValue(a[0], &DateParts::second); }

int firstDayArg(const Values &a, size_t i)
{
    std::int32_t first = longArg(a, i, 1);
    if (first < 0 || first > 7) raise(ErrInvalidCall);
    return first == 0 ? 1 : first;
}
int weekdayFrom(int sundayBased, int firstDay) { return (sundayBased - firstDay + 7) % 7 + 1; }

Value fnWeekday(Interp &, Values &a)
{
    const int first = firstDayArg(a, 1);
    if (a[0].isNull()) return a[0];
    return Value::integer(std::int16_t(weekdayFrom(partsOf(a[0]).weekday, first)));
}

Value dateResult(std::optional<double> serial)
{
    if (!serial) raise(ErrInvalidCall);
    return Value::date(*serial);
}

double timeOfDay(double serial) { return std::fabs(serial - std::trunc(serial)); }

std::string intervalArg(const Value &v) { return cp1251::toLower(toString(v)); }

Value fnDateAdd(Interp &, Values &a)
{
    const std::string interval = intervalArg(a[0]);
    const double n = roundHalfEven(toDouble(a[1]));
    if (a[2].isNull()) return a[2];
    const double d = dateArg(a[2]);
    if (!(std::fabs(n) <= 4e6)) raise(ErrInvalidCall);
    auto addMonths = [&](std::int64_t months) {
        const DateParts p = splitDate(d);
        std::int64_t total = std::int64_t(p.year) * 12 + (p.month - 1) + months;
        const std::int64_t y = total >= 0 ? total / 12 : (total - 11) / 12;
        const int m = int(total - y * 12) + 1;
        const int dim = QDate(int(y), m, 1).daysInMonth();
        const auto serial = makeDate(y, m, std::min(p.day, dim > 0 ? dim : 28));
        if (!serial || y < 100) raise(ErrInvalidCall);
        return Value::date(joinDateTime(*serial, timeOfDay(d)));
    };
    auto addSeconds = [&](double seconds) {
        // On the continuous time line (day + time of day) dates before 1899 move the right way.
        const double linear = std::trunc(d) + timeOfDay(d) + seconds / 86400.0;
        const double day = std::floor(linear);
        const double r = joinDateTime(day, linear - day);
        if (!(r >= kMinDate && r <= kMaxDate)) raise(ErrInvalidCall);
        return Value::date(r);
    };
    if (interval == "yyyy") return addMonths(std::int64_t(n) * 12);
    if (interval == "q") return addMonths(std::int64_t(n) * 3);
    if (interval == "m") return addMonths(std::int64_t(n));
    if (interval == "y" || interval == "d" || interval == "w") return addSeconds(n * 86400.0);
    if (interval == "ww") return addSeconds(n * 7 * 86400.0);
    if (interval == "h") return addSeconds(n * 3600.0);
    if (interval == "n") return addSeconds(n * 60.0);
    if (interval == "s") return addSeconds(n);
    raise(ErrInvalidCall);
}

// A continuous count of seconds since the epoch, for differences.
std::int64_t linearSeconds(double serial)
{
    const DateParts p = splitDate(serial);
    const double day = *makeDate(p.year, p.month, p.day);
    return std::int64_t(day) * 86400 + p.hour * 3600 + p.minute * 60 + p.second;
}

std::int64_t floorDiv(std::int64_t a, std::int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

Value fnDateDiff(Interp &, Values &a)
{
    const std::string interval = intervalArg(a[0]);
    if (a[1].isNull() || a[2].isNull()) return Value::null();
    const double d1 = dateArg(a[1]), d2 = dateArg(a[2]);
    const DateParts p1 = splitDate(d1), p2 = splitDate(d2);
    const std::int64_t s1 = linearSeconds(d1), s2 = linearSeconds(d2);
    std::int64_t r;
    if (interval == "yyyy") r = p2.year - p1.year;
    else if (interval == "q") r = (p2.year * 4 + (p2.month - 1) / 3) - (p1.year * 4 + (p1.month - 1) / 3);
    else if (interval == "m") r = (p2.year * 12 + p2.month) - (p1.year * 12 + p1.month);
    else if (interval == "y" || interval == "d") r = floorDiv(s2, 86400) - floorDiv(s1, 86400);
    else if (interval == "w") r = (floorDiv(s2, 86400) - floorDiv(s1, 86400)) / 7;
    else if (interval == "ww") {
        const int first = firstDayArg(a, 3);
        auto weekStart = [&](std::int64_t s, int weekday) {
            return floorDiv(s, 86400) - (weekday - first + 7) % 7;
        };
        r = (weekStart(s2, p2.weekday) - weekStart(s1, p1.weekday)) / 7;
    } else if (interval == "h") r = floorDiv(s2, 3600) - floorDiv(s1, 3600);
    else if (interval == "n") r = floorDiv(s2, 60) - floorDiv(s1, 60);
    else if (interval == "s") r = s2 - s1;
    else raise(ErrInvalidCall);
    return Value::fromInt64(r).type == Type::Double ? Value::dbl(double(r)) : Value::lng(std::int32_t(r));
}

int dayOfYear(const DateParts &p) { return int(*makeDate(p.year, p.month, p.day) - *makeDate(p.year, 1, 1)) + 1; }

enum FirstWeek { FirstJan1 = 1, FirstFourDays = 2, FirstFullWeek = 3 };

FirstWeek firstWeekArg(const Values &a, size_t i)
{
    const std::int32_t week = longArg(a, i, FirstJan1);
    if (week < 0 || week > 3) raise(ErrInvalidCall);
    return week == 0 ? FirstJan1 : FirstWeek(week);
}

// The day on which week 1 of `year` starts: the week of 1 January, or the first one with four
// days of the year, or the first one wholly in it.
qint64 firstWeekStart(int year, int firstDay, FirstWeek rule)
{
    const QDate jan1(year, 1, 1);
    const int before = weekdayFrom(jan1.dayOfWeek() % 7 + 1, firstDay) - 1; // its week's days before it
    const bool next = (rule == FirstFourDays && before > 3) || (rule == FirstFullWeek && before > 0);
    return jan1.toJulianDay() - before + (next ? 7 : 0);
}

// A day before its year's week 1 is in the last week of the year before; with four-day weeks
// the last days of a year may be in week 1 of the next.
int weekOfYear(const DateParts &p, int firstDay, FirstWeek rule)
{
    const qint64 day = QDate(p.year, p.month, p.day).toJulianDay();
    qint64 start = firstWeekStart(p.year, firstDay, rule);
    if (day < start) start = firstWeekStart(p.year - 1, firstDay, rule);
    else if (const qint64 next = firstWeekStart(p.year + 1, firstDay, rule); rule == FirstFourDays && day >= next) start = next;
    return int((day - start) / 7) + 1;
}

Value fnDatePart(Interp &, Values &a)
{
    const std::string interval = intervalArg(a[0]);
    if (a[1].isNull()) return a[1];
    const DateParts p = partsOf(a[1]);
    const int first = firstDayArg(a, 2);
    const FirstWeek rule = firstWeekArg(a, 3);
    int r;
    if (interval == "yyyy") r = p.year;
    else if (interval == "q") r = (p.month - 1) / 3 + 1;
    else if (interval == "m") r = p.month;
    else if (interval == "y") r = dayOfYear(p);
    else if (interval == "d") r = p.day;
    else if (interval == "w") r = weekdayFrom(p.weekday, first);
    else if (interval == "ww") r = weekOfYear(p, first, rule);
    else if (interval == "h") r = p.hour;
    else if (interval == "n") r = p.minute;
    else if (interval == "s") r = p.second;
    else raise(ErrInvalidCall);
    return Value::integer(std::int16_t(r));
}

Value fnDateSerial(Interp &, Values &a)
{
    if (anyNull(a, 3)) raise(ErrInvalidNull);
    return dateResult(makeDate(toLong(a[0]), toLong(a[1]), toLong(a[2])));
}

Value fnTimeSerial(Interp &, Values &a)
{
    if (anyNull(a, 3)) raise(ErrInvalidNull);
    const double t = makeTime(toLong(a[0]), toLong(a[1]), toLong(a[2]));
    if (std::fabs(t) > kMaxDate) raise(ErrInvalidCall);
    return Value::date(t);
}

Value fnDateValue(Interp &, Values &a)
{
    if (a[0].isNull()) return a[0];
    return Value::date(std::trunc(dateArg(a[0])));
}

Value fnTimeValue(Interp &, Values &a)
{
    if (a[0].isNull()) return a[0];
    return Value::date(timeOfDay(dateArg(a[0])));
}

Value fnMonthName(Interp &, Values &a)
{
    const std::int32_t m = toLong(a[0]);
    const bool abbreviate = given(a, 1) && toBool(a[1]);
    if (m < 1 || m > 12) raise(ErrInvalidCall);
    return text(cp1251::fromQString(QLocale().standaloneMonthName(m, abbreviate ? QLocale::ShortFormat : QLocale::LongFormat)));
}

Value fnWeekdayName(Interp &, Values &a)
{
    const std::int32_t w = toLong(a[0]);
    if (w < 1 || w > 7) raise(ErrInvalidCall);
    const bool abbreviate = given(a, 1) && toBool(a[1]);
    const int first = firstDayArg(a, 2);
    const int sundayBased = (w - 1 + first - 1) % 7 + 1; // 1 = Sunday
    const int qtDay = sundayBased == 1 ? 7 : sundayBased - 1; // Qt: 1 = Monday
    return text(cp1251::fromQString(QLocale().standaloneDayName(qtDay, abbreviate ? QLocale::ShortFormat : QLocale::LongFormat)));
}

// ---- formatting -------------------------------------------------------------------------

// Fixed-point text with `digits` decimals, the locale separator, optional groups of three.
std::string fixedText(double x, int digits, bool leadingZero, bool groups)
{
    // Halves round away from zero, as the number formats do.
    const double scale = std::pow(10.0, digits);
    const double rounded = std::fabs(x) * scale < 1e17 ? std::round(std::fabs(x) * scale) / scale : std::fabs(x);
    char buf[512]; // 1e300 with 99 decimals fits
    std::snprintf(buf, sizeof buf, "%.*f", digits, rounded);
    std::string s = buf;
    std::string intPart = s.substr(0, s.find('.')), frac = s.find('.') == std::string::npos ? "" : s.substr(s.find('.') + 1);
    const char sep = rtl::formatSettings().decimalSeparator;
    if (groups) {
        const char group = sep == ',' ? '\xA0' : ',';
        std::string g;
        for (size_t i = 0; i < intPart.size(); ++i) {
            if (i && (intPart.size() - i) % 3 == 0) g += group;
            g += intPart[i];
        }
        intPart = g;
    }
    if (!leadingZero && intPart == "0" && digits > 0) intPart.clear();
    return frac.empty() ? intPart : intPart + sep + frac;
}

std::string formatNumberText(const Values &a, double x, size_t from)
{
    std::int32_t digits = longArg(a, from, -1);
    if (digits < -1 || digits > 99) raise(ErrInvalidCall);
    if (digits == -1) digits = 2;
    const std::int32_t leading = longArg(a, from + 1, -2), parens = longArg(a, from + 2, -2), groups = longArg(a, from + 3, -2);
    const std::string body = fixedText(x, digits, leading != 0, groups != 0);
    const bool negative = x < 0 && body.find_first_of("123456789") != std::string::npos;
    if (!negative) return body;
    return parens == -1 ? "(" + body + ")" : "-" + body;
}

double numberArg(const Value &v)
{
    const double x = toDouble(v);
    if (std::fabs(x) > 1e300) raise(ErrOverflow);
    return x;
}

Value fnFormatNumber(Interp &, Values &a)
{
    if (a[0].isNull()) raise(ErrTypeMismatch);
    return text(formatNumberText(a, numberArg(a[0]), 1));
}

Value fnFormatPercent(Interp &, Values &a)
{
    if (a[0].isNull()) raise(ErrTypeMismatch);
    return text(formatNumberText(a, numberArg(a[0]) * 100, 1) + "%");
}

Value fnFormatCurrency(Interp &, Values &a)
{
    if (a[0].isNull()) raise(ErrTypeMismatch);
    const double x = numberArg(a[0]);
    const std::string number = formatNumberText(a, std::fabs(x), 1);
    std::string symbol = cp1251::fromQString(QLocale().currencySymbol());
    if (symbol.find('?') != std::string::npos) symbol = cp1251::fromQString(QLocale().currencySymbol(QLocale::CurrencyIsoCode));
    const bool suffix = rtl::formatSettings().decimalSeparator == ',';
    const std::string body = suffix ? number + " " + symbol : symbol + number;
    if (x >= 0 || number.find_first_of("123456789") == std::string::npos) return text(body);
    return text(longArg(a, 3, -2) == -1 ? "(" + body + ")" : "-" + body);
}

Value fnFormatDateTime(Interp &, Values &a)
{
    if (a[0].isNull()) raise(ErrTypeMismatch);
    const double d = dateArg(a[0]);
    switch (longArg(a, 1, 0)) {
    case 0: return text(dateToText(d));
    case 1: {
        const DateParts p = splitDate(d);
        return text(cp1251::fromQString(QLocale().toString(QDate(p.year, p.month, p.day), QLocale::LongFormat)));
    }
    case 2: return text(shortDateText(d));
    case 3: return text(longTimeText(d));
    case 4: return text(shortTimeText(d));
    default: raise(ErrInvalidCall);
    }
}

// ---- the engine's own -------------------------------------------------------------------

Value fnEval(Interp &ip, Values &a) { return ip.evalText(toString(a[0])); }
Value fnExecute(Interp &ip, Values &a)
{
    ip.executeText(toString(a[0]), false);
    return Value();
}
Value fnExecuteGlobal(Interp &ip, Values &a)
{
    ip.executeText(toString(a[0]), true);
    return Value();
}
// Scripts create no objects beyond their own classes and RegExp.
Value fnCreateObject(Interp &, Values &) { raise(ErrCannotCreate); }
Value fnErr(Interp &ip, Values &) { return Value::object(ip.errObject()); }

std::optional<std::string> titleArg(const Values &a, size_t i)
{
    return given(a, i) ? std::optional<std::string>(toString(a[i])) : std::nullopt;
}

// MsgBox prompt, buttons, title, helpfile, context: the answer of the button pressed.
Value fnMsgBox(Interp &ip, Values &a)
{
    const std::string prompt = toString(a[0]);
    const std::int32_t buttons = longArg(a, 1, 0);
    return Value::integer(std::int16_t(ip.boxes().messageBox(prompt, buttons, titleArg(a, 2))));
}

// InputBox prompt, title, default, xpos, ypos, helpfile, context: the text entered.
Value fnInputBox(Interp &ip, Values &a)
{
    const std::string prompt = toString(a[0]);
    const std::optional<std::string> title = titleArg(a, 1);
    const std::string defaultText = given(a, 2) ? toString(a[2]) : std::string();
    return text(ip.boxes().inputBox(prompt, title, defaultText));
}

// GetRef name: a reference whose default member calls the global Sub or Function.
Value fnGetRef(Interp &ip, Values &a)
{
    const ProcPtr procedure = ip.findProcedure(cp1251::toLower(toString(a[0])));
    if (!procedure) raise(ErrInvalidCall);
    return Value::object(makeProcedureReference(ip, procedure));
}
Value fnScriptEngine(Interp &, Values &) { return text("VBScript"); }
Value fnMajor(Interp &, Values &) { return Value::lng(5); }
Value fnMinor(Interp &, Values &) { return Value::lng(8); }
Value fnBuild(Interp &, Values &) { return Value::lng(16384); }
Value fnRGB(Interp &, Values &a)
{
    auto channel = [&](size_t i) {
        const std::int32_t v = toLong(a[i]);
        if (v < 0) raise(ErrInvalidCall);
        return std::min(v, 255);
    };
    return Value::lng(channel(0) | channel(1) << 8 | channel(2) << 16);
}

const Builtin kBuiltins[] = {
    {"len", 1, 1, false, fnLen}, {"left", 2, 2, false, fnLeft}, {"right", 2, 2, false, fnRight},
    {"mid", 2, 3, false, fnMid}, {"instr", 2, 4, false, fnInStr}, {"instrrev", 2, 4, false, fnInStrRev},
    {"replace", 3, 6, false, fnReplace}, {"ucase", 1, 1, false, fnUCase}, {"lcase", 1, 1, false, fnLCase},
    {"trim", 1, 1, false, fnTrim}, {"ltrim", 1, 1, false, fnLTrim}, {"rtrim", 1, 1, false, fnRTrim},
    {"space", 1, 1, false, fnSpace}, {"string", 2, 2, false, fnString}, {"strcomp", 2, 3, false, fnStrComp},
    {"strreverse", 1, 1, false, fnStrReverse}, {"chr", 1, 1, false, fnChr}, {"chrw", 1, 1, false, fnChrW},
    {"asc", 1, 1, false, fnAsc}, {"ascw", 1, 1, false, fnAscW}, {"ascb", 1, 1, false, fnAscB},
    {"lenb", 1, 1, false, fnLenB}, {"split", 1, 4, false, fnSplit},
    {"join", 1, 2, false, fnJoin}, {"filter", 2, 4, false, fnFilter},
    {"escape", 1, 1, false, fnEscape}, {"unescape", 1, 1, false, fnUnescape},
    {"cstr", 1, 1, false, fnCStr, true}, {"cint", 1, 1, false, fnCInt, true}, {"clng", 1, 1, false, fnCLng, true},
    {"cdbl", 1, 1, false, fnCDbl, true}, {"csng", 1, 1, false, fnCSng, true}, {"cbool", 1, 1, false, fnCBool, true},
    {"cbyte", 1, 1, false, fnCByte, true}, {"ccur", 1, 1, false, fnCCur, true}, {"cdate", 1, 1, false, fnCDate, true},
    {"int", 1, 1, false, fnInt}, {"fix", 1, 1, false, fnFix}, {"abs", 1, 1, false, fnAbs},
    {"sgn", 1, 1, false, fnSgn}, {"round", 1, 2, false, fnRound}, {"hex", 1, 1, false, fnHex},
    {"oct", 1, 1, false, fnOct}, {"sqr", 1, 1, false, fnSqr}, {"exp", 1, 1, false, fnExp},
    {"log", 1, 1, false, fnLog}, {"sin", 1, 1, false, fnSin}, {"cos", 1, 1, false, fnCos},
    {"tan", 1, 1, false, fnTan}, {"atn", 1, 1, false, fnAtn}, {"rnd", 0, 1, false, fnRnd},
    {"randomize", 0, 1, false, fnRandomize},
    {"isempty", 1, 1, true, fnIsEmpty}, {"isnull", 1, 1, true, fnIsNull}, {"isnumeric", 1, 1, true, fnIsNumeric},
    {"isobject", 1, 1, true, fnIsObject}, {"isarray", 1, 1, true, fnIsArray}, {"isdate", 1, 1, true, fnIsDate},
    {"typename", 1, 1, true, fnTypeName}, {"vartype", 1, 1, true, fnVarType},
    {"array", 0, 1000, true, fnArray}, {"ubound", 1, 2, false, fnUBound}, {"lbound", 1, 2, false, fnLBound},
    {"now", 0, 0, false, fnNow}, {"date", 0, 0, false, fnDate}, {"time", 0, 0, false, fnTime},
    {"timer", 0, 0, false, fnTimer}, {"year", 1, 1, false, fnYear}, {"month", 1, 1, false, fnMonth},
    {"day", 1, 1, false, fnDay}, {"hour", 1, 1, false, fnHour}, {"minute", 1, 1, false, fnMinute},
    {"second", 1, 1, false, fnSecond}, {"weekday", 1, 2, false, fnWeekday}, {"dateadd", 3, 3, false, fnDateAdd},
    {"datediff", 3, 5, false, fnDateDiff}, {"datepart", 2, 4, false, fnDatePart},
    {"dateserial", 3, 3, false, fnDateSerial}, {"timeserial", 3, 3, false, fnTimeSerial},
    {"datevalue", 1, 1, false, fnDateValue}, {"timevalue", 1, 1, false, fnTimeValue},
    {"monthname", 1, 2, false, fnMonthName}, {"weekdayname", 1, 3, false, fnWeekdayName},
    {"formatnumber", 1, 5, false, fnFormatNumber}, {"formatcurrency", 1, 5, false, fnFormatCurrency},
    {"formatpercent", 1, 5, false, fnFormatPercent}, {"formatdatetime", 1, 2, false, fnFormatDateTime},
    {"eval", 1, 1, false, fnEval}, {"execute", 1, 1, false, fnExecute},
    {"executeglobal", 1, 1, false, fnExecuteGlobal}, {"createobject", 1, 2, true, fnCreateObject},
    {"getobject", 0, 2, true, fnCreateObject}, {"err", 0, 0, false, fnErr},
    {"scriptengine", 0, 0, false, fnScriptEngine}, {"scriptenginemajorversion", 0, 0, false, fnMajor},
    {"scriptengineminorversion", 0, 0, false, fnMinor}, {"scriptenginebuildversion", 0, 0, false, fnBuild},
    {"rgb", 3, 3, false, fnRGB}, {"msgbox", 1, 5, false, fnMsgBox}, {"inputbox", 1, 7, false, fnInputBox},
    {"getref", 1, 1, false, fnGetRef},
};

} // namespace

const Builtin *findBuiltin(const std::string &key)
{
    static const std::unordered_map<std::string, const Builtin *> table = [] {
        std::unordered_map<std::string, const Builtin *> t;
        for (const Builtin &b : kBuiltins) t.emplace(b.name, &b);
        return t;
    }();
    auto it = table.find(key);
    return it == table.end() ? nullptr : it->second;
}

const Value *findConstant(const std::string &key)
{
    static const std::unordered_map<std::string, Value> table = [] {
        std::unordered_map<std::string, Value> t;
        auto s = [&](const char *name, std::string v) { t.emplace(name, Value::string(std::move(v))); };
        auto n = [&](const char *name, std::int32_t v) { t.emplace(name, Value::fromInt64(v)); };
        auto l = [&](const char *name, std::int32_t v) { t.emplace(name, Value::lng(v)); };
        s("vbcrlf", "\r\n"); s("vbnewline", "\r\n"); s("vbcr", "\r"); s("vblf", "\n"); s("vbtab", "\t");
        s("vbnullstring", ""); s("vbnullchar", std::string(1, '\0')); s("vbformfeed", "\f"); s("vbverticaltab", "\v");
        n("vbbinarycompare", 0); n("vbtextcompare", 1); n("vbdatabasecompare", 2); n("vbusedefault", -2); n("vbtrue", -1); n("vbfalse", 0);
        n("vbempty", 0); n("vbnull", 1); n("vbinteger", 2); n("vblong", 3); n("vbsingle", 4); n("vbdouble", 5);
        n("vbcurrency", 6); n("vbdate", 7); n("vbstring", 8); n("vbobject", 9); n("vberror", 10); n("vbboolean", 11);
        n("vbvariant", 12); n("vbdataobject", 13); n("vbdecimal", 14); n("vbbyte", 17); n("vbarray", 8192);
        n("vbsunday", 1); n("vbmonday", 2); n("vbtuesday", 3); n("vbwednesday", 4); n("vbthursday", 5);
        n("vbfriday", 6); n("vbsaturday", 7); n("vbusesystemdayofweek", 0); n("vbusesystem", 0);
        n("vbfirstjan1", 1); n("vbfirstfourdays", 2); n("vbfirstfullweek", 3);
        n("vbgeneraldate", 0); n("vblongdate", 1); n("vbshortdate", 2); n("vblongtime", 3); n("vbshorttime", 4);
        n("vbobjecterror", std::int32_t(0x80040000u));
        l("vbblack", 0); l("vbred", 0xFF); l("vbgreen", 0xFF00); l("vbyellow", 0xFFFF); l("vbblue", 0xFF0000);
        l("vbmagenta", 0xFF00FF); l("vbcyan", 0xFFFF00); l("vbwhite", 0xFFFFFF);
        // MsgBox buttons, icons, defaults and modes, and the answers it gives.
        n("vbokonly", 0); n("vbokcancel", 1); n("vbabortretryignore", 2); n("vbyesnocancel", 3); n("vbyesno", 4);
        n("vbretrycancel", 5); n("vbcritical", 16); n("vbquestion", 32); n("vbexclamation", 48); n("vbinformation", 64);
        n("vbdefaultbutton1", 0); n("vbdefaultbutton2", 256); n("vbdefaultbutton3", 512); n("vbdefaultbutton4", 768);
        n("vbapplicationmodal", 0); n("vbsystemmodal", 4096); l("vbmsgboxhelpbutton", 16384);
        n("vbmsgboxsetforeground", 65536); n("vbmsgboxright", 524288); n("vbmsgboxrtlreading", 1048576);
        n("vbok", 1); n("vbcancel", 2); n("vbabort", 3); n("vbretry", 4); n("vbignore", 5); n("vbyes", 6); n("vbno", 7);
        return t;
    }();
    auto it = table.find(key);
    return it == table.end() ? nullptr : &it->second;
}

// ---- Err --------------------------------------------------------------------------------

namespace {

class ErrObject final : public VbObject {
public:
    explicit ErrObject(std::shared_ptr<InterpLink> link) : link_(std::move(link)) {}
    std::string className() const override { return "Object"; }

    void invoke(Interp &ip, const std::string &key, const std::string &name, WORD flags, Args &args,
                Value *result) override
    {
        ErrState &e = ip.err();
        const bool isPut = isPutCall(flags);
        if (key.empty() || key == "number") {
            if (isPut) e.number = toLong(ip.defaultValue(args.back().get()));
            else setResult(result, Value::lng(e.number));
        } else if (key == "description") {
            if (isPut) e.description = toString(ip.defaultValue(args.back().get()));
            else setResult(result, Value::string(e.description));
        } else if (key == "source") {
            if (isPut) e.source = toString(ip.defaultValue(args.back().get()));
            else setResult(result, Value::string(e.source));
        } else if (key == "helpfile") {
            if (isPut) e.helpFile = toString(ip.defaultValue(args.back().get()));
            else setResult(result, Value::string(e.helpFile));
        } else if (key == "helpcontext") {
            if (isPut) e.helpContext = toLong(ip.defaultValue(args.back().get()));
            else setResult(result, Value::lng(e.helpContext));
        } else if (key == "clear") {
            e.clear();
        } else if (key == "raise") {
            raiseError(ip, args, name);
        } else {
            raise(ErrNoMember, name);
        }
    }

protected:
    Interp *interp() const override { return link_->interp; }

private:
    // Err.Raise number, source, description, helpfile, helpcontext: what is not given comes
    // from the current error, then from the number's own text.
    [[noreturn]] static void raiseError(Interp &ip, Args &args, const std::string &name)
    {
        if (args.empty() || args.size() > 5) raise(ErrWrongArgs, name);
        std::vector<Value> v;
        for (Arg &a : args) v.push_back(ip.defaultValue(a.get()));
        const ErrState &current = ip.err();
        VbError e;
        e.number = errorNumberOf(toLong(v[0]));
        if (e.number == 0 || e.number > 0xFFFF) raise(ErrInvalidCall); // above 65535 only HRESULTs
        e.source = given(v, 1) ? toString(v[1]) : !current.source.empty() ? current.source : kRuntimeSource;
        e.description = given(v, 2) ? toString(v[2]) : !current.description.empty() ? current.description : errorText(e.number);
        e.helpFile = given(v, 3) ? toString(v[3]) : current.helpFile;
        e.helpContext = given(v, 4) ? toLong(v[4]) : current.helpContext;
        throw e;
    }

    std::shared_ptr<InterpLink> link_;
};

} // namespace

ComPtr<IDispatch> makeErrObject(Interp &ip)
{
    return ComPtr<IDispatch>::adopt(new ErrObject(ip.link()));
}

} // namespace vb
