/*
 * Reads a form description into live controls and writes controls back as text. ReadFormText
 * strips the header and the opening brace, then parseList creates one control per keyword, fills
 * it through ParsePropertyList and calls itself for a nested block with that control's widget as
 * parent. All levels share one text view, so the outer call resumes where the inner one stopped.
 * WriteFormText and WriteComponent walk the owned controls in the same nesting.
 */
#include "scriptbase/FormText.h"

#include "platform/text/Cp1251.h"
#include "scriptbase/FormProperties.h"

using namespace formtext;

namespace {

// Deeper nesting is refused, so a damaged text cannot exhaust the stack.
constexpr int kMaxNesting = 64;

// The position in the class list is the index CreateDesignControl takes. The class name is
// upper-cased but the keyword is not, so a keyword in lower or mixed case is not found.
int KeywordIndex(std::string_view keyword)
{
    const std::vector<std::string> classes = ListLines(DesignClassNames);
    for (size_t i = 0; i < classes.size(); ++i)
        if (cp1251::toUpper(classes[i]) == keyword) return int(i);
    return -1;
}

std::string parseList(QWidget *parent, std::string_view &text, bool design, const ClickHook &hook,
                      int depth)
{
    TrimLeft(text);
    for (;;) {
        if (text.empty()) return {};
        if (text.front() == '}') {
            text.remove_prefix(1);
            TrimLeft(text);
            return {};
        }
        const size_t open = text.find('(');
        if (open == std::string_view::npos) return ComponentFormatError(text);
        std::string_view keyword = text.substr(0, open);
        while (!keyword.empty() && IsBlank(keyword.back())) keyword.remove_suffix(1);
        text.remove_prefix(open + 1);
        const int index = KeywordIndex(keyword);
        if (index < 0) return UnknownKeywordError(keyword);

        TQFControlBase *control = CreateDesignControl(index, parent);
        control->setDesignMode(design);
        TKivDesignLib &table = *control->Tag();
        // Controls without an onClick property get no hook.
        if (table.IndexOfName("onClick") >= 0) control->setClickHandler(hook);
        if (std::string error = ParsePropertyList(table, text); !error.empty()) return error;

        // After a property list the text must go on with "}", a "{" block or another component.
        // The end of the text is accepted at the top of the loop, for example once a nested block
        // has closed.
        if (text.empty()) return UnexpectedEndError();
        if (text.front() == '}') {
            text.remove_prefix(1);
            TrimLeft(text);
            return {};
        }
        if (text.front() == '{') {
            text.remove_prefix(1);
            TrimLeft(text);
            // The outermost list has depth 0, so depths 0 to 63 are parsed and a block that would
            // be depth 64 is refused.
            if (depth + 1 >= kMaxNesting) return ComponentFormatError(text);
            if (std::string error = parseList(control->widget(), text, design, hook, depth + 1);
                !error.empty())
                return error;
        }
    }
}

} // namespace

std::string ParseComponentList(QWidget *parent, std::string_view &text, bool design,
                               const ClickHook &hook)
{
    return parseList(parent, text, design, hook, 0);
}

std::string ParseComponents(QWidget *parent, std::string_view &text, bool design,
                            const ClickHook &hook)
{
    // Each successful pass consumes at least a blank, a brace or a component, so the loop ends.
    std::string result;
    while (!text.empty() && result.empty()) result = ParseComponentList(parent, text, design, hook);
    return result;
}

std::string ReadFormText(QWidget *parent, std::string_view formText, bool design,
                         const ClickHook &hook)
{
    TrimLeft(formText);
    if (!formText.starts_with("FORM")) return FormKeywordError();
    const size_t brace = formText.find('{');
    // Whatever stands between FORM and the brace is skipped; without a brace the form is empty,
    // not an error.
    if (brace == std::string_view::npos) return {};
    formText.remove_prefix(brace + 1);
    TrimLeft(formText);
    return ParseComponents(parent, formText, design, hook);
}

std::string WriteComponent(const TQFControlBase &control, bool skipNames)
{
    const TKivDesignLib &table = *control.Tag();
    std::string text = cp1251::toUpper(control.ClassName()) + "(";
    for (int i = 0; i < table.NameCount(); ++i) {
        const std::string name = table.NameAt(i);
        if (skipNames && name == "Name") continue;
        // An empty pair leaves just a space, which the parser trims.
        text += WritePropertyPair(name, table) + " ";
    }
    text += ")\r\n";
    // The ActiveX host's own child is never written.
    const std::vector<TQFControlBase *> children =
        control.designClass() == DesignClass::ActiveX ? std::vector<TQFControlBase *>()
                                                      : OwnedDesignControls(control.widget());
    if (!children.empty()) {
        text += "{\r\n";
        for (const TQFControlBase *child : children) text += WriteComponent(*child, skipNames);
        text += "}\r\n";
    }
    return text;
}

std::string WriteFormText(QWidget *surface)
{
    std::string text = "FORM()\r\n{\r\n";
    for (const TQFControlBase *control : OwnedDesignControls(surface)) text += WriteComponent(*control, false);
    return text + "\r\n}";
}
