// The folder walk on a real tree: the walk flags, the skip rules, the order,
// and the walk status rules that decide between Completed and Aborted.
#include <algorithm>
#include <gtest/gtest.h>
#include "PluginTestEnvironment.h"
#include "PluginTestSupport.h"
#include "support/LongPathForm.h"

using Microsoft::WRL::ComPtr;
using namespace kx::test;

namespace {

// Every entry that is tested matches.
ComPtr<IKXSearchSyntaxNode> MatchAll()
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

// The paths of the results, in the order reported.
std::vector<std::wstring> PathsFound(const QueryRun& run)
{
    std::vector<std::wstring> paths;
    for (const auto& result : run.sink->Results()) {
        kx::UniqueBstr path;
        EXPECT_EQ(S_OK, result->GetPath(path.Receive()));
        paths.emplace_back(path.Get());
    }
    return paths;
}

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
        {0x1 | 0x40 | 0x4000, Sorted(plain)},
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
    const std::vector<std::wstring> names = NamesFound({{m_tree.Root(), FolderFlagIncludeFolders | FolderFlagRecurse}});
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
        return Sorted(PathsFound(run));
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

std::vector<LoggerCall> Warnings()
{
    std::vector<LoggerCall> warnings;
    for (const LoggerCall& call : Logger().Writes()) {
        if (call.method == LoggerMethod::WriteWarning) warnings.push_back(call);
    }
    return warnings;
}

// No such folder, an empty one, a file named as a folder: nothing to say.
TEST(FolderListingTraceTest, QuietFailuresTraceNothing)
{
    TempTree tree;
    tree.AddFolder(L"empty");
    tree.AddFile(L"file.txt");
    Logger().Clear();
    std::vector<long> states;
    EXPECT_TRUE(NamesFound({{tree.PathOf(L"missing"), FolderFlagRecurse},
                            {tree.PathOf(L"empty"), FolderFlagRecurse},
                            {tree.PathOf(L"file.txt"), FolderFlagRecurse}},
                           &states)
                    .empty());
    EXPECT_EQ((std::vector<long>{kRunning, kCompleted}), states);
    for (const LoggerCall& call : Warnings()) ADD_FAILURE() << call.message;
}

// A chain of 200-character folder names past the 4,095 bytes of a Linux path:
// the walk finds what lies above, names the first folder it cannot list in
// one warning, and ends as it would have.
TEST(FolderListingTraceTest, AFolderThatCannotBeListedIsNamedOnce)
{
    TempTree tree;
    const std::wstring name(200, L'n');
    std::wstring chain = L"deep";
    for (int level = 0; level < 24; ++level) chain += L"/" + name;
    tree.RunInRoot(L"mkdir -p " + chain + L" && touch deep/" + name + L"/top.txt");
    std::wstring unlisted = tree.PathOf(L"deep");
    // The first folder whose Linux path (the root's, "/deep", then "/" and a name per level) passes 4,095 bytes.
    for (size_t unixLength = tree.UnixRoot().size() + 5; unixLength <= 4095; unixLength += 1 + name.size()) {
        unlisted += L"\\" + name;
    }
    Logger().Clear();
    std::vector<long> states;
    const std::vector<std::wstring> names = NamesFound({{tree.PathOf(L"deep"), FolderFlagRecurse}}, &states);
    EXPECT_EQ((std::vector<std::wstring>{L"top.txt"}), names);
    EXPECT_EQ((std::vector<long>{kRunning, kCompleted}), states);
    const std::vector<LoggerCall> warnings = Warnings();
    ASSERT_EQ(1u, warnings.size());
    const std::wstring start = L"Could not list the folder '" + unlisted + L"': error ";
    EXPECT_EQ(start, warnings[0].message.substr(0, start.size()));
    EXPECT_EQ(L'.', warnings[0].message.back());
    EXPECT_EQ(701, warnings[0].line);
}

// Linux names that no Windows path can hold are listed under their own names
// and handed over with paths that open them: by the listing's short name,
// or, for a name that is its own short name, by Wine's Linux form.
TEST(FolderWalkNamesTest, NamesWindowsForbidsGetPathsThatOpenThem)
{
    TempTree tree;
    // A redirection's target is not split into words: $(printf ...) keeps the control characters.
    tree.RunInRoot(L"echo hi > 'q?x' && echo hi > 'st*r' && echo hi > 'back\\x' && echo hi > $(printf 'cr\\rx') && "
                   L"echo hi > $(printf 'lf\\nx.ogg') && echo hi > aux.flac && echo hi > x. && echo hi > 'sp '");
    QueryRun run = MakeQuery(MatchAll().Get(), {{tree.Root(), 0}});
    RunToEnd(run);
    std::vector<std::wstring> names;
    for (const auto& result : run.sink->Results()) {
        kx::UniqueBstr name;
        kx::UniqueBstr path;
        ASSERT_EQ(S_OK, result->GetName(name.Receive()));
        ASSERT_EQ(S_OK, result->GetPath(path.Receive()));
        names.emplace_back(name.Get());
        const std::wstring opened = kx::LongPathForm(path.Get());
        kx::UniqueFileHandle file(
            ::CreateFileW(opened.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(file) << "cannot open " << opened << " for " << name.Get();
        char bytes[3] = {};
        DWORD read = 0;
        EXPECT_TRUE(::ReadFile(file.Get(), bytes, 2, &read, nullptr));
        EXPECT_STREQ("hi", bytes) << name.Get();
    }
    EXPECT_EQ(
        (std::vector<std::wstring>{L"aux.flac", L"back\\x", L"cr\rx", L"lf\nx.ogg", L"q?x", L"sp ", L"st*r", L"x."}),
        Sorted(names));
}

// Directory links, made as Linux symbolic links (Wine shows them as folders
// with the reparse-point attribute). The searched folder is outer\root:
//   outer\ w.txt, outer\root\ a.txt, outer\root\sub\ c.txt, other\ o.txt
void AddLinkedTree(TempTree& base)
{
    base.AddFolder(L"outer");
    base.AddFile(L"outer\\w.txt");
    base.AddFolder(L"outer\\root");
    base.AddFile(L"outer\\root\\a.txt");
    base.AddFolder(L"outer\\root\\sub");
    base.AddFile(L"outer\\root\\sub\\c.txt");
    base.AddFolder(L"other");
    base.AddFile(L"other\\o.txt");
}

struct Link
{
    const wchar_t* at; // under the base
    const wchar_t* target;
};

struct LinkCase
{
    const char* name;
    std::vector<Link> links;
    long flags;
    std::vector<std::wstring> names;
    const wchar_t* root = L"outer\\root";
    const wchar_t* rootPrefix = L"";
};

constexpr long kRecurse = FolderFlagRecurse;
constexpr long kRecurseAndFolders = FolderFlagRecurse | FolderFlagIncludeFolders;

TEST(DirectoryLinkWalkTest, TheWalkEndsAndTestsEveryEntryOnce)
{
    const std::vector<std::wstring> plain{L"a.txt", L"c.txt"};
    const std::vector<std::wstring> withOther{L"a.txt", L"c.txt", L"o.txt"};
    const std::vector<LinkCase> cases = {
        {"two links back into their own folder", {{L"outer/root/a", L"."}, {L"outer/root/b", L"."}}, kRecurse, plain},
        {"a link to the parent", {{L"outer/root/up", L".."}}, kRecurse, plain},
        {"a link from a sub-folder back to the root", {{L"outer/root/sub/back", L".."}}, kRecurse, plain},
        {"a link to a sibling the walk reaches by itself", {{L"outer/root/alias", L"sub"}}, kRecurse, plain},
        {"a link out of the tree", {{L"outer/root/out", L"../../other"}}, kRecurse, withOther},
        {"two links to one folder",
         {{L"outer/root/out", L"../../other"}, {L"outer/root/sub/out", L"../../../other"}},
         kRecurse,
         withOther},
        {"a link back from a followed folder",
         {{L"outer/root/out", L"../../other"}, {L"other/back", L"../outer/root"}},
         kRecurse,
         withOther},
        {"a followed folder that holds the searched one",
         {{L"outer/root/out", L"../../other"}, {L"other/wide", L"../outer"}},
         kRecurse,
         {L"a.txt", L"c.txt", L"o.txt", L"w.txt"}},
        {"links are tested like folders",
         {{L"outer/root/self", L"."}, {L"outer/root/out", L"../../other"}},
         kRecurseAndFolders,
         {L"a.txt", L"c.txt", L"o.txt", L"out", L"self", L"sub"}},
        // Wine does not list a link whose target is missing.
        {"a dangling link", {{L"outer/root/gone", L"missing"}}, kRecurseAndFolders, {L"a.txt", L"c.txt", L"sub"}},
        {"links not followed when asked",
         {{L"outer/root/out", L"../../other"}},
         kRecurseAndFolders | FolderFlagSkipDirectoryLinks,
         {L"a.txt", L"c.txt", L"out", L"sub"}},
        {"no descent without recursion",
         {{L"outer/root/out", L"../../other"}},
         FolderFlagIncludeFolders,
         {L"a.txt", L"out", L"sub"}},
        {"the searched folder is itself a link",
         {{L"rootlink", L"outer/root"}, {L"outer/root/self", L"."}},
         kRecurse,
         plain,
         L"rootlink"},
        {"a searched folder in the long form",
         {{L"outer/root/self", L"."}, {L"outer/root/out", L"../../other"}},
         kRecurse,
         withOther,
         L"outer\\root",
         L"\\\\?\\"},
    };
    for (const LinkCase& test : cases) {
        SCOPED_TRACE(test.name);
        TempTree base;
        AddLinkedTree(base);
        for (const Link& link : test.links) base.AddLink(link.at, link.target);
        std::vector<long> states;
        const std::wstring root = test.rootPrefix + base.PathOf(test.root);
        EXPECT_EQ(test.names, Sorted(NamesFound({{root, test.flags}}, &states)));
        EXPECT_EQ((std::vector<long>{kRunning, kCompleted}), states);
    }
}

// A followed link's entries carry the path through the link. Each folder
// entry is walked as listed, so a link into another folder entry's tree is
// judged within its own entry's walk, as the same folder listed twice is.
TEST(DirectoryLinkWalkTest, PathsRunThroughTheLinkAndEachFolderEntryIsWalkedAsListed)
{
    TempTree base;
    AddLinkedTree(base);
    base.AddLink(L"outer/root/out", L"../../other");
    QueryRun run = MakeQuery(NameContains(L"o.txt").Get(),
                             {{base.PathOf(L"outer\\root"), kRecurse}, {base.PathOf(L"other"), kRecurse}});
    RunToEnd(run);
    EXPECT_EQ((std::vector<std::wstring>{base.PathOf(L"outer\\root\\out\\o.txt"), base.PathOf(L"other\\o.txt")}),
              PathsFound(run));
}

// A folder made a link between the listing and the descent is judged as the
// same link would be at listing time. Deterministic: the walk tests the
// folder "swap" (a match) before it enters it, and the sink holds that
// hand-over while the test puts a link in its place.
TEST(DirectoryLinkWalkTest, AFolderMadeALinkAfterTheListingIsJudgedAsALink)
{
    const struct
    {
        const char* name;
        const wchar_t* target;
        long flags;
        std::vector<std::wstring> names;
    } cases[] = {
        {"links left alone", L"../../other", kRecurseAndFolders | FolderFlagSkipDirectoryLinks, {L"swap"}},
        {"a link out of the tree, followed", L"../../other", kRecurseAndFolders, {L"swap", L"wo.txt"}},
        {"a link to the parent, never followed", L"..", kRecurseAndFolders, {L"swap"}},
        {"a link to the root, never followed", L"/", kRecurseAndFolders, {L"swap"}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        for (const bool linkAtListing : {true, false}) {
            SCOPED_TRACE(linkAtListing ? "a link at listing time" : "made a link after the listing");
            TempTree base;
            AddLinkedTree(base);
            base.AddFile(L"other\\wo.txt");
            if (linkAtListing) {
                base.AddLink(L"outer/root/swap", test.target);
            } else {
                base.AddFolder(L"outer\\root\\swap");
                base.AddFile(L"outer\\root\\swap\\inner-w.txt");
            }
            QueryRun run = MakeQuery(NameContains(L"w").Get(), {{base.PathOf(L"outer\\root"), test.flags}});
            kx::UniqueHandle gate(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
            run.sink->PauseResultsUntil(gate.Get());
            RecordTraceLevel(true);
            Logger().Clear();
            ASSERT_EQ(S_OK, run.handle->Start());
            if (!linkAtListing) {
                // The walk has listed the folder and taken up "swap" once it says so.
                const std::wstring processing = L"Processing \"" + base.PathOf(L"outer\\root\\swap") + L"\".";
                const auto said = [&] {
                    for (const LoggerCall& call : Logger().Writes()) {
                        if (call.message == processing) return true;
                    }
                    return false;
                };
                for (int waited = 0; waited < 10000 && !said(); ++waited) ::Sleep(1);
                ASSERT_TRUE(said());
                ASSERT_TRUE(::MoveFileW(base.PathOf(L"outer\\root\\swap").c_str(), base.PathOf(L"away").c_str()));
                base.AddLink(L"outer/root/swap", test.target);
            }
            ::SetEvent(gate.Get());
            ASSERT_TRUE(run.sink->WaitForStates(2));
            RecordTraceLevel(false);
            EXPECT_EQ((std::vector<long>{kRunning, kCompleted}), run.sink->States());
            EXPECT_EQ(test.names, Sorted(run.sink->ResultNames()));
        }
    }
}

// A folder swapped after its listing for a link to a folder of another file
// system with the same file id (each tmpfs numbers its own: the first folder
// made in each is 2): the id alone would pass it, and Wine's volume serial
// (0 for both) tells them apart no better. Its name in its holder does.
// Deterministic as above; needs the right to mount a tmpfs, else skipped.
TEST(DirectoryLinkWalkTest, AFolderOfAnotherFileSystemWithTheListedIdIsNotEntered)
{
    TempTree base;
    base.AddFolder(L"searched");
    base.AddFolder(L"other");
    base.RunInRoot(L"(mount -t tmpfs none searched && mount -t tmpfs none other && touch mounted || true)");
    if (::GetFileAttributesW(base.PathOf(L"mounted").c_str()) == INVALID_FILE_ATTRIBUTES) {
        GTEST_SKIP() << "no tmpfs can be mounted here";
    }
    base.AddFolder(L"searched\\swap");
    base.AddFile(L"searched\\swap\\inner-w.txt");
    base.AddFolder(L"other\\same-id");
    base.AddFile(L"other\\same-id\\wo.txt");
    QueryRun run = MakeQuery(NameContains(L"w").Get(),
                             {{base.PathOf(L"searched"), kRecurseAndFolders | FolderFlagSkipDirectoryLinks}});
    kx::UniqueHandle gate(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    run.sink->PauseResultsUntil(gate.Get());
    ASSERT_EQ(S_OK, run.handle->Start());
    ASSERT_TRUE(run.sink->WaitForPausedResult());
    base.RunInRoot(L"mv searched/swap searched/away && ln -s ../other/same-id searched/swap");
    ::SetEvent(gate.Get());
    ASSERT_TRUE(run.sink->WaitForStates(2));
    base.RunInRoot(L"umount -l searched && umount -l other");
    EXPECT_EQ((std::vector<long>{kRunning, kCompleted}), run.sink->States());
    EXPECT_EQ(std::vector<std::wstring>{L"swap"}, Sorted(run.sink->ResultNames()));
}

} // namespace
