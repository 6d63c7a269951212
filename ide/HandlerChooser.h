// The dialog "Выбор обработчика события" of the event grid: it offers the document's
// functions that can handle a click (those with exactly two parameters) and can create a
// new one, named as the objects window names functions, with the parameters "Form,Source".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class TKivDialogs;
class TMapFunctions;

namespace handlerchooser {

// The data block: the new function's name, the chosen entry, the state of the check box.
constexpr std::int32_t kNameOffset = 0;
constexpr std::int32_t kChoiceOffset = 256;
constexpr std::int32_t kCreateOffset = 260;
constexpr std::int32_t kBlockSize = 264;

// The names of the functions whose parameter list holds exactly one ",".
std::vector<std::string> EligibleHandlers(const TMapFunctions &functions);
// The dialog's description with the names, and nothing else, as the combo box's items;
// without names the combo box is empty, and a new function can still be made.
std::string Description(const std::vector<std::string> &names);

// Shows the chooser with `current` (the event's handler, none when no event row is
// selected) chosen; the handler text when the dialog is confirmed, none otherwise. A new
// function whose name the function list refuses is reported and gives "".
std::optional<std::string> Choose(const TKivDialogs &dialogs, TMapFunctions &functions,
                                  const std::optional<std::string> &current);

} // namespace handlerchooser
