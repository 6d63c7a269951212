#include "platform/registry/Registry.h"

#include "platform/registry/RegistryFile.h"

#include <QStandardPaths>

#include <algorithm>
#include <map>
#include <mutex>

namespace registry {

using namespace detail;

namespace {

KeyNode &hiveNode(RegistryTree &tree, Hive hive)
{
    return tree.hives[hive == Hive::ClassesRoot ? 0 : 1];
}

// The key at `path`, or nullptr when it (or the path) does not exist.
KeyNode *findKey(RegistryTree &tree, Hive hive, std::string_view path)
{
    const std::optional<std::vector<std::string>> parts = splitKeyPath(path);
    if (!parts) return nullptr;
    KeyNode *node = &hiveNode(tree, hive);
    for (const std::string &part : *parts) {
        const auto it = node->subKeys.find(foldName(part));
        if (it == node->subKeys.end()) return nullptr;
        node = &it->second;
    }
    return node;
}

KeyNode *makeKey(RegistryTree &tree, Hive hive, std::string_view path)
{
    const std::optional<std::vector<std::string>> parts = splitKeyPath(path);
    if (!parts) return nullptr;
    KeyNode *node = &hiveNode(tree, hive);
    for (const std::string &part : *parts) {
        KeyNode &child = node->subKeys[foldName(part)];
        if (child.name.empty()) child.name = part;
        node = &child;
    }
    return node;
}

// A change of the tree; false when it changed nothing.
using Change = std::function<bool(RegistryTree &)>;

// The changes this process made that could not be written, by registry file and in order.
// They stay in effect for as long as the process runs: every later call sees them, and the
// next change that is written takes them along.
class UnwrittenChanges
{
public:
    void applyTo(const QString &path, RegistryTree &tree)
    {
        const std::lock_guard<std::mutex> hold(mutex_);
        const auto it = byFile_.find(path);
        if (it != byFile_.end())
            for (const Change &change : it->second) change(tree);
    }
    void add(const QString &path, Change change)
    {
        const std::lock_guard<std::mutex> hold(mutex_);
        byFile_[path].push_back(std::move(change));
    }
    void written(const QString &path)
    {
        const std::lock_guard<std::mutex> hold(mutex_);
        byFile_.erase(path);
    }

private:
    std::mutex mutex_;
    std::map<QString, std::vector<Change>> byFile_;
};

UnwrittenChanges &unwritten()
{
    static UnwrittenChanges changes;
    return changes;
}

// A missing file reads as an empty registry; a file that cannot be read is never rewritten.
std::optional<RegistryTree> load(const QString &path)
{
    RegistryTree tree;
    if (loadRegistryFile(path, tree) == LoadStatus::Failed) return std::nullopt;
    unwritten().applyTo(path, tree);
    return tree;
}

} // namespace

QString Registry::defaultFilePath()
{
    const QString overridden = qEnvironmentVariable("KIVQUILLPAD_REGISTRY");
    if (!overridden.isEmpty()) return overridden;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/KivQuillpad/registry.ini");
}

Registry::Registry(QString filePath) : m_filePath(std::move(filePath)) {}

// Loads the tree, applies `change` and saves when it reports a change. A change that cannot
// be saved is kept in effect, and why is kept for writeError().
bool Registry::modify(Change change)
{
    m_writeError.clear();
    std::optional<RegistryTree> tree = load(m_filePath);
    if (!tree || !change(*tree)) return false;
    if (saveRegistryFile(m_filePath, *tree, &m_writeError)) {
        unwritten().written(m_filePath);
        return true;
    }
    unwritten().add(m_filePath, std::move(change));
    return false;
}

bool Registry::keyExists(Hive hive, std::string_view path) const
{
    std::optional<RegistryTree> tree = load(m_filePath);
    return tree && findKey(*tree, hive, path);
}

bool Registry::createKey(Hive hive, std::string_view path)
{
    if (keyExists(hive, path)) return true;
    return modify([hive, path = std::string(path)](RegistryTree &tree) { return makeKey(tree, hive, path) != nullptr; });
}

bool Registry::deleteKey(Hive hive, std::string_view path)
{
    return modify([hive, path = std::string(path)](RegistryTree &tree) {
        const std::optional<std::vector<std::string>> parts = splitKeyPath(path);
        if (!parts || parts->empty()) return false; // a hive cannot be deleted
        const std::string last = parts->back();
        std::string parentPath;
        for (std::size_t i = 0; i + 1 < parts->size(); ++i) parentPath += (*parts)[i] + '\\';
        KeyNode *parent = findKey(tree, hive, parentPath);
        return parent && parent->subKeys.erase(foldName(last)) > 0;
    });
}

std::optional<std::string> Registry::readValue(Hive hive, std::string_view path,
                                               std::string_view name) const
{
    std::optional<RegistryTree> tree = load(m_filePath);
    if (!tree) return std::nullopt;
    const KeyNode *key = findKey(*tree, hive, path);
    if (!key) return std::nullopt;
    const auto it = key->values.find(foldName(name));
    if (it == key->values.end()) return std::nullopt;
    return it->second.second;
}

bool Registry::writeValue(Hive hive, std::string_view path, std::string_view name,
                          std::string_view value)
{
    if (name.find('\0') != std::string_view::npos) return false;
    return modify([hive, path = std::string(path), name = std::string(name),
                   value = std::string(value)](RegistryTree &tree) {
        KeyNode *key = makeKey(tree, hive, path);
        if (!key) return false;
        auto &entry = key->values[foldName(name)];
        if (entry.first.empty()) entry.first = name;
        entry.second = value;
        return true;
    });
}

bool Registry::deleteValue(Hive hive, std::string_view path, std::string_view name)
{
    return modify([hive, path = std::string(path), name = std::string(name)](RegistryTree &tree) {
        KeyNode *key = findKey(tree, hive, path);
        return key && key->values.erase(foldName(name)) > 0;
    });
}

std::vector<std::string> Registry::subKeyNames(Hive hive, std::string_view path) const
{
    std::vector<std::string> names;
    std::optional<RegistryTree> tree = load(m_filePath);
    if (const KeyNode *key = tree ? findKey(*tree, hive, path) : nullptr)
        for (const auto &[folded, child] : key->subKeys) names.push_back(child.name);
    return names;
}

std::vector<std::string> Registry::valueNames(Hive hive, std::string_view path) const
{
    std::vector<std::string> names;
    std::optional<RegistryTree> tree = load(m_filePath);
    if (const KeyNode *key = tree ? findKey(*tree, hive, path) : nullptr)
        for (const auto &[folded, value] : key->values) names.push_back(value.first);
    return names;
}

} // namespace registry
