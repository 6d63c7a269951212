// The exported entries of the dialog library. They check their arguments, never write past
// the sizes they are given, and let no exception leave the library.
#include "platform/kivdialogs/DialogDescription.h"
#include "platform/kivdialogs/KivDialogsEntries.h"
#include "platform/kivdialogs/MessageBox.h"
#include "platform/kivdialogs/ParamDialog.h"
#include "platform/kivdialogs/SettingsStore.h"
#include "platform/text/Cp1251.h"

#include <QApplication>
#include <QThread>

#include <cstring>

#define KIVDIALOGS_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using namespace kivdialogs;

std::string_view textOf(const char *text)
{
    return text ? std::string_view(text) : std::string_view();
}

QString qtext(const char *text)
{
    return cp1251::toQString(textOf(text));
}

// Windows can only be shown from the thread of a running widget application.
bool canShowWindows()
{
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    return app && QThread::currentThread() == app->thread();
}

// Copies at most size - 1 bytes and a 0; returns the bytes copied.
std::int32_t copyOut(std::string_view text, char *buffer, std::int32_t size)
{
    if (!buffer || size <= 0) return 0;
    const std::size_t n = std::min<std::size_t>(text.size(), std::size_t(size - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = 0;
    return std::int32_t(n);
}

BoxTexts boxTexts(const char *caption, const char *text, const char *button1,
                  const char *button2, std::int32_t textColor, std::int32_t backColor,
                  const char *icon)
{
    return {qtext(caption), qtext(text), qtext(button1), qtext(button2), qtext(icon), textColor,
            backColor};
}

// The background of the service's own boxes: the system colour of a button's face.
constexpr std::int32_t kButtonFace = std::int32_t(0xFF00000Fu);

// A settings file that cannot be written is told once, not again at every setting that
// follows, until a setting is written again.
class UnwrittenSettingsNotice
{
public:
    void stored() { told_ = false; }
    void failed(const QString &text)
    {
        if (told_ || text.isEmpty() || !canShowWindows()) return;
        told_ = true;
        MessageBox box({QStringLiteral("Ошибка записи в файл"), text, QStringLiteral("Ok"), QString(),
                        QStringLiteral("ICONWARNING"), 0, kButtonFace},
                       std::nullopt, 0, QApplication::activeWindow());
        box.exec();
    }

private:
    bool told_ = false;
};

UnwrittenSettingsNotice unwrittenSettings;

template<typename Body>
std::int32_t guarded(std::int32_t failure, Body body)
{
    try {
        return body();
    } catch (...) {
        return failure;
    }
}

} // namespace

KIVDIALOGS_EXPORT std::int32_t _KivDlgBox1(const char *caption, const char *text,
                                           const char *button1, const char *button2,
                                           std::int32_t textColor, std::int32_t backColor,
                                           const char *icon)
{
    return guarded(-1, [&] {
        if (!canShowWindows()) return -1;
        MessageBox box(boxTexts(caption, text, button1, button2, textColor, backColor, icon),
                       std::nullopt, 0, QApplication::activeWindow());
        return box.exec();
    });
}

KIVDIALOGS_EXPORT std::int32_t _KivDlgInBox1(const char *caption, const char *text,
                                             const char *button1, const char *button2,
                                             std::int32_t textColor, std::int32_t backColor,
                                             const char *icon, char *value,
                                             std::int32_t valueSize)
{
    return guarded(-1, [&] {
        if (!canShowWindows()) return -1;
        const bool hasBuffer = value && valueSize > 0;
        const std::string_view initial =
            hasBuffer ? std::string_view(value, ::strnlen(value, std::size_t(valueSize)))
                      : std::string_view();
        MessageBox box(boxTexts(caption, text, button1, button2, textColor, backColor, icon),
                       cp1251::toQString(initial), hasBuffer ? valueSize - 1 : 0,
                       QApplication::activeWindow());
        const int result = box.exec();
        if (result == 1) copyOut(cp1251::fromQString(box.inputText()), value, valueSize);
        return result;
    });
}

KIVDIALOGS_EXPORT std::int32_t _ParamDialog(const char *caption, const char *description,
                                            void *data, std::int32_t dataSize,
                                            std::int32_t width, std::int32_t height)
{
    return guarded(-1, [&] {
        if (!canShowWindows()) return -1;
        ParamDialog dialog(qtext(caption), parseDialogDescription(textOf(description)),
                           DataBlock(data, dataSize), width, height,
                           QApplication::activeWindow());
        return dialog.run();
    });
}

KIVDIALOGS_EXPORT std::int32_t _SetSettingParamValue(const char *key, const char *name,
                                                     const char *value)
{
    return guarded(0, [&] {
        QString failure;
        if (storeSetting(textOf(key), textOf(name), textOf(value), &failure)) {
            unwrittenSettings.stored();
            return 1;
        }
        unwrittenSettings.failed(failure);
        return 0;
    });
}

KIVDIALOGS_EXPORT std::int32_t _GetSettingParamValue(const char *key, const char *name,
                                                     char *buffer, std::int32_t bufferSize)
{
    return guarded(0, [&] {
        return copyOut(loadSetting(textOf(key), textOf(name)), buffer, bufferSize);
    });
}

KIVDIALOGS_EXPORT std::int32_t _kivdialogsdllinfo(char *buffer, std::int32_t bufferSize)
{
    return guarded(0, [&] {
        const std::string version = std::string("kivdialogs 1.0 for Linux (Qt ") + qVersion() + ")";
        return copyOut(version, buffer, bufferSize);
    });
}

// The entries keep the shapes the programs that load them call them with.
static_assert(std::is_same_v<decltype(&_KivDlgBox1), KivDlgBox1Fn>);
static_assert(std::is_same_v<decltype(&_KivDlgInBox1), KivDlgInBox1Fn>);
static_assert(std::is_same_v<decltype(&_ParamDialog), ParamDialogFn>);
static_assert(std::is_same_v<decltype(&_SetSettingParamValue), SetSettingParamValueFn>);
static_assert(std::is_same_v<decltype(&_GetSettingParamValue), GetSettingParamValueFn>);
static_assert(std::is_same_v<decltype(&_kivdialogsdllinfo), DllInfoFn>);
