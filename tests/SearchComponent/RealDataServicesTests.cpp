// Metadata queries through the host's real data services over the bundled
// sample library: the file streams feed the tag readers.
#include <algorithm>
#include <memory>
#include <gtest/gtest.h>
#include "KXTraceLogger.h"
#include "PluginTestSupport.h"
#include "tests/common/RecordingLogger.h"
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

// The host's data services open a listed file only when a reader reads it: a
// file removed or replaced after the walk listed it is still named as not the
// one listed, with the reason, and nothing of it is read.
// The file a walk of the folder tests first: the listing's order is the walk's.
std::wstring FirstListedFile(const std::wstring& folder)
{
    WIN32_FIND_DATAW found{};
    const HANDLE find = ::FindFirstFileW((folder + L"\\*").c_str(), &found);
    std::wstring name;
    for (BOOL more = find != INVALID_HANDLE_VALUE; more && name.empty(); more = ::FindNextFileW(find, &found)) {
        if (found.cFileName[0] != L'.') name = found.cFileName;
    }
    if (find != INVALID_HANDLE_VALUE) ::FindClose(find);
    return name;
}

class ListedEntryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(S_OK, m_logger.Register());
        m_logger.SetEnabledAnswer(TraceLevel::Trace, VARIANT_FALSE);
        ASSERT_EQ(S_OK, m_host.Register(&CLSID_KXTraceLogger));
    }
    void TearDown() override { m_logger.Revoke(); }
    RecordingLogger m_logger;
    HostClassObjectRegistration m_host;
};

TEST_F(ListedEntryTest, AFileChangedAfterItsListingIsNamedAsBefore)
{
    const std::wstring copper = SampleLibrary() + L"\\Rock\\Copper Sky.ogg";
    const struct
    {
        const char* name;
        bool replace; // by a copy of the same file, which would match if it were read
        const wchar_t* said;
        bool notOpened; // the data services' own word first
    } cases[] = {{"removed", false, L"error 2.", true}, {"replaced", true, L"error 1006.", false}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        TempTree base;
        base.AddFolder(L"root");
        for (const wchar_t* name : {L"1.ogg", L"2.ogg"}) {
            ASSERT_TRUE(::CopyFileW(copper.c_str(), base.PathOf(std::wstring(L"root\\") + name).c_str(), FALSE));
        }
        QueryRun run =
            MakeQuery(Comparison(L"KXDS.MetaData.Title", L"contains", L"Copper").Get(), {{base.PathOf(L"root"), 0}});
        kx::UniqueHandle gate(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
        // A failed assertion below still lets the walk end.
        const std::unique_ptr<void, decltype(&::SetEvent)> release(gate.Get(), &::SetEvent);
        run.sink->PauseResultsUntil(gate.Get());
        m_logger.Clear();
        ASSERT_EQ(S_OK, run.handle->Start());
        ASSERT_TRUE(run.sink->WaitForPausedResult());
        const std::wstring first = FirstListedFile(base.PathOf(L"root"));
        const std::wstring other = base.PathOf(first == L"1.ogg" ? L"root\\2.ogg" : L"root\\1.ogg");
        if (test.replace) {
            ASSERT_TRUE(::CopyFileW(copper.c_str(), base.PathOf(L"copy").c_str(), FALSE));
            ASSERT_TRUE(::MoveFileExW(base.PathOf(L"copy").c_str(), other.c_str(), MOVEFILE_REPLACE_EXISTING));
        } else {
            ASSERT_TRUE(::DeleteFileW(other.c_str()));
        }
        ::SetEvent(gate.Get());
        ASSERT_TRUE(run.sink->WaitForStates(2));
        EXPECT_EQ((std::vector<long>{kRunning, kCompleted}), run.sink->States());
        EXPECT_EQ((std::vector<std::wstring>{first}), run.sink->ResultNames());
        std::vector<std::wstring> warnings;
        for (const LoggerCall& call : m_logger.Writes()) warnings.push_back(call.message);
        std::vector<std::wstring> expected;
        if (test.notOpened) expected.push_back(L"Could not open the file '" + other + L"': error 2.");
        expected.push_back(L"The entry '" + other.substr(other.rfind(L'\\') + 1) + L"' in the folder '" +
                           base.PathOf(L"root") + L"' is not the one listed: " + test.said);
        expected.push_back(L"No meta data could be extracted from '" + other + L"'!");
        EXPECT_EQ(expected, warnings);
    }
}

} // namespace
