#include "docmodel/DocMessages.h"

#include "platform/text/Cp1251.h"

#include <cstdio>
#include <string>

std::uint8_t ShowLoadErrors = 1;

namespace {

MessageSink &currentSink()
{
    static MessageSink sink;
    return sink;
}

} // namespace

void SetMessageSink(MessageSink sink)
{
    currentSink() = std::move(sink);
}

void ShowMessage(std::string_view text)
{
    if (const MessageSink &sink = currentSink()) {
        sink(text);
        return;
    }
    const std::string utf8 = cp1251::toUtf8(text);
    std::fprintf(stderr, "%s\n", utf8.c_str());
}

std::string LoadErrorMessage(int error)
{
    switch (error) {
    case 1: return cp1251::fromUtf8("Ошибка открытия файла");
    case 2: return cp1251::fromUtf8("Неизвестный формат файла");
    case 3: return cp1251::fromUtf8("Неподдерживаемая версия файла");
    default: return {};
    }
}
