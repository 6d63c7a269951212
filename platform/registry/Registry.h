// The registry the program and its libraries keep their settings and registrations in:
// hierarchical keys under HKEY_CLASSES_ROOT and HKEY_CURRENT_USER, each with a default value
// and named string values. Key names match ignoring case and keep the case they were created
// with. Everything lives in one INI file that only the user can read (mode 0600); every call
// reads the file afresh and every change rewrites it, so two instances on one file (or two
// programs) see each other's changes. A change that cannot be written (a full disk) fails,
// and the file stays as it was, but the change stays in effect in this process: its later
// calls see it, and the next change that is written takes it along.
//
// Paths and texts are Windows-1251 bytes, like every model text; path components are
// separated by "\" ("CLSID\{...}\ProgID"); leading and trailing separators are ignored and
// "" names the hive itself. The value name "" is the key's default value.
#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace registry {

namespace detail { struct RegistryTree; }

enum class Hive { ClassesRoot, CurrentUser };

class Registry
{
public:
    // $KIVQUILLPAD_REGISTRY when set (tests), else $XDG_CONFIG_HOME/KivQuillpad/registry.ini.
    static QString defaultFilePath();

    explicit Registry(QString filePath = defaultFilePath());

    const QString &filePath() const { return m_filePath; }

    bool keyExists(Hive hive, std::string_view path) const;
    // Creates the key and its missing parents; true when the key exists afterwards.
    bool createKey(Hive hive, std::string_view path);
    // Deletes the key with all its subkeys and values; false when it did not exist.
    bool deleteKey(Hive hive, std::string_view path);

    // nullopt when the key or the value does not exist.
    std::optional<std::string> readValue(Hive hive, std::string_view path,
                                         std::string_view name) const;
    // Creates the key when it is missing.
    bool writeValue(Hive hive, std::string_view path, std::string_view name,
                    std::string_view value);
    bool deleteValue(Hive hive, std::string_view path, std::string_view name);

    // Names as created, in case-insensitive order; empty for a missing key.
    std::vector<std::string> subKeyNames(Hive hive, std::string_view path) const;
    std::vector<std::string> valueNames(Hive hive, std::string_view path) const;

    // Why the last change could not be written, in words for the user (Russian); empty when
    // it was written or failed for another reason (a path that cannot be one).
    const QString &writeError() const { return m_writeError; }

private:
    bool modify(std::function<bool(detail::RegistryTree &)> change);

    QString m_filePath;
    QString m_writeError;
};

} // namespace registry
