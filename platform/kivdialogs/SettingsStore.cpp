#include "platform/kivdialogs/SettingsStore.h"

#include "platform/registry/Registry.h"

namespace kivdialogs {

namespace {

std::string settingsKey(std::string_view key)
{
    return "Software\\KIV\\" + std::string(key);
}

} // namespace

bool storeSetting(std::string_view key, std::string_view name, std::string_view value)
{
    return registry::Registry().writeValue(registry::Hive::CurrentUser, settingsKey(key), name,
                                           value);
}

std::string loadSetting(std::string_view key, std::string_view name)
{
    return registry::Registry()
        .readValue(registry::Hive::CurrentUser, settingsKey(key), name)
        .value_or(std::string());
}

} // namespace kivdialogs
