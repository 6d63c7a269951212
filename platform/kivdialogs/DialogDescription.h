// The dialog-description language: "{" elements "}", each element a keyword, "(", its
// arguments, ")"; only GROUPBOX may be followed by a block of its children. Arguments have a
// fixed order per keyword: numbers are decimal and may be negative, texts are bare and taken
// exactly, and the last text runs to the element's ")". Parsing never fails: a malformed or
// unknown element is skipped (with any block that follows it) and parsing goes on after it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kivdialogs {

enum class ElementKind {
    OkButton, CancelButton, Label, LabelEx, GroupBox, Edit, ComboBox, CheckBox, NumBox, Image,
};

struct DialogElement
{
    ElementKind kind = ElementKind::Label;
    std::int32_t code = 0;   // buttons: the result code
    std::int32_t offset = 0; // data elements: the field's offset in the data block
    std::int32_t x = 0, y = 0, w = 0, h = 0;
    std::int32_t color = 0;     // text colour; GROUPBOX: background colour
    std::int32_t textColor = 0; // GROUPBOX: caption colour
    std::int32_t pointSize = 0; // LABELEX
    std::int32_t minimum = 0, maximum = 0; // NUMBOX
    std::string fontName, style; // LABELEX
    std::string text;            // caption or label text
    std::vector<std::string> items;      // COMBOBOX
    std::vector<DialogElement> children; // GROUPBOX

    bool operator==(const DialogElement &) const = default;
};

// Group boxes nested deeper than this are skipped.
constexpr int kMaxGroupDepth = 32;

std::vector<DialogElement> parseDialogDescription(std::string_view description);

} // namespace kivdialogs
