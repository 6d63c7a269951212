// The registry's tree in memory and its INI file: one section per key, "[HIVE\path]", with
// the default value as @="..." and named values as "name"="...". Texts are stored in UTF-8
// with %XX escapes for the bytes the format uses itself, so any value survives unchanged.
#pragma once

#include <QString>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace registry::detail {

// Deeper paths are refused, which also bounds the recursion over the tree.
constexpr std::size_t kMaxDepth = 512;
// A larger file is not read, and not overwritten either.
constexpr qint64 kMaxFileSize = 16 * 1024 * 1024;

struct KeyNode
{
    std::string name; // as created; the maps are keyed by the upper-case form
    std::map<std::string, KeyNode> subKeys;
    std::map<std::string, std::pair<std::string, std::string>> values; // name, value
};

struct RegistryTree
{
    KeyNode hives[2]; // HKEY_CLASSES_ROOT, HKEY_CURRENT_USER
};

// Splits "a\b\c" into its components; nullopt for an empty component or too deep a path.
std::optional<std::vector<std::string>> splitKeyPath(std::string_view path);
std::string foldName(std::string_view name);

// Malformed lines and sections are skipped.
RegistryTree parseRegistryText(std::string_view utf8);
std::string formatRegistryText(const RegistryTree &tree);

enum class LoadStatus { Loaded, Missing, Failed };
LoadStatus loadRegistryFile(const QString &path, RegistryTree &tree);
// Writes a new file of mode 0600 beside the old one and renames it over it; on failure the
// old file is as it was and `error` (when given) says why.
bool saveRegistryFile(const QString &path, const RegistryTree &tree, QString *error = nullptr);

} // namespace registry::detail
