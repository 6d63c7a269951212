// The object-model description: the members scripts can use, as a tree read from a text of
// lines "depth TABs, kind-and-type TAB name TAB description TAB CR LF". An interface row whose
// type was described earlier gets a copy of that description's members, so one full
// description of a type serves every later row of it. The text is Windows-1251 bytes.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The data of one tree node.
struct TSintaxElement {
    std::string Name;        // without the parameter list
    std::string Params;      // the text between the brackets of the name, "" without brackets
    std::string Description;
    std::string Type;        // the type part of the kind field
};

struct SyntaxNode {
    enum Image { Method = 0, ReadWrite = 1, WriteOnly = 2, ReadOnly = 3, Interface = 4 };
    std::string caption;
    int image = Method;
    TSintaxElement data;
    std::vector<std::unique_ptr<SyntaxNode>> children;
};

using SyntaxTree = std::vector<std::unique_ptr<SyntaxNode>>;

namespace objectmodel {

// The image of a kind-and-type field: "I" interface, "PRW", "PWO", "PRO" properties; "M"
// and every unknown kind a method.
int ImageOfKind(std::string_view kindField);

// The levels the tree holds as such.
constexpr std::size_t kMaxLevels = 32;

// Parses `text` into `tree` (appending roots); `progress` gets each line's length with its
// closing TAB. Malformed lines are skipped; text after the last line end is ignored. The
// tree stays bounded: once a reference's copy would make it too large, references get no
// members and, at the limit, lines no nodes; lines deeper than kMaxLevels follow the
// deepest node at that level as its children, their captions starting with their level
// ("[40] Name").
void ParseDescription(std::string_view text, SyntaxTree &tree,
                      const std::function<void(int)> &progress = {});

// A dictionary is the same format with its first line as the separator standing for TAB:
// the body after the first CR LF with every separator replaced by TAB. No CR LF, or an empty
// separator, gives a text that parses to nothing.
std::string DictionaryToDescription(std::string_view dictionary);

// The parameter names of a Params text ("int X, int Y" gives X and Y).
std::vector<std::string> ParameterNames(std::string_view params);

} // namespace objectmodel
