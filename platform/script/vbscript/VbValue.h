// VBScript's variant: the subtypes a script value can have, arrays, and the coercion,
// arithmetic and comparison rules of the language (Null propagation, integer overflow
// widening to Long and Double, numeric text, banker's rounding).
#pragma once

#include "platform/com/Com.h"
#include "platform/com/ComPtr.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vb {

// The subtype codes are VarType's numbers.
enum class Type : std::uint16_t {
    Empty = 0, Null = 1, Integer = 2, Long = 3, Single = 4, Double = 5, Currency = 6, Date = 7,
    String = 8, Object = 9, Boolean = 11, Byte = 17, Array = 0x200C,
};

struct Array;

class Value {
public:
    Type type = Type::Empty;
    union {
        std::int32_t i;  // Byte, Integer, Long
        float f;         // Single
        double d;        // Double, Date
        std::int64_t cy; // Currency, scaled by 10000
        bool b;          // Boolean
    };
    std::string s;                // String (Windows-1251 bytes)
    ComPtr<IDispatch> obj;        // Object; null is Nothing
    std::shared_ptr<Array> arr;   // Array

    Value() : cy(0) {}
    // Copies and moves touch only the member the subtype uses; the others stay empty.
    Value(const Value &o) : type(o.type), cy(o.cy) { copyHeavy(o); }
    Value(Value &&o) noexcept : type(o.type), cy(o.cy) { moveHeavy(o); }
    Value &operator=(const Value &o)
    {
        if (this != &o) {
            Value copy(o);
            *this = std::move(copy);
        }
        return *this;
    }
    Value &operator=(Value &&o) noexcept
    {
        if (this != &o) {
            dropHeavy();
            type = o.type;
            cy = o.cy;
            moveHeavy(o);
        }
        return *this;
    }
    ~Value() = default;
    static Value null() { Value v; v.type = Type::Null; return v; }
    static Value boolean(bool x) { Value v; v.type = Type::Boolean; v.b = x; return v; }
    static Value byte(std::uint8_t x) { Value v; v.type = Type::Byte; v.i = x; return v; }
    static Value integer(std::int16_t x) { Value v; v.type = Type::Integer; v.i = x; return v; }
    static Value lng(std::int32_t x) { Value v; v.type = Type::Long; v.i = x; return v; }
    static Value single(float x) { Value v; v.type = Type::Single; v.f = x; return v; }
    static Value dbl(double x) { Value v; v.type = Type::Double; v.d = x; return v; }
    static Value currency(std::int64_t scaled) { Value v; v.type = Type::Currency; v.cy = scaled; return v; }
    static Value date(double serial) { Value v; v.type = Type::Date; v.d = serial; return v; }
    static Value string(std::string x) { Value v; v.type = Type::String; v.s = std::move(x); return v; }
    // Takes a new reference to `o` (null gives Nothing).
    static Value object(IDispatch *o) { Value v; v.type = Type::Object; v.obj = ComPtr<IDispatch>(o); return v; }
    static Value object(ComPtr<IDispatch> o) { Value v; v.type = Type::Object; v.obj = std::move(o); return v; }
    static Value array(std::shared_ptr<Array> a) { Value v; v.type = Type::Array; v.arr = std::move(a); return v; }
    // The smallest of Integer, Long and Double that holds `x` (as literals and results are typed).
    static Value fromInt64(std::int64_t x);

    bool isEmpty() const { return type == Type::Empty; }
    bool isNull() const { return type == Type::Null; }
    bool isObject() const { return type == Type::Object; }
    bool isArray() const { return type == Type::Array; }
    bool isString() const { return type == Type::String; }
    bool isNumeric() const; // a number subtype, Boolean excluded

private:
    void copyHeavy(const Value &o)
    {
        if (o.type == Type::String) s = o.s;
        else if (o.type == Type::Object) obj = o.obj;
        else if (o.type == Type::Array) arr = o.arr;
    }
    void moveHeavy(Value &o) noexcept
    {
        if (o.type == Type::String) s = std::move(o.s);
        else if (o.type == Type::Object) obj = std::move(o.obj);
        else if (o.type == Type::Array) arr = std::move(o.arr);
    }
    void dropHeavy() noexcept
    {
        if (type == Type::String) std::string().swap(s);
        else if (type == Type::Object) obj.reset();
        else if (type == Type::Array) arr.reset();
    }
};

// The subscripts of one element access (VBScript arrays have at most 60 dimensions).
struct Subscripts {
    static constexpr size_t kMax = 60;
    std::int32_t at[kMax];
    size_t count = 0;
};

// A VBScript array: up to 60 dimensions, lower bounds 0, elements in column order
// (the first index runs fastest), so ReDim Preserve of the last dimension keeps them.
// The longest text a script may build; longer results raise "Out of string space".
constexpr size_t kMaxStringLength = size_t(1) << 26;

// The most elements one array may hold (far beyond any design-time script); more raises
// "Out of memory" instead of exhausting the program's memory.
constexpr size_t kMaxArrayElements = size_t(1) << 21;

struct Array {
    Array() = default;
    Array(const Array &) = delete;
    Array &operator=(const Array &) = delete;
    ~Array();

    std::vector<std::int32_t> upper; // upper bound of each dimension (-1: empty)
    std::vector<Value> data;
    bool fixed = false; // declared with a size by Dim: ReDim is refused
    int locks = 0;      // held by a ByRef element argument or For Each: ReDim and Erase wait

    // The element at `indices` (one per dimension); raises "Subscript out of range".
    Value &at(const Subscripts &indices);
    // Sets the dimensions; `preserve` keeps the elements (only the last bound may change).
    void redim(const std::vector<std::int32_t> &bounds, bool preserve);
    // A deep copy; "Out of stack space" for arrays nested too deeply to copy.
    std::shared_ptr<Array> clone() const;
};

// Stores `source` into `target` by value: arrays are copied unless `source` holds the only
// reference (a fresh result).
void assignValue(Value &target, Value source);

// ---- conversions ------------------------------------------------------------------------
// The value must not be an object (the interpreter reads the default property first).
double toDouble(const Value &v);
std::int32_t toLong(const Value &v);   // banker's rounding; Overflow outside the range
std::int16_t toInteger(const Value &v);
std::uint8_t toByte(const Value &v);
float toSingle(const Value &v);
std::int64_t toCurrency(const Value &v);
double toDate(const Value &v);
bool toBool(const Value &v);
std::string toString(const Value &v); // Null raises "Invalid use of Null"
// Text for "&" and for display: Null gives "".
std::string toText(const Value &v);

// Parses numeric text as VBScript does (blanks, sign, &H and &O, decimal point or the
// locale's separator, exponent); false when the text is no number.
bool parseNumber(const std::string &text, double &out);
// True when the value converts to a number (Empty and Boolean do; Null does not).
bool isNumericValue(const Value &v);
// Banker's rounding to an integer, as CLng and CInt round.
double roundHalfEven(double x);

std::string formatDouble(double x, int digits); // general format, locale separator
std::string typeName(const Value &v);
std::int32_t varType(const Value &v);

// ---- operators --------------------------------------------------------------------------
enum class BinaryOp : std::uint8_t {
    Add, Sub, Mul, Div, IntDiv, Mod, Pow, Concat,
    Eq, Ne, Lt, Gt, Le, Ge, And, Or, Xor, Eqv, Imp, Is,
};

Value arithmetic(BinaryOp op, const Value &a, const Value &b);
Value negate(const Value &a);
Value logicalNot(const Value &a);
Value logical(BinaryOp op, const Value &a, const Value &b);
Value concat(const Value &a, const Value &b);

// How text and numbers meet in a comparison: a literal on one side converts the other.
enum class LiteralSide : std::uint8_t { None, Left, Right };
// -1, 0, 1; `isNull` when either side is Null. `textCompare` ignores case.
int compare(const Value &a, const Value &b, bool textCompare, LiteralSide literal, bool &isNull);
Value comparison(BinaryOp op, const Value &a, const Value &b, LiteralSide literal);

} // namespace vb
