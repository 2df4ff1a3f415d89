// Metadata queries through the host's real data services over the bundled
// sample library: the file streams feed the tag readers.
#include <algorithm>
#include <gtest/gtest.h>
#include "PluginTestSupport.h"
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

} // namespace
