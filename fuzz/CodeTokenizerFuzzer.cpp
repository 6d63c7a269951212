// The code editor's line tokenizer over any text a document's script may hold, in each
// highlighting language, with the block-comment state carried from line to line: the runs
// of a line must lie inside it, in order and without overlapping.
#include "FuzzCheck.h"

#include "codeedit/LineTokenizer.h"
#include "codeedit/Syntax.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

namespace {

void tokenizeText(std::string_view text, const Syntax &syntax)
{
    bool inComment = false;
    std::vector<TextRun> runs;
    while (true) {
        const size_t end = std::min(text.find('\n'), text.size());
        const std::string_view line = text.substr(0, end);
        runs.clear();
        const bool runsState = tokenizeLine(line, inComment, syntax, &runs);
        fuzz::check(tokenizeLine(line, inComment, syntax, nullptr) == runsState,
                    "the state alone agrees with the state found with runs");
        int next = 0;
        for (const TextRun &run : runs) {
            fuzz::check(run.length > 0 && run.column >= next &&
                            std::int64_t(run.column) + run.length <= std::int64_t(line.size()),
                        "runs lie inside their line, in order, without overlapping");
            next = run.column + run.length;
        }
        inComment = runsState;
        if (end == text.size()) break;
        text.remove_prefix(end + 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const Syntax syntaxes[] = {
        Syntax(),
        Syntax::forLanguage(kLanguageJScript),
        Syntax::forLanguage(kLanguageVBScript),
        Syntax::forLanguage(kLanguageMarkup),
        Syntax::forLanguage(7),
    };
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    for (const Syntax &syntax : syntaxes) tokenizeText(text, syntax);
    return 0;
}
