// The whole road on a private session bus: the environment opens a document, Run starts
// the run-time program kivruntime by bus activation (quillpad /regserver wrote its service
// file before the bus started), the run-time's error lands in the error box at the body
// line, and Stop ends the run-time process and removes the copy.
#include "tests/ide/IdeFixture.h"

#include "codeedit/KivQuillpad.h"
#include "ide/RuntimeLink.h"
#include "platform/com/ComPtr.h"
#include "platform/com/DBusLocalServers.h"

#include "dialogs/TKivDialogs.h"
#include "tests/platform_httpserve/HttpClient.h"
#include "tests/support/DialogSequence.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QFile>
#include <QLabel>
#include <QGuiApplication>
#include <QListWidget>
#include <QScreen>
#include <QTcpServer>
#include <QTest>
#include <QToolButton>

#include <csignal>

namespace {

bool processAlive(uint pid)
{
    return pid != 0 && QFile::exists(QStringLiteral("/proc/%1").arg(pid));
}

// Sets a variable in the environment of the programs the bus starts from now on ("" for
// the program's default).
void setActivationVariable(const QString &name, const QString &value)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("UpdateActivationEnvironment"));
    qDBusRegisterMetaType<QMap<QString, QString>>();
    const QMap<QString, QString> variables{{name, value}};
    call << QVariant::fromValue(variables);
    EXPECT_EQ(QDBusConnection::sessionBus().call(call).type(), QDBusMessage::ReplyMessage);
}

} // namespace

class RunOverBus : public IdeFixture {
protected:
    void SetUp() override
    {
        if (!QDBusConnection::sessionBus().isConnected()) GTEST_SKIP() << "no session bus";
        bus = std::make_unique<com::DBusLocalServers>(QDBusConnection::sessionBus());
        AddRuntimeInterfaces(*bus);
        com::SetLocalServerTransport(bus.get());
        IdeFixture::SetUp();
        ASSERT_TRUE(main->factoryRegistered());
        main->dialogs().setLibraryPath(QStringLiteral(QP_KIVDIALOGS_LIBRARY));
        // The design-time script of the type names our run-time.
        ASSERT_TRUE(WriteDocument(QDir(scripts()).filePath("app.vmd"), "QUILLPAD",
            {{"Main", "", "editor.Script(\"DEBUGER\") = \"" + GuidToString(CLSID_KivRuntime) + "\";"}}));
    }
    void TearDown() override
    {
        if (main && main->StopButton->isEnabled()) main->StopClick();
        IdeFixture::TearDown();
        com::SetLocalServerTransport(nullptr);
        bus.reset();
    }
    void open(const QString &name)
    {
        main->fileDialogs.openFileName = [name](const QString &) { return name; };
        main->OpenClick();
    }
    uint runtimePid() const
    {
        return QDBusConnection::sessionBus().interface()->servicePid(com::BusNameForClass(CLSID_KivRuntime)).value();
    }
    // Runs the document and waits for the first error line; returns it.
    std::string runUntilError()
    {
        main->RunClick();
        EXPECT_TRUE(main->StopButton->isEnabled());
        EXPECT_TRUE(QTest::qWaitFor([&] { return editor->ErrorBox->count() > 0; }, 60000));
        return editor->ErrorBox->count() ? editor->ErrorBox->item(0)->text().toStdString() : std::string();
    }
    // Stops the run and waits until the run-time process and the copy are gone.
    void stopAndCheck(uint pid)
    {
        const QString copy = main->TempName;
        EXPECT_TRUE(QFile::exists(copy));
        main->StopClick();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !processAlive(pid); }, 30000)) << pid;
        EXPECT_TRUE(QTest::qWaitFor([&] { return !QFile::exists(copy); }, 10000));
    }

    std::unique_ptr<com::DBusLocalServers> bus;
};

TEST_F(RunOverBus, ErrorsOfBothLanguagesReachTheErrorBoxAndStopEndsTheRuntime)
{
    const struct {
        const char *file;
        int language;
        std::vector<TestFunction> functions;
        const char *prefix;
    } cases[] = {
        {"js.vmd", 0, {{"Main", "", "var a = 1;\r\nCount(a);"}, {"Count", "n", "var m = n + 1;\r\nif (m > 0) {\r\n  nothing.at(m);\r\n}"}},
         "Count:3:   ERROR: "},
        {"vb.vmd", 1, {{"Main", "", "Dim a\r\na = 1\r\nCount a"}, {"Count", "n", "Dim m\r\nm = n + 1\r\nmissing.At m"}},
         "Count:3:   ERROR: "},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(WriteDocument(path(c.file), "app", c.functions, c.language));
        open(path(c.file));
        const std::string line = runUntilError();
        EXPECT_EQ(line.rfind(c.prefix, 0), 0u) << line;
        EXPECT_GT(line.size(), std::string(c.prefix).size()) << line;
        // The error box opened the function at the line.
        EXPECT_EQ(editor->CurrentFunction, "Count") << c.file << " " << line << " rows " << editor->ErrorBox->count();
        EXPECT_EQ(editor->CodeEditor->model().markedLine(), 2) << line; // line 3, counted from 0
        const uint pid = runtimePid();
        EXPECT_TRUE(processAlive(pid));
        stopAndCheck(pid);
    }
}

TEST_F(RunOverBus, StopEndsARunThatNeverReturns)
{
    const struct {
        const char *file;
        int language;
        const char *body;
    } cases[] = {
        {"loop.vmd", 0, "var i = 0;\r\nwhile (true) { i++; }"},
        {"loopvb.vmd", 1, "Dim i\r\nDo\r\ni = i + 1\r\nLoop"},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(WriteDocument(path(c.file), "app", {{"Main", "", c.body}}, c.language));
        open(path(c.file));
        main->RunClick();
        uint pid = 0;
        EXPECT_TRUE(QTest::qWaitFor([&] { return (pid = runtimePid()) != 0; }, 60000));
        // Let the loop begin before the stop.
        QTest::qWait(500);
        stopAndCheck(pid);
        EXPECT_EQ(editor->ErrorBox->count(), 0);
    }
}

// Another peer's Release and Start are refused with AccessDenied, answered at once while
// the run's script never returns (an answer from behind the script would never come).
TEST_F(RunOverBus, ARunTimeRefusesAPeerThatIsNotTheEnvironmentAtOnceWhileAScriptRuns)
{
    ASSERT_TRUE(WriteDocument(path("busy.vmd"), "app", {{"Main", "", "var i = 0;\r\nwhile (true) { i++; }"}}));
    open(path("busy.vmd"));
    main->RunClick();
    uint pid = 0;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (pid = runtimePid()) != 0; }, 60000));
    QTest::qWait(500); // the loop holds the run-time's main thread from now on
    QDBusConnection stranger = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "stranger");
    const QString service = com::BusNameForClass(CLSID_KivRuntime);
    QDBusMessage release = QDBusMessage::createMethodCall(service, runlink::ReleasePath(CLSID_KivRuntime),
                                                          runlink::ApplicationInterfaceName(), "Release");
    QDBusMessage start = QDBusMessage::createMethodCall(service, com::BusObjectPath(CLSID_KivRuntime),
                                                        runlink::ApplicationInterfaceName(), "Start");
    start << path("busy.vmd") << QString();
    for (const QDBusMessage &call : {release, start, release}) {
        const QDBusMessage reply = stranger.call(call, QDBus::Block, 20000);
        EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage) << call.member().toStdString();
        EXPECT_EQ(reply.errorName(), QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"))
            << call.member().toStdString() << ": " << reply.errorMessage().toStdString();
    }
    EXPECT_TRUE(processAlive(pid));
    EXPECT_EQ(editor->ErrorBox->count(), 0);
    QDBusConnection::disconnectFromBus("stranger");
    stopAndCheck(pid);
}

// The environment creates its run-time object before it writes the copy: however long the
// write takes, the run-time waits for its Start, and ends with the object's release.
TEST_F(RunOverBus, ARunTimeWaitsForACopyThatTakesLongerToWriteThanItsWait)
{
    constexpr int kWaitMs = 1000;
    setActivationVariable(QStringLiteral("KIVRUNTIME_START_WAIT_MS"), QString::number(kWaitMs));
    void *object = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_KivRuntime, nullptr, CLSCTX_LOCAL_SERVER, IID_IXUMApplication, &object), S_OK);
    auto application = ComPtr<IXUMApplication>::adopt(static_cast<IXUMApplication *>(object));
    const uint pid = runtimePid();
    EXPECT_TRUE(processAlive(pid));
    QTest::qWait(3 * kWaitMs); // the copy is being written
    ASSERT_TRUE(processAlive(pid));
    const QString copy = path("slow.vm~");
    ASSERT_TRUE(WriteDocument(copy, "app", {{"Main", "", "var i = 0;\r\nnothing.here();"}}));
    const std::u16string name = copy.toStdU16String();
    BSTR fileName = SysAllocString(name);
    application->Start(fileName, nullptr);
    SysFreeString(fileName);
    EXPECT_TRUE(QTest::qWaitFor([&] { return editor->ErrorBox->count() > 0; }, 60000));
    EXPECT_TRUE(processAlive(pid));
    application.reset();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !processAlive(pid); }, 30000)) << pid;
    setActivationVariable(QStringLiteral("KIVRUNTIME_START_WAIT_MS"), QString());
}

TEST_F(RunOverBus, ARunTimeThatEndsByItselfEndsTheRunWithAMessageAndTheCopyGoes)
{
    // The application closes its own window once it is up, as a user's closing it does;
    // the other run-time is killed from outside.
    ASSERT_TRUE(WriteDocument(path("exits.vmd"), "app",
                              {{"Main", "", "window.Timers.Add(\"Quit\", 300);"}, {"Quit", "", "window.Exit();"}}));
    ASSERT_TRUE(WriteDocument(path("killed.vmd"), "app", {{"Main", "", "window.Timers.Add(\"Tick\", 50);"}, {"Tick", "", "var t = 1;"}}));
    for (const char *file : {"exits.vmd", "killed.vmd"}) {
        open(path(file));
        QString shown;
        DialogSequence answers({[&](QDialog &box) {
            if (auto *text = box.findChild<QLabel *>(QStringLiteral("text"))) shown = text->text();
            box.accept();
        }});
        main->RunClick();
        ASSERT_TRUE(main->StopButton->isEnabled()) << file;
        const QString copy = main->TempName;
        uint pid = 0;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (pid = runtimePid()) != 0; }, 60000)) << file;
        if (std::string(file) == "killed.vmd") {
            QTest::qWait(300);
            ::kill(pid_t(pid), SIGKILL);
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return main->RunButton->isEnabled(); }, 30000)) << file;
        EXPECT_FALSE(main->StopButton->isEnabled()) << file;
        EXPECT_TRUE(QTest::qWaitFor([&] { return !shown.isEmpty(); }, 10000)) << file;
        EXPECT_TRUE(shown.contains(QStringLiteral("Исполняющая среда завершила работу"))) << shown.toStdString();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !QFile::exists(copy); }, 10000)) << file;
        EXPECT_TRUE(QTest::qWaitFor([&] { return !processAlive(pid); }, 10000)) << file;
    }
}

TEST_F(RunOverBus, OpenDuringARunRemovesTheOldCopyOnceItsRunTimeLetsGo)
{
    ASSERT_TRUE(WriteDocument(path("first.vmd"), "app", {{"Main", "", "window.Timers.Add(\"Tick\", 50);"}, {"Tick", "", "var t = 1;"}}));
    ASSERT_TRUE(WriteDocument(path("second.vmd"), "app", {{"Main", "", "var i = 0;"}}));
    open(path("first.vmd"));
    main->RunClick();
    uint pid = 0;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (pid = runtimePid()) != 0; }, 60000));
    const QString copy = main->TempName;
    open(path("second.vmd"));
    EXPECT_EQ(main->TempName, path("second.vm~"));
    // The run goes on with its copy, and the copy goes with the run.
    QTest::qWait(300);
    EXPECT_TRUE(QFile::exists(copy));
    main->StopClick();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !processAlive(pid); }, 30000)) << pid;
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFile::exists(copy); }, 10000));
}

TEST_F(RunOverBus, ARunTimeStartedForAStartItRefusedEndsSoon)
{
    setActivationVariable(QStringLiteral("KIVRUNTIME_START_WAIT_MS"), QStringLiteral("1500"));
    const QString service = com::BusNameForClass(CLSID_KivRuntime);
    QDBusConnection stranger = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "stranger");
    stranger.interface()->startService(service);
    const uint pid = runtimePid();
    EXPECT_TRUE(processAlive(pid));
    QDBusMessage start = QDBusMessage::createMethodCall(service, com::BusObjectPath(CLSID_KivRuntime),
                                                        runlink::ApplicationInterfaceName(), "Start");
    ASSERT_TRUE(WriteDocument(path("other.vm~"), "app", {{"Main", "", "var i = 0;"}}));
    start << path("other.vm~") << QString();
    stranger.call(start);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !processAlive(pid); }, 20000)) << pid;
    // What the refused Start named is not the run-time's to remove.
    EXPECT_TRUE(QFile::exists(path("other.vm~")));
    QDBusConnection::disconnectFromBus("stranger");
    setActivationVariable(QStringLiteral("KIVRUNTIME_START_WAIT_MS"), QString());
}

TEST_F(RunOverBus, TheRunTimeServesItsBlobsOverTheLoopbackAddressWhileTheRunLasts)
{
    QFile picture(path("picture.png"));
    ASSERT_TRUE(picture.open(QIODevice::WriteOnly));
    const QByteArray png = QByteArray::fromBase64(
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAIAAACQd1PeAAAADElEQVR4nGNgYPgPAAEDAQAIicLsAAAAAElFTkSuQmCC");
    picture.write(png);
    picture.close();
    ASSERT_TRUE(WriteDocument(path("blobs.vmd"), "app",
                              {{"Main", "",
                                "var blob = window.Blobs.Items(window.Blobs.Add());\r\nblob.AddFromFile(\"" +
                                    picture.fileName().toStdString() + "\");\r\nnothing.here();"}}));
    // A port free now, for the run-time to serve on.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const std::uint16_t port = probe.serverPort();
    probe.close();
    setActivationVariable(QStringLiteral("KIVRUNTIME_BLOB_PORT"), QString::number(port));
    open(path("blobs.vmd"));
    EXPECT_EQ(runUntilError().rfind("Main:", 0), 0u);
    const HttpAnswer served = Exchange(port, "GET /blob?0&0 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    EXPECT_EQ(served.status, 200);
    EXPECT_EQ(served.header("Content-Type"), "image/png");
    EXPECT_EQ(served.body, png);
    EXPECT_EQ(Exchange(port, "GET /blob?0&1 HTTP/1.1\r\n\r\n").status, 404);
    EXPECT_EQ(Exchange(port, "DELETE /blob?0&0 HTTP/1.1\r\n\r\n").status, 405);
    stopAndCheck(runtimePid());
    EXPECT_EQ(Exchange(port, "GET /blob?0&0 HTTP/1.1\r\n\r\n", 2000).status, 0); // no longer served

    // The port taken by another program: the run says so and goes on.
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, port));
    main->RunClick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor->ErrorBox->count() >= 2; }, 60000));
    QStringList lines;
    for (int i = 0; i < editor->ErrorBox->count(); ++i) lines << editor->ErrorBox->item(i)->text();
    EXPECT_TRUE(lines.filter(QStringLiteral("Блобы не могут быть отданы: порт %1 адреса 127.0.0.1 занят").arg(port)).size() == 1)
        << lines.join('\n').toStdString();
    EXPECT_EQ(lines.filter(QStringLiteral("Main:")).size(), 1) << lines.join('\n').toStdString();
    stopAndCheck(runtimePid());
    setActivationVariable(QStringLiteral("KIVRUNTIME_BLOB_PORT"), QStringLiteral("0"));
}

// The environment with the error box filled and the run-time window beside it, as a real
// window system shows them; the picture is kept with the build for people to look at.
TEST_F(RunOverBus, Screenshot)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs a window system";
    main->show();
    QCoreApplication::processEvents(); // the first document starts once the window is up
    editor->show();
    ASSERT_TRUE(WriteDocument(path("city.vmd"), "app",
        {{"Main", "",
          "if (Document.Pages.Count == 0) Document.Pages.Add(637103200, 100);\r\n"
          "var page = Document.Pages.Page(0);\r\n"
          "page.BGColor = 0xD8ECD8;\r\n"
          "page.Map.Add();\r\n"
          "var layer = page.Map.Layer(page.Map.Count - 1);\r\n"
          "layer.Add(1);\r\n"
          "var shape = layer.MapObject(layer.Count - 1);\r\n"
          "shape.AddTop(60, 40); shape.AddTop(420, 90); shape.AddTop(360, 330); shape.AddTop(90, 260); shape.AddTop(60, 40);\r\n"
          "shape.Color = 0xC06030; shape.LineWidth = 3;\r\n"
          "Show(Document.Pages.Count);"},
         {"Show", "n", cp1251::fromUtf8("var text = \"Страниц: \" + n;") + "\r\nwindow.Paint();\r\nundefinedLabel.Caption = text;"}}));
    open(path("city.vmd"));
    const std::string line = runUntilError();
    EXPECT_EQ(line.rfind("Show:3:   ERROR: ", 0), 0u) << line;
    QTest::qWait(1500); // the run-time's window comes up in its own process
    const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    ASSERT_FALSE(shot.isNull());
    QDir().mkpath(QP_SCREENSHOT_DIR);
    const QString file = QStringLiteral(QP_SCREENSHOT_DIR "/runtime-error-box.png");
    EXPECT_TRUE(shot.save(file)) << file.toStdString();
    stopAndCheck(runtimePid());
}

// An environment that goes without releasing the run-time (as one that crashed): the
// run-time follows the environment that started it and ends when it leaves the bus.
TEST(RunOverBusAlone, TheRuntimeEndsWhenTheEnvironmentLeavesTheBus)
{
    if (!QDBusConnection::sessionBus().isConnected()) GTEST_SKIP() << "no session bus";
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath("timer.vm~");
    ASSERT_TRUE(WriteDocument(file, "", {{"Main", "", "window.Timers.Add(\"Tick\", 20);"}, {"Tick", "", "var t = 1;"}}));
    const QString runtimeName = com::BusNameForClass(CLSID_KivRuntime);
    uint pid = 0;
    {
        // The environment's class on a connection of its own, which closes with this block.
        auto *factory = new KivCOMSrv::TKivClassFactory(nullptr);
        com::DBusLocalServers environment(QDBusConnection::connectToBus(QDBusConnection::SessionBus, "leaving"));
        AddRuntimeInterfaces(environment);
        ASSERT_EQ(environment.publish(CLSID_KivQuillpad, factory), S_OK);
        QDBusConnection leaving = environment.bus();
        leaving.interface()->startService(runtimeName);
        QDBusMessage start = QDBusMessage::createMethodCall(runtimeName, com::BusObjectPath(CLSID_KivRuntime),
                                                            runlink::ApplicationInterfaceName(), "Start");
        start << file << QString();
        EXPECT_TRUE(leaving.send(start));
        pid = QDBusConnection::sessionBus().interface()->servicePid(runtimeName).value();
        EXPECT_TRUE(processAlive(pid));
        QTest::qWait(1000); // the run begins and its timer ticks
        EXPECT_TRUE(processAlive(pid));
        environment.withdraw(CLSID_KivQuillpad);
        factory->Release();
    }
    QDBusConnection::disconnectFromBus("leaving");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !processAlive(pid); }, 30000)) << pid;
    // Nobody else is left to remove the copy it ran.
    EXPECT_FALSE(QFile::exists(file));
    // Ending, it reported nothing, so the bus started no new environment for it.
    EXPECT_FALSE(QDBusConnection::sessionBus().interface()->isServiceRegistered(com::BusNameForClass(CLSID_KivQuillpad)));
}
