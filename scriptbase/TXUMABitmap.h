// Gives scripts a drawable picture: size, pixels, pen and brush (their colours and styles by
// name), lines, rectangles, ellipses, and BMP or PNG files. The object either wraps a bitmap
// that belongs to a control or owns one of its own (picture values of the document). Inside
// the process the document recognises it through IXUMAClassInfo.
#pragma once

#include "platform/vcl/TBitmap.h"
#include "scriptbase/ScriptObject.h"

#include <QPointer>

#include <memory>
#include <string>
#include <string_view>

// {5D67D5F6-A7E6-4F4F-9C37-4C4358E567EA}. Answered without a reference and without an
// IUnknown part, so it is handed only to code inside this process.
extern const IID IID_IXUMAClassInfo;

class IXUMAClassInfo {
public:
    virtual std::string ClassName() const = 0;
    virtual ScriptObject *Instance() = 0;

protected:
    ~IXUMAClassInfo() = default;
};

class TXUMABitmap : public ScriptClass<TXUMABitmap>, public IXUMAClassInfo {
public:
    // Wraps `bitmap` (not owned), or owns a new empty bitmap when it is null.
    explicit TXUMABitmap(TBitmap *bitmap = nullptr);

    static std::span<const Member<TXUMABitmap>> members();
    static constexpr UnknownIdResult kUnknownId = UnknownIdResult::Zero;

    // The bitmap; null when a wrapped bitmap is gone.
    TBitmap *bitmap() const { return bitmap_.data(); }
    bool wrapped() const { return !owned_; }

    std::string ClassName() const override { return "TXUMABitmap"; }
    ScriptObject *Instance() override { return this; }

    // The bitmap object behind a script value, found through IXUMAClassInfo; null for any
    // other value. Borrowed: valid while the caller holds `object`.
    static TXUMABitmap *fromDispatch(IUnknown *object);
    // A new owned bitmap object holding the picture of a BMP file image, with its first
    // reference; null when the bytes do not load.
    static TXUMABitmap *fromBmpBytes(std::string_view bmp);

protected:
    ~TXUMABitmap() override;
    void *extraInterface(REFIID iid) override;
    HRESULT invokeMember(DISPID id, WORD flags, DISPPARAMS *params, VARIANT *result,
                         UINT *argErr) override;

private:
    void Width(Invocation &call);
    void Height(Invocation &call);
    void Pixel(Invocation &call);
    void BrushColor(Invocation &call);
    void BrushStyle(Invocation &call);
    void PenColor(Invocation &call);
    void PenStyle(Invocation &call);
    void Line(Invocation &call);
    void Rectangle(Invocation &call);
    void Ellipse(Invocation &call);
    void LoadFromFile(Invocation &call);
    void SaveToFile(Invocation &call);

    std::unique_ptr<TBitmap> owned_;
    QPointer<TBitmap> bitmap_;
};
