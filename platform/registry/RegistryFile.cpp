#include "platform/registry/RegistryFile.h"

#include "platform/files/AtomicFileWriter.h"
#include "platform/text/Cp1251.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace registry::detail {

namespace {

constexpr std::string_view kHiveNames[2] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER"};

bool needsEscape(unsigned char c)
{
    return c < 0x20 || c == 0x7F || c == '%' || c == '"' || c == '[' || c == ']' || c == '\\'
        || c == '=';
}

// cp1251 text to its escaped UTF-8 form.
std::string escape(std::string_view text)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : cp1251::toUtf8(text)) {
        if (needsEscape(c)) {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += char(c);
        }
    }
    return out;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Escaped UTF-8 back to cp1251; nullopt for a broken escape.
std::optional<std::string> unescape(std::string_view text)
{
    std::string utf8;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            utf8 += text[i];
            continue;
        }
        if (i + 2 >= text.size()) return std::nullopt;
        const int hi = hexDigit(text[i + 1]), lo = hexDigit(text[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        utf8 += char(hi * 16 + lo);
        i += 2;
    }
    return cp1251::fromUtf8(utf8);
}

// Reads a quoted text at the start of `line`; advances past the closing quote.
std::optional<std::string> takeQuoted(std::string_view &line)
{
    if (line.empty() || line.front() != '"') return std::nullopt;
    const std::size_t end = line.find('"', 1);
    if (end == std::string_view::npos) return std::nullopt;
    std::optional<std::string> text = unescape(line.substr(1, end - 1));
    line.remove_prefix(end + 1);
    return text;
}

KeyNode *sectionKey(RegistryTree &tree, std::string_view header)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t sep = header.find('\\', start);
        parts.push_back(header.substr(start, sep == std::string_view::npos ? sep : sep - start));
        if (sep == std::string_view::npos) break;
        start = sep + 1;
    }
    if (parts.size() > kMaxDepth + 1) return nullptr;
    KeyNode *node = nullptr;
    for (int h = 0; h < 2; ++h)
        if (parts[0] == kHiveNames[h]) node = &tree.hives[h];
    if (!node) return nullptr;
    for (std::size_t i = 1; i < parts.size(); ++i) {
        std::optional<std::string> name = unescape(parts[i]);
        if (!name || name->empty()) return nullptr;
        KeyNode &child = node->subKeys[foldName(*name)];
        if (child.name.empty()) child.name = *name;
        node = &child;
    }
    return node;
}

void parseValueLine(KeyNode &key, std::string_view line)
{
    std::optional<std::string> name;
    if (line.starts_with("@")) {
        name = std::string();
        line.remove_prefix(1);
    } else {
        name = takeQuoted(line);
        if (!name || name->empty()) return;
    }
    if (!line.starts_with("=")) return;
    line.remove_prefix(1);
    std::optional<std::string> value = takeQuoted(line);
    if (!value || !line.empty()) return;
    key.values[foldName(*name)] = {*name, *value};
}

void formatKey(const KeyNode &node, const std::string &header, std::string &out)
{
    out += '[';
    out += header;
    out += "]\n";
    for (const auto &[folded, value] : node.values) {
        if (value.first.empty()) out += '@';
        else out += '"' + escape(value.first) + '"';
        out += "=\"" + escape(value.second) + "\"\n";
    }
    for (const auto &[folded, child] : node.subKeys)
        formatKey(child, header + '\\' + escape(child.name), out);
}

} // namespace

std::string foldName(std::string_view name)
{
    return cp1251::toUpper(name);
}

std::optional<std::vector<std::string>> splitKeyPath(std::string_view path)
{
    while (!path.empty() && path.front() == '\\') path.remove_prefix(1);
    while (!path.empty() && path.back() == '\\') path.remove_suffix(1);
    std::vector<std::string> parts;
    if (path.empty()) return parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t sep = path.find('\\', start);
        const std::string_view part =
            path.substr(start, sep == std::string_view::npos ? sep : sep - start);
        if (part.empty() || part.find('\0') != std::string_view::npos) return std::nullopt;
        parts.emplace_back(part);
        if (parts.size() > kMaxDepth) return std::nullopt;
        if (sep == std::string_view::npos) break;
        start = sep + 1;
    }
    return parts;
}

RegistryTree parseRegistryText(std::string_view text)
{
    RegistryTree tree;
    KeyNode *current = nullptr;
    while (!text.empty()) {
        const std::size_t eol = text.find('\n');
        std::string_view line = text.substr(0, eol);
        text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (line.empty() || line.front() == ';') continue;
        if (line.front() == '[') {
            current = line.back() == ']' && line.size() >= 2
                ? sectionKey(tree, line.substr(1, line.size() - 2))
                : nullptr;
        } else if (current) {
            parseValueLine(*current, line);
        }
    }
    return tree;
}

std::string formatRegistryText(const RegistryTree &tree)
{
    std::string out = "; Kiv Quillpad registry\n";
    for (int h = 0; h < 2; ++h) formatKey(tree.hives[h], std::string(kHiveNames[h]), out);
    return out;
}

LoadStatus loadRegistryFile(const QString &path, RegistryTree &tree)
{
    QFile file(path);
    if (!file.exists()) {
        tree = RegistryTree();
        return LoadStatus::Missing;
    }
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxFileSize) return LoadStatus::Failed;
    const QByteArray bytes = file.read(kMaxFileSize + 1);
    if (bytes.size() > kMaxFileSize || file.error() != QFileDevice::NoError)
        return LoadStatus::Failed;
    tree = parseRegistryText(std::string_view(bytes.constData(), std::size_t(bytes.size())));
    return LoadStatus::Loaded;
}

bool saveRegistryFile(const QString &path, const RegistryTree &tree, QString *error)
{
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    if (!QFileInfo::exists(folder)) {
        // Only the user may look into the settings folder.
        QDir().mkpath(QFileInfo(folder).absolutePath());
        if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0 && errno != EEXIST) {
            if (error) *error = files::reasonOf(errno);
            return false;
        }
    }
    const std::string text = formatRegistryText(tree);
    // Only the user may read the settings (a proxy password among them).
    return files::writeFileAtomically(info.absoluteFilePath(), QByteArrayView(text.data(), qsizetype(text.size())),
                                      error, files::FileMode::privateToUser());
}

} // namespace registry::detail
