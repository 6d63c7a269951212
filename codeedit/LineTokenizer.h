// Splits one line of code into coloured runs. The only state carried from line to line is
// whether a block comment is open.
#pragma once

#include "codeedit/Syntax.h"

#include <string_view>
#include <vector>

struct TextRun {
    int column = 0;
    int length = 0;
    ColorClass colorClass = ClassText;
    bool operator==(const TextRun &) const = default;
};

// Tokenizes `line`, which starts inside a block comment when `inBlockComment`; appends the
// runs to `runs` when given (the state alone is cheaper) and returns whether a block comment
// is still open at the line's end.
bool tokenizeLine(std::string_view line, bool inBlockComment, const Syntax &syntax,
                  std::vector<TextRun> *runs);

// A plain segment starting at `column`: runs of word delimiters in the text colour, words
// of digits only as numbers, keywords, and other words in the text colour.
void splitPlainSegment(std::string_view segment, int column, const Syntax &syntax,
                       std::vector<TextRun> &runs);
