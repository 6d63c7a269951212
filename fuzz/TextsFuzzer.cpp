// The texts that documents, scripts and inspectors turn into values: Windows-1251 text
// through UTF-16, UTF-8 and QString, the number texts (atol, reals typed by a person, the
// general float format, dates), and a property value set from text. Bytes must survive every
// code-page round trip, and a value's text must be stable once it has been set.
#include "FuzzCheck.h"

#include "docmodel/TObjectParam.h"
#include "docmodel/TParams.h"
#include "platform/com/ComPtr.h"
#include "platform/text/Cp1251.h"
#include "platform/text/RtlText.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

void codePage(std::string_view text)
{
    fuzz::check(cp1251::fromUtf16(cp1251::toUtf16(text)) == text, "cp1251 bytes survive UTF-16");
    fuzz::check(cp1251::fromUtf8(cp1251::toUtf8(text)) == text, "cp1251 bytes survive UTF-8");
    fuzz::check(cp1251::fromQString(cp1251::toQString(text)) == text, "cp1251 bytes survive QString");
    fuzz::check(cp1251::equalsIgnoreCase(cp1251::toUpper(text), cp1251::toLower(text)),
                "upper and lower case forms compare equal ignoring case");
    (void)cp1251::fromUtf8(text); // any bytes taken as UTF-8
}

void numbers(std::string_view text)
{
    (void)rtl::atol32(text);
    double value = 0;
    if (!rtl::parseReal(text, value)) return;
    const std::string shown = rtl::FloatToStr(value);
    (void)rtl::DateTimeToStr(value);
    double again = 0;
    if (std::isfinite(value)) {
        fuzz::check(rtl::parseReal(shown, again), "a shown real reads back");
        fuzz::check(rtl::FloatToStr(again) == shown, "a shown real reads back to the same text");
    }
}

void propertyValues(std::string_view text)
{
    auto schema = ComPtr<TParams>::adopt(new TParams);
    for (std::int32_t type = ptInteger; type <= ptPicture; ++type) schema->Add(type, "P", type, "");
    auto values = ComPtr<TObjectParam>::adopt(new TObjectParam(schema.get()));
    values->EnsureValues();
    for (std::int32_t id = ptInteger; id <= ptPicture; ++id) {
        values->SetValue(id, text);
        const std::string once = values->GetValue(id);
        values->SetValue(id, once);
        fuzz::check(values->GetValue(id) == once, "a value's text is stable once set");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    codePage(text);
    numbers(text);
    propertyValues(text);
    return 0;
}
