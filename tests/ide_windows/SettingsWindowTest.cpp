#include "ide/UQPSettings.h"

#include "ModalDriver.h"
#include "codeedit/KivQuillpad.h"
#include "dialogs/TKivDialogs.h"
#include "platform/registry/Registry.h"
#include "platform/text/Cp1251.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using registry::Hive;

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
        settings = std::make_unique<TSettings>(&code, palette, classes);
        settings->mapProxy = &proxy;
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
    ProxySettings proxy;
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
    settings->GKLat->setText("abc");
    settings->GKLon->setText("0,5");
    settings->OkClick();
    EXPECT_EQ(code.FontSize, 20);
    EXPECT_EQ(settings->tiles.cache, "/tmp/tiles");
    EXPECT_DOUBLE_EQ(settings->tiles.kLat, 1.0);
    EXPECT_DOUBLE_EQ(settings->tiles.kLon, 0.5);
    EXPECT_EQ(proxy.host, "proxy.local");
    EXPECT_EQ(proxy.port, 3128);
    EXPECT_EQ(proxy.user, "me");
    EXPECT_EQ(proxy.password, "secret");
}

TEST_F(SettingsWindow, ColourClassesListedAndChangedAtOnce)
{
    settings->ShowCodeEditorPage();
    ASSERT_GT(settings->elements->count(), 0);
    EXPECT_EQ(settings->elements->item(0)->text(), cp1251::toQString(code.GetColorName(1)));
    EXPECT_TRUE(code.GetColorName(settings->elements->count() + 1).empty());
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
    const COLORREF before = code.GetColor(1);
    settings->elements->setCurrentRow(0);
    {
        ModalDriver driver([](QDialog &d) { d.reject(); });
        settings->elementsDblClick();
    }
    EXPECT_EQ(code.GetColor(1), before);
}

TEST_F(SettingsWindow, TileFieldsRoundTripButThePasswordIsNeverStored)
{
    EXPECT_FALSE(settings->GPPS->isEnabled());
    EXPECT_FALSE(settings->PasswordNote->text().isEmpty());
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
    QFile store(dir.filePath("registry.ini"));
    ASSERT_TRUE(store.open(QIODevice::ReadOnly));
    EXPECT_FALSE(store.readAll().contains("secret"));
}
