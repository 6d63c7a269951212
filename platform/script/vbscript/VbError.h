// The errors of the VBScript interpreter: VBScript's own error numbers and texts, for
// compilation errors (with line and column) and run-time errors (caught by On Error).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vb {

// VBScript's error numbers, as scripts see them in Err.Number.
enum ErrorCode : std::int32_t {
    ErrInvalidCall = 5,
    ErrOverflow = 6,
    ErrOutOfMemory = 7,
    ErrSubscript = 9,
    ErrArrayLocked = 10,
    ErrDivisionByZero = 11,
    ErrTypeMismatch = 13,
    ErrOutOfStringSpace = 14,
    ErrOutOfStack = 28,
    ErrUndefinedProc = 35,
    ErrPermissionDenied = 70,
    ErrObjectNotSet = 91,
    ErrForNotInitialized = 92,
    ErrInvalidNull = 94,
    ErrObjectRequired = 424,
    ErrCannotCreate = 429,
    ErrNoMember = 438,
    ErrWrongArgs = 450,
    ErrNotCollection = 451,
    ErrUnsupportedType = 458,
    ErrUndefinedVariable = 500,
    ErrIllegalAssignment = 501,
    ErrRegExpSyntax = 5017,
    ErrElementNotFound = 32811,

    ErrSyntax = 1002,
    ErrExpectedLParen = 1005,
    ErrExpectedRParen = 1006,
    ErrExpectedIdentifier = 1010,
    ErrExpectedEquals = 1011,
    ErrExpectedIf = 1012,
    ErrExpectedTo = 1013,
    ErrExpectedEnd = 1014,
    ErrExpectedFunction = 1015,
    ErrExpectedSub = 1016,
    ErrExpectedThen = 1017,
    ErrExpectedWend = 1018,
    ErrExpectedLoop = 1019,
    ErrExpectedNext = 1020,
    ErrExpectedCase = 1021,
    ErrExpectedSelect = 1022,
    ErrExpectedExpression = 1023,
    ErrExpectedStatement = 1024,
    ErrExpectedEndOfStatement = 1025,
    ErrExpectedInteger = 1026,
    ErrExpectedWith = 1029,
    ErrIdentifierTooLong = 1030,
    ErrInvalidNumber = 1031,
    ErrInvalidCharacter = 1032,
    ErrUnterminatedString = 1033,
    ErrLoopWithoutDo = 1038,
    ErrInvalidExit = 1039,
    ErrInvalidForVariable = 1040,
    ErrNameRedefined = 1041,
    ErrParenthesesOnSub = 1044,
    ErrExpectedIn = 1046,
    ErrExpectedClass = 1047,
    ErrExpectedLetSetGet = 1049,
    ErrExpectedProperty = 1050,
    ErrPropertyArgs = 1054,
    ErrUnexpectedNext = 1055,
};

// The number a stopped script reports: it is no VBScript error, and On Error cannot catch it.
constexpr std::int32_t kInterruptedNumber = std::int32_t(0x80004004u); // E_ABORT

// VBScript's text for an error number; "Unknown runtime error" for numbers it does not name.
std::string errorText(std::int32_t number);

// The VBScript number of an HRESULT: the low word of VBScript's own facility (0x800A), the
// error that stands for a known system or automation code, otherwise the HRESULT itself.
std::int32_t errorNumberOf(std::int32_t hresult);

// The HRESULT a host is told for a VBScript error number: VBScript's own numbers in its
// facility (28 is 0x800A001C), a raised HRESULT as it is.
std::int32_t hresultOf(std::int32_t number);

// Thrown inside the interpreter; never leaves the engine.
struct VbError {
    std::int32_t number = 0;
    std::string description;   // the message, as Err.Description holds it
    std::string detail;        // the name the error is about, or ""
    std::string source;
    std::string helpFile;
    std::int32_t helpContext = 0;
    bool compile = false;      // a compilation (syntax) error
    bool catchable = true;     // false for an interrupt: On Error Resume Next must not swallow it
    std::int32_t line = 0;     // 1-based within the code block; 0 when unknown
    std::int32_t column = 0;
    std::int32_t block = -1;   // the addCode call the line is in; -1 for Execute and Eval text

    // The text the host is told: the message, and the name as "...: 'name'" the way VBScript
    // reports the offending identifier.
    std::string message() const { return detail.empty() ? description : description + ": '" + detail + "'"; }
};

// A run-time error with VBScript's text; `detail` names the offending identifier.
[[noreturn]] void raise(std::int32_t number, const std::string &detail = {});
// An error that ends the script whatever On Error says (a stop, a timeout, memory spent).
[[noreturn]] void raiseUncatchable(std::int32_t number, const std::string &description);

// Bytes of the calling thread's stack still free below the caller; the parser and the
// interpreter stop with "Out of stack space" while kStackReserve is left.
std::size_t stackRemaining();
constexpr std::size_t kStackReserve = 512 * 1024;

extern const char *const kRuntimeSource;  // "VBScript runtime error"
extern const char *const kCompileSource;  // "VBScript compilation error"

} // namespace vb
