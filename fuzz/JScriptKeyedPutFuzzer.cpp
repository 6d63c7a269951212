// The JScript pre-pass (keyed puts, host object checks before member calls, loop checks,
// string escapes), over any script text: it must end, it must keep every line where it was,
// and every column of what it wrote maps back into the source line.
#include "FuzzCheck.h"

#include "platform/script/jscript/KeyedPutRewriter.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view source(reinterpret_cast<const char *>(data), size);
    const auto lines = std::count(source.begin(), source.end(), '\n');
    const std::string rewritten = jscript::rewriteKeyedPuts(source);
    fuzz::check(std::count(rewritten.begin(), rewritten.end(), '\n') == lines,
                "the rewritten script keeps its line count");
    const jscript::RewrittenScript compiled = jscript::rewriteHostAccess(source, "step()");
    fuzz::check(std::count(compiled.text.begin(), compiled.text.end(), '\n') == lines,
                "the compiled script keeps its line count");
    int line = 1, column = 1;
    size_t at = 0;
    for (const char c : compiled.text) {
        if (at++ % 61 == 0)
            fuzz::check(compiled.sourceColumn(source, line, column) >= 1, "a compiled column maps to a source column");
        if (c == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return 0;
}
