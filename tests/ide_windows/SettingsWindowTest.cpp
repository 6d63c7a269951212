#include "ide/UQPSettings.h"
#include "ide/UTemplForm.h"

#include "ModalDriver.h"
#include "codeedit/KivQuillpad.h"
#include "dialogs/TKivDialogs.h"
#include "mapctl/TKivStradaED.h"
#include "platform/registry/Registry.h"
#include "platform/secrets/SecretStore.h"
#include "platform/text/Cp1251.h"
#include "platform/tilebridge/TileSettings.h"
#include "tools/tileserver/TileServer.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <map>

namespace {

using registry::Hive;

// A secret store in memory that answers later, as the desktop's does, or never answers as
// one that is not there. It counts the questions it was asked.
class MemoryStore final : public secrets::SecretStore {
public:
    MemoryStore(std::map<QString, QString> &secrets, bool available) : secrets_(secrets), available_(available) {}
    void read(const QString &key, QObject *receiver, ReadDone done) override
    {
        ++asked;
        const auto it = secrets_.find(key);
        const secrets::Answer answer = !available_ ? secrets::Answer::Unavailable
                                       : it == secrets_.end() ? secrets::Answer::NotFound
                                                              : secrets::Answer::Done;
        const QString secret = answer == secrets::Answer::Done ? it->second : QString();
        QTimer::singleShot(0, receiver, [done, answer, secret] { done(answer, secret); });
    }
    void write(const QString &key, const QString &secret, QObject *receiver, WriteDone done) override
    {
        ++asked;
        if (available_) secrets_[key] = secret;
        answerLater(receiver, std::move(done));
    }
    void remove(const QString &key, QObject *receiver, WriteDone done) override
    {
        ++asked;
        if (available_) secrets_.erase(key);
        answerLater(receiver, std::move(done));
    }
    int asked = 0;

private:
    void answerLater(QObject *receiver, WriteDone done)
    {
        const secrets::Answer answer = available_ ? secrets::Answer::Done : secrets::Answer::Unavailable;
        QTimer::singleShot(0, receiver, [done, answer] { done(answer); });
    }
    std::map<QString, QString> &secrets_;
    bool available_;
};

class SettingsWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("KIVQUILLPAD_REGISTRY", QFile::encodeName(dir.filePath("registry.ini")));
        dialogs.setLibraryPath(QStringLiteral(QP_KIVDIALOGS_LIBRARY));
        // Controls, a class without "Control" and one without a ProgID; the first is offered.
        addClass("{A0000000-0000-0000-0000-000000000001}", "First.Control", true);
        addClass("{B0000000-0000-0000-0000-000000000002}", "NotAControl", false);
        addClass("{C0000000-0000-0000-0000-000000000003}", "", true);
        addClass("{D0000000-0000-0000-0000-000000000004}", "Second.Control", true);
        settings = makeWindow(mapEditor);
    }
    std::unique_ptr<TSettings> makeWindow(TKivStradaED &map, bool storeAvailable = true)
    {
        auto window = std::make_unique<TSettings>(&code, palette, classes);
        window->MapControl = &map;
        auto memory = std::make_unique<MemoryStore>(storedSecrets, storeAvailable);
        store = memory.get();
        window->useSecretStore(std::move(memory));
        window->OnSecretStoreAnswered = [this] { ++answers; };
        return window;
    }
    // Waits for the store's next answer.
    void waitForTheStore()
    {
        const int before = answers;
        EXPECT_TRUE(QTest::qWaitFor([&] { return answers > before; }));
    }
    std::string registryText() const
    {
        QFile file(dir.filePath("registry.ini"));
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
    }
    void TearDown() override
    {
        settings.reset();
        qunsetenv("KIVQUILLPAD_REGISTRY");
    }
    void addClass(const std::string &id, const std::string &progId, bool control)
    {
        classes.createKey(Hive::ClassesRoot, "CLSID\\" + id);
        if (!progId.empty()) classes.writeValue(Hive::ClassesRoot, "CLSID\\" + id + "\\ProgID", "", progId);
        if (control) classes.createKey(Hive::ClassesRoot, "CLSID\\" + id + "\\Control");
    }
    QStringList rows(const QListWidget *list) const
    {
        QStringList out;
        for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
        return out;
    }

    QTemporaryDir dir;
    registry::Registry classes{dir.filePath("classes.ini")};
    TKivDialogs dialogs;
    TKivQuillpad code;
    ActiveXPalette palette;
    TKivStradaED mapEditor;
    std::map<QString, QString> storedSecrets;
    MemoryStore *store = nullptr;
    int answers = 0;
    std::unique_ptr<TSettings> settings;
};

} // namespace

TEST_F(SettingsWindow, ClassListShowsControlsWithAProgIdAndAddingTwiceChangesNothing)
{
    settings->ShowActiveXPage();
    EXPECT_EQ(rows(settings->ListBox1), (QStringList{"First.Control", "Second.Control"}));
    ASSERT_EQ(settings->ClassIds.size(), 2u);
    EXPECT_EQ(settings->ClassIds[1], "{D0000000-0000-0000-0000-000000000004}");
    settings->ListBox1->setCurrentRow(1);
    settings->AddClick();
    settings->ListBox1->setCurrentRow(1);
    settings->AddClick();
    EXPECT_EQ(palette.List(), std::vector<std::string>{"{D0000000-0000-0000-0000-000000000004}"});
    EXPECT_EQ(rows(settings->PalActiveX), QStringList{"Second.Control"});
    settings->ListBox1->setCurrentRow(0);
    settings->AddClick();
    EXPECT_EQ(rows(settings->PalActiveX), (QStringList{"Second.Control", "First.Control"}));
    settings->PalActiveX->setCurrentRow(0);
    settings->RemoveClick();
    EXPECT_EQ(palette.List(), std::vector<std::string>{"{A0000000-0000-0000-0000-000000000001}"});
    // Nothing selected: nothing removed.
    settings->PalActiveX->setCurrentRow(-1);
    settings->RemoveClick();
    EXPECT_EQ(palette.List().size(), 1u);
}

TEST_F(SettingsWindow, FactorsAcceptEitherSeparatorAndFallBackToOne)
{
    struct { const char *text; double value; } cases[] = {
        {"1.5", 1.5}, {"1,5", 1.5}, {" 2 ", 2.0}, {"-0,25", -0.25}, {"abc", 1.0}, {"", 1.0},
        {"1.5x", 1.0}, {"inf", 1.0}, {"nan", 1.0}, {"1e400", 1.0}};
    for (auto c : cases) EXPECT_DOUBLE_EQ(TSettings::ParseFactor(c.text), c.value) << c.text;
}

TEST_F(SettingsWindow, OkAppliesFontSizeAndTileSettings)
{
    settings->ShowCodeEditorPage();
    EXPECT_EQ(settings->FontSizeBox->value(), code.FontSize);
    EXPECT_EQ(settings->FontSizeBox->minimum(), 10);
    EXPECT_EQ(settings->FontSizeBox->maximum(), 32);
    settings->FontSizeBox->setValue(20);
    settings->GCashe->setText("/tmp/tiles");
    settings->GProxy->setText("proxy.local");
    settings->PortBox->setValue(3128);
    settings->GProxyUser->setText("me");
    settings->GProxyPass->setText("secret");
    settings->GDownload->setChecked(true);
    settings->GKLat->setText("abc");
    settings->GKLon->setText("0,5");
    settings->OkClick();
    EXPECT_EQ(code.FontSize, 20);
    EXPECT_EQ(mapEditor.GoogleCashe, "/tmp/tiles");
    EXPECT_TRUE(mapEditor.TileDownload);
    EXPECT_DOUBLE_EQ(mapEditor.KLat, 1.0) << "no number: 1.0";
    EXPECT_DOUBLE_EQ(mapEditor.KLon, 0.5);
    EXPECT_EQ(mapEditor.TileProxy, "proxy.local");
    EXPECT_EQ(mapEditor.TileProxyPort, 3128);
    EXPECT_EQ(mapEditor.TileProxyUser, "me");
    EXPECT_EQ(mapEditor.TileProxyPassword, "secret");
    EXPECT_EQ(mapEditor.proxyText(), "proxy.local:3128:me:secret");
    // Documents named by "http:" addresses go through the same proxy.
    EXPECT_EQ(mapEditor.Proxy.host, "proxy.local");
    EXPECT_EQ(mapEditor.Proxy.password, "secret");
    // Closing through the frame drops tile edits.
    settings->GCashe->setText("/elsewhere");
    settings->reject();
    EXPECT_EQ(mapEditor.GoogleCashe, "/tmp/tiles");
}

// The address typed goes where the tile library reads it: the map editor's tiles come from
// that server, and the window shows it again.
TEST_F(SettingsWindow, TheTileAddressTypedReachesTheTileLibrary)
{
    TileServer server;
    std::vector<std::string> messages;
    mapEditor.useTileLibrary(QStringLiteral(QP_TILEBRIDGE_LIBRARY));
    mapEditor.resize(320, 240);
    mapEditor.showPlainMessage = [&](const std::string &, const std::string &text) { messages.push_back(text); };
    settings->GCashe->setText(dir.filePath("tiles"));
    settings->GDownload->setChecked(true);
    settings->GTileUrl->setText(" " + server.urlTemplate() + " ");
    settings->OkClick();
    EXPECT_EQ(settings->result(), QDialog::Accepted);
    EXPECT_EQ(tilebridge::TileSettings::load().urlTemplate, server.urlTemplate());

    mapEditor.SetMode(8);
    EXPECT_TRUE(mapEditor.get_TileBackground());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !mapEditor.tilesLoading(); }));
    EXPECT_FALSE(server.targets.isEmpty());
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(mapEditor.currentPage()->BackgroundPicture().Visible);

    const std::unique_ptr<TSettings> again = makeWindow(mapEditor);
    again->LoadSettings(dialogs);
    EXPECT_EQ(again->GTileUrl->text(), server.urlTemplate());
}

// Anything but an http or https address with a host and {z}, {x} and {y} is refused with a
// message; the window stays open on the field and nothing is applied or kept.
TEST_F(SettingsWindow, ATileAddressThatCannotBeOneIsRefusedWithAMessage)
{
    const QString kept = QStringLiteral("http://kept.example/{z}/{x}/{y}.png");
    ASSERT_TRUE(tilebridge::TileSettings{kept}.save());
    const char *bad[] = {"ftp://host/{z}/{x}/{y}.png", "http://host/{z}/{x}.png", "host/{z}/{x}/{y}.png",
                         "http:///{z}/{x}/{y}.png", "file:///tmp/{z}/{x}/{y}.png", "http://host/{Z}/{x}/{y}"};
    for (const char *address : bad) {
        settings->GTileUrl->setText(QString::fromLatin1(address));
        settings->GCashe->setText("/changed");
        settings->PageControl1->setCurrentIndex(0);
        QString shown;
        {
            ModalDriver driver([&](QDialog &d) {
                if (auto *box = qobject_cast<QMessageBox *>(&d)) shown = box->text();
                d.accept();
            });
            settings->OkClick();
            EXPECT_TRUE(driver.answered()) << address;
        }
        EXPECT_EQ(shown, TSettings::BadTileAddressText()) << address;
        EXPECT_NE(settings->result(), QDialog::Accepted) << address;
        EXPECT_EQ(settings->PageControl1->currentIndex(), 2) << address;
        EXPECT_NE(mapEditor.GoogleCashe, "/changed") << address;
        EXPECT_EQ(tilebridge::TileSettings::load().urlTemplate, kept) << address;
    }
    // An https address is one; an empty field clears the address.
    for (const QString &address : {QStringLiteral("https://tiles.example:8443/{z}/{x}/{y}.png"), QString()}) {
        settings->GTileUrl->setText(address);
        settings->OkClick();
        EXPECT_EQ(settings->result(), QDialog::Accepted);
        EXPECT_EQ(tilebridge::TileSettings::load().urlTemplate, address);
    }
}

TEST_F(SettingsWindow, ColourClassesListedAndChangedAtOnce)
{
    settings->ShowCodeEditorPage();
    ASSERT_GT(settings->elements->count(), 0);
    EXPECT_EQ(settings->elements->item(0)->text(), cp1251::toQString(code.GetColorName(1)));
    EXPECT_TRUE(code.GetColorName(settings->elements->count() + 1).empty());
    // Text of every kind, so that each colour shows in the editor, shown as the editor
    // window shows it.
    code.resize(300, 120);
    code.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&code));
    code.set_Language(0);
    code.set_Body("function f(a) {\r\n  var s = \"text\"; // note\r\n  return 12 + a;\r\n}");
    code.Paint();
    const auto redPixels = [&] {
        const QImage shown = code.grab().toImage().convertToFormat(QImage::Format_RGB32);
        int count = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) {
                // Pure red where the glyphs are solid; no default colour comes this near it.
                const QRgb p = shown.pixel(x, y);
                count += qRed(p) > 150 && qGreen(p) < 60 && qBlue(p) < 60;
            }
        return count;
    };
    ASSERT_EQ(redPixels(), 0);
    settings->elements->setCurrentRow(1);
    {
        ModalDriver driver([](QDialog &d) {
            auto *colours = qobject_cast<QColorDialog *>(&d);
            ASSERT_NE(colours, nullptr);
            colours->setCurrentColor(QColor(255, 0, 0));
            colours->accept();
        });
        settings->elementsDblClick();
        EXPECT_TRUE(driver.answered());
    }
    EXPECT_EQ(code.GetColor(2), 0x0000FFu);
    // The editor shows the colour at once, not at its next edit or scroll.
    EXPECT_GT(redPixels(), 0);
    const COLORREF before = code.GetColor(1);
    settings->elements->setCurrentRow(0);
    {
        ModalDriver driver([](QDialog &d) { d.reject(); });
        settings->elementsDblClick();
    }
    EXPECT_EQ(code.GetColor(1), before);
}

TEST_F(SettingsWindow, TileFieldsRoundTripAndThePasswordStaysOutOfTheSettingsStore)
{
    EXPECT_TRUE(settings->GPPS->isEnabled());
    EXPECT_TRUE(settings->PasswordNote->isHidden());
    // An empty store: factors "1,0", port 0.
    settings->LoadSettings(dialogs);
    EXPECT_EQ(settings->GKLat->text(), "1,0");
    EXPECT_EQ(settings->PortBox->value(), 0);
    EXPECT_FALSE(settings->GDownload->isChecked());
    // A password an older version left is cleared by the next save.
    dialogs.SaveSettingToReg("Quillpad\\Google", "ProxyPassword", "old");
    settings->GCashe->setText("/cache");
    settings->GProxy->setText("p");
    settings->PortBox->setValue(8080);
    settings->GProxyPass->setText("secret");
    settings->GDownload->setChecked(true);
    settings->GKLat->setText("2,5");
    settings->SaveSettings(dialogs);
    EXPECT_EQ(dialogs.LoadSettingFromReg("Quillpad\\Google", "ProxyPassword"), "");
    EXPECT_EQ(dialogs.LoadSettingFromReg("Quillpad\\Google", "SavePassword"), "0");
    EXPECT_EQ(dialogs.LoadSettingFromReg("Quillpad\\Google", "Download"), "1");
    TSettings again(&code, palette, classes);
    again.LoadSettings(dialogs);
    EXPECT_EQ(again.GCashe->text(), "/cache");
    EXPECT_EQ(again.GProxy->text(), "p");
    EXPECT_EQ(again.PortBox->value(), 8080);
    EXPECT_EQ(again.GProxyPass->text(), "");
    EXPECT_TRUE(again.GDownload->isChecked());
    EXPECT_EQ(again.GKLat->text(), "2,5");
    EXPECT_EQ(registryText().find("secret"), std::string::npos);
    EXPECT_EQ(store->asked, 0) << "without \"Сохранить\" the secret store is never asked";
}

TEST_F(SettingsWindow, WithAStoreThatAnswersThePasswordIsKeptThereOnly)
{
    settings->LoadSettings(dialogs);
    settings->GProxyPass->setText("secret");
    settings->GPPS->click();
    waitForTheStore();
    EXPECT_TRUE(settings->GPPS->isChecked());
    EXPECT_TRUE(settings->PasswordNote->isHidden());
    settings->SaveSettings(dialogs);
    EXPECT_EQ(storedSecrets[TSettings::PasswordKey], "secret");
    EXPECT_EQ(dialogs.LoadSettingFromReg("Quillpad\\Google", "SavePassword"), "1");
    EXPECT_EQ(dialogs.LoadSettingFromReg("Quillpad\\Google", "ProxyPassword"), "");
    EXPECT_EQ(registryText().find("secret"), std::string::npos);

    // The next start: the field and the map editor get it once the store answers.
    TKivStradaED otherMap;
    auto again = makeWindow(otherMap);
    again->LoadSettings(dialogs);
    again->ApplyTileSettings();
    EXPECT_TRUE(again->GPPS->isChecked());
    waitForTheStore();
    EXPECT_EQ(again->GProxyPass->text(), "secret");
    EXPECT_EQ(otherMap.TileProxyPassword, "secret");
    EXPECT_EQ(otherMap.Proxy.password, "secret") << "documents named by \"http:\" go through it too";
    EXPECT_EQ(otherMap.proxyText(), otherMap.Proxy.host.toStdString() + ":" + std::to_string(otherMap.Proxy.port) + ":" +
                                        otherMap.Proxy.user.toStdString() + ":secret");

    // Cleared: the store lets go of it.
    again->GPPS->click();
    EXPECT_FALSE(again->GPPS->isChecked());
    again->SaveSettings(dialogs);
    EXPECT_TRUE(storedSecrets.empty());
    EXPECT_EQ(dialogs.LoadSettingFromReg("Quillpad\\Google", "SavePassword"), "0");
}

// A password an older version kept in clear, asked to be kept, moves into the secret store.
TEST_F(SettingsWindow, APasswordKeptInClearMovesIntoTheSecretStore)
{
    dialogs.SaveSettingToReg("Quillpad\\Google", "ProxyPassword", "old-secret");
    dialogs.SaveSettingToReg("Quillpad\\Google", "SavePassword", "1");
    settings->LoadSettings(dialogs);
    settings->ApplyTileSettings();
    EXPECT_EQ(settings->GProxyPass->text(), "old-secret");
    EXPECT_EQ(mapEditor.TileProxyPassword, "old-secret");
    settings->SaveSettings(dialogs);
    EXPECT_EQ(storedSecrets[TSettings::PasswordKey], "old-secret");
    EXPECT_EQ(dialogs.LoadSettingFromReg("Quillpad\\Google", "ProxyPassword"), "");
    EXPECT_EQ(registryText().find("old-secret"), std::string::npos);
}

TEST_F(SettingsWindow, WithoutAStoreTheWindowSaysSoAndThePasswordLivesForTheSession)
{
    settings = makeWindow(mapEditor, /*storeAvailable*/ false);
    settings->LoadSettings(dialogs);
    settings->GProxyPass->setText("secret");
    settings->GPPS->click();
    waitForTheStore();
    EXPECT_FALSE(settings->GPPS->isChecked());
    EXPECT_FALSE(settings->PasswordNote->isHidden());
    EXPECT_EQ(settings->PasswordNote->text(), QString::fromUtf8("Пароль не сохраняется: хранилище паролей недоступно."));
    settings->OkClick();
    EXPECT_EQ(mapEditor.TileProxyPassword, "secret");
    settings->SaveSettings(dialogs);
    EXPECT_EQ(dialogs.LoadSettingFromReg("Quillpad\\Google", "SavePassword"), "0");
    EXPECT_EQ(registryText().find("secret"), std::string::npos);

    // Asked to keep a password while no store answers: the note, and a save that leaves
    // what a store may still hold alone.
    dialogs.SaveSettingToReg("Quillpad\\Google", "SavePassword", "1");
    TKivStradaED otherMap;
    auto again = makeWindow(otherMap, false);
    again->LoadSettings(dialogs);
    waitForTheStore();
    EXPECT_FALSE(again->PasswordNote->isHidden());
    EXPECT_EQ(again->GProxyPass->text(), "");
    const int asked = store->asked;
    again->SaveSettings(dialogs);
    EXPECT_EQ(store->asked, asked) << "an unknown password is not written over the stored one";
}

TEST_F(SettingsWindow, SettingsAndTemplateWindowsHaveADialogBorderOfAFixedSize)
{
    // A dialog border: a title with the close button only, and no edge to drag, so that a
    // window manager offers neither maximising nor a resize handle.
    QTemporaryDir noTemplates;
    TTemplForm templates(noTemplates.path());
    for (QWidget *window : std::initializer_list<QWidget *>{settings.get(), &templates}) {
        window->show();
        QCoreApplication::processEvents();
        const QString title = window->windowTitle();
        EXPECT_EQ(window->minimumSize(), window->maximumSize()) << title.toStdString();
        EXPECT_EQ(window->minimumSize(), window->size()) << title.toStdString();
        const Qt::WindowFlags flags = window->windowFlags();
        EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint)) << title.toStdString();
        EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint)) << title.toStdString();
        EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint)) << title.toStdString();
        EXPECT_FALSE(flags.testFlag(Qt::WindowContextHelpButtonHint)) << title.toStdString();
        for (QLabel *label : window->findChildren<QLabel *>())
            if (label->isVisible()) {
                EXPECT_LE(label->geometry().bottom(), label->parentWidget()->height()) << label->text().toStdString();
            }
        window->hide();
    }
}
