// Export and import of one function's code as a script file (.js, .vbs): the file holds the
// header, the body and the footer; importing takes the body back out of such a file.
#pragma once

#include <QString>

#include <cstdint>
#include <string>
#include <string_view>

namespace codefile {

// The largest file that imports is one byte shorter than this.
inline constexpr std::int64_t kImportLimit = 100000;

// The file dialogs' filter by the editor's language (0 JScript, 1 VBScript, other).
QString FilterFor(int language);
// The chosen name without its extension, followed by ".js", ".vbs" or ".txt".
QString ExportFileName(const QString &chosen, int language);
enum class ImportStatus { Ok, NoHeaderLine, FormatError, LanguageWithoutRule };
struct ImportResult {
    ImportStatus status = ImportStatus::Ok;
    std::string body;
};
// The body held by the text of a code file (the text ends at its first NUL): everything
// after the first line, for JScript between the first "{" and the last "}", for VBScript
// before the first "End Function".
ImportResult ImportBody(std::string_view fileText, int language);

// The message texts (Windows-1251) of a format error in the language.
std::string FormatErrorText(int language);

} // namespace codefile
