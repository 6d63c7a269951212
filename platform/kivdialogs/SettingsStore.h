// The dialog library's settings store: named texts grouped under a key path
// ("Quillpad\CodeEdit"), kept in the registry under HKEY_CURRENT_USER\Software\KIV.
#pragma once

#include <string>
#include <string_view>

namespace kivdialogs {

bool storeSetting(std::string_view key, std::string_view name, std::string_view value);
// "" for a value never stored.
std::string loadSetting(std::string_view key, std::string_view name);

} // namespace kivdialogs
