// The code editor's line store: cp1251 lines without line breaks, and the linear offsets
// in which every line counts its length plus one for the break.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Splits at each CR LF; a lone CR or LF stays inside its line, and a text ending in CR LF
// ends with an empty line. "" gives one empty line.
std::vector<std::string> splitAtCrLf(std::string_view text);

struct TextPosition {
    int line = 0;
    int column = 0;
    bool operator==(const TextPosition &) const = default;
};

// Told of every change to the store, so that caches kept per line (the highlighter's
// line states) can follow: lines [first, first + removed) were replaced by `inserted` lines.
class LinesObserver {
public:
    virtual ~LinesObserver() = default;
    virtual void linesReplaced(int first, int removed, int inserted) = 0;
};

class TScriptLines {
public:
    TScriptLines() = default;
    // A copy has the lines but not the observer, which watches only the original.
    TScriptLines(const TScriptLines &other) : m_lines(other.m_lines) {}
    TScriptLines &operator=(const TScriptLines &other)
    {
        if (this != &other) assign(other.m_lines);
        return *this;
    }

    int Count() const { return int(m_lines.size()); }
    // The text of line i, or nullptr when i is out of range.
    const std::string *Line(int i) const;
    // Text of line i, empty when out of range: for callers that treat a missing line as empty.
    const std::string &text(int i) const;

    void Insert(int i, std::string text = {});
    void InsertRange(int i, std::vector<std::string> lines);
    void Delete(int i);
    void DeleteRange(int first, int count);
    void Clear();
    void setText(int i, std::string text);
    void assign(std::vector<std::string> lines);

    // Sum of (length + 1) over the lines before `line`, plus `column`; saturates at INT_MAX.
    int OffsetOf(int line, int column) const;
    // The inverse walk; an offset past the text gives (Count(), rest).
    TextPosition PositionOf(int offset) const;
    int MaxLength() const;

    void setObserver(LinesObserver *observer) { m_observer = observer; }

private:
    void notify(int first, int removed, int inserted);

    std::vector<std::string> m_lines;
    LinesObserver *m_observer = nullptr;
};
