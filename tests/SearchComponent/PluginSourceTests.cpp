#include <gtest/gtest.h>
#include <algorithm>
#include <string>
#include <vector>
#include <wrl/client.h>
#include "KXSearchPluginFileSystemSettings.h"
#include "KXSearchQuery.h"
#include "KXSearchSyntax.h"
#include "PluginServerEnvironment.h"
#include "host/syntax/QueryTree.h"
#include "support/UniqueResource.h"
#include "support/com/ComObject.h"
#include "tests/common/TestQuerySink.h"

using Microsoft::WRL::ComPtr;
using namespace kx::test;

namespace {

const wchar_t* const kSourceType = L"KXSEARCH.SourceType.LocalFileSystem..{E0153250-0B74-473c-B9F7-114BD7A5371F}";
constexpr long kRecurse = 0x10;

// A holder that reports success for every id without handing out an object.
class EmptyHandedHolder : public CComObjectRootEx<CComMultiThreadModel>, public IKXSearchConfigHolder
{
public:
    BEGIN_COM_MAP(EmptyHandedHolder)
        COM_INTERFACE_ENTRY(IKXSearchConfigHolder)
    END_COM_MAP()
    virtual ~EmptyHandedHolder() = default;
    STDMETHOD(GetObjectById)(BSTR, IUnknown** object) noexcept override
    {
        *object = nullptr;
        return S_OK;
    }
    STDMETHOD(SetObjectById)(BSTR, IUnknown*) noexcept override { return E_NOTIMPL; }
    STDMETHOD(RemoveObjectById)(BSTR) noexcept override { return E_NOTIMPL; }
};

// Two folders: first holds alpha.txt, beta.txt and sub\alpha2.txt; second holds alpha3.txt.
class SourceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(S_OK, Plugin().registerServer());
        wchar_t temp[MAX_PATH] = {};
        ::GetTempPathW(MAX_PATH, temp);
        m_root = std::wstring(temp) + L"kx source " + std::to_wstring(::GetCurrentProcessId());
        for (const wchar_t* folder : {L"", L"\\first", L"\\first\\sub", L"\\second"}) {
            ::CreateDirectoryW((m_root + folder).c_str(), nullptr);
        }
        for (const wchar_t* file : kFiles) {
            const kx::UniqueHandle handle(
                ::CreateFileW((m_root + file).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        }
        ASSERT_EQ(S_OK,
                  ::CoCreateInstance(CLSID_KXSearchPluginFileSystemSource, nullptr, CLSCTX_ALL, IID_PPV_ARGS(&source)));
        ASSERT_EQ(S_OK, source.As(&settings));
    }
    void TearDown() override
    {
        settings.Reset();
        source.Reset();
        for (const wchar_t* file : kFiles) ::DeleteFileW((m_root + file).c_str());
        for (const wchar_t* folder : {L"\\first\\sub", L"\\first", L"\\second", L""}) {
            ::RemoveDirectoryW((m_root + folder).c_str());
        }
        EXPECT_EQ(S_OK, Plugin().unregisterServer());
    }

    void AddFolder(const wchar_t* folder, long flags)
    {
        ASSERT_EQ(S_OK, settings->AddFolder(Bstr(m_root + folder).Get(), flags));
    }

    // Starts the handle and returns the sorted names of what it found; the states heard in order.
    static std::vector<std::wstring> Run(IKXSearchQueryHandle* handle, TestQuerySink* sink, std::vector<long>* states)
    {
        EXPECT_EQ(S_OK, handle->Start());
        EXPECT_TRUE(sink->WaitForStates(2));
        *states = sink->States();
        std::vector<std::wstring> names = sink->ResultNames();
        std::sort(names.begin(), names.end());
        return names;
    }

    static constexpr const wchar_t* kFiles[] = {L"\\first\\alpha.txt", L"\\first\\beta.txt",
                                                L"\\first\\sub\\alpha2.txt", L"\\second\\alpha3.txt"};
    std::wstring m_root;
    ComPtr<IKXSearchQuerySource> source;
    ComPtr<IKXSearchPluginFileSystemSettings> settings;
};

TEST_F(SourceTest, AQueryRunsFromItsTextToCompletedOverTheFoldersOfItsCreation)
{
    AddFolder(L"\\first", kRecurse);
    ComPtr<IKXSearchConfigHolder> holder;
    std::wstring error;
    ASSERT_EQ(S_OK, CreateQueryConfigHolder(L"name contains alpha", &holder, &error)) << error;
    ComPtr<TestQuerySink> sink;
    ASSERT_EQ(S_OK, TestQuerySink::Create(&sink));
    ComPtr<IKXSearchQueryHandle> byHolder;
    ASSERT_EQ(S_OK, source->ExecuteQuery(holder.Get(), sink.Get(), &byHolder));

    // Added after the first handle was made: only the second one searches it.
    AddFolder(L"\\second", 0);
    ComPtr<IKXSearchSyntaxNode> root;
    ASSERT_EQ(S_OK, BuildSyntaxTreeFromQuery(L"name contains alpha", &root, nullptr));
    ComPtr<IKXSearchQuerySourceDeprecated> older;
    ASSERT_EQ(S_OK, source.As(&older));
    ComPtr<TestQuerySink> laterSink;
    ASSERT_EQ(S_OK, TestQuerySink::Create(&laterSink));
    ComPtr<IKXSearchQueryHandle> byTree;
    ASSERT_EQ(S_OK, older->ExecuteSyntaxTree(root.Get(), laterSink.Get(), &byTree));

    std::vector<long> states;
    EXPECT_EQ((std::vector<std::wstring>{L"alpha.txt", L"alpha2.txt"}), Run(byHolder.Get(), sink.Get(), &states));
    EXPECT_EQ((std::vector<long>{1, 2}), states);
    EXPECT_EQ((std::vector<std::wstring>{L"alpha.txt", L"alpha2.txt", L"alpha3.txt"}),
              Run(byTree.Get(), laterSink.Get(), &states));
    EXPECT_EQ((std::vector<long>{1, 2}), states);
}

TEST_F(SourceTest, QueriesWithoutATreeOrWithoutAnOutPointerMakeNoHandle)
{
    ComPtr<TestQuerySink> sink;
    ASSERT_EQ(S_OK, TestQuerySink::Create(&sink));
    ComPtr<IKXSearchConfigHolder> holder;
    ASSERT_EQ(S_OK, CreateQueryConfigHolder(L"name contains alpha", &holder, nullptr));
    ComPtr<IKXSearchConfigHolder> empty;
    ASSERT_EQ(S_OK, ::CoCreateInstance(CLSID_KXSearchConfigHolder, nullptr, CLSCTX_ALL, IID_PPV_ARGS(&empty)));
    ComPtr<IKXSearchConfigHolder> notATree;
    ASSERT_EQ(S_OK, ::CoCreateInstance(CLSID_KXSearchConfigHolder, nullptr, CLSCTX_ALL, IID_PPV_ARGS(&notATree)));
    ASSERT_EQ(S_OK, notATree->SetObjectById(Bstr(L"idSyntaxTree").Get(), sink.Get()));
    ComPtr<IKXSearchConfigHolder> emptyHanded;
    ASSERT_EQ(S_OK, MakeObjectFor<EmptyHandedHolder>(IID_PPV_ARGS(&emptyHanded)));
    ComPtr<IKXSearchQuerySourceDeprecated> older;
    ASSERT_EQ(S_OK, source.As(&older));

    const struct
    {
        const char* what;
        IKXSearchConfigHolder* holder;
        IKXSearchQuerySink* sink;
        HRESULT expected;
    } cases[] = {
        {"no holder", nullptr, sink.Get(), E_POINTER},
        {"no sink", holder.Get(), nullptr, E_POINTER},
        {"no idSyntaxTree", empty.Get(), sink.Get(), HRESULT_FROM_WIN32(ERROR_NOT_FOUND)},
        {"not a syntax node", notATree.Get(), sink.Get(), E_NOINTERFACE},
        {"success without an object", emptyHanded.Get(), sink.Get(), E_POINTER},
    };
    for (const auto& c : cases) {
        IKXSearchQueryHandle* handle = reinterpret_cast<IKXSearchQueryHandle*>(1);
        EXPECT_EQ(c.expected, source->ExecuteQuery(c.holder, c.sink, &handle)) << c.what;
        EXPECT_EQ(nullptr, handle) << c.what;
    }
    EXPECT_EQ(E_POINTER, source->ExecuteQuery(holder.Get(), sink.Get(), nullptr));
    IKXSearchQueryHandle* handle = reinterpret_cast<IKXSearchQueryHandle*>(1);
    EXPECT_EQ(E_POINTER, older->ExecuteSyntaxTree(nullptr, sink.Get(), &handle));
    EXPECT_EQ(nullptr, handle);
}

TEST_F(SourceTest, EverySourceInfoIsANewObjectAnnouncingTheSourceType)
{
    ComPtr<IKXSearchSourceInfo> one;
    ComPtr<IKXSearchSourceInfo> two;
    ASSERT_EQ(S_OK, source->GetSourceInfo(&one));
    ASSERT_EQ(S_OK, source->GetSourceInfo(&two));
    EXPECT_NE(one.Get(), two.Get());
    for (IKXSearchSourceInfo* info : {one.Get(), two.Get()}) {
        kx::UniqueBstr type;
        ASSERT_EQ(S_OK, info->GetSourceType(type.Receive()));
        EXPECT_EQ(kSourceType, Text(type.Get()));
    }
    EXPECT_EQ(E_POINTER, source->GetSourceInfo(nullptr));
}

TEST_F(SourceTest, InterfaceIdentitiesFollowTheInterfaceMap)
{
    ComPtr<IUnknown> unknown;
    ComPtr<IKXSearchQuerySource> querySource;
    ComPtr<IKXSearchQuerySourceDeprecated> older;
    ASSERT_EQ(S_OK, settings.As(&unknown));
    ASSERT_EQ(S_OK, settings.As(&querySource));
    ASSERT_EQ(S_OK, settings.As(&older));
    EXPECT_EQ(static_cast<void*>(unknown.Get()), static_cast<void*>(querySource.Get()));
    EXPECT_NE(static_cast<void*>(settings.Get()), static_cast<void*>(querySource.Get()));
    EXPECT_NE(static_cast<void*>(older.Get()), static_cast<void*>(querySource.Get()));
    EXPECT_NE(static_cast<void*>(older.Get()), static_cast<void*>(settings.Get()));
    ComPtr<IUnknown> again;
    ASSERT_EQ(S_OK, older.As(&again));
    EXPECT_EQ(unknown.Get(), again.Get());
    ComPtr<IStream> stream;
    EXPECT_EQ(E_NOINTERFACE, source.As(&stream));
    EXPECT_EQ(nullptr, stream.Get());
}

} // namespace
