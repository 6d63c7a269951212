// The object-model description text, as the inspector reads the program's description and
// dictionaries: every text parses in bounded time and memory (the reference rule copies
// members, so a few lines could otherwise ask for an exponential tree), and a dictionary
// whose separator is TAB reads as the text after its first line.
#include "FuzzCheck.h"

#include "ide/ObjectModelDescription.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace {

std::size_t countNodes(const SyntaxTree &tree)
{
    std::size_t count = 0;
    std::vector<const SyntaxNode *> open;
    for (const auto &root : tree) open.push_back(root.get());
    while (!open.empty()) {
        const SyntaxNode *node = open.back();
        open.pop_back();
        ++count;
        for (const auto &child : node->children) open.push_back(child.get());
        (void)objectmodel::ParameterNames(node->data.Params);
    }
    return count;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    SyntaxTree tree;
    std::size_t consumed = 0;
    objectmodel::ParseDescription(text, tree, [&consumed](int length) { consumed += std::size_t(length); });
    fuzz::check(consumed <= text.size(), "progress never counts more than the text");
    fuzz::check(countNodes(tree) <= 200000, "the tree stays within its bound");

    SyntaxTree fromDictionary;
    objectmodel::ParseDescription(objectmodel::DictionaryToDescription(text), fromDictionary);
    (void)countNodes(fromDictionary);

    if (const std::size_t end = text.find("\r\n"); end != std::string_view::npos) {
        const std::string_view body = text.substr(end + 2);
        const std::string tabbed = objectmodel::DictionaryToDescription("\t\r\n" + std::string(body));
        fuzz::check(tabbed == body, "a dictionary with the TAB separator is its body");
    }
    return 0;
}
