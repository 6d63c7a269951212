#include "platform/script/jscript/ScriptErrors.h"

namespace jscript {

HostFailure describeHostFailure(HRESULT hr, const EXCEPINFO &info)
{
    if (hr == DISP_E_EXCEPTION && info.bstrDescription && SysStringLen(info.bstrDescription) > 0) {
        const std::u16string_view text = BstrView(info.bstrDescription);
        return {info.scode != 0 ? info.scode : hr,
                QString::fromUtf16(text.data(), qsizetype(text.size()))};
    }
    switch (hr) {
    case DISP_E_BADPARAMCOUNT:
        return {hr, QStringLiteral("Wrong number of arguments or invalid property assignment")};
    case DISP_E_TYPEMISMATCH:
        return {hr, QStringLiteral("Type mismatch")};
    case DISP_E_MEMBERNOTFOUND:
    case DISP_E_UNKNOWNNAME:
        return {hr, QStringLiteral("Object doesn't support this property or method")};
    case DISP_E_EXCEPTION:
        return {hr, QStringLiteral("Exception occurred")};
    case E_OUTOFMEMORY:
        return {hr, QStringLiteral("Out of memory")};
    default:
        return {hr, QStringLiteral("Automation error 0x") +
                        QString::number(quint32(hr), 16).toUpper().rightJustified(8, u'0')};
    }
}

} // namespace jscript
