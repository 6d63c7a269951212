#include "ide/ProgramSwitches.h"

ProgramSwitches::ProgramSwitches(int argc, char **argv)
{
    for (int i = 0; i < argc; ++i) args_.emplace_back(argv[i] ? argv[i] : "");
}

bool ProgramSwitches::FindCmdLineSwitch(std::string_view text) const
{
    for (size_t i = 1; i < args_.size() && !args_[i].empty(); ++i)
        if (args_[i] == text) return true;
    return false;
}

bool ProgramSwitches::registerServer() const
{
    return FindCmdLineSwitch("/regserver") || FindCmdLineSwitch("-regserver");
}

bool ProgramSwitches::unregisterServer() const
{
    return FindCmdLineSwitch("/unregserver") || FindCmdLineSwitch("-unregserver");
}
