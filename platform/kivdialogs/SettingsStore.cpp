#include "platform/kivdialogs/SettingsStore.h"

#include "platform/registry/Registry.h"

namespace kivdialogs {

namespace {

std::string settingsKey(std::string_view key)
{
    return "Software\\KIV\\" + std::string(key);
}

} // namespace

bool storeSetting(std::string_view key, std::string_view name, std::string_view value,
                  QString *failure)
{
    registry::Registry settings;
    if (settings.writeValue(registry::Hive::CurrentUser, settingsKey(key), name, value)) return true;
    // The program's message for a file it could not write.
    if (failure && !settings.writeError().isEmpty())
        *failure = QStringLiteral("Ошибка создания файла ") + settings.filePath() + QStringLiteral(": ") +
                   settings.writeError();
    return false;
}

std::string loadSetting(std::string_view key, std::string_view name)
{
    return registry::Registry()
        .readValue(registry::Hive::CurrentUser, settingsKey(key), name)
        .value_or(std::string());
}

} // namespace kivdialogs
