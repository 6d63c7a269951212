// The class table: registration, creation, revocation and the local-server transport.
#include "platform/com/ClassTable.h"
#include "platform/com/ComPtr.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

const CLSID kClass = *GuidFromString("{11111111-2222-3333-4444-555555555555}");
const CLSID kOther = *GuidFromString("{66666666-2222-3333-4444-555555555555}");

class Thing final : public IUnknown {
public:
    HRESULT QueryInterface(REFIID iid, void **object) override
    {
        if (iid != IID_IUnknown) { *object = nullptr; return E_NOINTERFACE; }
        *object = this;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++count; }
    ULONG Release() override
    {
        const ULONG left = --count;
        if (!left) delete this;
        return left;
    }
    ULONG count = 0;
};

class CountingFactory final : public IClassFactory {
public:
    HRESULT QueryInterface(REFIID iid, void **object) override
    {
        if (iid != IID_IClassFactory && iid != IID_IUnknown) { *object = nullptr; return E_NOINTERFACE; }
        *object = static_cast<IClassFactory *>(this);
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++count; }
    ULONG Release() override { return --count; }
    HRESULT CreateInstance(IUnknown *, REFIID iid, void **object) override
    {
        ++created;
        auto *thing = new Thing;
        thing->AddRef();
        const HRESULT hr = thing->QueryInterface(iid, object);
        thing->Release();
        return hr;
    }
    HRESULT LockServer(bool) override { return S_OK; }
    ULONG count = 1;
    int created = 0;
};

class RecordingTransport final : public com::LocalServerTransport {
public:
    HRESULT publish(REFCLSID clsid, IClassFactory *) override { published.push_back(clsid); return publishResult; }
    void withdraw(REFCLSID clsid) override { withdrawn.push_back(clsid); }
    HRESULT connect(REFCLSID clsid, REFIID, void **object) override
    {
        connected.push_back(clsid);
        *object = nullptr;
        return REGDB_E_CLASSNOTREG;
    }
    std::vector<CLSID> published, withdrawn, connected;
    HRESULT publishResult = S_OK;
};

} // namespace

TEST(ClassTable, CreatesRegisteredClassesUntilRevoked)
{
    CountingFactory factory;
    DWORD cookie = 0;
    ASSERT_EQ(CoRegisterClassObject(kClass, &factory, CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE, &cookie), S_OK);
    EXPECT_NE(cookie, 0u);
    EXPECT_EQ(factory.count, 2u); // the table holds one reference

    void *object = nullptr;
    ASSERT_EQ(CoCreateInstance(kClass, nullptr, CLSCTX_LOCAL_SERVER, IID_IUnknown, &object), S_OK);
    ComPtr<IUnknown> thing = ComPtr<IUnknown>::adopt(static_cast<IUnknown *>(object));
    EXPECT_EQ(CoCreateInstance(kClass, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    // Aggregation is not offered; an unknown class or another context is not registered.
    EXPECT_EQ(CoCreateInstance(kClass, thing.get(), CLSCTX_LOCAL_SERVER, IID_IUnknown, &object), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(CoCreateInstance(kOther, nullptr, CLSCTX_LOCAL_SERVER, IID_IUnknown, &object), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(CoCreateInstance(kClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(factory.created, 2);

    EXPECT_EQ(CoRevokeClassObject(cookie), S_OK);
    EXPECT_EQ(factory.count, 1u);
    EXPECT_EQ(CoRevokeClassObject(cookie), E_INVALIDARG);
    EXPECT_EQ(CoCreateInstance(kClass, nullptr, CLSCTX_LOCAL_SERVER, IID_IUnknown, &object), REGDB_E_CLASSNOTREG);
}

TEST(ClassTable, SingleUseServesOneCreation)
{
    CountingFactory factory;
    DWORD cookie = 0;
    ASSERT_EQ(CoRegisterClassObject(kClass, &factory, CLSCTX_INPROC_SERVER, REGCLS_SINGLEUSE, &cookie), S_OK);
    void *object = nullptr;
    ASSERT_EQ(CoCreateInstance(kClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object), S_OK);
    static_cast<IUnknown *>(object)->Release();
    EXPECT_EQ(CoCreateInstance(kClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object), REGDB_E_CLASSNOTREG);
    CoRevokeClassObject(cookie);
}

TEST(ClassTable, LocalServersGoThroughTheTransport)
{
    RecordingTransport transport;
    com::SetLocalServerTransport(&transport);
    CountingFactory factory;
    DWORD cookie = 0;
    ASSERT_EQ(CoRegisterClassObject(kClass, &factory, CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE, &cookie), S_OK);
    EXPECT_EQ(transport.published, std::vector<CLSID>{kClass});
    void *object = nullptr;
    // This process's own class is made here; another class is asked of the transport.
    ASSERT_EQ(CoCreateInstance(kClass, nullptr, CLSCTX_LOCAL_SERVER, IID_IUnknown, &object), S_OK);
    static_cast<IUnknown *>(object)->Release();
    EXPECT_EQ(CoCreateInstance(kOther, nullptr, CLSCTX_LOCAL_SERVER, IID_IUnknown, &object), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(transport.connected, std::vector<CLSID>{kOther});
    // The all-zero class id is never asked for.
    EXPECT_EQ(CoCreateInstance(GUID{}, nullptr, CLSCTX_LOCAL_SERVER, IID_IUnknown, &object), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(transport.connected.size(), 1u);
    CoRevokeClassObject(cookie);
    EXPECT_EQ(transport.withdrawn, std::vector<CLSID>{kClass});

    // A publication that fails registers nothing and keeps no reference.
    transport.publishResult = E_FAIL;
    EXPECT_EQ(CoRegisterClassObject(kClass, &factory, CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE, &cookie), E_FAIL);
    EXPECT_EQ(cookie, 0u);
    EXPECT_EQ(factory.count, 1u);
    com::SetLocalServerTransport(nullptr);
}

TEST(ClassTable, InprocClassesAreMadeByTheirFunction)
{
    RecordingTransport transport;
    com::SetLocalServerTransport(&transport);
    std::vector<Thing *> made;
    bool fail = false;
    DWORD cookie = 0;
    ASSERT_EQ(com::RegisterInprocClass(kOther,
                                       [&]() -> IUnknown * {
                                           if (fail) return nullptr;
                                           auto *thing = new Thing;
                                           thing->AddRef();
                                           made.push_back(thing);
                                           return thing;
                                       },
                                       &cookie),
              S_OK);
    EXPECT_TRUE(transport.published.empty()) << "an in-process class is not offered to others";

    void *first = nullptr, *second = nullptr;
    ASSERT_EQ(CoCreateInstance(kOther, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &first), S_OK);
    ASSERT_EQ(CoCreateInstance(kOther, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &second), S_OK);
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(first, made[0]);
    EXPECT_EQ(second, made[1]);
    EXPECT_EQ(made[0]->count, 1u) << "the creator holds the only reference";
    static_cast<IUnknown *>(first)->Release();
    static_cast<IUnknown *>(second)->Release();

    // An interface the object does not offer: nothing is handed out (and the object goes).
    void *object = &made;
    EXPECT_EQ(CoCreateInstance(kOther, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    // Only in-process creation reaches it; a function that makes nothing fails the creation.
    EXPECT_EQ(CoCreateInstance(kOther, nullptr, CLSCTX_LOCAL_SERVER, IID_IUnknown, &object), REGDB_E_CLASSNOTREG);
    fail = true;
    EXPECT_EQ(CoCreateInstance(kOther, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object), E_OUTOFMEMORY);
    EXPECT_EQ(com::RegisterInprocClass(kOther, nullptr, &cookie), E_INVALIDARG);

    EXPECT_EQ(CoRevokeClassObject(cookie), S_OK);
    EXPECT_EQ(CoCreateInstance(kOther, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object), REGDB_E_CLASSNOTREG);
    EXPECT_TRUE(transport.withdrawn.empty());
    com::SetLocalServerTransport(nullptr);
}
