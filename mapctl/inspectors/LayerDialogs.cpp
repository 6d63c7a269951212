#include "mapctl/inspectors/LayerDialogs.h"

#include "dialogs/TKivDialogs.h"
#include "platform/kivdialogs/DataBlock.h"
#include "platform/text/Cp1251.h"

#include <array>

namespace {

constexpr std::int32_t kKeyOffset = 0;
constexpr std::int32_t kNameOffset = kivdialogs::DataBlock::kTextFieldSize;
constexpr char kLayerDescription[] =
    "{OKBUTTON(1,115,60,70,20,0,Ok) LABEL(10,10,0,0,0,Идентификатор: ) "
    "EDIT(0,100,10,170,0,0,0)LABEL(10,30,0,0,0,Имя: ) EDIT(256,100,30,170,0,0,0) }";
constexpr std::int32_t kRed = 255;

// The field's text after the dialog: the typed one when it differs from what was shown.
void takeChanged(const kivdialogs::DataBlock &block, std::int32_t offset, std::string &text)
{
    const std::string shown =
        text.substr(0, text.find('\0')).substr(0, kivdialogs::DataBlock::kTextFieldSize - 1);
    const std::string typed = block.text(offset).value_or(shown);
    if (typed != shown) text = typed;
}

} // namespace

std::int32_t editLayerTexts(const TKivDialogs &dialogs, std::string_view caption,
                            LayerTexts &texts)
{
    std::array<std::uint8_t, 2 * kivdialogs::DataBlock::kTextFieldSize> data{};
    kivdialogs::DataBlock block(data.data(), std::int32_t(data.size()));
    block.setText(kKeyOffset, texts.key);
    block.setText(kNameOffset, texts.name);
    const std::int32_t result = dialogs.FreeDialog(cp1251::fromUtf8(caption),
                                                   cp1251::fromUtf8(kLayerDescription), data,
                                                   300, 120);
    if (result == 1) {
        takeChanged(block, kKeyOffset, texts.key);
        takeChanged(block, kNameOffset, texts.name);
    }
    return result;
}

std::int32_t inspectorMessage(const TKivDialogs &dialogs, std::string_view captionUtf8,
                          std::string_view textUtf8, std::string_view button1Utf8,
                          std::string_view button2Utf8, std::string_view icon)
{
    return dialogs.MsgBox(cp1251::fromUtf8(captionUtf8), cp1251::fromUtf8(textUtf8),
                          cp1251::fromUtf8(button1Utf8), cp1251::fromUtf8(button2Utf8), kRed,
                          TKivDialogs::clBtnFace, icon);
}
