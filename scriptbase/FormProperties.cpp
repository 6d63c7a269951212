/*
 * Moves property values between form text and a control's property table. ParsePropertyList cuts
 * name and value out of the text and hands each pair to ApplyPropertyValue, which picks the
 * conversion by the type of the value the table holds now. WritePropertyPair chooses by type in
 * the other direction, so a type added to one needs its match in the other. The text view is
 * shared with the caller and moves forward past what has been read.
 */
#include "scriptbase/FormProperties.h"

#include "platform/text/Cp1251.h"
#include "platform/vcl/TBitmap.h"
#include "platform/vcl/TStrings.h"
#include "scriptbase/FormHex.h"
#include "scriptbase/TKivDesignLib.h"
#include "scriptbase/VariantHelpers.h"

#include <algorithm>

namespace formtext {

// The cast matters where char is signed: Cyrillic bytes would be negative and count as blanks.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

void TrimLeft(std::string_view &text)
{
    size_t n = 0;
    while (n < text.size() && IsBlank(text[n])) ++n;
    text.remove_prefix(n);
}

std::string_view Trim(std::string_view text)
{
    TrimLeft(text);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

std::string FormKeywordError() { return cp1251::fromUtf8("Ошибка: Не найдено ключевое слово FORM"); }

std::string ComponentFormatError(std::string_view rest)
{
    // In a one-byte encoding the cut at 32 cannot split a character, and substr accepts a shorter
    // rest.
    return cp1251::fromUtf8("Ошибка: Неправильный формат описания кампонента: ") +
           std::string(rest.substr(0, 32)) + " ... ";
}

std::string UnknownKeywordError(std::string_view keyword)
{
    return cp1251::fromUtf8("Ошибка: Неизвестное ключевое слово ") + std::string(keyword);
}

std::string ParameterError(std::string_view rest)
{
    return cp1251::fromUtf8("Ошибка: Некорректное описание параметров: ") +
           std::string(rest.substr(0, 32)) + " ...";
}

std::string UnexpectedEndError() { return cp1251::fromUtf8("Ошибка: Неожиданное окончание описания формы."); }

} // namespace formtext

using namespace formtext;

void ApplyPropertyValue(TKivDesignLib &table, std::string_view name, std::string_view value)
{
    const DesignValue current(table, name);
    DesignProp prop{};
    if (current.v.vt == kVtObject) {
        if (!current.v.byref || !table.propertyOf(name, prop)) return;
        // byref carries no type of its own, so each cast relies on the property kind matching the
        // object stored there.
        switch (prop) {
        case DesignProp::Font: FontFromHex(*static_cast<TFont *>(current.v.byref), value); break;
        case DesignProp::Items: static_cast<TStrings *>(current.v.byref)->SetText(HexToStream(value)); break;
        case DesignProp::Glyph:
        case DesignProp::Bitmap:
            // A dump that is no bitmap leaves the bitmap as it was.
            static_cast<TBitmap *>(current.v.byref)->LoadFromStream(HexToStream(value));
            break;
        default: break;  // the cell store is not part of the text
        }
        return;
    }
    VARIANT text;
    // Plain values go in as text, whatever type the table holds; this temporary is released after
    // the call.
    VariantFromString(&text, value);
    table.SetPropertyValue(name, text);
    VariantRelease(&text);
}

std::string ParsePropertyList(TKivDesignLib &table, std::string_view &text)
{
    TrimLeft(text);
    while (!text.empty()) {
        // Tested before looking for "=", so an empty list "()" is accepted. A ")" inside quotes
        // does not end the list, because the value is cut at its closing quote below.
        if (text.front() == ')') {
            text.remove_prefix(1);
            TrimLeft(text);
            return {};
        }
        const size_t equals = text.find('=');
        if (equals == std::string_view::npos) return ParameterError(text);
        const std::string_view name = Trim(text.substr(0, equals));
        text.remove_prefix(equals + 1);
        TrimLeft(text);
        if (text.empty() || text.front() != '"') return ParameterError(text);
        text.remove_prefix(1);
        const size_t quote = text.find('"');
        if (quote == std::string_view::npos) return ParameterError(text);
        // For Size="8" the name is Size and the value is 8, without the quotes. Pairs applied
        // before a later error stay applied.
        ApplyPropertyValue(table, name, text.substr(0, quote));
        text.remove_prefix(quote + 1);
        TrimLeft(text);
    }
    return UnexpectedEndError();
}

std::string WritePropertyPair(const std::string &name, const TKivDesignLib &table)
{
    const DesignValue value(table, name);
    std::string text;
    DesignProp prop{};
    switch (value.v.vt) {
    case VT_I4:
    case VT_BSTR:
    case VT_BOOL:
        text = VariantDisplayText(value.v);
        std::erase(text, '"');
        break;
    case kVtAlign: {
        const std::vector<std::string> names = ListLines(table.PropertyValueList(name));
        const std::int32_t n = value.v.lVal;
        // The value is an index into the table's list of names: with three names, 0 to 2 give a
        // name, while 3 or -1 gives None.
        text = n >= 0 && n < std::int32_t(names.size()) ? names[size_t(n)] : "None";
        break;
    }
    case kVtObject:
        if (!value.v.byref || !table.propertyOf(name, prop)) return {};
        switch (prop) {
        case DesignProp::Font: text = FontToHex(*static_cast<const TFont *>(value.v.byref)); break;
        case DesignProp::Items: text = StreamToHex(static_cast<const TStrings *>(value.v.byref)->Text()); break;
        case DesignProp::Glyph:
        case DesignProp::Bitmap:
            text = StreamToHex(static_cast<const TBitmap *>(value.v.byref)->SaveToStream());
            break;
        default: return {};
        }
        break;
    default:
        return {};
    }
    return name + "=\"" + text + "\"";
}
