// Refinement: a new handle re-tests the parent's results as they were when
// it was made, reusing their metadata.
#include <gtest/gtest.h>
#include "PluginTestEnvironment.h"
#include "PluginTestSupport.h"

using Microsoft::WRL::ComPtr;
using namespace kx::test;

namespace {

class QueryRefinementTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const wchar_t* name : {L"one.ogg", L"two.ogg", L"three.ogg", L"other.txt"}) {
            m_tree.AddFile(name);
            Services().SetProperty(name, L"KXDS.MetaData.Title", L"Title of " + std::wstring(name));
            Services().SetProperty(name, L"KXDS.MetaData.Album", L"Album");
        }
        m_parent = MakeQuery(Comparison(L"KXDS.MetaData.Title", L"contains", L"ogg").Get(), {{m_tree.Root(), 0}});
    }

    // A refinement of the parent with its own recording sink (or none).
    QueryRun Refine(CKXSearchPluginFileSystemHandle* parent, IKXSearchSyntaxNode* root, bool withSink = true)
    {
        QueryRun refinement;
        if (withSink) {
            EXPECT_EQ(S_OK, TestQuerySink::Create(&refinement.sink));
        }
        ComPtr<IKXSearchQueryHandle> handle;
        EXPECT_EQ(S_OK, parent->RefineQuery(HolderOf(root).Get(), refinement.sink.Get(), &handle));
        refinement.handle = static_cast<CKXSearchPluginFileSystemHandle*>(handle.Get());
        return refinement;
    }

    static void WaitUntilFinished(IKXSearchQueryHandle* handle)
    {
        long state = 0;
        for (int i = 0; i < 30000 && (state = 0, handle->GetState(&state), state == kRunning); ++i) ::Sleep(1);
        EXPECT_EQ(kCompleted, state);
    }

    TempTree m_tree;
    QueryRun m_parent;
};

TEST_F(QueryRefinementTest, RefineQueryRefusesMissingArguments)
{
    IKXSearchQueryHandle* handle = reinterpret_cast<IKXSearchQueryHandle*>(1);
    EXPECT_EQ(E_POINTER, m_parent.handle->RefineQuery(HolderOf(NameContains(L"o").Get()).Get(), nullptr, nullptr));
    EXPECT_EQ(E_POINTER, m_parent.handle->RefineQuery(nullptr, nullptr, &handle));
    EXPECT_EQ(nullptr, handle);
}

TEST_F(QueryRefinementTest, ReportsTheSameResultObjectsInTheSameOrderWithoutOpeningFiles)
{
    RunToEnd(m_parent);
    const auto parentResults = m_parent.sink->Results();
    ASSERT_EQ(3u, parentResults.size());
    Services().ResetCounts();
    QueryRun refinement = Refine(m_parent.handle.Get(), Comparison(L"KXDS.MetaData.Album", L"=", L"Album").Get());
    EXPECT_EQ((std::vector<long>{kRunning, kCompleted}), RunToEnd(refinement));
    const auto refined = refinement.sink->Results();
    ASSERT_EQ(parentResults.size(), refined.size());
    for (size_t i = 0; i < refined.size(); ++i) EXPECT_EQ(parentResults[i].Get(), refined[i].Get());
    EXPECT_EQ(0, Services().TotalOpens()) << "the parent's metadata is reused";
}

TEST_F(QueryRefinementTest, NarrowsTheEarlierResults)
{
    RunToEnd(m_parent);
    QueryRun refinement = Refine(m_parent.handle.Get(), NameContains(L"t").Get());
    RunToEnd(refinement);
    EXPECT_EQ((std::vector<std::wstring>{L"three.ogg", L"two.ogg"}), Sorted(refinement.sink->ResultNames()));
}

TEST_F(QueryRefinementTest, NullSinkStillCollectsResultsForAFurtherRefinement)
{
    RunToEnd(m_parent);
    QueryRun silent = Refine(m_parent.handle.Get(), NameContains(L"o").Get(), false);
    ASSERT_EQ(S_OK, silent.handle->Start());
    WaitUntilFinished(silent.handle.Get());
    ResultList kept;
    ASSERT_EQ(S_OK, silent.handle->CopyResults(kept));
    EXPECT_EQ(3u, kept.size());
    QueryRun further = Refine(silent.handle.Get(), NameContains(L"one").Get());
    RunToEnd(further);
    EXPECT_EQ((std::vector<std::wstring>{L"one.ogg"}), further.sink->ResultNames());
}

TEST_F(QueryRefinementTest, SecondStartReTestsTheSameEarlierResults)
{
    RunToEnd(m_parent);
    QueryRun refinement = Refine(m_parent.handle.Get(), NameContains(L"o").Get());
    RunToEnd(refinement);
    const auto first = refinement.sink->Results();
    refinement.sink->Clear();
    RunToEnd(refinement);
    EXPECT_EQ((std::vector<long>{kAborted, kRunning, kCompleted}), refinement.sink->States());
    const auto second = refinement.sink->Results();
    ASSERT_EQ(first.size(), second.size());
    for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(first[i].Get(), second[i].Get());
}

TEST_F(QueryRefinementTest, SeesOnlyTheParentsResultsOfTheMomentItWasMade)
{
    QueryRun early = Refine(m_parent.handle.Get(), NameContains(L"o").Get());
    RunToEnd(m_parent);
    EXPECT_EQ((std::vector<long>{kRunning, kCompleted}), RunToEnd(early));
    EXPECT_TRUE(early.sink->ResultNames().empty());

    QueryRun later = Refine(m_parent.handle.Get(), NameContains(L"o").Get());
    RunToEnd(m_parent); // the parent's new run makes new result objects
    RunToEnd(later);
    const auto fresh = m_parent.sink->Results();
    for (const auto& refined : later.sink->Results()) {
        for (size_t i = 3; i < fresh.size(); ++i) EXPECT_NE(fresh[i].Get(), refined.Get());
    }
    EXPECT_EQ(3u, later.sink->ResultNames().size());
}

TEST_F(QueryRefinementTest, RefusedResultAbortsAndLeavesTheRestUntested)
{
    RunToEnd(m_parent);
    const std::vector<std::wstring> parentOrder = m_parent.sink->ResultNames();
    ASSERT_EQ(3u, parentOrder.size());
    QueryRun refinement = Refine(m_parent.handle.Get(), NameContains(L"o").Get());
    refinement.sink->FailResultNamed(parentOrder[1], E_FAIL);
    EXPECT_EQ((std::vector<long>{kRunning, kAborted}), RunToEnd(refinement));
    EXPECT_EQ((std::vector<std::wstring>{parentOrder[0], parentOrder[1]}), refinement.sink->ResultNames());
    ResultList kept;
    ASSERT_EQ(S_OK, refinement.handle->CopyResults(kept));
    EXPECT_EQ(2u, kept.size()) << "the refused result is still kept";
}

TEST_F(QueryRefinementTest, RefinedResultsAreTraced)
{
    RunToEnd(m_parent);
    RecordTraceLevel(true);
    Logger().Clear();
    QueryRun refinement = Refine(m_parent.handle.Get(), NameContains(L"one").Get());
    RunToEnd(refinement);
    RecordTraceLevel(false);
    std::vector<std::wstring> refined;
    for (const LoggerCall& call : Logger().Writes()) {
        if (call.line == 794) refined.push_back(call.message);
    }
    EXPECT_EQ((std::vector<std::wstring>{L"Refined \"" + m_tree.PathOf(L"one.ogg") + L"\"."}), refined);
}

} // namespace
