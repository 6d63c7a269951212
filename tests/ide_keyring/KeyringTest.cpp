// The proxy password kept through the settings window in a real secret store (a private
// gnome-keyring started by scripts/private-keyring.sh): found again by secret-tool, read
// back at the next start, let go of when "Сохранить" is cleared, and in no file of the
// program's settings nor of the keyring in clear.
#include "codeedit/KivQuillpad.h"
#include "dialogs/TKivDialogs.h"
#include "ide/UQPSettings.h"
#include "mapctl/TKivStradaED.h"
#include "platform/registry/Registry.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Unique enough that no other file holds it; the Cyrillic part checks the text survives.
const QString kPassword = QString::fromUtf8("kq-s3cr3t-7781:Пароль");
const QString kAsciiPart = QStringLiteral("kq-s3cr3t-7781");

struct Lookup {
    int exitCode = -1;
    QByteArray output;
};

Lookup secretToolLookup()
{
    QProcess tool;
    tool.start(QStringLiteral("secret-tool"), {QStringLiteral("lookup"), QStringLiteral("server"),
                                               QStringLiteral("KivQuillpad"), QStringLiteral("user"),
                                               QString::fromLatin1(TSettings::PasswordKey)});
    EXPECT_TRUE(tool.waitForFinished(30000));
    return {tool.exitCode(), tool.readAllStandardOutput()};
}

// grep's verdict on the folders: 1 when no file holds the text.
int grepFolders(QStringList folders, const QString &text)
{
    folders.removeIf([](const QString &folder) { return folder.isEmpty() || !QFileInfo(folder).isDir(); });
    EXPECT_FALSE(folders.isEmpty());
    QProcess grep;
    grep.start(QStringLiteral("grep"), QStringList{QStringLiteral("-r"), QStringLiteral("-l"), QStringLiteral("-F"),
                                                   QStringLiteral("--"), text} +
                                           folders);
    EXPECT_TRUE(grep.waitForFinished(30000));
    if (grep.exitCode() != 1)
        ADD_FAILURE() << grep.readAllStandardOutput().toStdString() << grep.readAllStandardError().toStdString();
    return grep.exitCode();
}

class Keyring : public ::testing::Test {
protected:
    Keyring()
    {
        qputenv("KIVQUILLPAD_REGISTRY", QFile::encodeName(dir.filePath("registry.ini")));
        dialogs.setLibraryPath(QStringLiteral(QP_KIVDIALOGS_LIBRARY));
    }
    ~Keyring() override { qunsetenv("KIVQUILLPAD_REGISTRY"); }

    std::unique_ptr<TSettings> window(TKivStradaED &map)
    {
        auto settings = std::make_unique<TSettings>(&code, palette, classes);
        settings->MapControl = &map;
        settings->OnSecretStoreAnswered = [this] { ++answers; };
        return settings;
    }
    void waitForTheStore()
    {
        const int before = answers;
        ASSERT_TRUE(QTest::qWaitFor([&] { return answers > before; }, 30000)) << "the secret store did not answer";
    }

    QTemporaryDir dir;
    TKivDialogs dialogs;
    TKivQuillpad code;
    ActiveXPalette palette;
    registry::Registry classes{dir.filePath("classes.ini")};
    int answers = 0;
};

} // namespace

TEST_F(Keyring, TheProxyPasswordIsKeptInTheSecretStoreOnly)
{
    const QString keyringData = qEnvironmentVariable("PRIVATE_KEYRING_DATA");
    ASSERT_FALSE(keyringData.isEmpty()) << "run through scripts/private-keyring.sh";
    {
        TKivStradaED map;
        auto settings = window(map);
        settings->LoadSettings(dialogs);
        settings->GProxyPass->setText(kPassword);
        settings->GPPS->click();
        waitForTheStore();
        ASSERT_TRUE(settings->GPPS->isChecked()) << "the store answered";
        EXPECT_TRUE(settings->PasswordNote->isHidden());
        settings->SaveSettings(dialogs);
    }
    const Lookup found = secretToolLookup();
    EXPECT_EQ(found.exitCode, 0);
    EXPECT_EQ(QString::fromUtf8(found.output), kPassword);
    EXPECT_EQ(dialogs.LoadSettingFromReg("Quillpad\\Google", "SavePassword"), "1");
    EXPECT_EQ(dialogs.LoadSettingFromReg("Quillpad\\Google", "ProxyPassword"), "");
    EXPECT_EQ(grepFolders({dir.path(), qEnvironmentVariable("XDG_CONFIG_HOME"), keyringData}, kAsciiPart), 1);

    // The next start finds it again, for the field and for the map editor.
    TKivStradaED map;
    auto again = window(map);
    again->LoadSettings(dialogs);
    waitForTheStore();
    EXPECT_EQ(again->GProxyPass->text(), kPassword);
    EXPECT_EQ(map.TileProxyPassword, kPassword);
    EXPECT_TRUE(again->PasswordNote->isHidden());

    // "Сохранить" cleared: the store lets go of it at the save.
    again->GPPS->click();
    again->SaveSettings(dialogs);
    const Lookup gone = secretToolLookup();
    EXPECT_NE(gone.exitCode, 0);
    EXPECT_TRUE(gone.output.isEmpty());
    EXPECT_EQ(dialogs.LoadSettingFromReg("Quillpad\\Google", "SavePassword"), "0");
}
