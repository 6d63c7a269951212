#include "platform/script/jscript/ScriptErrors.h"

namespace jscript {
namespace {

bool isNamePart(char c)
{
    const unsigned char u = static_cast<unsigned char>(c);
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u == '$' ||
           u >= 0x80;
}

// The name the engine's message is about: "... 'name' ..." or "name is not defined".
std::string_view namedIn(std::string_view message)
{
    const size_t open = message.find('\'');
    if (open != std::string_view::npos) {
        const size_t close = message.find('\'', open + 1);
        if (close != std::string_view::npos) return message.substr(open + 1, close - open - 1);
    }
    const size_t space = message.find(" is not defined");
    return space == std::string_view::npos ? std::string_view() : message.substr(0, space);
}

} // namespace

int guessColumn(std::string_view line, std::string_view errorName, std::string_view message)
{
    const std::string_view name = errorName == "TypeError" || errorName == "ReferenceError" ? namedIn(message)
                                                                                            : std::string_view();
    for (size_t at = name.empty() ? std::string_view::npos : line.find(name); at != std::string_view::npos;
         at = line.find(name, at + 1)) {
        const size_t end = at + name.size();
        if ((at == 0 || !isNamePart(line[at - 1])) && (end == line.size() || !isNamePart(line[end])))
            return int(at) + 1;
    }
    const size_t first = line.find_first_not_of(" \t");
    return first == std::string_view::npos ? 0 : int(first) + 1;
}

HostFailure describeHostFailure(HRESULT hr, const EXCEPINFO &info)
{
    if (hr == DISP_E_EXCEPTION && info.bstrDescription && SysStringLen(info.bstrDescription) > 0) {
        const std::u16string_view text = BstrView(info.bstrDescription);
        return {info.scode != 0 ? info.scode : hr,
                QString::fromUtf16(text.data(), qsizetype(text.size()))};
    }
    switch (hr) {
    case DISP_E_BADPARAMCOUNT:
        return {hr, QStringLiteral("Wrong number of arguments or invalid property assignment")};
    case DISP_E_TYPEMISMATCH:
        return {hr, QStringLiteral("Type mismatch")};
    case DISP_E_MEMBERNOTFOUND:
    case DISP_E_UNKNOWNNAME:
        return {hr, QStringLiteral("Object doesn't support this property or method")};
    case DISP_E_EXCEPTION:
        return {hr, QStringLiteral("Exception occurred")};
    case E_OUTOFMEMORY:
        return {hr, QStringLiteral("Out of memory")};
    default:
        return {hr, QStringLiteral("Automation error 0x") +
                        QString::number(quint32(hr), 16).toUpper().rightJustified(8, u'0')};
    }
}

} // namespace jscript
