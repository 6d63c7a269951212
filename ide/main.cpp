// The program quillpad. With "/regserver" or "/unregserver" it registers or removes itself
// as the local server of its class and ends without a window; otherwise it creates the
// environment's windows in their fixed order and runs until the main window closes.
#include "ide/ControlClasses.h"
#include "ide/Environment.h"
#include "ide/ProgramSwitches.h"
#include "ide/RuntimeLink.h"
#include "ide/ServerRegistration.h"
#include "ide/ComponentPalette.h"
#include "ide/MapEditorControl.h"
#include "ide/UInspector.h"
#include "ide/UMapForm.h"
#include "ide/UObjects.h"
#include "ide/UQPSettings.h"
#include "ide/UQuillpad.h"
#include "ide/UStartWin.h"
#include "ide/UTemplForm.h"
#include "ide/designer/TFormDesigner.h"
#include "docmodel/formwindows/FormWindows.h"
#include "platform/com/DBusLocalServers.h"
#include "platform/registry/Registry.h"
#include "platform/vcl/FormPosition.h"
#include "platform/vcl/QtTranslations.h"
#include "platform/files/PendingTemporaries.h"

#include <QApplication>
#include <QDBusConnection>
#include <QMessageBox>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>

namespace {

bool haveDisplay()
{
    return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
}

int registerOnly(int argc, char **argv, const ProgramSwitches &switches)
{
    // Without a display the messages go to standard error instead of a box nobody can close.
    std::unique_ptr<QCoreApplication> app;
    if (haveDisplay()) app = std::make_unique<QApplication>(argc, argv);
    else app = std::make_unique<QCoreApplication>(argc, argv);
    const bool boxes = haveDisplay();
    registry::Registry reg;
    const registration::Target target{
        reg, QCoreApplication::applicationFilePath(), com::UserServiceFolder(),
        [boxes](const QString &text) {
            if (boxes) QMessageBox::information(nullptr, QStringLiteral("Kiv Quillpad"), text);
            else std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
        }};
    const int result = registration::Run(switches, target);
    com::RescanBusServices();
    return result;
}

int runEnvironment(QApplication &app)
{
    // Script forms that design-time scripts show get real windows.
    InstallFormWindows();
    // Designed forms can hold the program's own controls; the settings window lists them.
    controls::RegisterControlClasses();
    {
        registry::Registry reg;
        controls::WriteControlEntries(reg, QCoreApplication::applicationDirPath());
    }
    // Other processes reach the environment's class over the session bus. Without one the
    // registration fails, and the main window says so.
    com::DBusLocalServers bus(QDBusConnection::sessionBus());
    AddRuntimeInterfaces(bus);
    com::SetLocalServerTransport(&bus);
    int result = 0;
    vcl::DialogCentring centring;
    app.installEventFilter(&centring);
    {
        Environment &env = Environment::instance();
        TQuillpad main;
        vcl::SetMainForm(&main);
        env.main = &main;
        TStartForm splash(main.MajorVersion, main.MinorVersion);
        env.splash = &splash;
        TInspector inspector;
        env.setInspector(&inspector);
        TObjectsForm objects(main.dialogs());
        env.setObjects(&objects);
        TMapWin editor(main.dialogs());
        env.editor = &editor;
        env.setDesigner(editor.Designer);
        inspector.FollowDesigner(*editor.Designer);
        main.attachEditor(editor);
        registry::Registry classes;
        PaletteActiveXList activeX(*main.Palette, classes);
        TSettings settingsWindow(editor.CodeEditor, activeX, classes, &main);
        settingsWindow.MapControl = editor.MapControl;
        main.SettingsWindow = &settingsWindow;
        TTemplForm templates(QString(), &main);
        env.setTemplates(&templates);
        main.show();
        result = app.exec();
        main.SettingsWindow = nullptr;
        env.setTemplates(nullptr);
        env.splash = nullptr;
    }
    com::SetLocalServerTransport(nullptr);
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    // A save cut short by SIGTERM or SIGINT leaves nothing beside its target.
    files::removeTemporariesOnTermination();
    const ProgramSwitches switches(argc, argv); // the raw arguments, before Qt takes its own
    if (switches.registrationOnly()) return registerOnly(argc, argv, switches);

    QApplication app(argc, argv);
    InstallQtRussian(&app);
    try {
        return runEnvironment(app);
    } catch (const std::exception &error) {
        QMessageBox::critical(nullptr, QStringLiteral("Kiv Quillpad"), QString::fromLocal8Bit(error.what()));
    }
    return 0;
}
