/*
 * Translates script error numbers into message texts and to and from HRESULTs, throws them as
 * VbError, and measures the stack left to the current thread. raise takes its description from
 * errorText, while raiseUncatchable is given one by its caller. hresultOf and errorNumberOf are
 * the two directions between small script numbers and COM codes; they agree on codes of the form
 * 0x800Axxxx, but other codes may be folded into a script number on the way in.
 */
#include "platform/script/vbscript/VbError.h"

#include <pthread.h>

#include <cstdint>

namespace vb {

const char *const kRuntimeSource = "VBScript runtime error";
const char *const kCompileSource = "VBScript compilation error";

// Looks the number up by a linear search, so the rows need no order, but a number listed twice
// would yield its first text. An unlisted number gets a general text, so the result is not empty.
std::string errorText(std::int32_t number)
{
    struct Entry {
        std::int32_t number;
        const char *text;
    };
    // Runtime and compilation messages share this table, so a number can have only one meaning
    // across both.
    static const Entry table[] = {
        {5, "Invalid procedure call or argument"},
        {6, "Overflow"},
        {7, "Out of memory"},
        {9, "Subscript out of range"},
        {10, "This array is fixed or temporarily locked"},
        {11, "Division by zero"},
        {13, "Type mismatch"},
        {14, "Out of string space"},
        {28, "Out of stack space"},
        {35, "Sub or Function not defined"},
        {52, "Bad file name or number"},
        {53, "File not found"},
        {58, "File already exists"},
        {61, "Disk full"},
        {70, "Permission denied"},
        {76, "Path not found"},
        {91, "Object variable not set"},
        {92, "For loop not initialized"},
        {94, "Invalid use of Null"},
        {424, "Object required"},
        {429, "ActiveX component can't create object"},
        {430, "Class doesn't support Automation"},
        {438, "Object doesn't support this property or method"},
        {445, "Object doesn't support this action"},
        {449, "Argument not optional"},
        {450, "Wrong number of arguments or invalid property assignment"},
        {451, "Object not a collection"},
        {458, "Variable uses an Automation type not supported in VBScript"},
        {500, "Variable is undefined"},
        {501, "Illegal assignment"},
        {5017, "Syntax error in regular expression"},
        {32811, "Element not found"},
        {1002, "Syntax error"},
        {1003, "Expected ':'"},
        {1005, "Expected '('"},
        {1006, "Expected ')'"},
        {1010, "Expected identifier"},
        {1011, "Expected '='"},
        {1012, "Expected 'If'"},
        {1013, "Expected 'To'"},
        {1014, "Expected 'End'"},
        {1015, "Expected 'Function'"},
        {1016, "Expected 'Sub'"},
        {1017, "Expected 'Then'"},
        {1018, "Expected 'Wend'"},
        {1019, "Expected 'Loop'"},
        {1020, "Expected 'Next'"},
        {1021, "Expected 'Case'"},
        {1022, "Expected 'Select'"},
        {1023, "Expected expression"},
        {1024, "Expected statement"},
        {1025, "Expected end of statement"},
        {1026, "Expected integer constant"},
        {1027, "Expected 'While' or 'Until'"},
        {1029, "Expected 'With'"},
        {1030, "Identifier too long"},
        {1031, "Invalid number"},
        {1032, "Invalid character"},
        {1033, "Unterminated string constant"},
        {1037, "Invalid use of 'Me' keyword"},
        {1038, "'loop' without 'do'"},
        {1039, "Invalid 'exit' statement"},
        {1040, "Invalid 'for' loop control variable"},
        {1041, "Name redefined"},
        {1044, "Cannot use parentheses when calling a Sub"},
        {1045, "Expected literal constant"},
        {1046, "Expected 'In'"},
        {1047, "Expected 'Class'"},
        {1049, "Expected Let or Set or Get in property declaration"},
        {1050, "Expected 'Property'"},
        {1054, "Property set or let must have at least one argument"},
        {1055, "Unexpected 'Next'"},
    };
    for (const Entry &e : table)
        if (e.number == number) return e.text;
    return "Unknown runtime error";
}

std::int32_t hresultOf(std::int32_t number)
{
    // Numbers 1..0xFFFF go into the low word under 0x800A0000: 13 becomes 0x800A000D. Zero,
    // negative values (failure HRESULTs already) and larger numbers pass unchanged.
    return number > 0 && number <= 0xFFFF ? std::int32_t(0x800A0000u | std::uint32_t(number)) : number;
}

// Undoes hresultOf first, then maps well-known COM and Win32 codes to the script's own numbers.
// The mapping is not reversible: 0x80070002 becomes 53, which hresultOf turns into 0x800A0035.
std::int32_t errorNumberOf(std::int32_t hresult)
{
    // Unsigned, so that the mask and the table's constants compare without sign trouble; failure
    // HRESULTs are negative as int32.
    const auto code = std::uint32_t(hresult);
    if ((code & 0xFFFF0000u) == 0x800A0000u) return std::int32_t(code & 0xFFFF);
    struct Map {
        std::uint32_t hresult;
        std::int32_t number;
    };
    static const Map table[] = {
        {0x80004001u, 445},   // E_NOTIMPL
        {0x80004002u, 430},   // E_NOINTERFACE
        {0x80020003u, ErrNoMember},        // DISP_E_MEMBERNOTFOUND
        {0x80020005u, ErrTypeMismatch},    // DISP_E_TYPEMISMATCH
        {0x80020006u, ErrNoMember},        // DISP_E_UNKNOWNNAME
        {0x8002000Au, ErrOverflow},        // DISP_E_OVERFLOW
        {0x8002000Bu, ErrSubscript},       // DISP_E_BADINDEX
        {0x8002000Du, ErrArrayLocked},     // DISP_E_ARRAYISLOCKED
        {0x8002000Eu, ErrWrongArgs},       // DISP_E_BADPARAMCOUNT
        {0x8002000Fu, 449},                // DISP_E_PARAMNOTOPTIONAL
        {0x80020012u, ErrDivisionByZero},  // DISP_E_DIVBYZERO
        {0x8002802Bu, ErrElementNotFound}, // TYPE_E_ELEMENTNOTFOUND
        {0x80040111u, ErrCannotCreate},    // CLASS_E_CLASSNOTAVAILABLE
        {0x80040154u, ErrCannotCreate},    // REGDB_E_CLASSNOTREG
        {0x80070002u, 53},    // ERROR_FILE_NOT_FOUND
        {0x80070003u, 76},    // ERROR_PATH_NOT_FOUND
        {0x80070005u, ErrPermissionDenied}, // E_ACCESSDENIED
        {0x8007000Eu, ErrOutOfMemory},     // E_OUTOFMEMORY
        {0x80070020u, ErrPermissionDenied}, // ERROR_SHARING_VIOLATION
        {0x80070050u, 58},    // ERROR_FILE_EXISTS
        {0x80070057u, ErrInvalidCall},     // E_INVALIDARG
        {0x80070070u, 61},    // ERROR_DISK_FULL
        {0x8007007Bu, 52},    // ERROR_INVALID_NAME
    };
    for (const Map &m : table)
        if (m.hresult == code) return m.number;
    // An unlisted code stays its own number: 0x80004005 is reported as -2147467259, and hresultOf
    // returns it unchanged.
    return hresult;
}

// Estimates the bytes between the current frame and the low end of the thread's stack, relying on
// a stack that grows downwards. The result is a measure at the moment of the call, not a
// reservation.
std::size_t stackRemaining()
{
    // The lowest address of this thread's stack, found once per thread.
    thread_local std::uintptr_t low = [] {
        std::uintptr_t result = 0;
        pthread_attr_t attr;
        // A failure here or in pthread_attr_getstack leaves result at 0, which the caller below
        // reads as unknown. A successful call must be paired with pthread_attr_destroy.
        if (pthread_getattr_np(pthread_self(), &attr) == 0) {
            void *addr = nullptr;
            std::size_t size = 0;
            if (pthread_attr_getstack(&attr, &addr, &size) == 0) result = reinterpret_cast<std::uintptr_t>(addr);
            pthread_attr_destroy(&attr);
        }
        return result;
    }();
    // The address of a local variable stands in for the stack pointer.
    char probe = 0;
    const auto here = reinterpret_cast<std::uintptr_t>(&probe);
    // Without this test, an address below low would wrap around in the unsigned subtraction.
    if (low == 0 || here <= low) return SIZE_MAX; // unknown: rely on the nesting limits
    return std::size_t(here - low);
}

// Does not return: control leaves by the exception. The detail is kept apart from the description,
// so the standard text stays unchanged, and catchable keeps its default.
void raise(std::int32_t number, const std::string &detail)
{
    VbError e;
    e.number = number;
    e.description = errorText(number);
    e.detail = detail;
    e.source = kRuntimeSource;
    throw e;
}

// Differs from raise in two ways: the description is the caller's own text, not the table's, and
// catchable is cleared, so whoever handles VbError can tell it from an ordinary error.
void raiseUncatchable(std::int32_t number, const std::string &description)
{
    VbError e;
    e.number = number;
    e.description = description;
    e.source = kRuntimeSource;
    e.catchable = false;
    throw e;
}

} // namespace vb
