// Qt's own buttons and dialogs speak Russian once the program loads Qt's translations.
#include "platform/vcl/QtTranslations.h"

#include <QDialogButtonBox>
#include <QFileIconProvider>
#include <QTemporaryDir>
#include <QPushButton>

#include <gtest/gtest.h>

TEST(QtTranslations, StandardButtonsSpeakRussian)
{
    QObject owner;
    ASSERT_TRUE(InstallQtRussian(&owner)) << "Qt's translations (qt6-translations-l10n) are missing";
    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Open);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text().remove(u'&'), QStringLiteral("Отмена"));
    EXPECT_EQ(buttons.button(QDialogButtonBox::Open)->text().remove(u'&'), QStringLiteral("Открыть"));
}

TEST(QtTranslations, TheFileDialogNamesAFolderInRussian)
{
    QObject owner;
    ASSERT_TRUE(InstallQtRussian(&owner));
    QTemporaryDir folder;
    EXPECT_EQ(QFileIconProvider().type(QFileInfo(folder.path())), QStringLiteral("Папка"));
}
