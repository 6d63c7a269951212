// Self-registration against the test registry and a temporary service folder.
#include "ide/RuntimeLink.h"
#include "ide/ServerRegistration.h"
#include "platform/com/DBusLocalServers.h"
#include "platform/registry/Registry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using registry::Hive;

// Each test runs registration::Run against a registry file and a D-Bus service folder inside its
// own temporary directory, then reads both back. run() bundles the registry, the program path, the
// service folder and a message callback into the Target, so a test steers the outcome by changing
// those or the files around them. gtest builds a new fixture for each test, so entries and
// messages carry over only between runs inside one test.
class RegistrationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The variable has to be set before the Registry is constructed: its constructor is given
        // no path, and this is how it comes to use registry.ini in the temporary folder.
        qputenv("KIVQUILLPAD_REGISTRY", QDir(dir.path()).filePath("registry.ini").toLocal8Bit());
        reg = std::make_unique<registry::Registry>();
    }
    void TearDown() override { qunsetenv("KIVQUILLPAD_REGISTRY"); }

    int run(std::vector<std::string> args)
    {
        // The program name takes the place of argv[0], so tests pass switches alone. args is a
        // copy, and the caller's list stays as it was.
        args.insert(args.begin(), "quillpad");
        // program is read on every call, so a test may change it between two runs. Messages pile
        // up across runs until a test clears them.
        const registration::Target target{*reg, program, services(), [this](const QString &m) { messages << m; }};
        return registration::Run(ProgramSwitches(args), target);
    }
    std::string value(const std::string &key) const
    {
        return reg->readValue(Hive::ClassesRoot, key, "").value_or("<none>");
    }
    QString services() const { return QDir(dir.path()).filePath("dbus-1/services"); }
    QString serviceFile() const
    {
        return QDir(services()).filePath(com::BusNameForClass(CLSID_KivQuillpad) + ".service");
    }

    // Declared before reg and so destroyed after it: the folder outlives the registry object that
    // works in it.
    QTemporaryDir dir;
    std::unique_ptr<registry::Registry> reg;
    // The space in the path makes the quotes matter in the expected LocalServer32 and Exec lines;
    // unquoted, the command would split after "/opt/kiv".
    QString program = QStringLiteral("/opt/kiv quillpad/quillpad");
    QStringList messages;
};

TEST_F(RegistrationTest, RegserverWritesTheFourKeysAndTheServiceFile)
{
    EXPECT_EQ(reg->filePath(), QDir(dir.path()).filePath("registry.ini"));
    EXPECT_EQ(run({"/regserver"}), 0);
    const std::string key = "CLSID\\{29886C69-E35E-4BF6-BB9F-A7C2E07D1B6A}";
    EXPECT_EQ(value(key), "Kiv Quillpad IDE");
    EXPECT_EQ(value(key + "\\LocalServer32"), "\"/opt/kiv quillpad/quillpad\" /Automation");
    EXPECT_EQ(value(key + "\\ProgID"), "KivQuillpad.KivQuillpad");
    EXPECT_EQ(value(key + "\\Version"), "1.1");
    // Comparing the whole list also catches an extra subkey, which the single value checks above
    // would miss.
    EXPECT_EQ(reg->subKeyNames(Hive::ClassesRoot, key),
              (std::vector<std::string>{"LocalServer32", "ProgID", "Version"}));
    EXPECT_EQ(value("TypeLib\\{13221DD5-9BFB-4058-A8F8-24AB38910402}\\1.0"), "Quillpad Library");

    QFile file(serviceFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.contains("Name=" + com::BusNameForClass(CLSID_KivQuillpad) + "\n")) << text.toStdString();
    // The closing line break pins the end of the command: nothing may follow /Automation.
    EXPECT_TRUE(text.contains("Exec=\"/opt/kiv quillpad/quillpad\" /Automation\n")) << text.toStdString();
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(RegistrationTest, BothSwitchesRegisterThenRemove)
{
    // Removal from an empty registry returns 1 with a message, as the next test shows. A result of
    // 0 without messages therefore means that registration ran first, whichever prefix the switch
    // has.
    EXPECT_EQ(run({"/regserver", "-unregserver"}), 0);
    EXPECT_FALSE(reg->keyExists(Hive::ClassesRoot, registration::ClassKey()));
    EXPECT_FALSE(reg->keyExists(Hive::ClassesRoot, "TypeLib\\{13221DD5-9BFB-4058-A8F8-24AB38910402}"));
    EXPECT_FALSE(QFile::exists(serviceFile()));
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(RegistrationTest, RemovingWhatIsNotThereSaysSoAndFails)
{
    EXPECT_EQ(run({"/unregserver"}), 1);
    EXPECT_EQ(messages, QStringList{"Ошибка удаления сервера из реестра!"});
    // Switches in other letter case are no switches.
    messages.clear();
    // The result is 0 because nothing was asked for, so only the key check below tells this from a
    // real registration.
    EXPECT_EQ(run({"/RegServer"}), 0);
    EXPECT_FALSE(reg->keyExists(Hive::ClassesRoot, registration::ClassKey()));
}

TEST_F(RegistrationTest, AnUnwritableRegistryFailsWithTheMessage)
{
    // The registry file's place is taken by a folder: nothing can be written.
    QDir(dir.path()).mkpath("registry.ini");
    EXPECT_EQ(run({"/regserver"}), 1);
    EXPECT_EQ(messages, QStringList{"Ошибка регистрации сервера в реестре!"});
    // A failed registry write must not leave a service file behind, or the bus could still start a
    // server that the registry does not know.
    EXPECT_FALSE(QFile::exists(serviceFile()));
}

TEST_F(RegistrationTest, TheRuntimeBesideTheProgramIsRegisteredAndRemovedWithIt)
{
    const QString runtimeService = QDir(services()).filePath(com::BusNameForClass(CLSID_KivRuntime) + ".service");
    // A program without a run-time beside it registers alone.
    EXPECT_EQ(run({"/regserver"}), 0);
    EXPECT_FALSE(QFile::exists(runtimeService));

    QDir(dir.path()).mkdir("bin");
    program = QDir(dir.path()).filePath("bin/quillpad");
    // The path is derived from the program's own: bin/quillpad gives bin/kivruntime. An empty file
    // is enough, since the test only registers it and never starts it.
    QFile runtime(registration::RuntimeProgramPath(program));
    ASSERT_TRUE(runtime.open(QIODevice::WriteOnly));
    runtime.close();
    runtime.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    EXPECT_EQ(run({"/regserver"}), 0);
    QFile file(runtimeService);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.contains("Name=" + com::BusNameForClass(CLSID_KivRuntime) + "\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("Exec=\"" + QDir(dir.path()).filePath("bin/kivruntime") + "\"")) << text.toStdString();
    file.close();
    EXPECT_EQ(run({"/unregserver"}), 0);
    EXPECT_FALSE(QFile::exists(runtimeService));
}

TEST_F(RegistrationTest, TheControlClassesAreRegisteredBesideTheProgramAndRemovedWithIt)
{
    const std::string mapKey = "CLSID\\{9228C544-4C22-43F0-9693-EE5F4D70CDAD}";
    const std::string editorKey = "CLSID\\{7FB727E9-E9FC-4CA5-A473-3C0F79A6D9E8}";
    EXPECT_EQ(run({"/regserver"}), 0);
    EXPECT_EQ(value(mapKey + "\\ProgID"), "KivStrada.KivStrada");
    // The bitmap path is the program's folder plus KivControls.bmp, and the number after the comma
    // differs by class: 1 here, 2 for the code editor.
    EXPECT_EQ(value(mapKey + "\\ToolboxBitmap32"), "/opt/kiv quillpad/KivControls.bmp,1");
    EXPECT_EQ(value(editorKey + "\\ProgID"), "KivQuillpad.CodeEditor");
    EXPECT_EQ(value(editorKey + "\\ToolboxBitmap32"), "/opt/kiv quillpad/KivControls.bmp,2");
    EXPECT_TRUE(reg->keyExists(Hive::ClassesRoot, mapKey + "\\Control"));
    EXPECT_EQ(run({"/unregserver"}), 0);
    EXPECT_FALSE(reg->keyExists(Hive::ClassesRoot, mapKey));
    EXPECT_FALSE(reg->keyExists(Hive::ClassesRoot, editorKey));
}
