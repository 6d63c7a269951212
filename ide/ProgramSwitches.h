// The program's command-line switches: "/regserver" and "/unregserver" (also with "-").
#pragma once

#include <string>
#include <string_view>
#include <vector>

class ProgramSwitches {
public:
    ProgramSwitches(int argc, char **argv);
    explicit ProgramSwitches(std::vector<std::string> args) : args_(std::move(args)) {}

    // True when an argument from the first (after the program path) up to the first empty
    // one equals `text` exactly, letter case included.
    bool FindCmdLineSwitch(std::string_view text) const;

    bool registerServer() const;
    bool unregisterServer() const;
    // Either of the registration switches: the program then ends without a window.
    bool registrationOnly() const { return registerServer() || unregisterServer(); }

private:
    std::vector<std::string> args_; // args_[0] is the program path
};
