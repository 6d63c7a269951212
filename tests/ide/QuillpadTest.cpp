// The main window: opening and saving documents, and running them in a run-time (a fake
// registered in this process) and stopping them.
#include "IdeFixture.h"

#include "codeedit/KivQuillpad.h"
#include "ide/RuntimeLink.h"

#include "docmodel/TMapPage.h"
#include "docmodel/TMapPages.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QListWidget>
#include <QAction>
#include <QMenuBar>
#include <QToolButton>

#include "platform/vcl/OwnerDrawMenu.h"

namespace {

const CLSID kRuntimeClass = *GuidFromString("{0D7A1C55-0000-4000-8000-00000000F00D}");

struct RuntimeLog {
    std::vector<QString> started;
    std::vector<bool> fileExisted;
    int alive = 0;
};

class FakeRuntime final : public IXUMApplication {
public:
    explicit FakeRuntime(RuntimeLog &log) : log_(log) { ++log_.alive; }
    HRESULT QueryInterface(REFIID iid, void **object) override
    {
        if (iid != IID_IXUMApplication && iid != IID_IUnknown) return E_NOINTERFACE;
        *object = static_cast<IXUMApplication *>(this);
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++count_; }
    ULONG Release() override
    {
        if (--count_) return count_;
        --log_.alive;
        delete this;
        return 0;
    }
    HRESULT GetTypeInfoCount(UINT *) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo **) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, OLECHAR **, UINT, LCID, DISPID *) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS *, VARIANT *, EXCEPINFO *, UINT *) override { return E_NOTIMPL; }
    HRESULT Start(BSTR FileName, IUnknown *ideIntf) override
    {
        EXPECT_EQ(ideIntf, nullptr);
        const QString name = QString::fromStdU16String(std::u16string(BstrView(FileName)));
        log_.started.push_back(name);
        log_.fileExisted.push_back(QFile::exists(name));
        return S_OK;
    }

private:
    ~FakeRuntime() = default;
    ULONG count_ = 0;
    RuntimeLog &log_;
};

class FakeRuntimeFactory final : public IClassFactory {
public:
    explicit FakeRuntimeFactory(RuntimeLog &log) : log_(log) {}
    HRESULT QueryInterface(REFIID iid, void **object) override
    {
        if (iid != IID_IClassFactory && iid != IID_IUnknown) return E_NOINTERFACE;
        *object = static_cast<IClassFactory *>(this);
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++count_; }
    ULONG Release() override { return --count_; } // lives on the test's stack
    HRESULT CreateInstance(IUnknown *, REFIID iid, void **object) override
    {
        auto *runtime = new FakeRuntime(log_);
        runtime->AddRef();
        const HRESULT hr = runtime->QueryInterface(iid, object);
        runtime->Release();
        return hr;
    }
    HRESULT LockServer(bool) override { return S_OK; }

private:
    ULONG count_ = 1;
    RuntimeLog &log_;
};

} // namespace

class QuillpadTest : public IdeFixture {
protected:
    void SetUp() override
    {
        IdeFixture::SetUp();
        ASSERT_EQ(CoRegisterClassObject(kRuntimeClass, &factory, CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE, &cookie), S_OK);
        // The design-time script of the type names the fake run-time.
        ASSERT_TRUE(WriteDocument(QDir(scripts()).filePath("app.vmd"), "QUILLPAD",
            {{"Main", "", "editor.Script(\"DEBUGER\") = \"" + GuidToString(kRuntimeClass) + "\";"}}));
        ASSERT_TRUE(WriteDocument(path("city.vmd"), "app", {{"Main", "", "x = 1;"}}));
    }
    void TearDown() override
    {
        CoRevokeClassObject(cookie);
        IdeFixture::TearDown();
        EXPECT_EQ(log.alive, 0);
    }
    void open(const QString &name)
    {
        main->fileDialogs.openFileName = [name](const QString &) { return name; };
        main->OpenClick();
    }

    RuntimeLog log;
    FakeRuntimeFactory factory{log};
    DWORD cookie = 0;
};

TEST_F(QuillpadTest, OpenSetsCaptionTemporaryNameAndKind)
{
    EXPECT_EQ(main->windowTitle(), "Kiv Quillpad");
    open(path("city.vmd"));
    EXPECT_EQ(main->windowTitle(), "Kiv Quillpad - city.vmd");
    EXPECT_EQ(main->TempName, path("city.vm~"));
    EXPECT_EQ(main->DocumentKind, 0);
    EXPECT_EQ(document()->scriptData()->Functions()->IndexOfName("Main"), 0);
    ASSERT_TRUE(QFile::copy(path("city.vmd"), path("x.VMD")));
    open(path("x.VMD"));
    EXPECT_EQ(main->DocumentKind, -1);
}

TEST_F(QuillpadTest, ANewDocumentNamesNoFileAndShowsNoErrorsOfTheOneBefore)
{
    ASSERT_TRUE(WriteDocument(path("template.vmd"), "app", {{"Main", "", "x = 2;"}}));
    struct OneTemplate : TemplateChooser {
        QString file;
        std::optional<QString> ChooseTemplate() override { return file; }
        bool HasTemplates() const override { return true; }
    } templates;
    templates.file = path("template.vmd");
    Environment::instance().setTemplates(&templates);
    for (void (TQuillpad::*makeNew)() : {&TQuillpad::NewProjectClick, &TQuillpad::NewXumClick}) {
        open(path("city.vmd"));
        editor->ErrorBox->addItem("Main:1:   ERROR: x");
        (main.get()->*makeNew)();
        EXPECT_TRUE(main->windowTitle().startsWith("Kiv Quillpad")) << main->windowTitle().toStdString();
        EXPECT_FALSE(main->windowTitle().contains("city")) << main->windowTitle().toStdString();
        EXPECT_EQ(editor->ErrorBox->count(), 0);
        EXPECT_EQ(main->LastErrorFunction, "");
    }
}

TEST_F(QuillpadTest, AFileThatDoesNotOpenLeavesTheOpenDocument)
{
    open(path("city.vmd"));
    QFile broken(path("broken.vmd"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a map document");
    broken.close();
    TMapDocument *before = document();
    open(path("broken.vmd"));
    EXPECT_EQ(main->FileName, path("city.vmd"));
    EXPECT_EQ(main->TempName, path("city.vm~"));
    EXPECT_EQ(main->windowTitle(), "Kiv Quillpad - city.vmd");
    EXPECT_EQ(document(), before);
    main->SaveClick();
    QFile check(path("broken.vmd"));
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_EQ(check.readAll(), QByteArray("not a map document"));
}

TEST_F(QuillpadTest, SaveAsAppendsTheExtensionAndWritesTheDocument)
{
    open(path("city.vmd"));
    main->fileDialogs.saveFileName = [this](const QString &filter) {
        EXPECT_EQ(filter, "Файлы карт (*.vmd)|*.vmd");
        return path("copy");
    };
    main->SaveAsClick();
    EXPECT_EQ(main->FileName, path("copy.vmd"));
    EXPECT_EQ(main->TempName, path("cop~"));
    EXPECT_EQ(main->windowTitle(), "Kiv Quillpad - copy.vmd");
    EXPECT_TRUE(QFile::exists(path("copy.vmd")));
}

TEST_F(QuillpadTest, RunWritesTheCopyStartsTheRuntimeAndStopDeletesIt)
{
    open(path("city.vmd"));
    editor->ErrorBox->addItem("old:1:   ERROR: x");
    main->LastErrorFunction = "old";
    main->RunClick();
    ASSERT_EQ(log.started.size(), 1u);
    EXPECT_EQ(log.started[0], path("city.vm~"));
    EXPECT_TRUE(log.fileExisted[0]);
    EXPECT_TRUE(main->StopButton->isEnabled());
    EXPECT_FALSE(main->RunButton->isEnabled());
    EXPECT_EQ(editor->ErrorBox->count(), 0);
    EXPECT_EQ(main->LastErrorFunction, "");
    EXPECT_EQ(log.alive, 1);

    // A second run stops the first: its copy is deleted and written again.
    main->RunClick();
    ASSERT_EQ(log.started.size(), 2u);
    EXPECT_TRUE(log.fileExisted[1]);
    EXPECT_EQ(log.alive, 1);

    // Closing while running stops the run and keeps the window.
    QCloseEvent close;
    QCoreApplication::sendEvent(main.get(), &close);
    EXPECT_FALSE(close.isAccepted());
    EXPECT_FALSE(main->StopButton->isEnabled());
    EXPECT_TRUE(main->RunButton->isEnabled());
    EXPECT_FALSE(QFile::exists(path("city.vm~")));
    EXPECT_TRUE(QFile::exists(path("city.vmd")));
    EXPECT_EQ(log.alive, 0);
}

TEST_F(QuillpadTest, StopDeletesOnlyACopyTheWindowWrote)
{
    open(path("city.vmd"));
    QFile other(path("city.vm~"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();
    main->StopClick();
    EXPECT_TRUE(QFile::exists(path("city.vm~")));
}

TEST_F(QuillpadTest, RunWithoutARuntimeClassStaysIdle)
{
    ASSERT_TRUE(WriteDocument(path("plain.vmd"), "", {}));
    open(path("plain.vmd"));
    main->RunClick();
    EXPECT_TRUE(log.started.empty());
    EXPECT_FALSE(main->StopButton->isEnabled());
    EXPECT_TRUE(main->RunButton->isEnabled());
    EXPECT_FALSE(QFile::exists(path("plain.vm~")));
}

TEST_F(QuillpadTest, RunOnANewDocumentAsksForANameAndCancellingLeavesItIdle)
{
    int asked = 0;
    main->fileDialogs.saveFileName = [&](const QString &) { ++asked; return QString(); };
    main->RunClick();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(log.started.empty());
    EXPECT_FALSE(main->StopButton->isEnabled());
}

TEST_F(QuillpadTest, ACopyThatCannotBeWrittenIsNotRun)
{
    open(path("city.vmd"));
    QDir(dir.path()).mkdir("city.vm~"); // the copy's place is taken by a folder
    main->RunClick();
    EXPECT_TRUE(log.started.empty());
    EXPECT_FALSE(main->StopButton->isEnabled());
    EXPECT_TRUE(QFileInfo(path("city.vm~")).isDir());
}

TEST_F(QuillpadTest, ShowingTheWindowStartsANewDocumentAndRegistersTheFactory)
{
    EXPECT_TRUE(main->factoryRegistered());
    void *sink = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_KivQuillpad, nullptr, CLSCTX_LOCAL_SERVER, IID_IXUMADebug, &sink), S_OK);
    void *same = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_KivQuillpad, nullptr, CLSCTX_LOCAL_SERVER, IID_IXUMADebug, &same), S_OK);
    EXPECT_EQ(sink, same);
    static_cast<IXUMADebug *>(same)->Release();
    static_cast<IXUMADebug *>(sink)->Release();
    void *dispatch = nullptr;
    EXPECT_EQ(CoCreateInstance(CLSID_KivQuillpad, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch, &dispatch),
              E_NOINTERFACE);

    EXPECT_FALSE(main->Shown);
    main->show();
    QCoreApplication::processEvents(); // the first document starts once the window is up
    EXPECT_TRUE(main->Shown);
    EXPECT_EQ(document()->pages()->get_Page(0)->get_LayerCount(), 1);
}

TEST_F(QuillpadTest, WindowTogglesAndTheEditorCheckMark)
{
    editor->show();
    EXPECT_TRUE(main->N9->isChecked());
    main->ToggleEditor();
    EXPECT_FALSE(editor->isVisible());
    EXPECT_FALSE(main->N9->isChecked());
    main->N9->trigger();
    EXPECT_TRUE(editor->isVisible());
    EXPECT_TRUE(main->N9->isChecked());
    EXPECT_EQ(main->N9->shortcut(), QKeySequence(Qt::Key_F12));
    EXPECT_EQ(main->InspectorItem->shortcut(), QKeySequence(Qt::Key_F11));
    EXPECT_EQ(main->ObjectsItem->shortcut(), QKeySequence(Qt::Key_F9));
    EXPECT_TRUE(main->ObjectsItem->isCheckable());
    EXPECT_EQ(main->VBScriptItem->text(), "VBScropt");
}

TEST_F(QuillpadTest, MenuBarAndMenusAreOwnerDrawnFortyPixelsWider)
{
    QMenuBar *bar = main->menuBar();
    const auto *barStyle = qobject_cast<const OwnerDrawMenuStyle *>(bar->style());
    ASSERT_NE(barStyle, nullptr);
    EXPECT_EQ(barStyle->widthIncrement(), 40);
    for (QAction *top : bar->actions()) {
        ASSERT_NE(top->menu(), nullptr);
        const auto *style = qobject_cast<const OwnerDrawMenuStyle *>(top->menu()->style());
        ASSERT_NE(style, nullptr) << top->text().toStdString();
        EXPECT_EQ(style->widthIncrement(), 40);
    }
}
