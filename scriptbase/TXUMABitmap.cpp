#include "scriptbase/TXUMABitmap.h"

#include "platform/files/AtomicFileWriter.h"
#include "platform/gdi/Bmp.h"
#include "scriptbase/VariantHelpers.h"

#include <QFileInfo>
#include <QImageReader>

#include <array>

const IID IID_IXUMAClassInfo = {0x5D67D5F6, 0xA7E6, 0x4F4F, {0x9C, 0x37, 0x4C, 0x43, 0x58, 0xE5, 0x67, 0xEA}};

namespace {

constexpr DISPID kLoadFromBlob = 12;

// Style names in the order of the class library's style numbers.
const std::array<const char *, 8> kBrushStyleNames = {
    "Solid", "Clear", "Horizontal", "Vertical", "FDiagonal", "BDiagonal", "Cross", "DiagCross"};
const std::array<const char *, 7> kPenStyleNames = {
    "Solid", "Dash", "Dot", "DashDot", "DashDotDot", "Clear", "InsideFrame"};

template <size_t N>
int styleNumber(const std::array<const char *, N> &names, const std::string &name)
{
    for (size_t i = 0; i < N; ++i)
        if (name == names[i]) return int(i);
    return -1;
}

template <size_t N>
const char *styleName(const std::array<const char *, N> &names, int number)
{
    return number >= 0 && number < int(N) ? names[size_t(number)] : "";
}

// The file name's extension as the class library takes it: from the last dot of the last
// path component, compared exactly.
QString extensionOf(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot);
}

QString pathArg(const Invocation &call)
{
    const BSTR text = call.variantArg(0).bstrVal;
    return text ? QString::fromUtf16(text, SysStringLen(text)) : QString();
}

} // namespace

TXUMABitmap::TXUMABitmap(TBitmap *bitmap)
{
    if (!bitmap) {
        owned_ = std::make_unique<TBitmap>();
        bitmap = owned_.get();
    }
    bitmap_ = bitmap;
}

TXUMABitmap::~TXUMABitmap() = default;

std::span<const Member<TXUMABitmap>> TXUMABitmap::members()
{
    static const Member<TXUMABitmap> table[] = {
        {0, "Width", MemberKind::GetPut, "v", &TXUMABitmap::Width},
        {1, "Height", MemberKind::GetPut, "v", &TXUMABitmap::Height},
        {2, "Pixel", MemberKind::GetPut, "iii", &TXUMABitmap::Pixel},
        {3, "BrushColor", MemberKind::GetPut, "v", &TXUMABitmap::BrushColor},
        {4, "BrushStyle", MemberKind::GetPut, "s", &TXUMABitmap::BrushStyle},
        {5, "PenColor", MemberKind::GetPut, "v", &TXUMABitmap::PenColor},
        {6, "PenStyle", MemberKind::GetPut, "s", &TXUMABitmap::PenStyle},
        {7, "Line", MemberKind::Method, "iiii", &TXUMABitmap::Line},
        {8, "Rectangle", MemberKind::Method, "iiii", &TXUMABitmap::Rectangle},
        {9, "Ellipse", MemberKind::Method, "iiii", &TXUMABitmap::Ellipse},
        {10, "LoadFromFile", MemberKind::Method, "s", &TXUMABitmap::LoadFromFile},
        {11, "SaveToFile", MemberKind::Method, "s", &TXUMABitmap::SaveToFile},
        // Answered by invokeMember before the table's checks.
        {kLoadFromBlob, "LoadFromBlob", MemberKind::Any, "", nullptr},
    };
    return table;
}

void *TXUMABitmap::extraInterface(REFIID iid)
{
    return iid == IID_IXUMAClassInfo ? static_cast<IXUMAClassInfo *>(this) : nullptr;
}

HRESULT TXUMABitmap::invokeMember(DISPID id, WORD flags, DISPPARAMS *params, VARIANT *result,
                                  UINT *argErr)
{
    // Named but not implemented: whatever the arguments, the integer 0.
    if (id == kLoadFromBlob) {
        unknownIdResult(kUnknownId, result);
        return S_OK;
    }
    return ScriptClass<TXUMABitmap>::invokeMember(id, flags, params, result, argErr);
}

TXUMABitmap *TXUMABitmap::fromDispatch(IUnknown *object)
{
    ScriptObject *ours = ScriptObject::fromDispatch(object);
    if (!ours) return nullptr;
    void *info = nullptr;
    if (FAILED(ours->QueryInterface(IID_IXUMAClassInfo, &info)) || !info) return nullptr;
    auto *classInfo = static_cast<IXUMAClassInfo *>(info);
    if (classInfo->ClassName() != "TXUMABitmap") return nullptr;
    return dynamic_cast<TXUMABitmap *>(classInfo->Instance());
}

TXUMABitmap *TXUMABitmap::fromBmpBytes(std::string_view bmp)
{
    auto *object = new TXUMABitmap();
    if (!object->bitmap()->LoadFromStream(bmp)) {
        object->Release();
        return nullptr;
    }
    return object;
}

// Width and Height: a put of a value that does not convert, or of a size the bitmap refuses,
// changes nothing; both forms return the size.
void TXUMABitmap::Width(Invocation &call)
{
    TBitmap *b = bitmap();
    std::int32_t v = 0;
    if (b && call.isPut() && VariantToInt(&call.variantArg(0), v)) b->SetWidth(v);
    call.returnInt(b ? b->Width() : 0);
}

void TXUMABitmap::Height(Invocation &call)
{
    TBitmap *b = bitmap();
    std::int32_t v = 0;
    if (b && call.isPut() && VariantToInt(&call.variantArg(0), v)) b->SetHeight(v);
    call.returnInt(b ? b->Height() : 0);
}

void TXUMABitmap::Pixel(Invocation &call)
{
    TBitmap *b = bitmap();
    if (!b) {
        call.returnInt(std::int32_t(gdi::CLR_INVALID));
        return;
    }
    const int x = call.intArg(0), y = call.intArg(1);
    if (call.isPut()) b->SetPixel(x, y, COLORREF(call.intArg(2)));
    call.returnInt(std::int32_t(b->Pixel(x, y)));
}

void TXUMABitmap::BrushColor(Invocation &call)
{
    TBitmap *b = bitmap();
    std::int32_t v = 0;
    if (b && call.isPut() && VariantToInt(&call.variantArg(0), v)) b->SetBrushColor(COLORREF(v));
    call.returnInt(b ? std::int32_t(b->BrushColor()) : 0);
}

void TXUMABitmap::PenColor(Invocation &call)
{
    TBitmap *b = bitmap();
    std::int32_t v = 0;
    if (b && call.isPut() && VariantToInt(&call.variantArg(0), v)) b->SetPenColor(COLORREF(v));
    call.returnInt(b ? std::int32_t(b->PenColor()) : 0);
}

void TXUMABitmap::BrushStyle(Invocation &call)
{
    TBitmap *b = bitmap();
    if (!b) {
        call.returnText("");
        return;
    }
    if (!call.isPut()) {
        call.returnText(styleName(kBrushStyleNames, int(b->BrushStyle())));
        return;
    }
    const int n = styleNumber(kBrushStyleNames, call.putText());
    if (n >= 0) b->SetBrushStyle(TBrushStyle(n));
    call.returnText(styleName(kBrushStyleNames, n));
}

void TXUMABitmap::PenStyle(Invocation &call)
{
    TBitmap *b = bitmap();
    if (!b) {
        call.returnText("");
        return;
    }
    if (!call.isPut()) {
        call.returnText(styleName(kPenStyleNames, int(b->PenStyle())));
        return;
    }
    const int n = styleNumber(kPenStyleNames, call.putText());
    if (n >= 0) b->SetPenStyle(TPenStyle(n));
    call.returnText(styleName(kPenStyleNames, n));
}

void TXUMABitmap::Line(Invocation &call)
{
    if (TBitmap *b = bitmap()) b->Line(call.intArg(0), call.intArg(1), call.intArg(2), call.intArg(3));
}

void TXUMABitmap::Rectangle(Invocation &call)
{
    if (TBitmap *b = bitmap())
        b->Rectangle(call.intArg(0), call.intArg(1), call.intArg(2), call.intArg(3));
}

void TXUMABitmap::Ellipse(Invocation &call)
{
    if (TBitmap *b = bitmap()) b->Ellipse(call.intArg(0), call.intArg(1), call.intArg(2), call.intArg(3));
}

// Failures while reading or writing are swallowed: the bitmap keeps what it had.
void TXUMABitmap::LoadFromFile(Invocation &call)
{
    TBitmap *b = bitmap();
    if (!b) return;
    const QString path = pathArg(call);
    const QString ext = extensionOf(path);
    if (ext == u".bmp") {
        b->LoadFromFile(path);
    } else if (ext == u".png") {
        QImageReader reader(path, "png");
        const QSize size = reader.size();
        if (!size.isValid() || !gdi::BitmapSizeAllowed(size.width(), size.height())) return;
        const QImage image = reader.read();
        if (!image.isNull()) b->Assign(image);
    }
}

void TXUMABitmap::SaveToFile(Invocation &call)
{
    TBitmap *b = bitmap();
    if (!b) return;
    const QString path = pathArg(call);
    const QString ext = extensionOf(path);
    // A file that could not be written whole is left as it was, and the script is told.
    if (ext == u".bmp") {
        if (!b->SaveToFile(path)) call.fail(E_FAIL);
    } else if (ext == u".png" && !b->isEmpty()) {
        if (!files::writeImageFile(path, b->image(), "PNG")) call.fail(E_FAIL);
    }
}
