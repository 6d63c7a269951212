#include "dialogs/TKivDialogs.h"

#include "platform/kivdialogs/KivDialogsLibrary.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

using kivdialogs::KivDialogsLibrary;

namespace {

constexpr std::size_t kVersionBufferSize = 1024;
constexpr std::size_t kSettingBufferSize = 512;
constexpr std::size_t kMinInputBufferSize = 256;
constexpr std::int32_t kNoLibrary = -1;

// The entries take NUL-terminated texts.
std::string cstr(std::string_view text)
{
    return std::string(text.substr(0, text.find('\0')));
}

std::string textIn(const std::vector<char> &buffer)
{
    return std::string(buffer.data(), ::strnlen(buffer.data(), buffer.size()));
}

} // namespace

TKivDialogs::TKivDialogs(QObject *owner)
    : QObject(owner), m_libraryPath(kivdialogs::defaultLibraryPath())
{
}

template<typename Fn>
Fn TKivDialogs::entry(const char *name, bool *libraryMissing) const
{
    const KivDialogsLibrary *library = KivDialogsLibrary::load(m_libraryPath);
    if (libraryMissing) *libraryMissing = !library;
    return library ? library->entry<Fn>(name) : nullptr;
}

std::string TKivDialogs::get_DllVersion() const
{
    bool libraryMissing = false;
    const auto info = entry<kivdialogs::DllInfoFn>(kivdialogs::kDllInfo, &libraryMissing);
    if (libraryMissing) return "Library kivdialogs.dll inaccessible";
    if (!info) return "Function kivdialogsdllinfo not found";
    std::vector<char> buffer(kVersionBufferSize, 0);
    info(buffer.data(), std::int32_t(buffer.size()));
    return textIn(buffer);
}

void TKivDialogs::SaveSettingToReg(std::string_view key, std::string_view name,
                                   std::string_view value) const
{
    using kivdialogs::SetSettingParamValueFn;
    if (const auto set = entry<SetSettingParamValueFn>(kivdialogs::kSetSettingParamValue))
        set(cstr(key).c_str(), cstr(name).c_str(), cstr(value).c_str());
}

std::string TKivDialogs::LoadSettingFromReg(std::string_view key, std::string_view name) const
{
    const auto get = entry<kivdialogs::GetSettingParamValueFn>(kivdialogs::kGetSettingParamValue);
    if (!get) return std::string();
    std::vector<char> buffer(kSettingBufferSize, 0);
    get(cstr(key).c_str(), cstr(name).c_str(), buffer.data(), std::int32_t(buffer.size()));
    return textIn(buffer);
}

std::int32_t TKivDialogs::MsgBox(std::string_view caption, std::string_view text,
                                 std::string_view icon) const
{
    return MsgBox(caption, text, m_button1, m_button2, m_textColor, m_fonColor, icon);
}

std::int32_t TKivDialogs::MsgBox(std::string_view caption, std::string_view text,
                                 std::string_view button1, std::string_view button2,
                                 std::int32_t textColour, std::int32_t backColour,
                                 std::string_view icon) const
{
    const auto box = entry<kivdialogs::KivDlgBox1Fn>(kivdialogs::kKivDlgBox1);
    if (!box) return kNoLibrary;
    return box(cstr(caption).c_str(), cstr(text).c_str(), cstr(button1).c_str(),
               cstr(button2).c_str(), textColour, backColour, cstr(icon).c_str());
}

std::int32_t TKivDialogs::InputBox(std::string_view caption, std::string_view text,
                                   std::string_view icon, std::string &value) const
{
    return InputBox(caption, text, m_button1, m_button2, m_textColor, m_fonColor, icon, value);
}

std::int32_t TKivDialogs::InputBox(std::string_view caption, std::string_view text,
                                   std::string_view button1, std::string_view button2,
                                   std::int32_t textColour, std::int32_t backColour,
                                   std::string_view icon, std::string &value) const
{
    const auto box = entry<kivdialogs::KivDlgInBox1Fn>(kivdialogs::kKivDlgInBox1);
    if (!box) return kNoLibrary;
    const std::string initial = cstr(value);
    std::vector<char> buffer(std::max(kMinInputBufferSize, initial.size() + 1), 0);
    std::copy(initial.begin(), initial.end(), buffer.begin());
    const std::int32_t result =
        box(cstr(caption).c_str(), cstr(text).c_str(), cstr(button1).c_str(), cstr(button2).c_str(),
            textColour, backColour, cstr(icon).c_str(), buffer.data(),
            std::int32_t(std::min<std::size_t>(buffer.size(), INT32_MAX)));
    if (result == 1) value = textIn(buffer);
    return result;
}

std::int32_t TKivDialogs::FreeDialog(std::string_view caption, std::string_view description,
                                     std::span<std::uint8_t> data, std::int32_t width,
                                     std::int32_t height) const
{
    const auto dialog = entry<kivdialogs::ParamDialogFn>(kivdialogs::kParamDialog);
    if (!dialog) return kNoLibrary;
    // A block too large to describe by its size is handed over only as far as it can be.
    const auto size = std::int32_t(std::min<std::size_t>(data.size(), INT32_MAX));
    return dialog(cstr(caption).c_str(), cstr(description).c_str(), data.data(), size, width,
                  height);
}

std::string TKivDialogs::DescriptionText(std::string_view text)
{
    std::string out;
    for (char c : text)
        if (c != ')' && c != ',' && c != '{' && c != '}') out += c;
    return out;
}

std::string TKivDialogs::ComboBoxItems(const std::vector<std::string> &names)
{
    std::string items;
    for (const std::string &name : names) items += "," + DescriptionText(name);
    return items;
}
