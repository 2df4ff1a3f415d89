/*
 * Checks that a client in a single-threaded apartment can use the file system source through its
 * settings interface, with COM supplying the proxy. The fixture registers the plug-in's server
 * around the test. A separate thread makes the calls and only records what it saw in a view
 * structure; the main thread joins it and then does the checking.
 */
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>
#include <wrl/client.h>
#include "KXSearchPluginFileSystemSettings.h"
#include "KXSearchQuery.h"
#include "support/ScopedComApartment.h"
#include "PluginServerEnvironment.h"

using Microsoft::WRL::ComPtr;
using namespace kx::test;

namespace {

// The plug-in registered in the prefix for the one test, so that COM finds
// the class and the settings interface's proxy/stub.
class ApartmentTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ(S_OK, Plugin().registerServer()); }
    void TearDown() override { EXPECT_EQ(S_OK, Plugin().unregisterServer()); }
};

// What a single-threaded client saw of the source through the settings interface.
struct ApartmentClientView
{
    // The starting values differ from the expected ones, so a call that never ran fails its check.
    HRESULT created = E_FAIL;
    bool isProxy = false;
    long count = -1;
    std::vector<std::wstring> paths;
    long flags = -1;
    HRESULT badPath = S_OK;
    std::wstring badPathValue;
    HRESULT badFlags = S_OK;
    long badFlagsValue = -1;
    HRESULT badRemove = S_OK;
    HRESULT querySource = S_OK; // asked for IKXSearchQuerySource, which has no proxy/stub
};

TEST_F(ApartmentTest, AnStaClientFillsTheFreeThreadedSourceThroughTheModulesProxy)
{
    const std::wstring unusual = L"C:\\Musik\\Gr\u00f6\u00dfe \u20ac 'x'";
    // Fifteen characters: eight for C:\first, the NUL, and six for second. Only the first eight
    // are expected back.
    const std::wstring withNul(L"C:\\first\0second", 15);
    ApartmentClientView view;
    std::thread client([&] {
        // Declared first so that it is destroyed last, after the interface pointers below have
        // been released.
        const kx::ScopedComApartment apartment(COINIT_APARTMENTTHREADED);
        {
            ComPtr<IKXSearchPluginFileSystemSettings> remote;
            view.created = ::CoCreateInstance(CLSID_KXSearchPluginFileSystemSource, nullptr, CLSCTX_INPROC_SERVER,
                                              IID_PPV_ARGS(&remote));
            if (SUCCEEDED(view.created)) {
                ComPtr<IClientSecurity> security;
                // COM's proxies answer for IClientSecurity, so success here tells a proxy from a
                // direct pointer.
                view.isProxy = SUCCEEDED(remote.As(&security));
                remote->AddFolder(Bstr(unusual).Get(), 0x12345);
                remote->AddFolder(Bstr(withNul).Get(), 0);
                remote->GetFolderCount(&view.count);
                for (long index = 0; index < 2; ++index) {
                    kx::UniqueBstr path;
                    remote->GetFolderPath(index, path.Receive());
                    view.paths.push_back(Text(path.Get()));
                }
                remote->GetFolderFlags(0, &view.flags);
                kx::UniqueBstr badPath;
                view.badPath = remote->GetFolderPath(-1, badPath.Receive());
                view.badPathValue = Text(badPath.Get());
                // Two folders are stored, so 2 is the first index past the end.
                view.badFlags = remote->GetFolderFlags(2, &view.badFlagsValue);
                view.badRemove = remote->RemoveFolder(2);
            }
            ComPtr<IKXSearchQuerySource> source;
            // The same class as above; only the requested interface differs, so the failure comes
            // from marshaling it.
            view.querySource = ::CoCreateInstance(CLSID_KXSearchPluginFileSystemSource, nullptr, CLSCTX_INPROC_SERVER,
                                                  IID_PPV_ARGS(&source));
        }
    });
    // After the join the view can be read without a lock.
    client.join();

    ASSERT_EQ(S_OK, view.created);
    EXPECT_TRUE(view.isProxy);
    EXPECT_EQ(2, view.count);
    EXPECT_EQ((std::vector<std::wstring>{unusual, L"C:\\first"}), view.paths);
    EXPECT_EQ(0x12345, view.flags);
    EXPECT_EQ(E_INVALIDARG, view.badPath);
    EXPECT_EQ(L"<null>", view.badPathValue);
    EXPECT_EQ(E_INVALIDARG, view.badFlags);
    EXPECT_EQ(0, view.badFlagsValue);
    EXPECT_EQ(E_INVALIDARG, view.badRemove);
    EXPECT_EQ(E_NOINTERFACE, view.querySource) << "the query interfaces are for the multithreaded apartment only";
}

} // namespace
