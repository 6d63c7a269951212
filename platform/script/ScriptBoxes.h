// The message and input boxes a script language gives its scripts (VBScript's MsgBox and
// InputBox). The program that runs the scripts shows them its own way; the engines know only
// this interface. Texts are Windows-1251 bytes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace script {

class ScriptBoxes {
public:
    virtual ~ScriptBoxes() = default;
    // MsgBox: `buttons` is the sum of the button set, icon and default-button values
    // (vbYesNo + vbQuestion); returns the answer (vbOK 1 .. vbNo 7). No title: the program's.
    virtual std::int32_t messageBox(const std::string &prompt, std::int32_t buttons,
                                    const std::optional<std::string> &title) = 0;
    // InputBox: the text entered, or "" when the box was cancelled.
    virtual std::string inputBox(const std::string &prompt, const std::optional<std::string> &title,
                                 const std::string &defaultText) = 0;
};

// Where there is no one to ask (no display): each box is written to standard error (in UTF-8,
// "MsgBox title: prompt") and answered as if its first button was pressed; an input box gives
// its default text.
class ConsoleBoxes final : public ScriptBoxes {
public:
    std::int32_t messageBox(const std::string &prompt, std::int32_t buttons,
                            const std::optional<std::string> &title) override;
    std::string inputBox(const std::string &prompt, const std::optional<std::string> &title,
                         const std::string &defaultText) override;
};

// The buttons of a MsgBox button set (its value's low bits) in order, as the answers they
// give (vbOK 1, vbCancel 2, vbAbort 3, vbRetry 4, vbIgnore 5, vbYes 6, vbNo 7); 0 ends a set
// of fewer than three. An unknown set is vbOKOnly's.
std::array<std::int32_t, 3> messageBoxAnswers(std::int32_t buttons);

} // namespace script
