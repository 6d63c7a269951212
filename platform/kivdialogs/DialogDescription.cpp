#include "platform/kivdialogs/DialogDescription.h"

#include <charconv>
#include <optional>

namespace kivdialogs {

namespace {

// Argument patterns: 'n' a number, 's' a text up to ",", 'T' a text up to ")",
// 'I' items separated by "," up to ")" (none when ")" follows the last number).
struct Grammar
{
    std::string_view keyword;
    ElementKind kind;
    std::string_view pattern;
};

constexpr Grammar kGrammar[] = {
    {"OKBUTTON", ElementKind::OkButton, "nnnnnnT"},
    {"CANCELBUTTON", ElementKind::CancelButton, "nnnnnnT"},
    {"LABEL", ElementKind::Label, "nnnnnT"},
    {"LABELEX", ElementKind::LabelEx, "nnnnsnnsT"},
    {"GROUPBOX", ElementKind::GroupBox, "nnnnnnT"},
    {"EDIT", ElementKind::Edit, "nnnnnnn"},
    {"COMBOBOX", ElementKind::ComboBox, "nnnnnnnI"},
    {"CHECKBOX", ElementKind::CheckBox, "nnnnnnT"},
    {"NUMBOX", ElementKind::NumBox, "nnnnnnnnn"},
    {"IMAGE", ElementKind::Image, "nnnnnn"},
};

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::optional<std::int32_t> parseNumber(std::string_view text)
{
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return {};
    return value;
}

struct Arguments
{
    std::vector<std::int32_t> numbers;
    std::vector<std::string> texts;
    std::vector<std::string> items;
};

// Parses the arguments after "(" by the pattern; `args` ends up just past the ")".
std::optional<Arguments> parseArguments(std::string_view &args, std::string_view pattern)
{
    Arguments out;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const bool last = i + 1 == pattern.size();
        const char kind = pattern[i];
        if (kind == 'T' || kind == 'I') {
            const std::size_t close = args.find(')');
            if (close == std::string_view::npos) return {};
            std::string_view rest = args.substr(0, close);
            args.remove_prefix(close + 1);
            if (kind == 'T') {
                out.texts.emplace_back(rest);
                return out;
            }
            while (true) {
                const std::size_t comma = rest.find(',');
                out.items.emplace_back(rest.substr(0, comma));
                if (comma == std::string_view::npos) return out;
                rest.remove_prefix(comma + 1);
            }
        }
        const bool itemsFollow = i + 2 == pattern.size() && pattern.back() == 'I';
        const std::size_t end = args.find_first_of(last ? ")" : itemsFollow ? ",)" : ",");
        if (end == std::string_view::npos) return {};
        // A number may not swallow the ")" that ends the element.
        const std::string_view field = args.substr(0, end);
        if (field.find(')') != std::string_view::npos) return {};
        const char separator = args[end];
        args.remove_prefix(end + 1);
        if (kind == 's') {
            out.texts.emplace_back(field);
            continue;
        }
        const std::optional<std::int32_t> number = parseNumber(field);
        if (!number) return {};
        out.numbers.push_back(*number);
        if (itemsFollow && separator == ')') return out; // no items at all
    }
    return out;
}

DialogElement makeElement(ElementKind kind, const Arguments &a)
{
    DialogElement e;
    e.kind = kind;
    const std::vector<std::int32_t> &n = a.numbers;
    auto place = [&](std::size_t first) {
        e.x = n[first];
        e.y = n[first + 1];
        e.w = n[first + 2];
        e.h = n[first + 3];
    };
    switch (kind) {
    case ElementKind::OkButton:
    case ElementKind::CancelButton:
        e.code = n[0];
        place(1);
        e.text = a.texts[0];
        break;
    case ElementKind::Label:
        place(0);
        e.color = n[4];
        e.text = a.texts[0];
        break;
    case ElementKind::LabelEx:
        place(0);
        e.fontName = a.texts[0];
        e.color = n[4];
        e.pointSize = n[5];
        e.style = a.texts[1];
        e.text = a.texts[2];
        break;
    case ElementKind::GroupBox:
        place(0);
        e.color = n[4];
        e.textColor = n[5];
        e.text = a.texts[0];
        break;
    case ElementKind::CheckBox:
        e.offset = n[0];
        place(1);
        e.color = n[5];
        e.text = a.texts[0];
        break;
    case ElementKind::NumBox:
        e.minimum = n[7];
        e.maximum = n[8];
        [[fallthrough]];
    case ElementKind::Edit:
    case ElementKind::ComboBox:
    case ElementKind::Image:
        e.offset = n[0];
        place(1);
        e.items = a.items;
        break;
    }
    return e;
}

class Parser
{
public:
    explicit Parser(std::string_view text) : m_text(text) {}

    // Elements up to the "}" that closes the block (consumed) or the end of the text.
    std::vector<DialogElement> block(int depth)
    {
        std::vector<DialogElement> elements;
        while (true) {
            skipBlanks();
            if (m_text.empty()) return elements;
            const char c = m_text.front();
            if (c == '}') {
                m_text.remove_prefix(1);
                return elements;
            }
            if (c == '{') {
                skipBlock(); // a block that follows no group box
            } else if (c >= 'A' && c <= 'Z') {
                element(depth, elements);
            } else {
                m_text.remove_prefix(1);
            }
        }
    }

private:
    void skipBlanks()
    {
        while (!m_text.empty() && isBlank(m_text.front())) m_text.remove_prefix(1);
    }

    // Skips a "{" ... "}" block with everything nested in it.
    void skipBlock()
    {
        int open = 0;
        while (!m_text.empty()) {
            const char c = m_text.front();
            m_text.remove_prefix(1);
            if (c == '{') ++open;
            else if (c == '}' && --open == 0) return;
        }
    }

    void skipBlockIfAny()
    {
        skipBlanks();
        if (!m_text.empty() && m_text.front() == '{') skipBlock();
    }

    void element(int depth, std::vector<DialogElement> &out)
    {
        std::size_t length = 0;
        while (length < m_text.size() && m_text[length] >= 'A' && m_text[length] <= 'Z') ++length;
        const std::string_view keyword = m_text.substr(0, length);
        m_text.remove_prefix(length);
        skipBlanks();
        if (m_text.empty() || m_text.front() != '(') return; // a stray word
        m_text.remove_prefix(1);

        const Grammar *grammar = nullptr;
        for (const Grammar &g : kGrammar)
            if (g.keyword == keyword) grammar = &g;
        std::string_view args = m_text;
        std::optional<Arguments> parsed;
        if (grammar) parsed = parseArguments(args, grammar->pattern);
        if (!parsed) {
            // Unknown or malformed: skip to the element's ")" and any block after it.
            const std::size_t close = m_text.find(')');
            m_text.remove_prefix(close == std::string_view::npos ? m_text.size() : close + 1);
            skipBlockIfAny();
            return;
        }
        m_text = args;
        DialogElement e = makeElement(grammar->kind, *parsed);
        if (e.kind == ElementKind::GroupBox) {
            skipBlanks();
            if (!m_text.empty() && m_text.front() == '{') {
                if (depth >= kMaxGroupDepth) {
                    skipBlock();
                    return;
                }
                m_text.remove_prefix(1);
                e.children = block(depth + 1);
            }
        } else {
            skipBlockIfAny();
        }
        out.push_back(std::move(e));
    }

    std::string_view m_text;
};

} // namespace

std::vector<DialogElement> parseDialogDescription(std::string_view description)
{
    Parser parser(description);
    // The outer "{" is optional; what follows its "}" is not part of the dialog.
    while (!description.empty() && isBlank(description.front())) description.remove_prefix(1);
    if (!description.empty() && description.front() == '{')
        parser = Parser(description.substr(1));
    return parser.block(0);
}

} // namespace kivdialogs
