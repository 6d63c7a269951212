// The run-time's class inside one process: Start runs the copy from the event loop and its
// errors reach the environment's class; a Start while a run is active, or from a caller
// that is not the environment, is refused with a report.
#include "RuntimeFixture.h"

#include "ide/RuntimeLink.h"
#include "runtime/RuntimeServer.h"

#include <QTest>

namespace {

struct ServerTest : RuntimeFixture {
    void SetUp() override
    {
        RuntimeFixture::SetUp();
        factory = new KivCOMSrv::TKivClassFactory(
            [this](const std::string &d, std::int32_t line, const std::string &f) { reports.push_back({d, line, f}); });
        ASSERT_EQ(CoRegisterClassObject(CLSID_KivQuillpad, factory, CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE, &cookie), S_OK);
    }
    void TearDown() override
    {
        CoRevokeClassObject(cookie);
        factory->Release();
    }
    HRESULT start(RuntimeServer &server, const QString &file)
    {
        BSTR name = SysAllocString(file.toStdU16String());
        const HRESULT hr = server.Start(name, nullptr);
        SysFreeString(name);
        return hr;
    }

    KivCOMSrv::TKivClassFactory *factory = nullptr;
    DWORD cookie = 0;
    std::vector<Report> reports;
};

} // namespace

TEST_F(ServerTest, StartRunsTheCopyAndASecondStartIsRefused)
{
    const QString file = path(QStringLiteral("app.vm~"));
    ASSERT_TRUE(WriteRunDocument(file, {{"Main", "", "var a = 1;\r\nundefinedThing.go();"}}));
    int started = 0;
    RuntimeServer server([] { return true; }, [&] { ++started; }, 0);
    EXPECT_EQ(start(server, file), S_OK);
    EXPECT_EQ(started, 1);
    EXPECT_EQ(start(server, file), E_UNEXPECTED);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].function, "");
    EXPECT_TRUE(QTest::qWaitFor([&] { return reports.size() == 2; }, 5000));
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[1].function, "Main");
    EXPECT_EQ(reports[1].line, 6); // the body's line 2: header, "{", trace, line 1, trace, line 2
    EXPECT_EQ(started, 1);
}

TEST_F(ServerTest, AStartFromAnotherPeerIsRefused)
{
    const QString file = path(QStringLiteral("app.vm~"));
    ASSERT_TRUE(WriteRunDocument(file, {{"Main", "", "undefinedThing.go();"}}));
    RuntimeServer server([] { return false; }, nullptr, 0);
    EXPECT_EQ(start(server, file), E_ACCESSDENIED);
    QTest::qWait(50);
    EXPECT_EQ(server.session(), nullptr);
    EXPECT_TRUE(reports.empty());
}
