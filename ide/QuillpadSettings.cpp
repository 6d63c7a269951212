#include "ide/QuillpadSettings.h"

#include "codeedit/KivQuillpad.h"
#include "dialogs/TKivDialogs.h"
#include "platform/text/RtlText.h"

#include <string>

namespace settings {

namespace {

constexpr const char *kPasswordSecret = "Quillpad/Google/ProxyPassword";

std::string colorName(int index) { return "Color" + std::to_string(index); }

std::string flag(bool value) { return value ? "1" : "0"; }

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

TileSettings LoadTiles(const SettingsStore &store, const SecretStore &secrets)
{
    TileSettings tiles;
    tiles.cache = store.load(GoogleKey, "Cashe");
    tiles.proxy = store.load(GoogleKey, "Proxy");
    tiles.proxyUser = store.load(GoogleKey, "ProxyUser");
    // A value not in the protected form is an older plain one: it is protected at the next save.
    const std::string password = store.load(GoogleKey, "ProxyPassword");
    if (password == ProtectedPassword) tiles.proxyPassword = secrets.load(kPasswordSecret).value_or("");
    else tiles.proxyPassword = password;
    tiles.proxyPort = rtl::atol32(store.load(GoogleKey, "ProxyPort"));
    tiles.download = store.load(GoogleKey, "Download") == "1";
    tiles.savePassword = store.load(GoogleKey, "SavePassword") == "1";
    const std::string kLat = store.load(GoogleKey, "KLat");
    const std::string kLon = store.load(GoogleKey, "KLon");
    if (!kLat.empty()) tiles.kLat = kLat;
    if (!kLon.empty()) tiles.kLon = kLon;
    return tiles;
}

bool SaveTiles(SettingsStore &store, SecretStore &secrets, const TileSettings &tiles)
{
    store.save(GoogleKey, "Cashe", tiles.cache);
    store.save(GoogleKey, "Proxy", tiles.proxy);
    store.save(GoogleKey, "ProxyUser", tiles.proxyUser);
    bool kept = true;
    if (tiles.savePassword && secrets.available() && secrets.store(kPasswordSecret, tiles.proxyPassword)) {
        store.save(GoogleKey, "ProxyPassword", ProtectedPassword);
    } else {
        kept = !tiles.savePassword;
        store.save(GoogleKey, "ProxyPassword", "");
        secrets.remove(kPasswordSecret);
    }
    store.save(GoogleKey, "ProxyPort", rtl::IntToStr(tiles.proxyPort));
    store.save(GoogleKey, "Download", flag(tiles.download));
    store.save(GoogleKey, "SavePassword", flag(tiles.savePassword));
    store.save(GoogleKey, "KLat", tiles.kLat);
    store.save(GoogleKey, "KLon", tiles.kLon);
    return kept;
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
