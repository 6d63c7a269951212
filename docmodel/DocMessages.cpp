#include "docmodel/DocMessages.h"

#include "platform/text/Cp1251.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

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

namespace {

// The elements a chunk kind stores, as the user knows them.
const char *kindName(std::uint16_t kind)
{
    switch (kind) {
    case 0x0001: return "описания свойств";
    case 0x0002: return "схемы свойств";
    case 0x0003: return "значения свойств";
    case 0x0004: return "объекты карты";
    case 0x0005: return "слои карты";
    case 0x0006: return "страницы";
    case 0x0007: return "списки страниц";
    case 0x0008: return "коммуникации";
    case 0x0009: return "слои коммуникаций";
    case 0x0010: return "наборы слоёв коммуникаций";
    case 0x0011: return "узлы коммуникаций";
    case 0x0012: return "условные знаки";
    case 0x0013: return "библиотеки знаков";
    case 0x0014: return "таблицы состояний";
    case 0x8001: return "функции";
    case 0x8002: return "списки функций";
    case 0x8003: return "пункты меню";
    case 0x8004: return "меню";
    case 0x8005: return "списки меню";
    case 0x8006: return "данные скриптов";
    case 0x8007: return "формы";
    case 0x8008: return "списки форм";
    default: return "прочие данные";
    }
}

} // namespace

std::string LoadDamageMessage(const LoadDamage &damage)
{
    // Kinds without a name of their own share one count.
    std::map<std::string, int> counts;
    std::vector<std::string> order;
    for (const auto &[kind, count] : damage.skipped) {
        const std::string name = kindName(kind);
        if (!counts.contains(name)) order.push_back(name);
        counts[name] += count;
    }
    std::vector<std::string> restLost;
    for (const std::uint16_t kind : damage.restLost)
        if (std::find(restLost.begin(), restLost.end(), kindName(kind)) == restLost.end())
            restLost.push_back(kindName(kind));
    std::string text = damage.cut ? "Файл обрезан: открыто то, что лежит в нём до места обрыва."
                                  : "Файл повреждён: открыто то, что удалось прочитать.";
    for (size_t i = 0; i < order.size(); ++i)
        text += (i ? ", " : "\nПропущено — ") + order[i] + ": " + std::to_string(counts[order[i]]);
    if (!order.empty()) text += ".";
    for (size_t i = 0; i < restLost.size(); ++i)
        text += (i ? ", " : "\nПотерян остаток списка — ") + restLost[i];
    if (!restLost.empty()) text += ".";
    return cp1251::fromUtf8(text);
}
