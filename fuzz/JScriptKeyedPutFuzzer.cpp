// The JScript pre-pass that turns `o.Name(args) = value` into a keyed put, over any script
// text: it must end, and it must keep every line where it was.
#include "FuzzCheck.h"

#include "platform/script/jscript/KeyedPutRewriter.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view source(reinterpret_cast<const char *>(data), size);
    const std::string rewritten = jscript::rewriteKeyedPuts(source);
    fuzz::check(std::count(rewritten.begin(), rewritten.end(), '\n') ==
                    std::count(source.begin(), source.end(), '\n'),
                "the rewritten script keeps its line count");
    return 0;
}
