// A process whose data services are not installed: queries still run, only
// file-name conditions can match, and results cannot hand out accessors.
#include <gtest/gtest.h>
#include "PluginTestSupport.h"
#include "KXTraceLogger.h"
#include "host/server/HostClassTable.h"
#include "host/server/HostRegistration.h"
#include "tests/common/RecordingLogger.h"

using Microsoft::WRL::ComPtr;
using namespace kx::test;

namespace {

// Stands in for a class that is not installed: a host DLL registered in the
// prefix would otherwise serve it through the registry.
HRESULT WINAPI NotInstalled(IUnknown*, REFIID, void** ppv) noexcept
{
    // COM expects a failed creation to leave a null out pointer.
    if (ppv != nullptr) *ppv = nullptr;
    return REGDB_E_CLASSNOTREG;
}

class MissingDataServicesTest : public ::testing::Test
{
protected:
    // Runs once for the whole suite. The logger comes first, so it is in place before any other
    // class can be created.
    static void SetUpTestSuite()
    {
        s_logger = new RecordingLogger();
        ASSERT_EQ(S_OK, s_logger->Register());
        s_logger->SetEnabledAnswer(TraceLevel::Trace, VARIANT_FALSE);
        s_host = new HostClassObjectRegistration();
        // The table has no count; an entry with a null clsid ends it.
        for (const HostClassEntry* entry = GetHostClassTable(); entry->clsid != nullptr; ++entry) {
            // The recording logger registered above stands in for this class.
            if (::IsEqualCLSID(*entry->clsid, CLSID_KXTraceLogger)) continue;
            if (::IsEqualCLSID(*entry->clsid, CLSID_KXDSMetaDataFactoryRegistry)) continue;
            ASSERT_EQ(S_OK, s_host->RegisterClassObject(*entry->clsid, entry->create));
        }
        // Leaving the class out of the loop is not enough, because COM would then look in the
        // registry. An explicit registration that fails is found first.
        ASSERT_EQ(S_OK, s_host->RegisterClassObject(CLSID_KXDSMetaDataFactoryRegistry, NotInstalled));
    }
    static void TearDownTestSuite()
    {
        // Reverse order of creation: the classes go before the logger they may write to.
        delete s_host;
        delete s_logger;
    }

    std::vector<LoggerCall> WritesAtLine(long line) const
    {
        std::vector<LoggerCall> found;
        for (const LoggerCall& call : s_logger->Writes()) {
            if (call.line == line) found.push_back(call);
        }
        return found;
    }

    // Static because SetUpTestSuite and TearDownTestSuite have no fixture object; each test gets a
    // new fixture but shares these two.
    static RecordingLogger* s_logger;
    static HostClassObjectRegistration* s_host;
};

RecordingLogger* MissingDataServicesTest::s_logger = nullptr;
HostClassObjectRegistration* MissingDataServicesTest::s_host = nullptr;

TEST_F(MissingDataServicesTest, OnlyFileNameConditionsMatchAndResultsHaveNoAccessor)
{
    TempTree tree;
    tree.AddFile(L"night.mp3");
    tree.AddFile(L"day.mp3");
    // Drops earlier writes, so the counts below belong to this query alone.
    s_logger->Clear();
    // night.mp3 matches by name. day.mp3 could match only through its title, which needs the
    // missing services, so its absence from the results shows that the second condition is false
    // rather than an error.
    ComPtr<IKXSearchSyntaxNode> query =
        Logical(L"or", NameContains(L"night").Get(), Comparison(L"KXDS.MetaData.Title", L"exists", L"true").Get());
    QueryRun run = MakeQuery(query.Get(), {{tree.Root(), 0}});
    ASSERT_NE(nullptr, run.handle.Get()) << "the handle is made without the data services";
    // Read before the run starts, so the error comes from making the handle.
    const std::vector<LoggerCall> errors = WritesAtLine(323);
    ASSERT_EQ(1u, errors.size());
    EXPECT_EQ(LoggerMethod::WriteError, errors[0].method);
    EXPECT_EQ(L"Could not instantiate KXDSMetaDataFactoryRegistry, KXDSUriAccessFactory or "
              L"KXCFMediaObjectMetaDataFactory. KXDataServices not available?",
              errors[0].message);

    EXPECT_EQ((std::vector<long>{kRunning, kCompleted}), RunToEnd(run));
    EXPECT_EQ((std::vector<std::wstring>{L"night.mp3"}), run.sink->ResultNames());
    EXPECT_TRUE(WritesAtLine(629).empty()) << "no extraction is tried, so no warning";
    EXPECT_EQ(1u, WritesAtLine(32).size()) << "the result is made without a URI access factory";

    kx::UniqueVariant object;
    // The call fails and must also leave the variant empty.
    EXPECT_EQ(E_FAIL, run.sink->Results().front()->GetObject(&object));
    EXPECT_EQ(VT_EMPTY, object.vt);
}

} // namespace
