/*
 * Scans a line from left to right for the nearest comment or string marker and emits coloured runs
 * through RunWriter. Text between markers goes to splitPlainSegment(), which separates words from
 * delimiters and picks out numbers and keywords. The result of tokenizeLine() is to be passed in
 * as inBlockComment for the following line, so lines depend on those above them.
 */
#include "codeedit/LineTokenizer.h"

#include <algorithm>

namespace {

// Characters not listed, such as '_' or '<', count as parts of words.
constexpr std::string_view kWordDelimiters = " .,/\\!'\":;()[]{}+-=*&^";
constexpr size_t npos = std::string_view::npos;

bool isDelimiter(char c)
{
    return kWordDelimiters.find(c) != npos;
}

// True for an empty word as well; the caller passes at least one character. 3.14 arrives as two
// numbers with a delimiter between them.
bool isNumber(std::string_view word)
{
    return std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; });
}

size_t findMarker(std::string_view line, const std::string &marker, size_t from)
{
    // Searching for an empty marker would match at once at `from`, so a language without that
    // marker has to be handled as not found.
    return marker.empty() ? npos : line.find(marker, from);
}

// One past the closing delimiter of the string opened at `open`, or the line's end.
size_t stringEnd(std::string_view line, size_t open, const Syntax &syntax)
{
    const std::string &delimiter = syntax.stringDelimiter;
    size_t at = line.find(delimiter, open + delimiter.size());
    // A delimiter right after a backslash does not close the string: in "a\"b" the quote at index
    // 3 is skipped and the one at 5 closes, giving 6.
    while (syntax.backslashEscape && at != npos && line[at - 1] == '\\')
        at = line.find(delimiter, at + 1);
    return at == npos ? line.size() : at + delimiter.size();
}

// Drops empty ranges, and all output when `runs` is null, so the scan is the same when only the
// comment state is wanted.
class RunWriter {
public:
    RunWriter(std::string_view line, const Syntax &syntax, std::vector<TextRun> *runs)
        : m_line(line), m_syntax(syntax), m_runs(runs) {}

    void colored(size_t from, size_t to, ColorClass colorClass)
    {
        if (m_runs && to > from) m_runs->push_back({int(from), int(to - from), colorClass});
    }
    void plain(size_t from, size_t to)
    {
        if (m_runs && to > from) splitPlainSegment(m_line.substr(from, to - from), int(from), m_syntax, *m_runs);
    }

private:
    std::string_view m_line;
    const Syntax &m_syntax;
    std::vector<TextRun> *m_runs;
};

} // namespace

// The runs cover the segment without gaps. "x = 42;" at column 4 gives x at 4, " = " at 5, the
// number at 8 and ";" at 10.
void splitPlainSegment(std::string_view segment, int column, const Syntax &syntax,
                       std::vector<TextRun> &runs)
{
    size_t start = 0;
    while (start < segment.size()) {
        const bool delimiters = isDelimiter(segment[start]);
        size_t end = start + 1;
        while (end < segment.size() && isDelimiter(segment[end]) == delimiters) ++end;
        const std::string_view run = segment.substr(start, end - start);
        ColorClass colorClass = ClassText;
        if (!delimiters && isNumber(run))
            colorClass = ClassNumber;
        else if (!delimiters && syntax.isKeyword(run))
            colorClass = ClassKeyword;
        runs.push_back({column + int(start), int(run.size()), colorClass});
        start = end;
    }
}

bool tokenizeLine(std::string_view line, bool inBlockComment, const Syntax &syntax,
                  std::vector<TextRun> *runs)
{
    RunWriter out(line, syntax, runs);
    if (!syntax.tokenized) {
        out.colored(0, line.size(), ClassText);
        return false;
    }
    size_t pos = 0;
    if (inBlockComment && !syntax.blockClose.empty()) {
        const size_t close = line.find(syntax.blockClose);
        if (close == npos) {
            out.colored(0, line.size(), ClassComment);
            return true;
        }
        pos = close + syntax.blockClose.size();
        out.colored(0, pos, ClassComment);
    }
    while (pos < line.size()) {
        const size_t lineComment = findMarker(line, syntax.lineComment, pos);
        const size_t string = findMarker(line, syntax.stringDelimiter, pos);
        const size_t block = findMarker(line, syntax.blockOpen, pos);
        // npos is the largest size_t, so a missing marker loses to any that was found. With // and
        // a double quote as markers, x "//" is a string, because the quote comes first.
        const size_t first = std::min({lineComment, string, block});
        if (first == npos) {
            out.plain(pos, line.size());
            break;
        }
        out.plain(pos, first);
        if (first == lineComment) {
            out.colored(first, line.size(), ClassComment);
            break;
        }
        if (first == string) {
            pos = stringEnd(line, first, syntax);
            out.colored(first, pos, ClassString);
            continue;
        }
        const size_t close = line.find(syntax.blockClose, first + syntax.blockOpen.size());
        if (close == npos) {
            out.colored(first, line.size(), ClassComment);
            return true;
        }
        pos = close + syntax.blockClose.size();
        out.colored(first, pos, ClassComment);
    }
    return false;
}
