// The query handle's interface, creation rules and state machine, heard
// through a recording sink.
#include <gtest/gtest.h>
#include "PluginTestEnvironment.h"
#include "PluginTestSupport.h"
#include "support/UniqueResource.h"
#include "support/com/AtlModule.h"

using Microsoft::WRL::ComPtr;
using namespace kx::test;

namespace {

class QueryHandleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (int i = 0; i < kFiles; ++i) m_tree.AddFile(L"file" + std::to_wstring(i) + L".txt");
    }
    QueryRun MakeMatchAll() { return MakeQuery(NameContains(L"file").Get(), {{m_tree.Root(), 0}}); }

    static constexpr int kFiles = 40;
    TempTree m_tree;
};

TEST_F(QueryHandleTest, NewHandleIsIdleWithTagZeroAndProgressMinusOne)
{
    QueryRun run = MakeMatchAll();
    long state = -1, tag = -1;
    double progress = 0.0;
    EXPECT_EQ(S_OK, run.handle->GetState(&state));
    EXPECT_EQ(S_OK, run.handle->GetTag(&tag));
    EXPECT_EQ(S_OK, run.handle->GetProgress(&progress));
    EXPECT_EQ(0, state);
    EXPECT_EQ(0, tag);
    EXPECT_EQ(-1.0, progress);
    EXPECT_EQ(E_POINTER, run.handle->GetState(nullptr));
    EXPECT_EQ(E_POINTER, run.handle->GetTag(nullptr));
    EXPECT_EQ(E_POINTER, run.handle->GetProgress(nullptr));
}

TEST_F(QueryHandleTest, EnumerateResultsIsNotImplementedAndSaysSo)
{
    QueryRun run = MakeMatchAll();
    Logger().Clear();
    IKXSearchQueryResultEnumerator* results = reinterpret_cast<IKXSearchQueryResultEnumerator*>(1);
    EXPECT_EQ(E_NOTIMPL, run.handle->EnumerateResults(&results));
    EXPECT_EQ(nullptr, results);
    EXPECT_EQ(E_NOTIMPL, run.handle->EnumerateResults(nullptr));
    const std::vector<LoggerCall> writes = Logger().Writes();
    ASSERT_EQ(2u, writes.size());
    EXPECT_EQ(LoggerMethod::WriteError, writes[0].method);
    EXPECT_EQ(L"CKXSearchPluginFileSystemHandle::EnumerateResults() not implemented.", writes[0].message);
    EXPECT_EQ(L"KXSearchPluginFileSystemHandle.cpp", writes[0].sourceFile);
    EXPECT_EQ(437, writes[0].line);
}

TEST_F(QueryHandleTest, CreationRefusesMissingArguments)
{
    ComPtr<TestQuerySink> sink;
    ASSERT_EQ(S_OK, TestQuerySink::Create(&sink));
    ComPtr<IKXSearchSyntaxNode> root = NameContains(L"x");
    FolderList folders;
    CKXSearchPluginFileSystemHandle* handle = reinterpret_cast<CKXSearchPluginFileSystemHandle*>(1);
    EXPECT_EQ(E_POINTER, CreateQueryHandle(root.Get(), sink.Get(), folders, nullptr));
    EXPECT_EQ(E_POINTER, CreateQueryHandle(nullptr, sink.Get(), folders, &handle));
    EXPECT_EQ(nullptr, handle);
    EXPECT_EQ(E_POINTER, CreateQueryHandle(root.Get(), nullptr, folders, &handle));
    QueryRun parent = MakeMatchAll();
    EXPECT_EQ(E_POINTER, CreateRefinementHandle(nullptr, root.Get(), nullptr, &handle));
    EXPECT_EQ(E_POINTER, CreateRefinementHandle(parent.handle.Get(), nullptr, nullptr, &handle));
    EXPECT_EQ(E_POINTER, CreateRefinementHandle(parent.handle.Get(), root.Get(), nullptr, nullptr));
}

TEST_F(QueryHandleTest, InterfaceMapAnswersHandleForUnknownAndRefinementSeparately)
{
    QueryRun run = MakeMatchAll();
    ComPtr<IUnknown> unknown;
    ComPtr<IKXSearchQueryHandle> asHandle;
    ComPtr<IKXSearchQueryRefinement> refinement;
    ASSERT_EQ(S_OK, run.handle->QueryInterface(IID_PPV_ARGS(&unknown)));
    ASSERT_EQ(S_OK, run.handle->QueryInterface(IID_PPV_ARGS(&asHandle)));
    ASSERT_EQ(S_OK, run.handle->QueryInterface(IID_PPV_ARGS(&refinement)));
    EXPECT_EQ(static_cast<void*>(unknown.Get()), static_cast<void*>(asHandle.Get()));
    EXPECT_NE(static_cast<void*>(unknown.Get()), static_cast<void*>(refinement.Get()));
    IKXSearchQueryResult* other = reinterpret_cast<IKXSearchQueryResult*>(1);
    EXPECT_EQ(E_NOINTERFACE, run.handle->QueryInterface(IID_PPV_ARGS(&other)));
    EXPECT_EQ(nullptr, other);
}

TEST_F(QueryHandleTest, NormalRunAnnouncesRunningThenCompletedAndReportsOnTheWorker)
{
    QueryRun run = MakeMatchAll();
    EXPECT_EQ((std::vector<long>{kRunning, kCompleted}), RunToEnd(run));
    const std::vector<SinkCall> calls = run.sink->Calls();
    ASSERT_EQ(kFiles + 2u, calls.size());
    const DWORD worker = calls[1].threadId;
    EXPECT_EQ(::GetCurrentThreadId(), calls.front().threadId) << "Running comes on the thread that starts";
    EXPECT_NE(::GetCurrentThreadId(), worker);
    for (const SinkCall& call : calls) {
        if (call.kind == SinkCall::Kind::Result) {
            EXPECT_EQ(worker, call.threadId);
        }
    }
    EXPECT_EQ(worker, calls.back().threadId) << "Completed comes from the worker";
}

TEST_F(QueryHandleTest, StopOnIdleHandleDoesNothing)
{
    QueryRun run = MakeMatchAll();
    EXPECT_EQ(S_OK, run.handle->Stop());
    EXPECT_TRUE(run.sink->Calls().empty());
}

TEST_F(QueryHandleTest, StopDuringRunAnnouncesCompletedThenAbortedAndEndsTheWalk)
{
    QueryRun run = MakeMatchAll();
    run.sink->DelayResults(20);
    ASSERT_EQ(S_OK, run.handle->Start());
    while (run.sink->ResultNames().empty()) ::Sleep(1);
    EXPECT_EQ(S_OK, run.handle->Stop());
    EXPECT_EQ((std::vector<long>{kRunning, kCompleted, kAborted}), run.sink->States());
    EXPECT_LT(run.sink->ResultNames().size(), static_cast<size_t>(kFiles));
    EXPECT_EQ(S_OK, run.handle->Stop()) << "a second Stop on Aborted changes nothing";
    EXPECT_EQ(3u, run.sink->States().size());
}

TEST_F(QueryHandleTest, StartOnFinishedHandleAbortsThenRunsAgainWithNewResultObjects)
{
    QueryRun run = MakeMatchAll();
    RunToEnd(run);
    const auto first = run.sink->Results();
    run.sink->Clear();
    ASSERT_EQ(S_OK, run.handle->Start());
    ASSERT_TRUE(run.sink->WaitForStates(3));
    EXPECT_EQ((std::vector<long>{kAborted, kRunning, kCompleted}), run.sink->States());
    const auto second = run.sink->Results();
    ASSERT_EQ(first.size(), second.size());
    for (const auto& again : second) {
        for (const auto& earlier : first) EXPECT_NE(earlier.Get(), again.Get());
    }
    ResultList kept;
    ASSERT_EQ(S_OK, run.handle->CopyResults(kept));
    EXPECT_EQ(second.size(), kept.size()) << "the first run's results were released";
}

TEST_F(QueryHandleTest, DestroyingRunningHandleReturnsOnlyAfterTheWorkerEnded)
{
    const long locks = g_binaryModule->GetLockCount();
    QueryRun run = MakeMatchAll();
    run.sink->DelayResults(20);
    ASSERT_EQ(S_OK, run.handle->Start());
    while (run.sink->ResultNames().empty()) ::Sleep(1);
    run.handle.Reset();
    const size_t callsAtRelease = run.sink->Calls().size();
    EXPECT_EQ((std::vector<long>{kRunning, kCompleted, kAborted}), run.sink->States());
    ::Sleep(50);
    EXPECT_EQ(callsAtRelease, run.sink->Calls().size()) << "nothing may reach the sink after destruction";
    run.sink.Reset();
    EXPECT_EQ(locks, g_binaryModule->GetLockCount());
}

// The sink may stop or drop the handle from inside its own calls on the
// worker, and stop it from inside the Running that Start announces.
struct ReentryCase
{
    const char* name;
    bool releaseLastReference; // else Stop
    long atState;              // inside OnStateChanged(atState); 0: inside OnResult
    bool walkCutShort;
};

const ReentryCase kReentryCases[] = {
    {"Stop inside OnResult", false, 0, true},
    {"Stop inside OnStateChanged(Completed)", false, kCompleted, false},
    {"Stop inside OnStateChanged(Running), in Start", false, kRunning, true},
    {"last release inside OnResult", true, 0, true},
    {"last release inside OnStateChanged(Completed)", true, kCompleted, false},
};

TEST_F(QueryHandleTest, SinkMayStopOrReleaseFromInsideItsCallsOnTheWorker)
{
    for (const ReentryCase& reentry : kReentryCases) {
        SCOPED_TRACE(reentry.name);
        const long locks = g_binaryModule->GetLockCount();
        QueryRun run = MakeMatchAll();
        kx::UniqueHandle gate(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
        run.sink->PauseResultsUntil(gate.Get());
        ComPtr<IKXSearchQueryHandle> handle(run.handle.Get());
        const bool insideOnResult = reentry.atState == 0;
        if (reentry.releaseLastReference && insideOnResult) run.sink->ReleaseAtResult(1, handle);
        if (reentry.releaseLastReference && !insideOnResult) run.sink->ReleaseAtState(reentry.atState, handle);
        if (!reentry.releaseLastReference && insideOnResult) run.sink->CallAtResult(1, handle.Get());
        if (!reentry.releaseLastReference && !insideOnResult) run.sink->CallAtState(reentry.atState, handle.Get());
        ASSERT_EQ(S_OK, run.handle->Start());
        if (reentry.releaseLastReference) {
            handle.Reset();
            run.handle.Reset();
        }
        ::SetEvent(gate.Get());
        EXPECT_TRUE(run.sink->WaitForStates(3, 3000));
        EXPECT_EQ((std::vector<long>{kRunning, kCompleted, kAborted}), run.sink->States());
        if (reentry.walkCutShort) {
            EXPECT_LT(run.sink->ResultNames().size(), static_cast<size_t>(kFiles));
        } else EXPECT_EQ(static_cast<size_t>(kFiles), run.sink->ResultNames().size());
        handle.Reset();
        run.handle.Reset();
        run.sink.Reset();
        EXPECT_TRUE(WaitForModuleLockCount(locks)) << "every object released, the worker gone";
    }
}

// A Start from inside a sink call on the worker would wait for itself, and
// one from inside the notifications of Start would make a second run of one
// Start: it is refused, the run goes on to its end, and a later Start works as
// usual.
struct NestedStartCase
{
    const char* name;
    long atState; // inside OnStateChanged(atState); 0: inside OnResult
    bool restart; // the outer Start restarts a finished run
};

const NestedStartCase kNestedStartCases[] = {
    {"inside OnResult", 0, false},
    {"inside OnStateChanged(Completed)", kCompleted, false},
    {"inside OnStateChanged(Running), in Start", kRunning, false},
    {"inside OnStateChanged(Aborted), in a restart", kAborted, true},
};

TEST_F(QueryHandleTest, StartFromInsideASinkCallOfARunIsRefused)
{
    for (const NestedStartCase& test : kNestedStartCases) {
        SCOPED_TRACE(test.name);
        QueryRun run = MakeMatchAll();
        if (test.restart) {
            RunToEnd(run);
            run.sink->Clear();
        }
        using HandleCall = kx::test::TestQuerySink::HandleCall;
        if (test.atState == 0) run.sink->CallAtResult(1, run.handle.Get(), HandleCall::Start);
        else run.sink->CallAtState(test.atState, run.handle.Get(), HandleCall::Start);
        RunToEnd(run);
        EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_POSSIBLE_DEADLOCK), run.sink->HandleCallResult());
        const std::vector<long> oneRun{kRunning, kCompleted};
        const std::vector<long> oneRestart{kAborted, kRunning, kCompleted};
        EXPECT_EQ(test.restart ? oneRestart : oneRun, run.sink->States());
        EXPECT_EQ(static_cast<size_t>(kFiles), run.sink->ResultNames().size());
        ResultList kept;
        ASSERT_EQ(S_OK, run.handle->CopyResults(kept));
        EXPECT_EQ(static_cast<size_t>(kFiles), kept.size());
        run.sink->Clear();
        ASSERT_EQ(S_OK, run.handle->Start());
        ASSERT_TRUE(run.sink->WaitForStates(3));
        EXPECT_EQ((std::vector<long>{kAborted, kRunning, kCompleted}), run.sink->States());
    }
}

// The same on the thread that calls Start or Stop: the handle outlives the call.
struct CallerReleaseCase
{
    const char* name;
    long releaseAt;
    bool finishFirst; // run to Completed before the call
    bool callStart;   // else Stop
    std::vector<long> states;
};

const CallerReleaseCase kCallerReleaseCases[] = {
    {"Running heard in Start", kRunning, false, true, {kRunning, kCompleted, kAborted}},
    {"Aborted heard in Stop", kAborted, true, false, {kRunning, kCompleted, kAborted}},
    // The restart's implicit stop; the new run is then stopped by the destruction.
    {"Aborted heard in a restart",
     kAborted,
     true,
     true,
     {kRunning, kCompleted, kAborted, kRunning, kCompleted, kAborted}},
};

TEST_F(QueryHandleTest, SinkMayReleaseTheLastReferenceWhileHearingRunningOrAborted)
{
    for (const CallerReleaseCase& test : kCallerReleaseCases) {
        SCOPED_TRACE(test.name);
        const long locks = g_binaryModule->GetLockCount();
        QueryRun run = MakeMatchAll();
        CKXSearchPluginFileSystemHandle* handle = run.handle.Get();
        if (test.finishFirst) RunToEnd(run);
        run.sink->ReleaseAtState(test.releaseAt, ComPtr<IKXSearchQueryHandle>(handle));
        run.handle.Reset();
        EXPECT_EQ(S_OK, test.callStart ? handle->Start() : handle->Stop());
        ASSERT_TRUE(run.sink->WaitForStates(test.states.size()));
        EXPECT_EQ(test.states, run.sink->States());
        run.sink.Reset();
        EXPECT_TRUE(WaitForModuleLockCount(locks));
    }
}

} // namespace
