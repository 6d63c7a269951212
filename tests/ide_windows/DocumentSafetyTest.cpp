// Documents are never lost in the environment: the document model's messages reach the user
// in message boxes, a damaged file opens with what could be read and its first save asks,
// a modified document asks before it is given up, code typed on the code page survives
// opening another function, and a save that fails says why and keeps the document as it was.
#include "tests/docmodel/DamagedDocument.h"
#include "tests/ide/IdeFixture.h"
#include "tests/support/DialogSequence.h"
#include "tests/support/FailingDisk.h"

#include "codeedit/KivQuillpad.h"
#include "dialogs/TKivDialogs.h"
#include "docmodel/DocMessages.h"
#include "docmodel/TMapForms.h"
#include "ide/designer/TFormDesigner.h"
#include "ide/UnsavedChanges.h"
#include "platform/com/ComPtr.h"

#include <QAction>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <optional>

namespace {

QString textOf(QDialog &d)
{
    QString all;
    for (QLabel *l : d.findChildren<QLabel *>()) all += l->text() + u'|';
    return all;
}

// A message box that must say `text`; closed with its first button.
std::function<void(QDialog &)> expectMessage(const QString &text)
{
    return [text](QDialog &d) {
        EXPECT_TRUE(textOf(d).contains(text)) << textOf(d).toStdString();
        d.findChildren<QPushButton *>().value(0)->click();
    };
}

// A question that must mention `text`, answered with the button captioned `button`.
std::function<void(QDialog &)> answer(const QString &text, const QString &button)
{
    return [text, button](QDialog &d) {
        EXPECT_TRUE(textOf(d).contains(text)) << textOf(d).toStdString();
        for (QPushButton *b : d.findChildren<QPushButton *>())
            if (b->text() == button) {
                b->click();
                return;
            }
        ADD_FAILURE() << "no button " << button.toStdString();
        d.reject();
    };
}

const QString kSaveChanges = QStringLiteral("Сохранить изменения?");
const QString kDamagedSave = QStringLiteral("был открыт с повреждениями");

QByteArray contentOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class DocumentSafety : public IdeFixture {
protected:
    void SetUp() override
    {
        IdeFixture::SetUp();
        main->dialogs().setLibraryPath(QStringLiteral(QP_KIVDIALOGS_LIBRARY));
        ASSERT_TRUE(WriteDocument(path("city.vmd"), "", {{"Main", "", "x = 1;"}, {"Second", "", "y = 2;"}}));
        ASSERT_TRUE(WriteDocument(path("other.vmd"), "", {{"Other", "", ""}}));
    }
    void open(const QString &name)
    {
        main->fileDialogs.openFileName = [name](const QString &) { return name; };
        main->OpenClick();
    }
    QString write(const QString &name, const damaged::Bytes &bytes)
    {
        QFile f(path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char *>(bytes.data()), qint64(bytes.size()));
        return path(name);
    }
    TMapFunctions *functions() const { return document()->scriptData()->Functions(); }
    // Opens city.vmd (or `file`, also named city.vmd) and changes its script data.
    void openAndModify(const QString &file = {})
    {
        const QString name = file.isEmpty() ? path("city.vmd") : file;
        open(name);
        ASSERT_EQ(main->FileName, name);
        EXPECT_EQ(main->windowTitle(), "Kiv Quillpad - city.vmd");
        functions()->Add("Extra");
        main->unsavedChanges().check();
        EXPECT_EQ(main->windowTitle(), "Kiv Quillpad - city.vmd *");
    }
    void expectStillModified(const char *what, const QString &file = {})
    {
        EXPECT_EQ(main->FileName, file.isEmpty() ? path("city.vmd") : file) << what;
        EXPECT_EQ(functions()->IndexOfName("Extra"), 2) << what;
        EXPECT_EQ(main->windowTitle(), "Kiv Quillpad - city.vmd *") << what;
    }
};

TEST_F(DocumentSafety, LoadErrorsShowInMessageBoxes)
{
    const damaged::Bytes header{0x20, 0x64, 0x6D, 0x76, 3, 0, 0, 0, 0, 0, 0, 0};
    damaged::Bytes version5 = header;
    version5[4] = 5;
    const struct {
        QString file;
        const char *message;
    } cases[] = {
        {path("missing.vmd"), "Ошибка открытия файла"},
        {write("garbage.vmd", {'n', 'o', 't', ' ', 'a', ' ', 'm', 'a', 'p'}), "Неизвестный формат файла"},
        {write("v5.vmd", version5), "Неподдерживаемая версия файла"},
        {write("picture.vmd", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13}), "Неизвестный формат файла"},
        {QStringLiteral("http://127.0.0.1:1/none.vmd"), "Error loading map!"},
    };
    for (const auto &c : cases) {
        {
            DialogSequence answers({expectMessage(QString::fromUtf8(c.message))});
            open(c.file);
        }
        EXPECT_EQ(main->FileName, QString()) << c.message;
        EXPECT_EQ(main->windowTitle(), "Kiv Quillpad") << c.message;
    }
    // The script-data loader's messages take the same way.
    DialogSequence answers({expectMessage(QStringLiteral("Ошибка открытия файла"))});
    TMapScriptData data;
    EXPECT_EQ(data.LoadFromFile(path("missing.vmd")), TMapScriptData::LoadOpenFailed);
}

TEST_F(DocumentSafety, AFileCutShortOpensWithWhatPrecedesTheCutAndItsFirstSaveAsks)
{
    damaged::Bytes bytes = damaged::threeOfEach();
    bytes.resize(damaged::nthChunk(bytes, chunktag::ObjectPolyline, 1) + 20);
    const QString file = write("cut.vmd", bytes);
    {
        DialogSequence answers({expectMessage(QString::fromUtf8("Файл обрезан: открыто то, что лежит в нём до места "
                                                                "обрыва.\nПропущено — объекты карты: 1."))});
        open(file);
    }
    ASSERT_EQ(main->FileName, file);
    EXPECT_EQ(document()->pages()->get_Page(0)->get_Layer(0)->get_Count(), 1);
    {
        DialogSequence answers({answer(kDamagedSave, QStringLiteral("Отмена"))});
        main->SaveClick();
    }
    EXPECT_EQ(contentOf(file), QByteArray(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size())));
}

// An object that reads as nothing it knows stays in its layer as an empty object, and is
// told as skipped: the document is not what the file holds, so the first save asks.
TEST_F(DocumentSafety, AnObjectOfAnotherKindOrVersionIsToldAndItsFirstSaveAsks)
{
    const struct {
        const char *name;
        std::uint32_t tag;
    } cases[] = {{"mark.vmd", chunktag::Mark}, {"version.vmd", chunktag::make(chunktag::kindOf(chunktag::ObjectPolyline), 9)}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        damaged::Bytes bytes = damaged::threeOfEach();
        le::putU32(bytes.data() + damaged::nthChunk(bytes, chunktag::ObjectPolyline, 1), c.tag);
        const QString file = write(c.name, bytes);
        {
            DialogSequence answers({expectMessage(QString::fromUtf8("Файл повреждён: открыто то, что удалось "
                                                                    "прочитать.\nПропущено — объекты карты: 1."))});
            open(file);
        }
        ASSERT_EQ(main->FileName, file);
        TMapObjects *layer = document()->pages()->get_Page(0)->get_Layer(0);
        ASSERT_EQ(layer->get_Count(), 3);
        EXPECT_EQ(layer->get_MapObject(1)->type(), TMapObject::Raster);
        EXPECT_EQ(layer->get_MapObject(2)->x(), 200);
        {
            DialogSequence answers({answer(kDamagedSave, QStringLiteral("Отмена"))});
            main->SaveClick();
        }
        EXPECT_EQ(contentOf(file), QByteArray(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size())));
    }
}

TEST_F(DocumentSafety, ADamagedFileOpensSaysWhatWasSkippedAndItsFirstSaveAsks)
{
    const QString file = write("damaged.vmd", damaged::middleOnesDamaged());
    const QByteArray original = contentOf(file);
    {
        DialogSequence answers({expectMessage(QString::fromUtf8(damaged::kMiddleOnesMessage))});
        open(file);
    }
    ASSERT_EQ(main->FileName, file);
    EXPECT_EQ(main->windowTitle(), "Kiv Quillpad - damaged.vmd");
    ASSERT_EQ(functions()->get_Count(), 2);
    EXPECT_EQ(functions()->get_Items(1)->Name, "F2");
    EXPECT_EQ(document()->pages()->get_Page(0)->get_Layer(0)->get_Count(), 2);

    // Cancel writes nothing; "Нет" offers Save As, which leaves the damaged file as it was.
    {
        DialogSequence answers({answer(kDamagedSave, QStringLiteral("Отмена"))});
        main->SaveClick();
    }
    EXPECT_EQ(contentOf(file), original);
    main->fileDialogs.saveFileName = [this](const QString &) { return path("rescued"); };
    {
        DialogSequence answers({answer(kDamagedSave, QStringLiteral("Нет"))});
        main->SaveClick();
    }
    EXPECT_EQ(contentOf(file), original);
    EXPECT_EQ(main->FileName, path("rescued.vmd"));
    auto rescued = ComPtr<TMapDocument>::adopt(new TMapDocument);
    EXPECT_EQ(rescued->Open(path("rescued.vmd")), 0);
    EXPECT_TRUE(rescued->lastLoadDamage().empty());
    EXPECT_EQ(rescued->scriptData()->Functions()->get_Count(), 2);
    {
        DialogSequence none({}); // the rescued copy is sound: saving it asks nothing
        main->SaveClick();
    }

    // "Да" writes over the damaged file, and only the first save asks.
    {
        DialogSequence answers({expectMessage(QString::fromUtf8(damaged::kMiddleOnesMessage))});
        open(file);
    }
    {
        DialogSequence answers({answer(kDamagedSave, QStringLiteral("Да"))});
        main->SaveClick();
    }
    EXPECT_NE(contentOf(file), original);
    {
        DialogSequence none({});
        main->SaveClick();
    }
}

TEST_F(DocumentSafety, AModifiedDocumentAsksAndCancelKeepsEverything)
{
    openAndModify();
    TMapDocument *before = document();
    QAction *exit = nullptr;
    for (QAction *menu : main->menuBar()->actions())
        for (QAction *item : menu->menu()->actions())
            if (item->text() == QStringLiteral("Выход")) exit = item;
    ASSERT_NE(exit, nullptr);
    main->fileDialogs.openFileName = [this](const QString &) { return path("other.vmd"); };
    const std::pair<const char *, std::function<void()>> commands[] = {
        {"exit", [exit] { exit->trigger(); }},
        {"close", [this] { EXPECT_FALSE(main->close()); }},
        {"open", [this] { main->OpenClick(); }},
        {"new", [this] { main->NewXumClick(); }},
        {"template", [this] { main->NewProjectClick(); }},
    };
    for (const auto &[what, command] : commands) {
        {
            DialogSequence answers({answer(kSaveChanges, QStringLiteral("Отмена"))});
            command();
        }
        expectStillModified(what);
        EXPECT_EQ(document(), before) << what;
    }
    // Saved, it asks nothing more.
    main->SaveClick();
    EXPECT_EQ(main->windowTitle(), "Kiv Quillpad - city.vmd");
    DialogSequence none({});
    main->OpenClick();
    EXPECT_EQ(main->FileName, path("other.vmd"));
}

TEST_F(DocumentSafety, YesSavesBeforeTheDocumentIsGivenUpAndNoDropsTheChanges)
{
    openAndModify();
    main->fileDialogs.openFileName = [this](const QString &) { return path("other.vmd"); };
    {
        DialogSequence answers({answer(kSaveChanges, QStringLiteral("Да"))});
        main->OpenClick();
    }
    EXPECT_EQ(main->FileName, path("other.vmd"));
    auto saved = ComPtr<TMapDocument>::adopt(new TMapDocument);
    ASSERT_EQ(saved->Open(path("city.vmd")), 0);
    EXPECT_EQ(saved->scriptData()->Functions()->IndexOfName("Extra"), 2);

    functions()->Add("Dropped");
    {
        DialogSequence answers({answer(kSaveChanges, QStringLiteral("Нет"))});
        main->NewXumClick();
    }
    EXPECT_EQ(main->FileName, QString());
    EXPECT_EQ(functions()->IndexOfName("Dropped"), -1);
    auto other = ComPtr<TMapDocument>::adopt(new TMapDocument);
    ASSERT_EQ(other->Open(path("other.vmd")), 0);
    EXPECT_EQ(other->scriptData()->Functions()->IndexOfName("Dropped"), -1);
}

TEST_F(DocumentSafety, UnappliedCodeSurvivesSwitchingFunctionsAndCountsAsAChange)
{
    open(path("city.vmd"));
    editor->OpenFunction(0);
    EXPECT_FALSE(main->unsavedChanges().isModified());
    editor->CodeEditor->set_Body("x = 42;");
    EXPECT_TRUE(editor->hasUnappliedCode());
    EXPECT_TRUE(main->unsavedChanges().isModified());
    editor->OpenFunction(1);
    EXPECT_EQ(functions()->get_Items(0)->Body, "x = 42;");
    EXPECT_EQ(editor->CodeEditor->get_Body(), "y = 2;");
    EXPECT_FALSE(editor->hasUnappliedCode());

    // Typed and saved without Apply: the file holds it.
    editor->CodeEditor->set_Body("y = 3;");
    main->SaveClick();
    EXPECT_FALSE(main->unsavedChanges().isModified());
    auto saved = ComPtr<TMapDocument>::adopt(new TMapDocument);
    ASSERT_EQ(saved->Open(path("city.vmd")), 0);
    EXPECT_EQ(saved->scriptData()->Functions()->get_Items(0)->Body, "x = 42;");
    EXPECT_EQ(saved->scriptData()->Functions()->get_Items(1)->Body, "y = 3;");
}

TEST_F(DocumentSafety, UnappliedFormChangesCountAsAChangeAndAreSaved)
{
    open(path("city.vmd"));
    TMapForms *forms = document()->scriptData()->Forms();
    forms->get_Form(forms->Add("Page", TMapForm::HtmlForm))->set_Code("<p>old</p>");
    main->SaveClick();
    TFormDesigner &designer = *editor->Designer;
    designer.EditForm("Page");
    EXPECT_FALSE(main->unsavedChanges().isModified());
    designer.FormCodeEditor->set_Body("<p>typed</p>");
    EXPECT_TRUE(main->unsavedChanges().isModified());

    // Another document asks first; cancelled, the typed form stays.
    main->unsavedChanges().check();
    {
        DialogSequence answers({answer(kSaveChanges, QStringLiteral("Отмена"))});
        open(path("other.vmd"));
    }
    EXPECT_EQ(main->FileName, path("city.vmd"));
    EXPECT_EQ(designer.FormCodeEditor->get_Body(), "<p>typed</p>");

    // Saved without Apply: the file holds it, and nothing is left to save.
    main->SaveClick();
    EXPECT_FALSE(main->unsavedChanges().isModified());
    auto saved = ComPtr<TMapDocument>::adopt(new TMapDocument);
    ASSERT_EQ(saved->Open(path("city.vmd")), 0);
    TMapForms *savedForms = saved->scriptData()->Forms();
    EXPECT_EQ(savedForms->get_Form(savedForms->IndexOfName("Page"))->get_Code(), "<p>typed</p>");
}

// Every saved fuzz input, opened as a user opens a file: it opens or says why not, and the
// file stays as it was.
TEST_F(DocumentSafety, EveryFuzzInputOpensOrShowsAMessageAndStaysAsItWas)
{
    int messages = 0;
    QTimer closer;
    closer.setInterval(5);
    QObject::connect(&closer, &QTimer::timeout, [&messages] {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()); dialog && dialog->isVisible()) {
            ++messages;
            dialog->reject();
        }
    });
    closer.start();
    int files = 0, opened = 0;
    for (const char *folder : {"/fuzz/corpus", "/tests/fuzz-regressions"}) {
        QDirIterator it(QStringLiteral(QP_SOURCE_DIR) + QLatin1String(folder), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString source = it.next();
            const QString copy = path(QStringLiteral("input.vmd"));
            QFile::remove(copy);
            ASSERT_TRUE(QFile::copy(source, copy));
            const QByteArray before = contentOf(copy);
            const int shown = messages;
            open(copy);
            ++files;
            if (main->FileName == copy) ++opened;
            else EXPECT_GT(messages, shown) << source.toStdString(); // refused, and said so
            EXPECT_EQ(contentOf(copy), before) << source.toStdString();
            main->fileDialogs.openFileName = [this](const QString &) { return path("city.vmd"); };
            main->OpenClick(); // away from the input, so that the next one is a new open
        }
    }
    EXPECT_GT(files, 20);
    EXPECT_GT(opened, 0);
}

TEST_F(DocumentSafety, ASaveThatFailsSaysWhyAndKeepsTheDocumentModified)
{
    openAndModify();
    const QByteArray old = contentOf(path("city.vmd"));
    const QString cannot = QStringLiteral("Не удалось записать файл ") + path("city.vmd") + QStringLiteral(": ");
    // A disk that fills up at once, after a few bytes, at a block, half way and before the end.
    for (const std::int64_t limit : FailingDisk::limitsBelow(old.size())) {
        {
            DialogSequence answers({expectMessage(cannot + QStringLiteral("файл больше, чем позволено записать"))});
            FailingDisk disk(limit);
            main->SaveClick();
        }
        EXPECT_EQ(contentOf(path("city.vmd")), old) << limit;
        expectStillModified("a disk that filled up");
    }
    // A read-only file.
    ASSERT_TRUE(QFile::setPermissions(path("city.vmd"), QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    {
        DialogSequence answers({expectMessage(cannot + QStringLiteral("файл только для чтения"))});
        main->SaveClick();
    }
    expectStillModified("a read-only file");
    ASSERT_TRUE(QFile::setPermissions(path("city.vmd"), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    {
        DialogSequence none({});
        main->SaveClick();
    }
    EXPECT_EQ(main->windowTitle(), "Kiv Quillpad - city.vmd");
    EXPECT_NE(contentOf(path("city.vmd")), old);
}

// The document's file changed under it since it was opened: removed, replaced by a link, its
// folder made read-only. Save writes the document whole where the name leads now, or says why
// it cannot and keeps the file as it was and the document modified.
TEST_F(DocumentSafety, ASaveOverAFileThatWentOrChangedSinceItOpened)
{
    ASSERT_TRUE(QDir().mkdir(path("docs")));
    const QString file = path("docs/city.vmd");
    const QString elsewhere = path("docs/elsewhere.vmd");
    const auto docs = [this](QFileDevice::Permissions more) {
        return QFile::setPermissions(path("docs"), QFileDevice::ReadOwner | QFileDevice::ExeOwner | more);
    };
    const struct {
        const char *what;
        std::function<bool()> change;
        QString message;  // empty: the save succeeds
        QString savedIn;  // where the saved document lies then
    } cases[] = {
        {"removed", [&] { return QFile::remove(file); }, QString(), file},
        {"replaced by a link",
         [&] { return QFile::rename(file, elsewhere) && QFile::link(elsewhere, file); }, QString(), elsewhere},
        {"its folder made read-only", [&] { return docs({}); }, QStringLiteral("папка только для чтения"), QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(WriteDocument(file, "", {{"Main", "", "x = 1;"}, {"Second", "", "y = 2;"}}));
        const QByteArray old = contentOf(file);
        openAndModify(file);
        ASSERT_TRUE(c.change());
        std::vector<std::function<void(QDialog &)>> told;
        if (!c.message.isEmpty())
            told.push_back(expectMessage(QStringLiteral("Не удалось записать файл ") + file + QStringLiteral(": ") + c.message));
        {
            DialogSequence answers(told);
            main->SaveClick();
        }
        if (c.message.isEmpty()) {
            EXPECT_EQ(main->windowTitle(), "Kiv Quillpad - city.vmd");
            const auto saved = ComPtr<TMapDocument>::adopt(new TMapDocument);
            ASSERT_EQ(saved->Open(c.savedIn), TMapDocument::LoadOk);
            EXPECT_EQ(saved->scriptData()->Functions()->IndexOfName("Extra"), 2);
            EXPECT_EQ(QFileInfo(file).isSymLink(), c.savedIn != file);
        } else {
            expectStillModified(c.what, file);
            EXPECT_EQ(contentOf(file), old);
        }
        ASSERT_TRUE(docs(QFileDevice::WriteOwner));
        QFile::remove(elsewhere);
        QFile::remove(file);
    }
}

TEST_F(DocumentSafety, ASaveAsThatFailsKeepsTheDocumentsNameTitleAndChanges)
{
    openAndModify();
    const QString tempName = main->TempName;
    const struct {
        QString typed;
        std::int64_t diskFullAfter; // -1: a disk with room
        QString message;
    } cases[] = {
        {path("missing/elsewhere"), -1, QStringLiteral("папка не существует")},
        {path("full"), 10, QStringLiteral("файл больше, чем позволено записать")},
    };
    for (const auto &c : cases) {
        main->fileDialogs.saveFileName = [&c](const QString &) { return c.typed; };
        {
            DialogSequence answers({expectMessage(c.message)});
            std::optional<FailingDisk> disk;
            if (c.diskFullAfter >= 0) disk.emplace(c.diskFullAfter);
            main->SaveAsClick();
        }
        expectStillModified(qPrintable(c.typed));
        EXPECT_EQ(main->TempName, tempName);
        EXPECT_FALSE(QFile::exists(c.typed + QStringLiteral(".vmd")));
    }
    // Save goes on writing the document's own file.
    const QByteArray old = contentOf(path("city.vmd"));
    {
        DialogSequence none({});
        main->SaveClick();
    }
    EXPECT_NE(contentOf(path("city.vmd")), old);
    EXPECT_EQ(main->windowTitle(), "Kiv Quillpad - city.vmd");
}
