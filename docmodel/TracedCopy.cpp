#include "docmodel/TracedCopy.h"

namespace runtimeerrors {

namespace {

bool endsWith(std::string_view line, std::string_view tail)
{
    return line.size() >= tail.size() && line.substr(line.size() - tail.size()) == tail;
}

// Whether the copy has a trace line after source line `number` (its last line never has).
bool traceFollows(std::string_view line, std::int32_t number, bool last, std::int32_t language)
{
    if (last) return false;
    if (language == 1) return number == 1 || endsWith(line, ":");
    return number >= 2 && (endsWith(line, ";") || endsWith(line, "{") || endsWith(line, "}") ||
                           endsWith(line, "*/"));
}

} // namespace

std::string TracedCopy(std::string_view sourceText, std::string_view name, std::int32_t language)
{
    const size_t lastBreak = sourceText.rfind("\r\n");
    std::string copy;
    copy.reserve(sourceText.size() * 2);
    std::int64_t number = 1;
    size_t position = 0;
    while (position < sourceText.size()) {
        const size_t lineEnd = sourceText.find("\r\n", position);
        if (lineEnd == std::string_view::npos) {
            copy.append(sourceText.substr(position));
            break;
        }
        const std::string_view line = sourceText.substr(position, lineEnd - position);
        copy.append(line).append("\r\n");
        if (traceFollows(line, std::int32_t(number), lineEnd == lastBreak, language)) {
            const std::string n = std::to_string(number - 1);
            if (language == 1) copy.append("debug.TraceLine \"").append(name).append("\",").append(n).append(":\r\n");
            else copy.append("debug.TraceLine(\"").append(name).append("\",").append(n).append(");\r\n");
        }
        position = lineEnd + 2;
        ++number;
    }
    return copy;
}

std::int32_t OwnLineOf(std::string_view sourceText, std::int32_t language, std::int32_t reportedLine)
{
    const size_t lastBreak = sourceText.rfind("\r\n");
    std::int64_t source = 1, copy = 1;
    size_t position = 0;
    while (copy != reportedLine) {
        const size_t lineEnd = sourceText.find("\r\n", position);
        if (lineEnd == std::string_view::npos) break;
        const std::string_view line = sourceText.substr(position, lineEnd - position);
        position = lineEnd + 2;
        if (traceFollows(line, std::int32_t(source), lineEnd == lastBreak, language)) ++copy;
        ++source;
        ++copy;
    }
    return std::int32_t(source - 2);
}

} // namespace runtimeerrors
