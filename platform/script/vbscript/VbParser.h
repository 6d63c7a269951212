// The VBScript parser: one code block to a Program (global statements, procedures and
// classes). Syntax errors throw a compilation VbError with VBScript's number, line and column.
#pragma once

#include "platform/script/vbscript/VbAst.h"

#include <string_view>

namespace vb {

enum class ParseMode : std::uint8_t {
    Block,      // AddCode, ExecuteGlobal, Execute: statements and declarations
    Expression, // Eval: one expression
};

// In Expression mode the program holds only `expression`.
// `block` numbers the code block in the positions of statements and errors (-1: none).
std::unique_ptr<Program> parseProgram(std::string_view code, ParseMode mode = ParseMode::Block, int block = -1);

} // namespace vb
