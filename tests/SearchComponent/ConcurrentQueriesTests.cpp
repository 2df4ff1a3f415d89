// Many handles at once over one tree, refined and stopped at random points
// (fixed seed): no result is lost or doubled, and everything is released.
#include <algorithm>
#include <random>
#include <set>
#include <gtest/gtest.h>
#include "PluginTestEnvironment.h"
#include "PluginTestSupport.h"
#include "support/UniqueResource.h"
#include "support/com/AtlModule.h"

using Microsoft::WRL::ComPtr;
using namespace kx::test;

namespace {

constexpr int kFolders = 12;
constexpr int kFilesPerFolder = 25;
constexpr size_t kAllFiles = kFolders * kFilesPerFolder;
constexpr int kHandles = 32;

bool IsPrefixOf(const std::vector<ComPtr<IKXSearchQueryResult>>& part,
                const std::vector<ComPtr<IKXSearchQueryResult>>& whole)
{
    if (part.size() > whole.size()) return false;
    return std::equal(part.begin(), part.end(), whole.begin(),
                      [](const auto& a, const auto& b) { return a.Get() == b.Get(); });
}

std::vector<std::wstring> PathsOf(const std::vector<ComPtr<IKXSearchQueryResult>>& results)
{
    std::vector<std::wstring> paths;
    for (const auto& result : results) {
        kx::UniqueBstr path;
        EXPECT_EQ(S_OK, result->GetPath(path.Receive()));
        paths.emplace_back(path.Get());
    }
    return paths;
}

bool HasNoDuplicates(const std::vector<std::wstring>& paths)
{
    return std::set<std::wstring>(paths.begin(), paths.end()).size() == paths.size();
}

enum class Action
{
    RunToEnd,
    StopFromOutside,
    StopFromSink,
    RefineWhileRunning
};

struct Query
{
    Action action;
    QueryRun run;
    QueryRun refinement;
};

TEST(ConcurrentQueriesTest, ThirtyTwoHandlesWithRefinementsAndStopsLoseAndDoubleNothing)
{
    const long locks = g_binaryModule->GetLockCount();
    {
        TempTree tree;
        for (int folder = 0; folder < kFolders; ++folder) {
            const std::wstring name = L"folder" + std::to_wstring(folder);
            tree.AddFolder(name);
            for (int file = 0; file < kFilesPerFolder; ++file) {
                tree.AddFile(name + L"\\file" + std::to_wstring(file) + L".txt");
            }
        }
        std::mt19937 random(20261222);
        std::uniform_int_distribution<int> pickAction(0, 3);
        std::uniform_int_distribution<int> pickDelay(0, 4);
        std::uniform_int_distribution<size_t> pickResult(1, kAllFiles);

        std::vector<Query> queries(kHandles);
        for (Query& query : queries) {
            query.action = static_cast<Action>(pickAction(random));
            query.run = MakeQuery(NameContains(L"file").Get(), {{tree.Root(), FolderFlagRecurse}});
            if (query.action == Action::StopFromSink) {
                query.run.sink->CallAtResult(pickResult(random), query.run.handle.Get());
            }
        }
        for (Query& query : queries) ASSERT_EQ(S_OK, query.run.handle->Start());
        for (Query& query : queries) {
            ::Sleep(static_cast<DWORD>(pickDelay(random)));
            if (query.action == Action::StopFromOutside) {
                EXPECT_EQ(S_OK, query.run.handle->Stop());
            }
            if (query.action != Action::RefineWhileRunning) continue;
            ASSERT_EQ(S_OK, TestQuerySink::Create(&query.refinement.sink));
            ASSERT_EQ(S_OK,
                      CreateRefinementHandle(query.run.handle.Get(), NameContains(L"txt").Get(),
                                             query.refinement.sink.Get(), query.refinement.handle.GetAddressOf()));
            ASSERT_EQ(S_OK, query.refinement.handle->Start());
        }

        for (Query& query : queries) {
            ASSERT_TRUE(query.run.sink->WaitForStates(2));
            const std::vector<long> states = query.run.sink->States();
            const std::vector<std::wstring> names = PathsOf(query.run.sink->Results());
            EXPECT_TRUE(HasNoDuplicates(names));
            EXPECT_EQ(kRunning, states[0]);
            EXPECT_EQ(kCompleted, states[1]);
            if (query.action == Action::RunToEnd || query.action == Action::RefineWhileRunning) {
                EXPECT_EQ(kAllFiles, names.size()) << "an undisturbed run finds every file";
            }
            if (query.refinement.handle == nullptr) continue;
            ASSERT_TRUE(query.refinement.sink->WaitForStates(2));
            EXPECT_EQ(kCompleted, query.refinement.sink->States()[1]);
            EXPECT_TRUE(IsPrefixOf(query.refinement.sink->Results(), query.run.sink->Results()))
                << "a refinement re-tests exactly the results its parent had, in their order";
        }
        for (Query& query : queries) {
            query.refinement.handle.Reset();
            query.run.handle.Reset();
            if (query.action == Action::StopFromOutside || query.action == Action::StopFromSink) {
                const std::vector<long> states = query.run.sink->States();
                EXPECT_EQ((std::vector<long>{kRunning, kCompleted, kAborted}), states);
            }
        }
    }
    EXPECT_TRUE(WaitForModuleLockCount(locks)) << "every handle, result, sink and worker is gone";
}

} // namespace
