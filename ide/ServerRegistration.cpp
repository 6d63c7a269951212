#include "ide/ServerRegistration.h"

#include "ide/ControlClasses.h"
#include "ide/RuntimeLink.h"
#include "platform/com/DBusLocalServers.h"
#include "platform/registry/Registry.h"
#include "platform/text/Cp1251.h"

#include <QDir>
#include <QFileInfo>

namespace registration {

namespace {

using registry::Hive;

const GUID kLibraryId = {0x13221DD5, 0x9BFB, 0x4058, {0xA8, 0xF8, 0x24, 0xAB, 0x38, 0x91, 0x04, 0x02}};

} // namespace

std::string ClassKey()
{
    return "CLSID\\" + GuidToString(CLSID_KivQuillpad);
}

std::string TypeLibraryKey()
{
    return "TypeLib\\" + GuidToString(kLibraryId) + "\\1.0";
}

std::string LocalServerCommand(const QString &programPath)
{
    return "\"" + cp1251::fromQString(QFileInfo(programPath).absoluteFilePath()) + "\" /Automation";
}

bool RegisterServer(const Target &target)
{
    registry::Registry &reg = target.registry;
    const std::string key = ClassKey();
    if (!reg.createKey(Hive::ClassesRoot, key)) {
        target.message(QStringLiteral("Ошибка регистрации сервера в реестре!"));
        return false;
    }
    const bool written =
        reg.writeValue(Hive::ClassesRoot, key, "", "Kiv Quillpad IDE") &&
        reg.writeValue(Hive::ClassesRoot, key + "\\LocalServer32", "", LocalServerCommand(target.programPath)) &&
        reg.writeValue(Hive::ClassesRoot, key + "\\ProgID", "", "KivQuillpad.KivQuillpad") &&
        reg.writeValue(Hive::ClassesRoot, key + "\\Version", "", "1.1");
    // The bus starts the program from this file when the run-time asks for the class.
    return written &&
           com::WriteServiceFile(target.serviceFolder, CLSID_KivQuillpad, target.programPath,
                                 QStringLiteral("/Automation")) &&
           RegisterRuntime(target);
}

QString RuntimeProgramPath(const QString &programPath)
{
    return QFileInfo(programPath).absoluteDir().filePath(QStringLiteral("kivruntime"));
}

bool RegisterRuntime(const Target &target)
{
    // The run-time is installed beside the program; a program without one registers alone.
    const QString runtime = RuntimeProgramPath(target.programPath);
    if (!QFileInfo(runtime).isExecutable()) return true;
    return com::WriteServiceFile(target.serviceFolder, CLSID_KivRuntime, runtime, QString());
}

bool UnregisterServer(const Target &target)
{
    com::RemoveServiceFile(target.serviceFolder, CLSID_KivQuillpad);
    com::RemoveServiceFile(target.serviceFolder, CLSID_KivRuntime);
    if (!target.registry.deleteKey(Hive::ClassesRoot, ClassKey())) {
        target.message(QStringLiteral("Ошибка удаления сервера из реестра!"));
        return false;
    }
    return true;
}

bool RegisterTypeLibrary(const Target &target)
{
    registry::Registry &reg = target.registry;
    const std::string key = TypeLibraryKey();
    return reg.writeValue(Hive::ClassesRoot, key, "", "Quillpad Library") &&
           reg.writeValue(Hive::ClassesRoot, key + "\\0\\linux", "",
                          cp1251::fromQString(QFileInfo(target.programPath).absoluteFilePath()));
}

void UnregisterTypeLibrary(const Target &target)
{
    registry::Registry &reg = target.registry;
    reg.deleteKey(Hive::ClassesRoot, TypeLibraryKey());
    const std::string library = "TypeLib\\" + GuidToString(kLibraryId);
    if (reg.subKeyNames(Hive::ClassesRoot, library).empty()) reg.deleteKey(Hive::ClassesRoot, library);
}

int Run(const ProgramSwitches &switches, const Target &target)
{
    bool ok = true;
    if (switches.registerServer()) ok = RegisterServer(target) && ok;
    if (switches.unregisterServer()) ok = UnregisterServer(target) && ok;
    if (switches.registerServer()) ok = RegisterTypeLibrary(target) && ok;
    if (switches.unregisterServer()) UnregisterTypeLibrary(target);
    if (switches.registerServer())
        ok = controls::WriteControlEntries(target.registry, QFileInfo(target.programPath).absolutePath()) && ok;
    if (switches.unregisterServer()) controls::RemoveControlEntries(target.registry);
    return ok ? 0 : 1;
}

} // namespace registration
