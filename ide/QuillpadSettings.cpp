#include "ide/QuillpadSettings.h"

#include "codeedit/KivQuillpad.h"
#include "dialogs/TKivDialogs.h"
#include "platform/text/RtlText.h"

#include <string>

namespace settings {

namespace {

std::string colorName(int index) { return "Color" + std::to_string(index); }

} // namespace

void LoadCodeEditor(const SettingsStore &store, TKivQuillpad &editor)
{
    for (int index = 1; index <= 4; ++index) {
        const std::int32_t color = rtl::atol32(store.load(CodeEditKey, colorName(index)));
        if (color != 0) editor.SetColor(index, COLORREF(color));
    }
    const std::int32_t size = rtl::atol32(store.load(CodeEditKey, "FontSize"));
    if (size > 0) editor.FontSize = size;
}

void SaveCodeEditor(SettingsStore &store, const TKivQuillpad &editor)
{
    for (int index = 1; index <= 4; ++index)
        store.save(CodeEditKey, colorName(index), rtl::IntToStr(std::int32_t(editor.GetColor(index))));
    store.save(CodeEditKey, "FontSize", rtl::IntToStr(editor.FontSize));
}

} // namespace settings

std::string DialogSettingsStore::load(std::string_view key, std::string_view name) const
{
    return dialogs_.LoadSettingFromReg(key, name);
}

void DialogSettingsStore::save(std::string_view key, std::string_view name, std::string_view value)
{
    dialogs_.SaveSettingToReg(key, name, value);
}
