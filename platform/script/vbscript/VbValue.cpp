#include "platform/script/vbscript/VbValue.h"

#include "platform/script/vbscript/VbDate.h"
#include "platform/script/vbscript/VbError.h"
#include "platform/text/Cp1251.h"
#include "platform/text/RtlText.h"

#include <cctype>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>

namespace vb {

Value Value::fromInt64(std::int64_t x)
{
    if (x >= INT16_MIN && x <= INT16_MAX) return integer(std::int16_t(x));
    if (x >= INT32_MIN && x <= INT32_MAX) return lng(std::int32_t(x));
    return dbl(double(x));
}

bool Value::isNumeric() const
{
    switch (type) {
    case Type::Byte: case Type::Integer: case Type::Long: case Type::Single: case Type::Double:
    case Type::Currency:
        return true;
    default:
        return false;
    }
}

// ---- arrays -----------------------------------------------------------------------------

Value &Array::at(const Subscripts &indices)
{
    if (indices.count != upper.size()) raise(ErrSubscript);
    size_t offset = 0, stride = 1;
    for (size_t k = 0; k < indices.count; ++k) {
        const std::int32_t i = indices.at[k];
        if (i < 0 || i > upper[k]) raise(ErrSubscript);
        offset += size_t(i) * stride;
        stride *= size_t(upper[k]) + 1;
    }
    return data[offset];
}

void Array::redim(const std::vector<std::int32_t> &bounds, bool preserve)
{
    if (locks > 0) raise(ErrArrayLocked);
    size_t count = 1;
    for (std::int32_t b : bounds) {
        if (b < -1) raise(ErrSubscript);
        count *= size_t(b) + 1;
        if (count > kMaxArrayElements) raise(ErrOutOfMemory);
    }
    if (preserve && !upper.empty()) {
        if (bounds.size() != upper.size()) raise(ErrSubscript);
        for (size_t k = 0; k + 1 < bounds.size(); ++k)
            if (bounds[k] != upper[k]) raise(ErrSubscript);
        upper = bounds;
        data.resize(count);
        return;
    }
    upper = bounds;
    data.assign(count, Value());
}

Array::~Array()
{
    // Nested arrays go one after another, not by recursion: a script may nest them deeply.
    std::vector<std::shared_ptr<Array>> pending;
    auto collect = [&pending](std::vector<Value> &items) {
        for (Value &v : items)
            if (v.arr && v.arr.use_count() == 1) pending.push_back(std::move(v.arr));
    };
    collect(data);
    while (!pending.empty()) {
        std::shared_ptr<Array> a = std::move(pending.back());
        pending.pop_back();
        collect(a->data);
    }
}

std::shared_ptr<Array> Array::clone() const
{
    if (stackRemaining() < kStackReserve) raise(ErrOutOfStack);
    auto copy = std::make_shared<Array>();
    copy->upper = upper;
    copy->data.reserve(data.size());
    for (const Value &v : data) {
        Value element = v;
        if (element.arr) element.arr = element.arr->clone();
        copy->data.push_back(std::move(element));
    }
    return copy;
}

void assignValue(Value &target, Value source)
{
    if (source.arr && source.arr.use_count() > 1) source.arr = source.arr->clone();
    target = std::move(source);
}

// ---- numbers and text -------------------------------------------------------------------

double roundHalfEven(double x)
{
    const double r = std::nearbyint(x); // the default rounding mode is to nearest even
    return r;
}

namespace {

char decimalSeparator() { return rtl::formatSettings().decimalSeparator; }

std::string_view trimBlanks(std::string_view text)
{
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    size_t a = 0, b = text.size();
    while (a < b && blank(text[a])) ++a;
    while (b > a && blank(text[b - 1])) --b;
    return text.substr(a, b - a);
}

// "True" and "False", also in the "#TRUE#" and "#FALSE#" spelling, in any case.
std::optional<bool> booleanText(const std::string &input)
{
    std::string_view text = trimBlanks(input);
    if (text.size() > 2 && text.front() == '#' && text.back() == '#') text = text.substr(1, text.size() - 2);
    if (cp1251::equalsIgnoreCase(text, "true")) return true;
    if (cp1251::equalsIgnoreCase(text, "false")) return false;
    return std::nullopt;
}

} // namespace

bool parseNumber(const std::string &input, double &out)
{
    const std::string_view text = trimBlanks(input); // no copy: long texts fail at their first letter
    if (text.empty()) return false;
    size_t i = 0;
    bool negative = false;
    if (text[i] == '+' || text[i] == '-') {
        negative = text[i] == '-';
        ++i;
        while (i < text.size() && text[i] == ' ') ++i;
    }
    if (i + 1 < text.size() && text[i] == '&' && (text[i + 1] == 'H' || text[i + 1] == 'h' || text[i + 1] == 'O' || text[i + 1] == 'o')) {
        const int base = (text[i + 1] == 'H' || text[i + 1] == 'h') ? 16 : 8;
        i += 2;
        if (i >= text.size()) return false;
        std::uint64_t v = 0;
        for (; i < text.size(); ++i) {
            const int digit = std::isdigit(static_cast<unsigned char>(text[i])) ? text[i] - '0'
                              : (base == 16 && std::isxdigit(static_cast<unsigned char>(text[i]))) ? (std::tolower(text[i]) - 'a' + 10)
                                                                                                    : -1;
            if (digit < 0 || digit >= base) return false;
            v = v * std::uint64_t(base) + std::uint64_t(digit);
            if (v > 0xFFFFFFFFull) return false;
        }
        // Four hex digits or fewer are an Integer, more a Long, as in literals.
        std::int64_t value = v <= 0xFFFF ? std::int16_t(std::uint16_t(v)) : std::int32_t(std::uint32_t(v));
        out = double(negative ? -value : value);
        return true;
    }
    std::string digits;
    bool sawDigit = false, sawPoint = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (std::isdigit(static_cast<unsigned char>(c))) {
            digits += c;
            sawDigit = true;
        } else if ((c == '.' || c == decimalSeparator()) && !sawPoint) {
            digits += '.';
            sawPoint = true;
        } else {
            break;
        }
    }
    if (!sawDigit) return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E' || text[i] == 'd' || text[i] == 'D')) {
        digits += 'e';
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) digits += text[i++];
        bool expDigit = false;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
            digits += text[i++];
            expDigit = true;
        }
        if (!expDigit) return false;
    }
    if (i != text.size()) return false;
    const double v = std::strtod(digits.c_str(), nullptr);
    if (!std::isfinite(v)) return false;
    out = negative ? -v : v;
    return true;
}

std::string formatDouble(double x, int digits)
{
    if (x == 0) return "0";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*G", digits, x);
    std::string text = buf;
    // %G keeps trailing zeros only in the exponent form's mantissa when '#' is given; it is
    // not, so only the separator needs the locale.
    const char sep = decimalSeparator();
    if (sep != '.')
        for (char &c : text)
            if (c == '.') c = sep;
    return text;
}

namespace {

std::string currencyText(std::int64_t cy)
{
    const bool negative = cy < 0;
    const std::uint64_t magnitude = negative ? std::uint64_t(0) - std::uint64_t(cy) : std::uint64_t(cy);
    std::string text = std::to_string(magnitude / 10000);
    std::uint64_t frac = magnitude % 10000;
    if (frac) {
        std::string f = std::to_string(frac);
        f = std::string(4 - f.size(), '0') + f;
        while (!f.empty() && f.back() == '0') f.pop_back();
        text += decimalSeparator();
        text += f;
    }
    return negative ? "-" + text : text;
}

[[noreturn]] void typeMismatch() { raise(ErrTypeMismatch); }

double textToDouble(const std::string &s)
{
    double d;
    if (!parseNumber(s, d)) typeMismatch();
    return d;
}

} // namespace

double toDouble(const Value &v)
{
    switch (v.type) {
    case Type::Empty: return 0;
    case Type::Null: raise(ErrInvalidNull);
    case Type::Boolean: return v.b ? -1 : 0;
    case Type::Byte: case Type::Integer: case Type::Long: return v.i;
    case Type::Single: return v.f;
    case Type::Double: case Type::Date: return v.d;
    case Type::Currency: return double(v.cy) / 10000.0;
    case Type::String: return textToDouble(v.s);
    case Type::Object: raise(v.obj ? ErrTypeMismatch : ErrObjectNotSet);
    default: typeMismatch();
    }
}

std::int32_t toLong(const Value &v)
{
    switch (v.type) {
    case Type::Byte: case Type::Integer: case Type::Long: return v.i;
    case Type::Boolean: return v.b ? -1 : 0;
    case Type::Empty: return 0;
    default: break;
    }
    const double r = roundHalfEven(toDouble(v));
    if (!(r >= double(INT32_MIN) && r <= double(INT32_MAX))) raise(ErrOverflow);
    return std::int32_t(r);
}

std::int16_t toInteger(const Value &v)
{
    const double r = v.type == Type::Long || v.type == Type::Integer || v.type == Type::Byte ? v.i : roundHalfEven(toDouble(v));
    if (!(r >= INT16_MIN && r <= INT16_MAX)) raise(ErrOverflow);
    return std::int16_t(r);
}

std::uint8_t toByte(const Value &v)
{
    if (v.type == Type::Boolean) return v.b ? 255 : 0; // True is all bits set
    const double r = roundHalfEven(toDouble(v));
    if (!(r >= 0 && r <= 255)) raise(ErrOverflow);
    return std::uint8_t(r);
}

float toSingle(const Value &v)
{
    const double d = toDouble(v);
    if (std::fabs(d) > FLT_MAX) raise(ErrOverflow);
    return float(d);
}

std::int64_t toCurrency(const Value &v)
{
    if (v.type == Type::Currency) return v.cy;
    const double scaled = std::nearbyint(toDouble(v) * 10000.0);
    if (!(std::fabs(scaled) < 9.2233720368547e18)) raise(ErrOverflow);
    return std::int64_t(scaled);
}

double toDate(const Value &v)
{
    double d;
    if (v.type == Type::String) {
        const auto parsed = parseDateText(v.s);
        if (parsed) return *parsed;
        if (!parseNumber(v.s, d)) typeMismatch();
    } else {
        d = toDouble(v);
    }
    if (!(d >= kMinDate && d < kMaxDate + 1)) raise(ErrOverflow);
    return d;
}

bool toBool(const Value &v)
{
    switch (v.type) {
    case Type::Boolean: return v.b;
    case Type::String: {
        if (const std::optional<bool> b = booleanText(v.s)) return *b;
        return textToDouble(v.s) != 0;
    }
    default: return toDouble(v) != 0;
    }
}

std::string toString(const Value &v)
{
    switch (v.type) {
    case Type::Empty: return {};
    case Type::Null: raise(ErrInvalidNull);
    case Type::Boolean: return v.b ? "True" : "False";
    case Type::Byte: case Type::Integer: case Type::Long: return std::to_string(v.i);
    case Type::Single: return formatDouble(v.f, 7);
    case Type::Double: return formatDouble(v.d, 15);
    case Type::Currency: return currencyText(v.cy);
    case Type::Date: return dateToText(v.d);
    case Type::String: return v.s;
    case Type::Object: raise(v.obj ? ErrTypeMismatch : ErrObjectNotSet);
    default: typeMismatch();
    }
}

std::string toText(const Value &v)
{
    return v.isNull() ? std::string() : toString(v);
}

bool isNumericValue(const Value &v)
{
    switch (v.type) {
    case Type::Empty: case Type::Boolean: case Type::Byte: case Type::Integer: case Type::Long:
    case Type::Single: case Type::Double: case Type::Currency:
        return true;
    case Type::String: {
        double d;
        return parseNumber(v.s, d);
    }
    default:
        return false;
    }
}

std::string typeName(const Value &v)
{
    switch (v.type) {
    case Type::Empty: return "Empty";
    case Type::Null: return "Null";
    case Type::Boolean: return "Boolean";
    case Type::Byte: return "Byte";
    case Type::Integer: return "Integer";
    case Type::Long: return "Long";
    case Type::Single: return "Single";
    case Type::Double: return "Double";
    case Type::Currency: return "Currency";
    case Type::Date: return "Date";
    case Type::String: return "String";
    case Type::Array: return "Variant()";
    case Type::Object: return v.obj ? "Object" : "Nothing";
    }
    return "Unknown";
}

std::int32_t varType(const Value &v)
{
    return std::int32_t(v.type);
}

// ---- arithmetic -------------------------------------------------------------------------

namespace {

// The numeric ranks arithmetic widens through; Date and Currency stand apart.
enum Rank { RankEmpty, RankByte, RankInteger, RankLong, RankSingle, RankDouble, RankCurrency, RankDate };

Rank rankOf(const Value &v)
{
    switch (v.type) {
    case Type::Empty: return RankEmpty;
    case Type::Byte: return RankByte;
    case Type::Boolean: case Type::Integer: return RankInteger;
    case Type::Long: return RankLong;
    case Type::Single: return RankSingle;
    case Type::Double: case Type::String: return RankDouble;
    case Type::Currency: return RankCurrency;
    case Type::Date: return RankDate;
    case Type::Null: return RankEmpty;
    case Type::Object: raise(v.obj ? ErrTypeMismatch : ErrObjectNotSet);
    default: typeMismatch();
    }
}

Value fitInteger(std::int64_t r, Rank rank)
{
    if (rank == RankByte && r >= 0 && r <= 255) return Value::byte(std::uint8_t(r));
    if (rank <= RankInteger && r >= INT16_MIN && r <= INT16_MAX) return Value::integer(std::int16_t(r));
    if (r >= INT32_MIN && r <= INT32_MAX) return Value::lng(std::int32_t(r));
    return Value::dbl(double(r));
}

Value checkedDouble(double r)
{
    if (!std::isfinite(r)) raise(ErrOverflow);
    return Value::dbl(r);
}

Value checkedDate(double r)
{
    if (!(r >= kMinDate && r < kMaxDate + 1)) raise(ErrOverflow);
    return Value::date(r);
}

std::int64_t integerOf(const Value &v)
{
    return v.type == Type::Boolean ? (v.b ? -1 : 0) : v.type == Type::Empty ? 0 : v.i;
}

Value divide(const Value &a, const Value &b)
{
    const double x = toDouble(a), y = toDouble(b);
    if (y == 0) raise(x == 0 ? ErrOverflow : ErrDivisionByZero);
    const double r = x / y;
    if (a.type == Type::Single && b.type == Type::Single && std::fabs(r) <= FLT_MAX) return Value::single(float(r));
    return checkedDouble(r);
}

Value integerDivide(BinaryOp op, const Value &a, const Value &b)
{
    const std::int64_t x = toLong(a), y = toLong(b);
    if (y == 0) raise(ErrDivisionByZero);
    const std::int64_t r = op == BinaryOp::IntDiv ? x / y : x % y;
    const Rank ra = rankOf(a), rb = rankOf(b);
    const Rank rank = (ra <= RankInteger && rb <= RankInteger) ? (ra == RankByte && rb == RankByte ? RankByte : RankInteger) : RankLong;
    const Value v = fitInteger(r, rank);
    if (v.type == Type::Double) raise(ErrOverflow);
    return v;
}

Value power(const Value &a, const Value &b)
{
    const double x = toDouble(a), y = toDouble(b);
    if (x < 0 && y != std::trunc(y)) raise(ErrInvalidCall);
    if (x == 0 && y < 0) raise(ErrInvalidCall);
    return checkedDouble(std::pow(x, y));
}

} // namespace

Value arithmetic(BinaryOp op, const Value &a, const Value &b)
{
    // Integer and Long operands, the common case, straight away.
    if ((a.type == Type::Integer || a.type == Type::Long) && (b.type == Type::Integer || b.type == Type::Long)) {
        const Rank rank = a.type == Type::Long || b.type == Type::Long ? RankLong : RankInteger;
        const std::int64_t x = a.i, y = b.i;
        switch (op) {
        case BinaryOp::Add: return fitInteger(x + y, rank);
        case BinaryOp::Sub: return fitInteger(x - y, rank);
        case BinaryOp::Mul: return fitInteger(x * y, rank);
        case BinaryOp::Mod: case BinaryOp::IntDiv: {
            if (y == 0) raise(ErrDivisionByZero);
            if (y == -1) { // the one quotient that leaves 32 bits
                if (op == BinaryOp::Mod) return fitInteger(0, rank);
                const Value v = fitInteger(-x, rank);
                if (v.type == Type::Double) raise(ErrOverflow);
                return v;
            }
            const std::int32_t xi = a.i, yi = b.i; // 32-bit division is much faster
            return fitInteger(op == BinaryOp::Mod ? xi % yi : xi / yi, rank);
        }
        default: break;
        }
    }
    if (a.isNull() || b.isNull()) return Value::null();
    switch (op) {
    case BinaryOp::Div: return divide(a, b);
    case BinaryOp::IntDiv: case BinaryOp::Mod: return integerDivide(op, a, b);
    case BinaryOp::Pow: return power(a, b);
    case BinaryOp::Add:
        if (a.isString() && b.isString()) return Value::string(a.s + b.s);
        if (a.isString() && b.isEmpty()) return a;
        if (b.isString() && a.isEmpty()) return b;
        break;
    default: break;
    }
    Rank ra = rankOf(a), rb = rankOf(b);
    if (ra == RankEmpty && rb == RankEmpty) ra = rb = RankInteger;
    if (ra == RankEmpty) ra = rb;
    if (rb == RankEmpty) rb = ra;
    if (ra == RankDate || rb == RankDate) {
        const double x = toDouble(a), y = toDouble(b);
        if (op == BinaryOp::Add) return checkedDate(x + y);
        if (op == BinaryOp::Sub) return (ra == RankDate && rb == RankDate) ? checkedDouble(x - y) : checkedDate(x - y);
        return checkedDouble(x * y);
    }
    if (ra == RankCurrency || rb == RankCurrency) {
        const Rank other = ra == RankCurrency ? rb : ra;
        if (other != RankSingle && other != RankDouble) {
            const __int128 x = toCurrency(a), y = toCurrency(b);
            __int128 r = op == BinaryOp::Add ? x + y : op == BinaryOp::Sub ? x - y : x * y / 10000;
            if (r > INT64_MAX || r < INT64_MIN) raise(ErrOverflow);
            return Value::currency(std::int64_t(r));
        }
        ra = rb = RankDouble;
    }
    const Rank rank = ra > rb ? ra : rb;
    if (rank <= RankLong) {
        const std::int64_t x = integerOf(a), y = integerOf(b);
        const std::int64_t r = op == BinaryOp::Add ? x + y : op == BinaryOp::Sub ? x - y : x * y;
        return fitInteger(r, rank);
    }
    const double x = toDouble(a), y = toDouble(b);
    const double r = op == BinaryOp::Add ? x + y : op == BinaryOp::Sub ? x - y : x * y;
    if (rank == RankSingle && std::fabs(r) <= FLT_MAX) return Value::single(float(r));
    return checkedDouble(r);
}

Value negate(const Value &a)
{
    switch (a.type) {
    case Type::Null: return a;
    case Type::Empty: return Value::integer(0);
    case Type::Boolean: return Value::integer(a.b ? 1 : 0);
    case Type::Byte: case Type::Integer: return Value::fromInt64(-std::int64_t(a.i));
    case Type::Long: return a.i == INT32_MIN ? Value::dbl(-double(a.i)) : Value::lng(-a.i);
    case Type::Single: return Value::single(-a.f);
    case Type::Double: return Value::dbl(-a.d);
    case Type::Currency:
        if (a.cy == INT64_MIN) raise(ErrOverflow);
        return Value::currency(-a.cy);
    case Type::Date: return checkedDate(-a.d);
    case Type::String: return Value::dbl(-textToDouble(a.s));
    default: return Value::dbl(-toDouble(a));
    }
}

Value concat(const Value &a, const Value &b)
{
    if (a.isNull() && b.isNull()) return a;
    Value r = Value::string(a.isString() ? a.s : toText(a));
    if (b.isString()) r.s += b.s;
    else r.s += toText(b);
    return r;
}

// ---- logic ------------------------------------------------------------------------------

namespace {

// A logical operand: Boolean stays Boolean; numbers and numeric text become integers.
struct LogicOperand {
    bool isBool = false;
    std::int64_t bits = 0;
    Rank rank = RankInteger;
};

LogicOperand logicOperand(const Value &v)
{
    LogicOperand o;
    switch (v.type) {
    case Type::Boolean: o.isBool = true; o.bits = v.b ? -1 : 0; return o;
    case Type::Empty: o.bits = 0; o.rank = RankEmpty; return o;
    case Type::Byte: o.bits = v.i; o.rank = RankByte; return o;
    case Type::Integer: o.bits = v.i; return o;
    case Type::String:
        if (const std::optional<bool> b = booleanText(v.s)) {
            o.isBool = true;
            o.bits = *b ? -1 : 0;
            return o;
        }
        [[fallthrough]];
    default: o.bits = toLong(v); o.rank = RankLong; return o;
    }
}

Value logicResult(std::int64_t bits, const LogicOperand &a, const LogicOperand &b)
{
    if (a.isBool && b.isBool) return Value::boolean(bits != 0);
    const Rank ra = a.isBool ? RankInteger : a.rank, rb = b.isBool ? RankInteger : b.rank;
    const Rank rank = ra > rb ? ra : rb;
    if (rank == RankByte || (rank == RankEmpty && false)) return Value::byte(std::uint8_t(bits & 0xFF));
    if (rank <= RankInteger) return Value::integer(std::int16_t(bits));
    return Value::lng(std::int32_t(bits));
}

std::int64_t apply(BinaryOp op, std::int64_t x, std::int64_t y)
{
    switch (op) {
    case BinaryOp::And: return x & y;
    case BinaryOp::Or: return x | y;
    case BinaryOp::Xor: return x ^ y;
    case BinaryOp::Eqv: return ~(x ^ y);
    default: return ~x | y; // Imp
    }
}

} // namespace

Value logicalNot(const Value &a)
{
    if (a.isNull()) return a;
    const LogicOperand o = logicOperand(a);
    if (o.isBool) return Value::boolean(o.bits == 0);
    if (o.rank == RankByte) return Value::byte(std::uint8_t(~o.bits & 0xFF));
    if (o.rank <= RankInteger) return Value::integer(std::int16_t(~o.bits));
    return Value::lng(std::int32_t(~o.bits));
}

Value logical(BinaryOp op, const Value &a, const Value &b)
{
    if (a.isNull() || b.isNull()) {
        if (a.isNull() && b.isNull()) return Value::null();
        const Value &other = a.isNull() ? b : a;
        const LogicOperand o = logicOperand(other);
        // Three-valued logic: the known side decides where it can.
        if (op == BinaryOp::And && o.bits == 0) return o.isBool ? Value::boolean(false) : logicResult(0, o, o);
        if (op == BinaryOp::Or && o.bits == -1) return o.isBool ? Value::boolean(true) : logicResult(-1, o, o);
        if (op == BinaryOp::Imp) {
            if (a.isNull() && o.bits == -1) return o.isBool ? Value::boolean(true) : logicResult(-1, o, o);
            if (b.isNull() && o.bits == 0) return o.isBool ? Value::boolean(true) : logicResult(-1, o, o);
        }
        return Value::null();
    }
    const LogicOperand x = logicOperand(a), y = logicOperand(b);
    return logicResult(apply(op, x.bits, y.bits), x, y);
}

// ---- comparison -------------------------------------------------------------------------

namespace {

int sign(double d) { return d < 0 ? -1 : d > 0 ? 1 : 0; }

int compareText(const std::string &a, const std::string &b, bool textCompare)
{
    if (textCompare) return sign(cp1251::compareIgnoreCase(a, b));
    const int r = std::memcmp(a.data(), b.data(), std::min(a.size(), b.size()));
    if (r) return r < 0 ? -1 : 1;
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

bool isNumberLike(const Value &v)
{
    return v.isNumeric() || v.type == Type::Boolean || v.type == Type::Date;
}

} // namespace

int compare(const Value &a, const Value &b, bool textCompare, LiteralSide literal, bool &isNull)
{
    isNull = a.isNull() || b.isNull();
    if (isNull) return 0;
    if (a.isArray() || b.isArray() || a.isObject() || b.isObject()) typeMismatch();
    if (a.isString() && b.isString()) return compareText(a.s, b.s, textCompare);
    if (a.isEmpty() && b.isEmpty()) return 0;
    if (a.isString() && b.isEmpty()) return compareText(a.s, "", textCompare);
    if (b.isString() && a.isEmpty()) return compareText("", b.s, textCompare);
    if (a.isString() || b.isString()) {
        const Value &text = a.isString() ? a : b;
        const Value &number = a.isString() ? b : a;
        const bool textIsLeft = a.isString();
        // A literal converts the other side to its own kind; two variables order numbers first.
        const bool numberIsLiteral = (literal == LiteralSide::Left && !textIsLeft) || (literal == LiteralSide::Right && textIsLeft);
        const bool textIsLiteral = literal != LiteralSide::None && !numberIsLiteral;
        int r;
        if (numberIsLiteral) r = sign(textToDouble(text.s) - toDouble(number));
        else if (textIsLiteral) r = compareText(text.s, toString(number), textCompare);
        else r = 1; // text is greater than any number
        return textIsLeft ? r : -r;
    }
    if (!isNumberLike(a) && !a.isEmpty()) typeMismatch();
    if (!isNumberLike(b) && !b.isEmpty()) typeMismatch();
    if (a.type == Type::Currency && b.type == Type::Currency) return a.cy < b.cy ? -1 : a.cy > b.cy ? 1 : 0;
    double x = toDouble(a), y = toDouble(b);
    if ((a.type == Type::Single && b.type == Type::Double) || (a.type == Type::Double && b.type == Type::Single)) {
        // A Single meets a Double at the Single's precision (both sides, as far as it reaches).
        auto single = [](double d) { return std::fabs(d) <= FLT_MAX ? double(float(d)) : d; };
        x = single(x);
        y = single(y);
    }
    return x < y ? -1 : x > y ? 1 : 0;
}

Value comparison(BinaryOp op, const Value &a, const Value &b, LiteralSide literal)
{
    bool isNull = false;
    const int r = compare(a, b, false, literal, isNull);
    if (isNull) return Value::null();
    switch (op) {
    case BinaryOp::Eq: return Value::boolean(r == 0);
    case BinaryOp::Ne: return Value::boolean(r != 0);
    case BinaryOp::Lt: return Value::boolean(r < 0);
    case BinaryOp::Gt: return Value::boolean(r > 0);
    case BinaryOp::Le: return Value::boolean(r <= 0);
    default: return Value::boolean(r >= 0);
    }
}

} // namespace vb
