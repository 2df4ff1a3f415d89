// The folder walk on a real tree: the walk flags, the skip rules, the order,
// and the walk status rules that decide between Completed and Aborted.
#include <algorithm>
#include <gtest/gtest.h>
#include "PluginTestEnvironment.h"
#include "PluginTestSupport.h"

using Microsoft::WRL::ComPtr;
using namespace kx::test;

namespace {

// root: a.txt, b.two.dots.txt, noext, hidden.txt (H), system.txt (S),
//       sub\ c.txt, sub\deeper\ d.txt, hiddensub (H)\ e.txt
class FolderWalkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_tree.AddFile(L"a.txt");
        m_tree.AddFile(L"b.two.dots.txt");
        m_tree.AddFile(L"noext");
        m_tree.AddFile(L"hidden.txt", FILE_ATTRIBUTE_HIDDEN);
        m_tree.AddFile(L"system.txt", FILE_ATTRIBUTE_SYSTEM);
        m_tree.AddFolder(L"sub");
        m_tree.AddFile(L"sub\\c.txt");
        m_tree.AddFolder(L"sub\\deeper");
        m_tree.AddFile(L"sub\\deeper\\d.txt");
        m_tree.AddFolder(L"hiddensub", FILE_ATTRIBUTE_HIDDEN);
        m_tree.AddFile(L"hiddensub\\e.txt");
    }

    // Every entry that is tested matches.
    static ComPtr<IKXSearchSyntaxNode> MatchAll()
    {
        return Logical(L"or", NameContains(L".").Get(),
                       Comparison(L"KXSEARCH.Property.FileName", L"doesNotContain", L".").Get());
    }

    std::vector<std::wstring> NamesFound(const std::vector<Folder>& folders, std::vector<long>* states = nullptr)
    {
        QueryRun run = MakeQuery(MatchAll().Get(), folders);
        const std::vector<long> heard = RunToEnd(run);
        if (states != nullptr) *states = heard;
        return run.sink->ResultNames();
    }

    TempTree m_tree;
};

struct FlagsCase
{
    long flags;
    std::vector<std::wstring> names;
};

TEST_F(FolderWalkTest, FlagsDecideWhatIsTestedAndEntered)
{
    const std::vector<std::wstring> plain{L"a.txt", L"b.two.dots.txt", L"noext"};
    auto with = [&](std::vector<std::wstring> more) {
        more.insert(more.end(), plain.begin(), plain.end());
        return Sorted(more);
    };
    const FlagsCase cases[] = {
        {0, Sorted(plain)},
        {FolderFlagRecurse, with({L"c.txt", L"d.txt"})},
        {FolderFlagRecurse | FolderFlagIncludeHidden, with({L"c.txt", L"d.txt", L"hidden.txt", L"e.txt"})},
        {FolderFlagRecurse | FolderFlagIncludeSystem, with({L"c.txt", L"d.txt", L"system.txt"})},
        {FolderFlagIncludeFolders, with({L"sub"})},
        {FolderFlagIncludeFolders | FolderFlagIncludeHidden, with({L"sub", L"hiddensub", L"hidden.txt"})},
        {FolderFlagIncludeFolders | FolderFlagRecurse, with({L"sub", L"c.txt", L"deeper", L"d.txt"})},
        {0x1 | 0x20 | 0x4000, Sorted(plain)},
    };
    for (const FlagsCase& test : cases) {
        SCOPED_TRACE(test.flags);
        EXPECT_EQ(test.names, Sorted(NamesFound({{m_tree.Root(), test.flags}})));
    }
}

TEST_F(FolderWalkTest, DotEntriesNeverReachTheEvaluator)
{
    RecordTraceLevel(true);
    Logger().Clear();
    const long all = FolderFlagIncludeFolders | FolderFlagIncludeHidden | FolderFlagIncludeSystem | FolderFlagRecurse;
    const std::vector<std::wstring> names = NamesFound({{m_tree.Root(), all}});
    RecordTraceLevel(false);
    EXPECT_EQ(11u, names.size());
    size_t processed = 0;
    for (const LoggerCall& call : Logger().Writes()) {
        if (call.line != 707) continue;
        ++processed;
        EXPECT_EQ(std::wstring::npos, call.message.find(L"\\.\""));
        EXPECT_EQ(std::wstring::npos, call.message.find(L"\\..\""));
    }
    EXPECT_EQ(11u, processed);
}

TEST_F(FolderWalkTest, MatchingFolderIsReportedBeforeItsContents)
{
    const std::vector<std::wstring> names =
        NamesFound({{m_tree.Root(), FolderFlagIncludeFolders | FolderFlagRecurse}});
    const auto at = [&](const wchar_t* name) { return std::find(names.begin(), names.end(), name) - names.begin(); };
    EXPECT_LT(at(L"sub"), at(L"c.txt"));
    EXPECT_LT(at(L"sub"), at(L"deeper"));
    EXPECT_LT(at(L"deeper"), at(L"d.txt"));
}

TEST_F(FolderWalkTest, TrailingBackslashWalksTheSameEntriesWithTheSamePaths)
{
    auto pathsFor = [&](const std::wstring& folder) {
        QueryRun run = MakeQuery(MatchAll().Get(), {{folder, FolderFlagRecurse}});
        RunToEnd(run);
        std::vector<std::wstring> paths;
        for (const auto& result : run.sink->Results()) {
            kx::UniqueBstr path;
            EXPECT_EQ(S_OK, result->GetPath(path.Receive()));
            paths.emplace_back(path.Get());
        }
        return Sorted(paths);
    };
    const std::vector<std::wstring> without = pathsFor(m_tree.Root());
    EXPECT_EQ(without, pathsFor(m_tree.Root() + L"\\"));
    EXPECT_NE(without.end(), std::find(without.begin(), without.end(), m_tree.PathOf(L"sub\\deeper\\d.txt")));
}

TEST_F(FolderWalkTest, EmptyFolderPathAbortsAndSkipsLaterFolders)
{
    std::vector<long> states;
    const std::vector<std::wstring> names = NamesFound({{L"", 0}, {m_tree.Root(), 0}}, &states);
    EXPECT_EQ((std::vector<long>{kRunning, kAborted}), states);
    EXPECT_TRUE(names.empty());
}

TEST_F(FolderWalkTest, MissingFolderIsSkippedWithoutFailure)
{
    std::vector<long> states;
    const std::vector<std::wstring> names =
        NamesFound({{m_tree.PathOf(L"missing"), FolderFlagRecurse}, {m_tree.Root(), 0}}, &states);
    EXPECT_EQ((std::vector<long>{kRunning, kCompleted}), states);
    EXPECT_EQ(3u, names.size());
}

TEST_F(FolderWalkTest, SameFolderTwiceIsWalkedTwice)
{
    EXPECT_EQ(6u, NamesFound({{m_tree.Root(), 0}, {m_tree.Root(), 0}}).size());
}

// Only the last hand-over of a top-level folder decides its walk status.
TEST_F(FolderWalkTest, FailedHandOverAbortsOnlyWhenItIsTheLastOfATopLevelFolder)
{
    TempTree single;
    single.AddFile(L"only.txt");
    auto run = [&](const std::wstring& failName, long flags, std::vector<std::wstring>* names) {
        QueryRun query = MakeQuery(MatchAll().Get(), {{single.Root(), 0}, {m_tree.Root(), flags}});
        query.sink->FailResultNamed(failName, E_FAIL);
        const std::vector<long> states = RunToEnd(query);
        *names = query.sink->ResultNames();
        return states;
    };
    std::vector<std::wstring> names;
    EXPECT_EQ((std::vector<long>{kRunning, kAborted}), run(L"only.txt", 0, &names));
    EXPECT_EQ((std::vector<std::wstring>{L"only.txt"}), names) << "the later folder is not walked";

    EXPECT_EQ((std::vector<long>{kRunning, kCompleted}), run(L"c.txt", FolderFlagRecurse, &names))
        << "a sub-folder's hand-over never fails its parent";

    // The first match of a folder with several is not its last.
    QueryRun probe = MakeQuery(MatchAll().Get(), {{m_tree.Root(), 0}});
    RunToEnd(probe);
    const std::wstring first = probe.sink->ResultNames().front();
    EXPECT_EQ((std::vector<long>{kRunning, kCompleted}), run(first, 0, &names));
    EXPECT_EQ(4u, names.size());
}

TEST_F(FolderWalkTest, ProcessingTraceJoinsPrefixAndName)
{
    RecordTraceLevel(true);
    Logger().Clear();
    TempTree single;
    single.AddFile(L"only.txt");
    NamesFound({{single.Root(), 0}});
    RecordTraceLevel(false);
    std::vector<std::wstring> messages;
    for (const LoggerCall& call : Logger().Writes()) messages.push_back(call.message);
    ASSERT_EQ(2u, messages.size());
    EXPECT_EQ(L"Processing \"" + single.Root() + L"\\only.txt\".", messages[0]);
    EXPECT_EQ(L"Matched \"only.txt\".", messages[1]);
    EXPECT_EQ(728, Logger().Writes()[1].line);
}

} // namespace
