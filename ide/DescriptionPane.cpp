#include "ide/DescriptionPane.h"

#include "platform/text/Cp1251.h"

namespace {

class PaneWriter {
public:
    explicit PaneWriter(DescriptionPane &pane) : pane_(pane) {}
    void add(const QString &text, std::uint32_t color)
    {
        if (color != DescriptionPane::Black) pane_.spans.push_back({int(pane_.text.size()), int(text.size()), color});
        pane_.text += text;
    }
    void add(const std::string &cp1251Text, std::uint32_t color) { add(cp1251::toQString(cp1251Text), color); }
    void endLine() { pane_.text += QLatin1Char('\n'); }

private:
    DescriptionPane &pane_;
};

// "int X, int Y": the types in black, the names in red, the separators as they stand.
void addParams(PaneWriter &out, const std::string &params)
{
    std::size_t pos = 0;
    while (pos <= params.size()) {
        const std::size_t comma = params.find(',', pos);
        std::string pair = params.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
        const std::size_t lead = pair.find_first_not_of(' ');
        const std::size_t space = lead == std::string::npos ? std::string::npos : pair.find(' ', lead);
        if (space == std::string::npos) {
            out.add(pair, DescriptionPane::Black);
        } else {
            out.add(pair.substr(0, space + 1), DescriptionPane::Black);
            out.add(pair.substr(space + 1), DescriptionPane::Red);
        }
        if (comma == std::string::npos) break;
        out.add(std::string(","), DescriptionPane::Black);
        pos = comma + 1;
    }
}

} // namespace

DescriptionPane DescriptionPane::of(const SyntaxNode &node)
{
    const TSintaxElement &data = node.data;
    const bool withParams = !data.Params.empty();
    DescriptionPane pane;
    PaneWriter out(pane);
    const char *label = node.image == SyntaxNode::Method ? "Метод:"
                        : withParams                     ? "Индексированное свойство:"
                                                         : "Свойство:";
    out.add(QString::fromUtf8(label), Label);
    out.endLine();
    if (node.image == SyntaxNode::Method || withParams) {
        out.add(data.Name, Blue);
        out.add(QStringLiteral(" ( "), Blue);
        addParams(out, data.Params);
        out.add(QStringLiteral(" ) "), Blue);
    } else {
        out.add(data.Name, DarkGreen);
    }
    out.endLine();
    out.add(QStringLiteral("Тип: "), Label);
    out.add(data.Type, DarkGreen);
    out.endLine();
    out.add(QStringLiteral("Описание: "), Label);
    out.endLine();
    out.add(data.Description, Black);

    // Every parameter name after a space, anywhere in the pane, is red.
    for (const std::string &name : objectmodel::ParameterNames(data.Params)) {
        if (name.empty()) continue;
        const QString needle = QLatin1Char(' ') + cp1251::toQString(name);
        for (qsizetype at = pane.text.indexOf(needle); at >= 0; at = pane.text.indexOf(needle, at + 1))
            pane.spans.push_back({int(at + 1), int(needle.size() - 1), Red});
    }
    return pane;
}

std::uint32_t DescriptionPane::colorAt(int pos) const
{
    std::uint32_t color = Black;
    for (const Span &span : spans)
        if (pos >= span.start && pos < span.start + span.length) color = span.color;
    return color;
}
