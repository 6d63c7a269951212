#include "platform/com/ClassTable.h"

#include "platform/com/ComPtr.h"

#include <algorithm>
#include <utility>
#include <vector>

const IID IID_IClassFactory = {0x00000001, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

namespace {

struct Registration {
    DWORD cookie;
    CLSID clsid;
    IClassFactory *factory; // one reference
    DWORD context;
    DWORD flags;
    bool used = false;
};

struct ClassTable {
    // Registrations kept for the life of the process are let go at its end.
    ~ClassTable()
    {
        for (Registration &entry : entries) entry.factory->Release();
    }

    std::vector<Registration> entries;
    DWORD nextCookie = 1;
    com::LocalServerTransport *transport = nullptr;
};

ClassTable &table()
{
    static ClassTable t;
    return t;
}

// A class factory that makes its objects with a function.
class FunctionClassFactory final : public IClassFactory {
public:
    explicit FunctionClassFactory(std::function<IUnknown *()> create) : create_(std::move(create)) {}

    HRESULT QueryInterface(REFIID iid, void **object) override
    {
        if (!object) return E_POINTER;
        if (iid != IID_IClassFactory && iid != IID_IUnknown) {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        *object = static_cast<IClassFactory *>(this);
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++refCount_; }
    ULONG Release() override
    {
        const ULONG count = --refCount_;
        if (count == 0) delete this;
        return count;
    }
    HRESULT CreateInstance(IUnknown *outer, REFIID iid, void **object) override
    {
        if (!object) return E_POINTER;
        *object = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        IUnknown *made = create_();
        if (!made) return E_OUTOFMEMORY;
        const HRESULT hr = made->QueryInterface(iid, object);
        made->Release();
        return hr;
    }
    HRESULT LockServer(bool) override { return S_OK; }

private:
    ~FunctionClassFactory() = default;

    ULONG refCount_ = 1;
    std::function<IUnknown *()> create_;
};

} // namespace

namespace com {

void SetLocalServerTransport(LocalServerTransport *transport) { table().transport = transport; }
LocalServerTransport *GetLocalServerTransport() { return table().transport; }

HRESULT RegisterInprocClass(REFCLSID clsid, std::function<IUnknown *()> create, DWORD *cookie)
{
    if (!create) return E_INVALIDARG;
    ComPtr<IClassFactory> factory = ComPtr<IClassFactory>::adopt(new FunctionClassFactory(std::move(create)));
    return CoRegisterClassObject(clsid, factory.get(), CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, cookie);
}

} // namespace com

HRESULT CoRegisterClassObject(REFCLSID clsid, IUnknown *factory, DWORD context, DWORD flags,
                              DWORD *cookie)
{
    if (!factory || !cookie) return E_POINTER;
    *cookie = 0;
    if (!(context & (CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER))) return E_INVALIDARG;
    IClassFactory *classFactory = nullptr;
    if (FAILED(factory->QueryInterface(IID_IClassFactory, reinterpret_cast<void **>(&classFactory))) ||
        !classFactory)
        return E_NOINTERFACE;
    ClassTable &t = table();
    if ((context & CLSCTX_LOCAL_SERVER) && t.transport) {
        const HRESULT hr = t.transport->publish(clsid, classFactory);
        if (FAILED(hr)) {
            classFactory->Release();
            return hr;
        }
    }
    *cookie = t.nextCookie++;
    t.entries.push_back({*cookie, clsid, classFactory, context, flags});
    return S_OK;
}

HRESULT CoRevokeClassObject(DWORD cookie)
{
    ClassTable &t = table();
    for (auto it = t.entries.begin(); it != t.entries.end(); ++it) {
        if (it->cookie != cookie) continue;
        const Registration entry = *it;
        t.entries.erase(it);
        if ((entry.context & CLSCTX_LOCAL_SERVER) && t.transport) t.transport->withdraw(entry.clsid);
        entry.factory->Release();
        return S_OK;
    }
    return E_INVALIDARG;
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown *outer, DWORD context, REFIID iid, void **object)
{
    if (!object) return E_POINTER;
    *object = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    ClassTable &t = table();
    for (Registration &entry : t.entries) {
        if (entry.clsid != clsid || !(entry.context & context)) continue;
        // A single-use registration serves one creation only.
        if (entry.flags == REGCLS_SINGLEUSE && entry.used) continue;
        entry.used = true;
        ComPtr<IClassFactory> factory(entry.factory); // stays alive if the call revokes it
        return factory->CreateInstance(nullptr, iid, object);
    }
    if ((context & CLSCTX_LOCAL_SERVER) && t.transport && !clsid.isNull())
        return t.transport->connect(clsid, iid, object);
    return REGDB_E_CLASSNOTREG;
}

namespace {

void whenServerGone(REFCLSID clsid, std::function<void()> done, com::LocalServerTransport::Wait wait)
{
    if (com::LocalServerTransport *transport = table().transport) transport->whenServerGone(clsid, std::move(done), wait);
    else done();
}

} // namespace

void CoWhenServerGone(REFCLSID clsid, std::function<void()> done)
{
    whenServerGone(clsid, std::move(done), com::LocalServerTransport::Wait::Bounded);
}

void CoWatchServer(REFCLSID clsid, std::function<void()> gone)
{
    // A class this process serves itself has no other process to end.
    const ClassTable &t = table();
    if (!t.transport || std::any_of(t.entries.begin(), t.entries.end(),
                                    [&](const Registration &entry) { return entry.clsid == clsid; }))
        return;
    t.transport->whenServerGone(clsid, std::move(gone), com::LocalServerTransport::Wait::UntilGone);
}
