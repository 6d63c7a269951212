#include "ide/CodeFileExchange.h"

#include "platform/text/Cp1251.h"

#include <QFileInfo>

namespace codefile {

QString FilterFor(int language)
{
    switch (language) {
    case 0: return QStringLiteral("JScripts (*.js)|*.js");
    case 1: return QStringLiteral("VBScripts (*.vbs)|*.vbs");
    default: return QStringLiteral("All files|*.*");
    }
}

QString ExportFileName(const QString &chosen, int language)
{
    QString base = chosen;
    const int dot = base.lastIndexOf(QLatin1Char('.'));
    if (dot > base.lastIndexOf(QLatin1Char('/'))) base.truncate(dot);
    switch (language) {
    case 0: return base + QStringLiteral(".js");
    case 1: return base + QStringLiteral(".vbs");
    default: return base + QStringLiteral(".txt");
    }
}

ImportResult ImportBody(std::string_view fileText, int language)
{
    const size_t nul = fileText.find('\0');
    if (nul != std::string_view::npos) fileText = fileText.substr(0, nul);
    const size_t lineEnd = fileText.find("\r\n");
    if (lineEnd == std::string_view::npos) return {ImportStatus::NoHeaderLine, {}};
    std::string_view rest = fileText.substr(lineEnd + 2);
    if (language == 0) {
        const size_t open = rest.find('{');
        if (open == std::string_view::npos) return {ImportStatus::FormatError, {}};
        rest = rest.substr(open + 1);
        const size_t close = rest.rfind('}');
        if (close == std::string_view::npos) return {ImportStatus::FormatError, {}};
        return {ImportStatus::Ok, std::string(rest.substr(0, close))};
    }
    if (language == 1) {
        const size_t end = rest.find("End Function");
        if (end == std::string_view::npos) return {ImportStatus::FormatError, {}};
        return {ImportStatus::Ok, std::string(rest.substr(0, end))};
    }
    return {ImportStatus::LanguageWithoutRule, {}};
}

std::string FormatErrorText(int language)
{
    return cp1251::fromUtf8(language == 1
        ? "Формат данных в файле на соответствует синтаксису текущего языка!"
        : "Формат данных в файле не соответствует синтаксису текущего языка!");
}

} // namespace codefile
