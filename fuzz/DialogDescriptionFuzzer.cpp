// The dialog-description language, which documents and scripts build from their own texts,
// and the caller's data block it points into: every element's field is read from a block
// made of the same input, as the dialog does before it shows. The input is also pasted into
// a description as a runtime text is, made fit by the dialog service: it must stay the one
// text of its element and add no element.
#include "FuzzCheck.h"

#include "dialogs/TKivDialogs.h"
#include "platform/kivdialogs/DataBlock.h"
#include "platform/kivdialogs/DialogDescription.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

namespace {

int depthOf(const std::vector<kivdialogs::DialogElement> &elements)
{
    int deepest = 0;
    for (const auto &e : elements)
        if (!e.children.empty()) deepest = std::max(deepest, 1 + depthOf(e.children));
    return deepest;
}

void readFields(const std::vector<kivdialogs::DialogElement> &elements,
                const kivdialogs::DataBlock &block)
{
    for (const auto &e : elements) {
        (void)block.text(e.offset);
        (void)block.integer(e.offset);
        (void)block.image(e.offset);
        readFields(e.children, block);
    }
}

void pasteText(std::string_view text)
{
    const std::string fit = TKivDialogs::DescriptionText(text);
    const auto elements = kivdialogs::parseDialogDescription(
        "{LABEL(10,10,0,0,0," + fit + ") COMBOBOX(0,1,2,3,0,0,0," + fit + "," + fit + ")}");
    fuzz::check(elements.size() == 2 && elements[0].text == fit &&
                    elements[1].items == std::vector<std::string>{fit, fit},
                "a pasted text stays the text of its element and adds none");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    const auto elements = kivdialogs::parseDialogDescription(text);
    fuzz::check(depthOf(elements) <= kivdialogs::kMaxGroupDepth, "group boxes nest no deeper than the limit");

    std::vector<unsigned char> bytes(data, data + size);
    const kivdialogs::DataBlock block(bytes.data(), std::int32_t(bytes.size()));
    readFields(elements, block);
    pasteText(text);
    return 0;
}
