// The VBScript lexer and parser over any script text, as a block and as one expression:
// parse only, nothing runs. A syntax error is an answer; anything else that escapes is a
// finding, as are crashes, hangs and deep recursion.
#include "platform/script/vbscript/VbError.h"
#include "platform/script/vbscript/VbParser.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view code(reinterpret_cast<const char *>(data), size);
    for (vb::ParseMode mode : {vb::ParseMode::Block, vb::ParseMode::Expression}) {
        try {
            (void)vb::parseProgram(code, mode, 0);
        } catch (const vb::VbError &) {
        }
    }
    return 0;
}
