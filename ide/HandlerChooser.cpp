#include "ide/HandlerChooser.h"

#include "dialogs/TKivDialogs.h"
#include "docmodel/TMapFunctions.h"
#include "platform/kivdialogs/DataBlock.h"
#include "platform/text/Cp1251.h"

#include <algorithm>
#include <array>

namespace handlerchooser {

std::vector<std::string> EligibleHandlers(const TMapFunctions &functions)
{
    std::vector<std::string> names;
    for (int i = 0; i < functions.get_Count(); ++i) {
        const TMapFunction *function = functions.get_Items(i);
        if (std::count(function->Params.begin(), function->Params.end(), ',') == 1)
            names.push_back(function->Name);
    }
    return names;
}

std::string Description(const std::vector<std::string> &names)
{
    return cp1251::fromUtf8("{OKBUTTON(1,115,120,70,20,0,Ok) LABEL(10,10,0,0,0,Функция: ) "
                            "COMBOBOX(256,100,10,170,0,0,0")
           + TKivDialogs::ComboBoxItems(names)
           + cp1251::fromUtf8(")GROUPBOX(10,40,280,70,0,0,Новая функция){CHECKBOX(260,10,20,0,0,0,"
                              "Создать новую функцию) LABEL(10,40,0,0,0,Имя: ) EDIT(0,50,40,170,0,0,0) }}");
}

std::optional<std::string> Choose(const TKivDialogs &dialogs, TMapFunctions &functions,
                                  const std::optional<std::string> &current)
{
    std::vector<std::string> choices = EligibleHandlers(functions);
    const std::string description = Description(choices);

    std::array<std::uint8_t, kBlockSize> bytes{};
    kivdialogs::DataBlock block(bytes.data(), kBlockSize);
    if (current) {
        const auto at = std::find(choices.begin(), choices.end(), *current);
        block.setInteger(kChoiceOffset, at == choices.end() ? -1 : std::int32_t(at - choices.begin()));
    }
    if (dialogs.FreeDialog(cp1251::fromUtf8("Выбор обработчика события"), description, bytes, 300, 170) != 1)
        return std::nullopt;

    const std::string name = block.text(kNameOffset).value_or("");
    if (block.integer(kCreateOffset).value_or(0) == 0 || name.empty()) {
        // Nothing chosen (an event without a handler shows none) is no handler.
        const std::int32_t index = block.integer(kChoiceOffset).value_or(-1);
        return index >= 0 && std::size_t(index) < choices.size() ? choices[std::size_t(index)] : std::string();
    }
    const int added = functions.IsValidName(name) ? functions.Add(name) : -1;
    if (added < 0) {
        dialogs.MsgBox(cp1251::fromUtf8("Неверные параметры"),
                       cp1251::fromUtf8("Пункт с таким именем уже существует или имя недопустимое!"),
                       "ICONWARNING");
        return std::string();
    }
    functions.get_Items(added)->set(&TMapFunction::Params, "Form,Source");
    return name;
}

} // namespace handlerchooser
