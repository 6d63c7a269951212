#include "ide/ObjectModelDescription.h"

namespace objectmodel {

namespace {

constexpr std::string_view kLineEnd = "\t\r";
constexpr std::size_t kTerminatorSize = 3; // TAB CR LF

// Each reference copies members that may themselves hold copies, so a text of a few lines
// could ask for a tree that doubles with every line. A reference whose copy would take the
// tree past kMaxNodes gets no members, and at the limit lines make no nodes. The program's
// own description stays far below it.
constexpr std::size_t kMaxNodes = 200000;

std::size_t nodeCount(const SyntaxNode &node)
{
    std::size_t count = 1;
    for (const auto &child : node.children) count += nodeCount(*child);
    return count;
}

std::unique_ptr<SyntaxNode> copyOf(const SyntaxNode &node)
{
    auto copy = std::make_unique<SyntaxNode>();
    copy->caption = node.caption;
    copy->image = node.image;
    copy->data = node.data;
    for (const auto &child : node.children) copy->children.push_back(copyOf(*child));
    return copy;
}

const SyntaxNode *findInterface(const SyntaxTree &nodes, const std::string &type)
{
    for (const auto &node : nodes) {
        if (node->image == SyntaxNode::Interface && node->data.Type == type) return node.get();
        if (const SyntaxNode *found = findInterface(node->children, type)) return found;
    }
    return nullptr;
}

// One line of depth 0 after its leading TABs were removed; none when it is malformed.
// The reference's members are copied before the node joins the tree, so a row that names
// the type of one of its own ancestors gets the members as they were, never a copy of itself.
std::unique_ptr<SyntaxNode> nodeOfLine(std::string_view line, const SyntaxTree &tree,
                                       std::size_t &nodesLeft)
{
    if (nodesLeft == 0) return nullptr;
    const std::size_t kindEnd = line.find('\t');
    if (kindEnd == std::string_view::npos || kindEnd == 0) return nullptr;
    const std::string_view kind = line.substr(0, kindEnd);
    const std::string_view rest = line.substr(kindEnd + 1);
    const std::size_t nameEnd = rest.find('\t');
    if (nameEnd == std::string_view::npos) return nullptr;
    const std::string_view nameField = rest.substr(0, nameEnd);

    auto node = std::make_unique<SyntaxNode>();
    node->image = ImageOfKind(kind);
    std::string type;
    if (kind[0] == 'I' || kind[0] == 'M') type = kind.substr(1);
    else if (kind[0] == 'P') type = kind.substr(std::min<std::size_t>(3, kind.size()));
    const SyntaxNode *reference = kind[0] == 'I' && !type.empty() ? findInterface(tree, type) : nullptr;

    std::string_view name = nameField;
    std::string params;
    if (const std::size_t open = nameField.find('('); open != std::string_view::npos) {
        name = nameField.substr(0, open);
        // Up to the field's last character, the closing bracket.
        if (nameField.size() >= open + 2) params = nameField.substr(open + 1, nameField.size() - open - 2);
    }
    node->caption = name;
    node->data = {std::string(name), params, std::string(rest.substr(nameEnd + 1)), type};
    --nodesLeft;
    if (reference) {
        const std::size_t members = nodeCount(*reference) - 1;
        if (members <= nodesLeft) {
            nodesLeft -= members;
            for (const auto &child : reference->children) node->children.push_back(copyOf(*child));
        }
    }
    return node;
}

} // namespace

int ImageOfKind(std::string_view kind)
{
    if (kind.starts_with('I')) return SyntaxNode::Interface;
    if (kind.starts_with("PRW")) return SyntaxNode::ReadWrite;
    if (kind.starts_with("PWO")) return SyntaxNode::WriteOnly;
    if (kind.starts_with("PRO")) return SyntaxNode::ReadOnly;
    return SyntaxNode::Method;
}

void ParseDescription(std::string_view text, SyntaxTree &tree, const std::function<void(int)> &progress)
{
    // The open levels, outermost first: each level's depth, the list it adds to and the
    // last node it added (whose children a deeper line opens). Kept on the heap, so a
    // deeply indented text cannot exhaust the stack.
    struct Level {
        std::size_t depth;
        SyntaxTree *nodes;
        SyntaxNode *last;
    };
    std::vector<Level> levels{{0, &tree, nullptr}};
    // The tree's own walks (copies, searches, freeing it, the tree view) nest once per
    // level: lines deeper than kMaxLevels join the deepest level, captioned with their own.
    std::size_t nodesLeft = kMaxNodes;
    for (const auto &root : tree) nodesLeft -= std::min(nodesLeft, nodeCount(*root));
    while (true) {
        const std::size_t end = text.find(kLineEnd);
        if (end == std::string_view::npos) return;
        if (progress) progress(int(end + 1));
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(text.size(), end + kTerminatorSize));

        std::size_t depth = 0;
        while (depth < line.size() && line[depth] == '\t') ++depth;
        while (depth < levels.back().depth) levels.pop_back();
        const bool listed = depth > levels.back().depth && levels.size() > kMaxLevels;
        if (depth > levels.back().depth && !listed) {
            Level &outer = levels.back();
            // Without a node at this level yet the deeper lines become roots.
            SyntaxTree *nodes = outer.last ? &outer.last->children : &tree;
            levels.push_back({depth, nodes, nullptr});
        }
        if (auto node = nodeOfLine(line.substr(depth), tree, nodesLeft)) {
            if (listed) node->caption = "[" + std::to_string(depth + 1) + "] " + node->caption;
            levels.back().last = node.get();
            levels.back().nodes->push_back(std::move(node));
        }
    }
}

std::string DictionaryToDescription(std::string_view dictionary)
{
    const std::size_t end = dictionary.find("\r\n");
    if (end == std::string_view::npos || end == 0) return {};
    const std::string_view separator = dictionary.substr(0, end);
    const std::string_view body = dictionary.substr(end + 2);
    std::string result;
    result.reserve(body.size());
    for (std::size_t pos = 0; pos < body.size();) {
        if (body.substr(pos).starts_with(separator)) {
            result += '\t';
            pos += separator.size();
        } else {
            result += body[pos++];
        }
    }
    return result;
}

std::vector<std::string> ParameterNames(std::string_view params)
{
    std::vector<std::string> names;
    while (!params.empty()) {
        const std::size_t comma = params.find(',');
        std::string_view pair = params.substr(0, comma);
        while (pair.starts_with(' ')) pair.remove_prefix(1);
        if (const std::size_t space = pair.find(' '); space != std::string_view::npos)
            names.emplace_back(pair.substr(space + 1));
        if (comma == std::string_view::npos) break;
        params.remove_prefix(comma + 1);
    }
    return names;
}

} // namespace objectmodel
