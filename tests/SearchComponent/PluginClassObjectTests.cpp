#include <gtest/gtest.h>
#include <wrl/client.h>
#include "KXPluginRegistry.h"
#include "KXSearchPluginFileSystemSettings.h"
#include "KXSearchQuery.h"
#include "PluginServerEnvironment.h"
#include "host/syntax/QueryTree.h"
#include "support/UniqueResource.h"
#include "tests/common/TestQuerySink.h"

using Microsoft::WRL::ComPtr;
using namespace kx::test;

namespace {

ComPtr<IClassFactory> SourceFactory()
{
    ComPtr<IClassFactory> factory;
    EXPECT_EQ(S_OK, Plugin().getClassObject(CLSID_KXSearchPluginFileSystemSource, IID_PPV_ARGS(&factory)));
    return factory;
}

TEST(PluginClassObjects, TheFactoryIsCachedTheProxyStubIsServedAndOtherClassesAreRefused)
{
    const ComPtr<IClassFactory> one = SourceFactory();
    const ComPtr<IClassFactory> two = SourceFactory();
    ASSERT_NE(nullptr, one.Get());
    EXPECT_EQ(one.Get(), two.Get());

    ComPtr<IPSFactoryBuffer> proxyStub;
    EXPECT_EQ(S_OK, Plugin().getClassObject(IID_IKXSearchPluginFileSystemSettings, IID_PPV_ARGS(&proxyStub)));
    EXPECT_NE(nullptr, proxyStub.Get());

    void* other = reinterpret_cast<void*>(1);
    EXPECT_EQ(CLASS_E_CLASSNOTAVAILABLE, Plugin().getClassObject(CLSID_KXPluginRegistry, IID_IClassFactory, &other));
    EXPECT_EQ(nullptr, other);
    EXPECT_EQ(E_POINTER, Plugin().getClassObject(CLSID_KXSearchPluginFileSystemSource, IID_IClassFactory, nullptr));
}

TEST(PluginClassObjects, TheSourceCannotBeAggregatedWhateverInterfaceIsAsked)
{
    const ComPtr<IClassFactory> factory = SourceFactory();
    for (const IID* iid : {&IID_IUnknown, &IID_IKXSearchQuerySource}) {
        void* object = reinterpret_cast<void*>(1);
        EXPECT_EQ(CLASS_E_NOAGGREGATION, factory->CreateInstance(factory.Get(), *iid, &object));
        EXPECT_EQ(nullptr, object);
    }
    void* stream = reinterpret_cast<void*>(1);
    EXPECT_EQ(E_NOINTERFACE, factory->CreateInstance(nullptr, IID_IStream, &stream));
    EXPECT_EQ(nullptr, stream);
}

// A folder of one file that the query below matches.
class OneFileFolder
{
public:
    OneFileFolder()
    {
        wchar_t temp[MAX_PATH] = {};
        ::GetTempPathW(MAX_PATH, temp);
        m_folder = std::wstring(temp) + L"kx unload " + std::to_wstring(::GetCurrentProcessId());
        ::CreateDirectoryW(m_folder.c_str(), nullptr);
        const kx::UniqueHandle file(
            ::CreateFileW(File().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    }
    ~OneFileFolder()
    {
        ::DeleteFileW(File().c_str());
        ::RemoveDirectoryW(m_folder.c_str());
    }
    const std::wstring& Path() const { return m_folder; }

private:
    std::wstring File() const { return m_folder + L"\\alpha.txt"; }
    std::wstring m_folder;
};

TEST(PluginClassObjects, CanUnloadOnlyOnceNoObjectFactoryOrServerLockIsLeft)
{
    ASSERT_EQ(S_OK, Plugin().canUnloadNow());

    ComPtr<IClassFactory> factory = SourceFactory();
    EXPECT_EQ(S_FALSE, Plugin().canUnloadNow()) << "a client holds the factory";
    ASSERT_EQ(S_OK, factory->LockServer(TRUE));
    factory.Reset();
    EXPECT_EQ(S_FALSE, Plugin().canUnloadNow()) << "the server is locked";
    factory = SourceFactory();
    ASSERT_EQ(S_OK, factory->LockServer(FALSE));

    ComPtr<IKXSearchQuerySource> source;
    ASSERT_EQ(S_OK, factory->CreateInstance(nullptr, IID_PPV_ARGS(&source)));
    factory.Reset();
    EXPECT_EQ(S_FALSE, Plugin().canUnloadNow()) << "a source lives";

    const OneFileFolder folder;
    ComPtr<IKXSearchPluginFileSystemSettings> settings;
    ASSERT_EQ(S_OK, source.As(&settings));
    const kx::UniqueBstr path(::SysAllocString(folder.Path().c_str()));
    ASSERT_EQ(S_OK, settings->AddFolder(path.Get(), 0));
    ComPtr<IKXSearchQuerySourceDeprecated> older;
    ASSERT_EQ(S_OK, source.As(&older));
    ComPtr<IKXSearchSyntaxNode> root;
    ASSERT_EQ(S_OK, BuildSyntaxTreeFromQuery(L"name contains alpha", &root, nullptr));
    ComPtr<TestQuerySink> sink;
    ASSERT_EQ(S_OK, TestQuerySink::Create(&sink));
    ComPtr<IKXSearchQueryHandle> handle;
    ASSERT_EQ(S_OK, older->ExecuteSyntaxTree(root.Get(), sink.Get(), &handle));
    settings.Reset();
    older.Reset();
    source.Reset();
    EXPECT_EQ(S_FALSE, Plugin().canUnloadNow()) << "a handle lives";

    ASSERT_EQ(S_OK, handle->Start());
    ASSERT_TRUE(sink->WaitForStates(2));
    handle.Reset();
    ASSERT_EQ(1u, sink->Results().size());
    EXPECT_EQ(S_FALSE, Plugin().canUnloadNow()) << "a result lives";

    kx::UniqueVariant accessor;
    ASSERT_EQ(S_OK, sink->Results()[0]->GetObject(&accessor));
    sink->Clear();
    EXPECT_EQ(S_FALSE, Plugin().canUnloadNow()) << "an accessor lives";
    accessor.Clear();
    EXPECT_EQ(S_OK, Plugin().canUnloadNow());
}

} // namespace
