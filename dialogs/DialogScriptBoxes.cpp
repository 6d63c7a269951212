#include "dialogs/DialogScriptBoxes.h"

#include "dialogs/TKivDialogs.h"
#include "platform/text/Cp1251.h"

#include <array>

namespace {

// The caption of the button that gives `answer` (vbOK .. vbNo); "" for none. OK and Cancel are
// the service's own captions, as its input box shows them.
std::string captionOf(const TKivDialogs &dialogs, std::int32_t answer)
{
    static const char *const kCaptions[] = {"", "", "", "Прервать", "Повторить", "Пропустить", "Да", "Нет"};
    if (answer == 1) return dialogs.Button1();
    if (answer == 2) return dialogs.Button2();
    return answer > 0 && answer < std::int32_t(std::size(kCaptions)) ? cp1251::fromUtf8(kCaptions[answer]) : std::string();
}

// The dialog service's icon for the icon value of MsgBox's buttons (vbCritical 16,
// vbQuestion 32, vbExclamation 48, vbInformation 64).
const char *iconOf(std::int32_t buttons)
{
    switch (buttons & 0x70) {
    case 16: case 48: return "ICONWARNING";
    case 32: return "ICONQUESTION";
    case 64: return "ICONLOGO";
    default: return "";
    }
}

} // namespace

std::int32_t DialogScriptBoxes::messageBox(const std::string &prompt, std::int32_t buttons,
                                           const std::optional<std::string> &title)
{
    const std::array<std::int32_t, 3> answers = script::messageBoxAnswers(buttons);
    const std::int32_t last = answers[2] ? answers[2] : answers[1] ? answers[1] : answers[0];
    const std::int32_t pressed = dialogs_.MsgBox(title.value_or(caption_), prompt, captionOf(dialogs_, answers[0]),
                                                 captionOf(dialogs_, answers[1]), dialogs_.TextColor(),
                                                 dialogs_.FonColor(), iconOf(buttons));
    if (pressed == 1 || pressed == 2) return answers[size_t(pressed - 1)];
    return last;
}

std::string DialogScriptBoxes::inputBox(const std::string &prompt, const std::optional<std::string> &title,
                                        const std::string &defaultText)
{
    std::string value = defaultText;
    return dialogs_.InputBox(title.value_or(caption_), prompt, "", value) == 1 ? value : std::string();
}
