// Self-registration of the environment as the local server of its class: the registry
// entries under HKEY_CLASSES_ROOT\CLSID\{class id}, the D-Bus service file that starts the
// program when the run-time asks for the class, the one that starts the run-time beside it
// when the environment creates the run-time's class, the type library's entry and the
// entries of the program's control classes (ControlClasses.h). Removal undoes each.
// Messages go to the caller's sink (a message box, or standard error without a display).
#pragma once

#include "ide/ProgramSwitches.h"

#include <QString>

#include <functional>
#include <string>

namespace registry { class Registry; }

namespace registration {

using MessageSink = std::function<void(const QString &text)>;

struct Target {
    registry::Registry &registry;
    QString programPath;   // made absolute
    QString serviceFolder; // where the D-Bus service file goes
    MessageSink message;
};

// "CLSID\{29886C69-E35E-4BF6-BB9F-A7C2E07D1B6A}"
std::string ClassKey();
// "TypeLib\{13221DD5-9BFB-4058-A8F8-24AB38910402}\1.0"
std::string TypeLibraryKey();
// The quoted absolute program path followed by " /Automation".
std::string LocalServerCommand(const QString &programPath);

// The run-time program beside the program: "kivruntime" in its folder.
QString RuntimeProgramPath(const QString &programPath);

// Each returns false when it failed (after its message, where it has one).
bool RegisterServer(const Target &target);
// The service file that starts the run-time beside the program, when there is one.
bool RegisterRuntime(const Target &target);
bool UnregisterServer(const Target &target);
bool RegisterTypeLibrary(const Target &target);
void UnregisterTypeLibrary(const Target &target);

// The steps in order, each for its own switches; the program's exit code: 0, or 1 when
// a step failed.
int Run(const ProgramSwitches &switches, const Target &target);

} // namespace registration
