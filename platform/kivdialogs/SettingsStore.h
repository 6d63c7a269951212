// The dialog library's settings store: named texts grouped under a key path
// ("Quillpad\CodeEdit"), kept in the registry under HKEY_CURRENT_USER\Software\KIV.
#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace kivdialogs {

// A value that cannot be written stays in effect for the session (loadSetting() gives it);
// then false, and `failure` (when given) is the message that tells the user.
bool storeSetting(std::string_view key, std::string_view name, std::string_view value,
                  QString *failure = nullptr);
// "" for a value never stored.
std::string loadSetting(std::string_view key, std::string_view name);

} // namespace kivdialogs
