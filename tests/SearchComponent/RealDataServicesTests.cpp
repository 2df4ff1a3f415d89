// Metadata queries through the host's real data services over the bundled
// sample library: the file streams feed the tag readers.
#include <algorithm>
#include <gtest/gtest.h>
#include "PluginTestSupport.h"
#include "support/UniqueResource.h"
#include "host/server/HostRegistration.h"

using Microsoft::WRL::ComPtr;
using namespace kx::test;

namespace {

// The sample library as Wine's Z: drive sees the source tree.
std::wstring SampleLibrary()
{
    std::wstring path = L"Z:" KX_SAMPLE_LIBRARY;
    for (wchar_t& c : path) {
        if (c == L'/') c = L'\\';
    }
    return path;
}

class RealDataServicesTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ(S_OK, m_host.Register()); }
    HostClassObjectRegistration m_host;
};

TEST_F(RealDataServicesTest, MetadataConditionsMatchTheTaggedFiles)
{
    struct MetadataCase
    {
        const wchar_t* key;
        const wchar_t* text;
        std::vector<std::wstring> names;
    };
    const MetadataCase cases[] = {
        {L"KXDS.MetaData.Album", L"cathedral", {L"Fugue in Glass.flac"}},
        {L"KXDS.MetaData.Title", L"midnight", {L"Midnight Highway.mp3"}},
        {L"KXSEARCH.Property.Title", L"copper", {L"Copper Sky.ogg"}},
    };
    for (const MetadataCase& test : cases) {
        SCOPED_TRACE(test.key);
        QueryRun run =
            MakeQuery(Comparison(test.key, L"contains", test.text).Get(), {{SampleLibrary(), FolderFlagRecurse}});
        EXPECT_EQ((std::vector<long>{kRunning, kCompleted}), RunToEnd(run));
        const std::vector<std::wstring> names = run.sink->ResultNames();
        for (const std::wstring& name : test.names) {
            EXPECT_NE(names.end(), std::find(names.begin(), names.end(), name)) << name;
        }
    }
}

// A folder swapped for a link to another after its listing, or the searched
// folder renamed: the files are read from the folder that was listed, by
// their names in its open handle, not from wherever its path now leads.
// Deterministic: the sink holds the hand-over of the first file while the
// test changes the tree.
TEST_F(RealDataServicesTest, FilesAreReadFromTheFolderListedWhateverBecameOfItsPath)
{
    const struct
    {
        const char* name;
        bool linkInstead;
    } cases[] = {{"the folder swapped for a link", true}, {"the searched folder renamed", false}};
    const std::wstring copper = SampleLibrary() + L"\\Rock\\Copper Sky.ogg";
    const std::wstring rivals = SampleLibrary() + L"\\Rock\\Duet of Rivals.ogg";
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        TempTree base;
        base.AddFolder(L"root");
        base.AddFolder(L"outside");
        for (const wchar_t* name : {L"1.ogg", L"2.ogg"}) {
            ASSERT_TRUE(::CopyFileW(copper.c_str(), base.PathOf(std::wstring(L"root\\") + name).c_str(), FALSE));
            ASSERT_TRUE(::CopyFileW(rivals.c_str(), base.PathOf(std::wstring(L"outside\\") + name).c_str(), FALSE));
        }
        QueryRun run =
            MakeQuery(Comparison(L"KXDS.MetaData.Title", L"contains", L"Copper").Get(), {{base.PathOf(L"root"), 0}});
        kx::UniqueHandle gate(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
        run.sink->PauseResultsUntil(gate.Get());
        ASSERT_EQ(S_OK, run.handle->Start());
        ASSERT_TRUE(run.sink->WaitForPausedResult());
        ASSERT_TRUE(::MoveFileW(base.PathOf(L"root").c_str(), base.PathOf(L"away").c_str()));
        if (test.linkInstead) base.AddLink(L"root", L"outside");
        ::SetEvent(gate.Get());
        ASSERT_TRUE(run.sink->WaitForStates(2));
        EXPECT_EQ((std::vector<long>{kRunning, kCompleted}), run.sink->States());
        EXPECT_EQ((std::vector<std::wstring>{L"1.ogg", L"2.ogg"}), Sorted(run.sink->ResultNames()));
    }
}

} // namespace
