/*
 * Runs the dialog service against a built library: message boxes, input boxes, described forms and
 * stored settings. A modal call returns only once its dialog closes, so a driver is set up before
 * the call, and its callback inspects the dialog and then closes it by a button or by rejecting
 * it. The service takes and returns text in code page 1251 while the widgets hold Unicode, hence
 * the conversions around the comparisons. Settings go to a registry file in a temporary directory,
 * named through an environment variable.
 */
#include "ModalDriver.h"

#include "dialogs/DialogScriptBoxes.h"
#include "dialogs/TKivDialogs.h"
#include "platform/kivdialogs/KivDialogsLibrary.h"
#include "platform/registry/Registry.h"
#include "platform/text/Cp1251.h"
#include "platform/vcl/FormPosition.h"
#include "tests/support/FailingDisk.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <sys/stat.h>

using kivdialogs::KivDialogsLibrary;

namespace {

// The first number of a button is the code the dialog returns; for a field it is the offset of its
// value in the data block. The text starts at 0 and the number takes four bytes at 256, so a full
// block has 260 bytes.
const char *const kDescription =
    "{OKBUTTON(1,115,125,70,20,0,Ok) CANCELBUTTON(2,195,125,70,20,0,Cancel) "
    "EDIT(0,100,10,170,0,0,0) NUMBOX(256,100,75,70,0,0,0,100,640)}";

QPushButton *button(QDialog &d, const QString &text)
{
    for (QPushButton *b : d.findChildren<QPushButton *>())
        if (b->text() == text) return b;
    // A fatal assertion needs a void function, so the failure is only recorded here and the caller
    // has to cope with null.
    ADD_FAILURE() << "no button " << text.toStdString();
    return nullptr;
}

void click(QDialog &d, const QString &text)
{
    // A missing button still closes the dialog; otherwise the modal call would wait on and the
    // test would hang instead of failing.
    if (QPushButton *b = button(d, text)) QTest::mouseClick(b, Qt::LeftButton);
    else d.reject();
}

std::vector<std::uint8_t> block(const std::string &text, std::int32_t number)
{
    // The filler makes stray writes visible when blocks are compared. The copy below includes the
    // terminating zero, so the text must be at most 255 bytes long to stay clear of the number.
    std::vector<std::uint8_t> bytes(260, 0xEE);
    std::memcpy(bytes.data(), text.c_str(), text.size() + 1);
    std::memcpy(bytes.data() + 256, &number, 4);
    return bytes;
}

// Every test keeps its settings in a registry file of its own.
class DialogService : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Has to be set before the first setting is saved or read, or the test would work on some
        // other file.
        qputenv("KIVQUILLPAD_REGISTRY", QFile::encodeName(registryFile()));
        dialogs.setLibraryPath(QStringLiteral(QP_KIVDIALOGS_LIBRARY));
    }
    void TearDown() override { qunsetenv("KIVQUILLPAD_REGISTRY"); }
    QString registryFile() const { return dir.filePath("registry.ini"); }

    QTemporaryDir dir;
    TKivDialogs dialogs;
};

// Without the library, or without its entries, the service runs on and changes nothing.
void expectNothingHappens(TKivDialogs &dialogs, const QString &registryFile)
{
    std::vector<std::uint8_t> data = block("kept", 150);
    const std::vector<std::uint8_t> before = data;
    ModalDriver driver([](QDialog &d) {
        ADD_FAILURE() << "no dialog may be shown";
        d.reject();
    }, 200);
    // The answer -1 means that no dialog could be shown. It differs from 0 for a rejected form and
    // from the positive codes of the buttons.
    EXPECT_EQ(dialogs.FreeDialog("c", kDescription, data, 300, 180), -1);
    EXPECT_EQ(data, before);
    EXPECT_EQ(dialogs.MsgBox("c", "t", "ICONWARNING"), -1);
    EXPECT_EQ(dialogs.MsgBox("c", "t", "a", "b", 0, 0, "ICONQUESTION"), -1);
    std::string value = "initial";
    EXPECT_EQ(dialogs.InputBox("c", "t", "ICONLOGO", value), -1);
    EXPECT_EQ(value, "initial");
    dialogs.SaveSettingToReg("Quillpad\\CodeEdit", "FontSize", "12");
    // Even the value just saved reads as empty: the service keeps no copy of its own when the
    // library cannot take it.
    EXPECT_EQ(dialogs.LoadSettingFromReg("Quillpad\\CodeEdit", "FontSize"), "");
    EXPECT_FALSE(QFile::exists(registryFile));
    EXPECT_FALSE(driver.answered());
}

} // namespace

TEST_F(DialogService, Defaults)
{
    // A new object is needed, since SetUp has already changed the library path of the fixture's
    // own.
    const TKivDialogs fresh;
    EXPECT_EQ(fresh.libraryPath(), QCoreApplication::applicationDirPath() + "/kivdialogs.so");
    EXPECT_EQ(fresh.Button1(), "Ok");
    EXPECT_EQ(fresh.Button2(), "Cancel");
    // The unsigned value does not fit a signed 32-bit integer; the cast keeps its bits, which read
    // as -16777201.
    EXPECT_EQ(fresh.FonColor(), std::int32_t(0xFF00000Fu));
    EXPECT_EQ(fresh.TextColor(), 0);
}

TEST_F(DialogService, MissingLibrary)
{
    dialogs.setLibraryPath(dir.filePath("nowhere/kivdialogs.so"));
    EXPECT_EQ(dialogs.get_DllVersion(), "Library kivdialogs.dll inaccessible");
    expectNothingHappens(dialogs, registryFile());
}

TEST_F(DialogService, MissingEntries)
{
    // This library can be loaded, so the failure comes one step later, when a function is looked
    // up in it, and the message names that function.
    dialogs.setLibraryPath(QStringLiteral(QP_NOENTRIES_LIBRARY));
    EXPECT_EQ(dialogs.get_DllVersion(), "Function kivdialogsdllinfo not found");
    expectNothingHappens(dialogs, registryFile());
}

TEST_F(DialogService, VersionComesFromTheLibrary)
{
    const std::string version = dialogs.get_DllVersion();
    // A backward search from position 0 can match only at the start, which makes this a prefix
    // check.
    EXPECT_EQ(version.rfind("kivdialogs ", 0), 0u) << version;
    // Setting the version is accepted but has no effect on what is read.
    dialogs.set_DllVersion("something else");
    EXPECT_EQ(dialogs.get_DllVersion(), version);
}

TEST_F(DialogService, SettingsPersistAcrossInstances)
{
    dialogs.SaveSettingToReg("Quillpad\\CodeEdit", "FontSize", "12");
    dialogs.SaveSettingToReg("Quillpad\\Google", "KLat", "1,0");
    const std::string longValue(600, 'v');
    dialogs.SaveSettingToReg("Quillpad\\Google", "Cashe", longValue);

    TKivDialogs later;
    later.setLibraryPath(QStringLiteral(QP_KIVDIALOGS_LIBRARY));
    EXPECT_EQ(later.LoadSettingFromReg("Quillpad\\CodeEdit", "FontSize"), "12");
    EXPECT_EQ(later.LoadSettingFromReg("Quillpad\\Google", "KLat"), "1,0");
    // Of the 600 characters saved the first 511 come back, as many as a 512-byte buffer holds
    // beside its terminator.
    EXPECT_EQ(later.LoadSettingFromReg("Quillpad\\Google", "Cashe"), std::string(511, 'v'));
    EXPECT_EQ(later.LoadSettingFromReg("Quillpad\\Google", "Never"), "");
    EXPECT_EQ(later.LoadSettingFromReg("Quillpad\\Nothing", "FontSize"), "");

    // Kept in the user's registry file, which only the user can read.
    const registry::Registry reg(registryFile());
    EXPECT_EQ(reg.readValue(registry::Hive::CurrentUser, "Software\\KIV\\Quillpad\\CodeEdit",
                            "FontSize"),
              "12");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(registryFile()).constData(), &st), 0);
    // The mask drops the file type bits and leaves the permissions: read and write for the owner,
    // nothing for others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(DialogService, ASettingThatCannotBeWrittenIsToldOnceAndStaysInEffect)
{
    dialogs.SaveSettingToReg("Quillpad\\CodeEdit", "FontSize", "10");
    const auto fileBytes = [&] {
        QFile file(registryFile());
        // A file that cannot be opened reads as empty. The check for FontSize below makes sure
        // that the starting contents are not such an empty result.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray whole = fileBytes();
    ASSERT_TRUE(whole.contains("FontSize"));
    const QString told = QStringLiteral("Ошибка создания файла ") + registryFile() +
                         QStringLiteral(": файл больше, чем позволено записать");
    const auto expectToldOnce = [&](const std::function<void()> &saves) {
        // Caption and text start empty, so a box without its label fails the comparisons below as
        // well as a wrong text does.
        QString caption, text;
        int boxes = 0;
        ModalDriver driver([&](QDialog &d) {
            ++boxes;
            caption = d.windowTitle();
            if (auto *label = d.findChild<QLabel *>("text")) text = label->text();
            click(d, QStringLiteral("Ok"));
        });
        saves();
        EXPECT_EQ(boxes, 1);
        EXPECT_EQ(caption, QStringLiteral("Ошибка записи в файл"));
        EXPECT_EQ(text, told);
    };
    const auto expectNotTold = [&](const std::function<void()> &saves) {
        ModalDriver driver([](QDialog &d) {
            ADD_FAILURE() << "told again";
            d.reject();
        }, 200);
        saves();
    };
    {
        // The disk stays full until the end of this block, where the object is destroyed; the save
        // that should succeed must come after it.
        const FailingDisk full(0);
        expectToldOnce([&] { dialogs.SaveSettingToReg("Quillpad\\CodeEdit", "FontSize", "12"); });
        // The settings that follow while the disk is full say nothing more.
        expectNotTold([&] {
            dialogs.SaveSettingToReg("Quillpad\\CodeEdit", "Color1", "255");
            dialogs.SaveSettingToReg("Quillpad\\Google", "KLat", "2,5");
        });
        // In effect for the session, also through another instance of the service; the file
        // is as it was.
        TKivDialogs other;
        // The file still holds 10 for FontSize, so the 12 read through this new instance can only
        // come from state that the instances in this process share.
        other.setLibraryPath(QStringLiteral(QP_KIVDIALOGS_LIBRARY));
        for (const TKivDialogs *service : {&dialogs, &other}) {
            EXPECT_EQ(service->LoadSettingFromReg("Quillpad\\CodeEdit", "FontSize"), "12");
            EXPECT_EQ(service->LoadSettingFromReg("Quillpad\\CodeEdit", "Color1"), "255");
            EXPECT_EQ(service->LoadSettingFromReg("Quillpad\\Google", "KLat"), "2,5");
        }
        // A failed write must leave the old file whole, byte for byte.
        EXPECT_EQ(fileBytes(), whole);
        // Hidden entries are listed too, so that a temporary file left behind by a failed write
        // would be found.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{"registry.ini"});
    }
    // With room again the next setting writes them all; a disk that fills up again is told again.
    expectNotTold([&] { dialogs.SaveSettingToReg("Quillpad\\Google", "Proxy", "proxy.local"); });
    // Reads the file itself, as the service could also answer from the values it holds for the
    // session.
    const registry::Registry file(registryFile());
    EXPECT_EQ(file.readValue(registry::Hive::CurrentUser, "Software\\KIV\\Quillpad\\CodeEdit", "FontSize"), "12");
    EXPECT_EQ(file.readValue(registry::Hive::CurrentUser, "Software\\KIV\\Quillpad\\Google", "KLat"), "2,5");
    const FailingDisk fullAgain(0);
    // The successful write in between makes the message due again, and two failed saves in a row
    // still give a single box.
    expectToldOnce([&] {
        dialogs.SaveSettingToReg("Quillpad\\Google", "Proxy", "other.local");
        dialogs.SaveSettingToReg("Quillpad\\Google", "ProxyPort", "8080");
    });
}

TEST_F(DialogService, FreeDialogWritesBackOnlyAfterCodeOne)
{
    struct Case { const char *button; std::int32_t code; bool written; };
    // Both rounds type the same text, so only the button pressed decides whether the block
    // changes.
    for (const Case c : {Case{"Ok", 1, true}, Case{"Cancel", 2, false}}) {
        std::vector<std::uint8_t> data = block("Form1", 150);
        const std::vector<std::uint8_t> before = data;
        ModalDriver driver([&](QDialog &d) {
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Новая форма"));
            EXPECT_EQ(d.size(), QSize(300, 180));
            auto *edit = d.findChild<QLineEdit *>();
            ASSERT_TRUE(edit);
            edit->setText(QStringLiteral("Окно"));
            click(d, QString::fromLatin1(c.button));
        });
        EXPECT_EQ(dialogs.FreeDialog(cp1251::fromUtf8("Новая форма"), kDescription, data, 300, 180),
                  c.code);
        EXPECT_TRUE(driver.answered());
        if (c.written) {
            // The four letters and their terminator fill bytes 0 to 4. From byte 5 on the block
            // must be as before, including the zero that ended Form1 and the number 150 at offset
            // 256.
            EXPECT_EQ(std::string(reinterpret_cast<char *>(data.data())), cp1251::fromUtf8("Окно"));
            EXPECT_TRUE(std::equal(data.begin() + 5, data.end(), before.begin() + 5));
        } else {
            EXPECT_EQ(data, before);
        }
    }
}

TEST_F(DialogService, FreeDialogStaysInsideTheBlock)
{
    // The description names fields up to 260 bytes; the block has only 256.
    std::vector<std::uint8_t> data(256, 'x');
    ModalDriver driver([](QDialog &d) {
        EXPECT_TRUE(d.findChild<QLineEdit *>());
        // Fills every line edit found, so an input tied to the number at offset 256 would have
        // something to write behind the end of the block.
        for (QLineEdit *e : d.findChildren<QLineEdit *>()) e->setText("y");
        click(d, "Ok");
    });
    EXPECT_EQ(dialogs.FreeDialog("c", kDescription, data, 300, 180), 1);
    // The block started without a single zero, so reading the initial text also had to stop at its
    // end. Afterwards the y and its terminator take two bytes and the last byte keeps its x.
    EXPECT_EQ(data[0], 'y');
    EXPECT_EQ(data[1], 0);
    EXPECT_EQ(data[255], 'x');
}

TEST_F(DialogService, MessageBoxUsesTheCaptionsAndColours)
{
    dialogs.setButton1(cp1251::fromUtf8("Удалить"));
    dialogs.setButton2(cp1251::fromUtf8("Не удалять"));
    dialogs.setFonColor(0x00FFFFFF);
    ModalDriver driver([](QDialog &d) {
        EXPECT_EQ(d.windowTitle(), "Plotwise");
        EXPECT_EQ(d.palette().color(QPalette::Window), QColor(255, 255, 255));
        auto *text = d.findChild<QLabel *>("text");
        ASSERT_TRUE(text);
        // The carriage return and line feed sent in arrive as one line feed.
        EXPECT_EQ(text->text(), QStringLiteral("Первая\nВторая"));
        click(d, QStringLiteral("Удалить"));
    });
    // This form of the call takes its captions and colours from the properties set above, while
    // the longer form below is given its own.
    EXPECT_EQ(dialogs.MsgBox("Plotwise", cp1251::fromUtf8("Первая\r\nВторая"), "ICONWARNING"), 1);

    ModalDriver second([](QDialog &d) { click(d, QStringLiteral("Отмена")); });
    // The second button answers 2 under whatever caption it was given; here that caption replaces
    // the one set by setButton2.
    EXPECT_EQ(dialogs.MsgBox("c", "t", "Ok", cp1251::fromUtf8("Отмена"), 0,
                             std::int32_t(0x8000000Fu), "ICONQUESTION"),
              2);
}

TEST_F(DialogService, MessageBoxesOpenCentredOnTheirOwnerClearOfItsMenuBar)
{
    vcl::DialogCentring centring;
    // The centring works as an event filter on the application, so it must be installed before the
    // first box is shown.
    qApp->installEventFilter(&centring);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case {
        const char *owner;
        QRect geometry;
        bool strip;  // a strip of menus and tools across the top, like the main window
    } cases[] = {
        {"main window", QRect(screen.left(), screen.top(), screen.width(), 120), true},
        {"tall window", QRect(screen.left() + 40, screen.top() + 30, 500, 420), false},
    };
    for (const Case &c : cases) {
        QMainWindow owner;
        owner.menuBar()->addMenu(QStringLiteral("Файл"));
        owner.setGeometry(c.geometry);
        owner.show();
        // The box is given no parent, so its owner has to be made the active window of the
        // application first.
        QApplication::setActiveWindow(&owner);
        QRect box;
        ModalDriver driver([&](QDialog &d) {
            box = d.frameGeometry();
            d.reject();
        });
        dialogs.MsgBox(cp1251::fromUtf8("Сохранение файла"),
                       cp1251::fromUtf8("Перед первым звпуском скрипта нужно сохранить файл на диск."),
                       "ICONWARNING");
        // If no box came up, the rectangle would still be empty and the geometry checks below
        // would mean nothing.
        ASSERT_TRUE(driver.answered()) << c.owner;
        const QRect outer = owner.frameGeometry();
        EXPECT_EQ(box.center().x(), outer.center().x()) << c.owner;
        // Centred on a strip 120 pixels high, the box would cover the menu bar, so its height is
        // taken from the middle of the screen there. Across, it follows the owner in both cases.
        EXPECT_EQ(box.center().y(), c.strip ? screen.center().y() : outer.center().y()) << c.owner;
        // The lower edge of the menu bar is mapped to screen coordinates, the same ones the frame
        // of the box is measured in.
        EXPECT_GE(box.top(), owner.menuBar()->mapToGlobal(QPoint(0, owner.menuBar()->height())).y()) << c.owner;
        EXPECT_TRUE(screen.contains(box)) << c.owner;
    }
    qApp->removeEventFilter(&centring);
}

TEST_F(DialogService, InputBoxReturnsTheTextOnlyWhenConfirmed)
{
    // The same variable carries the initial text in and the answer out.
    std::string value = "start";
    ModalDriver confirm([](QDialog &d) {
        auto *edit = d.findChild<QLineEdit *>();
        ASSERT_TRUE(edit);
        EXPECT_EQ(edit->text(), "start");
        edit->setText(QStringLiteral("ввод"));
        click(d, "Ok");
    });
    EXPECT_EQ(dialogs.InputBox("c", "t", "ICONLOGO", value), 1);
    EXPECT_EQ(value, cp1251::fromUtf8("ввод"));

    ModalDriver cancel([](QDialog &d) {
        d.findChild<QLineEdit *>()->setText("dropped");
        click(d, "Cancel");
    });
    EXPECT_EQ(dialogs.InputBox("c", "t", "ICONLOGO", value), 2);
    // Cancelling leaves the text of the first, confirmed box in place, not the one typed into the
    // second.
    EXPECT_EQ(value, cp1251::fromUtf8("ввод"));
}

TEST_F(DialogService, TheLibraryIsLoadedOnceAndStaysLoaded)
{
    // A copy is used because the test deletes the file, and the built library is needed by other
    // tests.
    const QString copy = dir.filePath("program/kivdialogs.so");
    ASSERT_TRUE(QDir().mkpath(dir.filePath("program")));
    ASSERT_TRUE(QFile::copy(QStringLiteral(QP_KIVDIALOGS_LIBRARY), copy));
    dialogs.setLibraryPath(copy);
    const std::string version = dialogs.get_DllVersion();
    const KivDialogsLibrary *first = KivDialogsLibrary::load(copy);
    ASSERT_TRUE(first);
    // The file going away later does not take the loaded library with it.
    ASSERT_TRUE(QFile::remove(copy));
    // The file is gone, so the same pointer shows that the answer comes from the earlier load.
    EXPECT_EQ(KivDialogsLibrary::load(copy), first);
    // A path spelled through a parent directory must lead to the same loaded library instead of a
    // new attempt to open the file.
    EXPECT_EQ(KivDialogsLibrary::load(dir.filePath("program/../program/kivdialogs.so")), first);
    EXPECT_EQ(dialogs.get_DllVersion(), version);
    ModalDriver driver([](QDialog &d) { click(d, "Ok"); });
    EXPECT_EQ(dialogs.MsgBox("c", "t", "ICONWARNING"), 1);
}

TEST_F(DialogService, EntriesNeverWritePastTheirBuffers)
{
    // The entries are called directly, because the buffer sizes to be tried here cannot be chosen
    // through the service.
    const KivDialogsLibrary *library = KivDialogsLibrary::load(QStringLiteral(QP_KIVDIALOGS_LIBRARY));
    ASSERT_TRUE(library);
    const auto get = library->entry<kivdialogs::GetSettingParamValueFn>(kivdialogs::kGetSettingParamValue);
    const auto set = library->entry<kivdialogs::SetSettingParamValueFn>(kivdialogs::kSetSettingParamValue);
    const auto info = library->entry<kivdialogs::DllInfoFn>(kivdialogs::kDllInfo);
    ASSERT_TRUE(get && set && info);
    EXPECT_EQ(set("K", "N", "abcdef"), 1);
    // The literal holds two backslashes in a row, which leaves an empty name between them in the
    // path.
    EXPECT_EQ(set("K\\\\bad", "N", "x"), 0) << "an invalid key path is not stored";

    char buffer[8];
    std::memset(buffer, '#', sizeof buffer);
    // The size counts the terminator: 4 bytes take abc and a zero, the result counts the 3
    // characters, and the fifth byte must keep its filler.
    EXPECT_EQ(get("K", "N", buffer, 4), 3);
    // The length is given explicitly because the expected bytes contain a zero, where a plain
    // literal would end.
    EXPECT_EQ(std::string(buffer, 5), std::string("abc\0#", 5));
    std::memset(buffer, '#', sizeof buffer);
    // With a size of 0 there is no room even for a terminator, so the buffer must stay untouched.
    EXPECT_EQ(get("K", "N", buffer, 0), 0);
    EXPECT_EQ(buffer[0], '#');
    EXPECT_EQ(get("K", "N", nullptr, 100), 0);
    EXPECT_EQ(info(buffer, 5), 4);
    EXPECT_EQ(std::string(buffer), "kivd");
    // Null names find no value, yet the buffer is terminated, so a caller reads an empty text and
    // not the old contents.
    EXPECT_EQ(get(nullptr, nullptr, buffer, 8), 0);
    EXPECT_EQ(buffer[0], 0);

    // A null data block with a size is no block at all.
    const auto dialog = library->entry<kivdialogs::ParamDialogFn>(kivdialogs::kParamDialog);
    ASSERT_TRUE(dialog);
    ModalDriver driver([](QDialog &d) {
        // The text field has no bytes to read or write, so it is left out of the dialog although
        // the description names it.
        EXPECT_FALSE(d.findChild<QLineEdit *>());
        d.reject();
    });
    // Rejecting the dialog gives 0, not the code of one of its buttons.
    EXPECT_EQ(dialog(nullptr, kDescription, nullptr, 1000, 100, 100), 0);
}

TEST_F(DialogService, PastedTextsCannotAddElements)
{
    const std::string name = "a),EDIT(4000,0,0,0,0,0,0)}{LABEL(0,0,0,0,0,b";
    // Closing parentheses, commas and braces are dropped while opening parentheses stay: without a
    // closer or a comma the whole name remains one parameter.
    EXPECT_EQ(TKivDialogs::DescriptionText(name), "aEDIT(4000000000LABEL(00000b");
    // Colons, spaces and Cyrillic letters pass unchanged.
    EXPECT_EQ(TKivDialogs::DescriptionText(cp1251::fromUtf8("Имя: x")), cp1251::fromUtf8("Имя: x"));
    // Put in as it was, the name would close this label, add a text field at offset 4000 and open
    // a second label.
    const std::string description =
        "{CANCELBUTTON(1,1,1,10,10,0,Ok) LABEL(10,10,0,0,0," + TKivDialogs::DescriptionText(name) + ")}";
    std::vector<std::uint8_t> data(4, 0);
    ModalDriver driver([](QDialog &d) {
        EXPECT_EQ(d.findChildren<QLabel *>().size(), 1);
        EXPECT_FALSE(d.findChild<QLineEdit *>());
        d.reject();
    });
    EXPECT_EQ(dialogs.FreeDialog("c", description, data, 100, 100), 0);
    EXPECT_TRUE(driver.answered());
}

TEST_F(DialogService, ScriptBoxesShowTheButtonSetAndGiveItsAnswers)
{
    DialogScriptBoxes boxes(dialogs, "Kiv Quillpad");
    // A box shows at most two buttons, so for the sets of three the last answer is reached by
    // closing the frame: 5 for set 2 and 2 for set 3. Flags added to the set number do not change
    // the buttons: 4 + 16 + 256 = 276 still shows those of set 4.
    const struct {
        std::int32_t buttons;
        const char *pressed; // a caption, or null for the window frame
        std::int32_t answer;
        const char *shown;   // the buttons' captions
    } cases[] = {
        {0, "Ok", 1, "Ok|"},                      // vbOKOnly
        {0, nullptr, 1, "Ok|"},
        {1, "Cancel", 2, "Ok|Cancel|"},           // vbOKCancel: the service's captions
        {1, nullptr, 2, "Ok|Cancel|"},
        {2, "Прервать", 3, "Прервать|Повторить|"}, // vbAbortRetryIgnore: closing ignores
        {2, nullptr, 5, "Прервать|Повторить|"},
        {3 + 32, "Да", 6, "Да|Нет|"},             // vbYesNoCancel + vbQuestion: closing cancels
        {3, nullptr, 2, "Да|Нет|"},
        {4 + 16 + 256, "Нет", 7, "Да|Нет|"},      // vbYesNo + vbCritical + vbDefaultButton2
        {4, nullptr, 7, "Да|Нет|"},
        {5, "Повторить", 4, "Повторить|Cancel|"},  // vbRetryCancel
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.buttons) + (c.pressed ? c.pressed : " frame"));
        ModalDriver driver([&](QDialog &d) {
            EXPECT_EQ(d.windowTitle(), "Kiv Quillpad");
            QString shown;
            for (QPushButton *b : d.findChildren<QPushButton *>())
                if (b->isVisible()) shown += b->text() + u'|';
            EXPECT_EQ(shown, QString::fromUtf8(c.shown));
            if (c.pressed) click(d, QString::fromUtf8(c.pressed));
            else d.reject();
        });
        // Without a title the box takes the name given to the constructor. The code of the pressed
        // button is translated for the script: the first button gives 6 in set 3 but 4 in set 5.
        EXPECT_EQ(boxes.messageBox(cp1251::fromUtf8("Удалить слой?"), c.buttons, std::nullopt), c.answer);
        EXPECT_TRUE(driver.answered());
    }

    ModalDriver titled([](QDialog &d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Слои"));
        EXPECT_EQ(d.findChild<QLabel *>("text")->text(), "t");
        click(d, "Ok");
    });
    // A title passed with the call replaces the default one. The 64 adds no button, so Ok answers
    // 1 as in set 0.
    EXPECT_EQ(boxes.messageBox("t", 64, cp1251::fromUtf8("Слои")), 1);

    ModalDriver typed([](QDialog &d) {
        EXPECT_EQ(d.windowTitle(), "Kiv Quillpad");
        auto *edit = d.findChild<QLineEdit *>();
        ASSERT_TRUE(edit);
        EXPECT_EQ(edit->text(), QStringLiteral("слой"));
        edit->setText(QStringLiteral("дороги"));
        click(d, "Ok");
    });
    // The last argument fills the field at the start, and the edited text is returned in code page
    // 1251.
    EXPECT_EQ(boxes.inputBox(cp1251::fromUtf8("Имя:"), std::nullopt, cp1251::fromUtf8("слой")), cp1251::fromUtf8("дороги"));
    ModalDriver cancelled([](QDialog &d) { click(d, "Cancel"); });
    // Cancelling returns an empty text, not the default that was offered, so a script cannot tell
    // it from an empty answer.
    EXPECT_EQ(boxes.inputBox("p", std::string("t"), "default"), "");
}
