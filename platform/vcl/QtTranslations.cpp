#include "platform/vcl/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

// Texts that Qt's own Russian file leaves out: the kinds of entry in the file dialog's list.
class MissingQtTexts final : public QTranslator {
public:
    using QTranslator::QTranslator;
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0) return {};
        static const struct {
            const char *source;
            const char *russian;
        } texts[] = {{"Folder", "Папка"}, {"Drive", "Диск"}, {"File", "Файл"}};
        for (const auto &text : texts)
            if (qstrcmp(sourceText, text.source) == 0) return QString::fromUtf8(text.russian);
        return {};
    }
    bool isEmpty() const override { return false; }
};

} // namespace

bool InstallQtRussian(QObject *owner)
{
    // Installed first, so that it is asked last: Qt's file answers whatever it knows.
    QCoreApplication::installTranslator(new MissingQtTexts(owner));
    // "qt" covers the base texts and those of the other Qt modules the program uses.
    auto *translator = new QTranslator(owner);
    if (!translator->load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qt"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}
