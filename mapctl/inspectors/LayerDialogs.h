// The dialogs of the inspectors: the identifier-and-name dialog of a map layer or comm
// layer, and the warnings and questions before a layer or a parameter goes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class TKivDialogs;

// A layer's identifier (value 0) and name (value 1), Windows-1251.
struct LayerTexts {
    std::string key;
    std::string name;
};

// Shows the identifier-and-name dialog over `texts` and returns how it closed. After a
// confirm a field takes the typed text only when the user changed what the dialog showed,
// so a text longer than the dialog's 255 characters stays whole unless it was edited.
std::int32_t editLayerTexts(const TKivDialogs &dialogs, std::string_view caption,
                            LayerTexts &texts);

// The inspectors' message box: red text on the button face. `textUtf8`, `caption`,
// the buttons and the icon are the program's own texts.
std::int32_t inspectorMessage(const TKivDialogs &dialogs, std::string_view captionUtf8,
                          std::string_view textUtf8, std::string_view button1Utf8,
                          std::string_view button2Utf8, std::string_view icon);
