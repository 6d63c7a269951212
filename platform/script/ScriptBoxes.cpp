#include "platform/script/ScriptBoxes.h"

#include "platform/text/Cp1251.h"

#include <cstdio>

namespace script {
namespace {

// The texts in UTF-8, as a terminal shows them.
void writeBox(const char *kind, const std::optional<std::string> &title, const std::string &prompt)
{
    const std::string line = std::string(kind) + (title ? " " + cp1251::toUtf8(*title) : "") + ": " + cp1251::toUtf8(prompt) + "\n";
    std::fputs(line.c_str(), stderr);
}

} // namespace

std::array<std::int32_t, 3> messageBoxAnswers(std::int32_t buttons)
{
    static constexpr std::array<std::int32_t, 3> kSets[] = {
        {1, 0, 0}, // vbOKOnly
        {1, 2, 0}, // vbOKCancel
        {3, 4, 5}, // vbAbortRetryIgnore
        {6, 7, 2}, // vbYesNoCancel
        {6, 7, 0}, // vbYesNo
        {4, 2, 0}, // vbRetryCancel
    };
    const std::int32_t set = buttons & 0xF;
    return set < std::int32_t(std::size(kSets)) ? kSets[set] : kSets[0];
}

std::int32_t ConsoleBoxes::messageBox(const std::string &prompt, std::int32_t buttons,
                                      const std::optional<std::string> &title)
{
    writeBox("MsgBox", title, prompt);
    return messageBoxAnswers(buttons)[0];
}

std::string ConsoleBoxes::inputBox(const std::string &prompt, const std::optional<std::string> &title,
                                   const std::string &defaultText)
{
    writeBox("InputBox", title, prompt);
    return defaultText;
}

} // namespace script
