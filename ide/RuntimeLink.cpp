#include "ide/RuntimeLink.h"

#include "platform/text/Cp1251.h"

namespace KivCOMSrv {

// The debug-event sink. It answers IXUMADebug and IUnknown only, so the run-time calls its
// methods directly; the dispatch operations answer that there is nothing to call.
class TKivQuillpadAutoObject final : public IXUMADebug {
public:
    explicit TKivQuillpadAutoObject(TKivClassFactory *factory) : factory_(factory)
    {
        factory_->AddRef();
    }

    HRESULT QueryInterface(REFIID iid, void **object) override
    {
        if (!object) return E_POINTER;
        if (iid == IID_IXUMADebug || iid == IID_IUnknown) {
            *object = static_cast<IXUMADebug *>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refCount_; }
    ULONG Release() override
    {
        const ULONG count = --refCount_;
        if (count == 0) {
            factory_->forgetSink();
            factory_->Release();
            delete this;
        }
        return count;
    }

    HRESULT GetTypeInfoCount(UINT *count) override
    {
        if (count) *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo **info) override
    {
        if (info) *info = nullptr;
        return S_OK;
    }
    HRESULT GetIDsOfNames(REFIID, OLECHAR **, UINT nameCount, LCID, DISPID *ids) override
    {
        for (UINT i = 0; ids && i < nameCount; ++i) ids[i] = DISPID_UNKNOWN;
        return S_OK;
    }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS *, VARIANT *, EXCEPINFO *, UINT *) override
    {
        return S_OK;
    }

    HRESULT OnError(BSTR, BSTR Description, BSTR, std::int32_t Line, std::int32_t, BSTR FuncName) override
    {
        if (const ErrorHandler &handler = factory_->errorHandler())
            handler(cp1251::fromUtf16(BstrView(Description)), Line,
                    cp1251::fromUtf16(BstrView(FuncName)));
        return S_OK;
    }
    HRESULT OnTraceLine(BSTR, std::int32_t) override { return S_OK; }
    HRESULT OnStop() override { return S_OK; }

private:
    ~TKivQuillpadAutoObject() = default;

    ULONG refCount_ = 0;
    TKivClassFactory *factory_;
};

TKivClassFactory::TKivClassFactory(ErrorHandler onError) : onError_(std::move(onError)) {}

TKivClassFactory::~TKivClassFactory() = default;

HRESULT TKivClassFactory::QueryInterface(REFIID iid, void **object)
{
    if (!object) return E_POINTER;
    if (iid == IID_IClassFactory || iid == IID_IUnknown) {
        *object = static_cast<IClassFactory *>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG TKivClassFactory::AddRef() { return ++refCount_; }

ULONG TKivClassFactory::Release()
{
    const ULONG count = --refCount_;
    if (count == 0) delete this;
    return count;
}

HRESULT TKivClassFactory::CreateInstance(IUnknown *, REFIID iid, void **object)
{
    if (!object) return E_POINTER;
    *object = nullptr;
    const bool made = sink_ == nullptr;
    if (made) sink_ = new TKivQuillpadAutoObject(this);
    const HRESULT hr = sink_->QueryInterface(iid, object);
    if (FAILED(hr) && made) {
        // Nobody took the new sink: it goes again (its count never left 0).
        sink_->AddRef();
        sink_->Release();
    }
    return hr;
}

} // namespace KivCOMSrv
