// A query may nest far deeper than a worker thread's stack could follow one
// frame per level: copying and evaluating must not grow the stack with depth.
#include <gtest/gtest.h>
#include <process.h>
#include <functional>
#include "EvaluationFixtures.h"
#include "evaluation/KXSearchASTEvaluator.h"
#include "evaluation/SearchPropertyMapping.h"
#include "support/ScopedComApartment.h"
#include "support/UniqueResource.h"

namespace {

constexpr long kDepth = 1000000;
constexpr unsigned kWorkerStackBytes = 1u << 20;

unsigned __stdcall RunWork(void* argument)
{
    const kx::ScopedComApartment apartment;
    (*static_cast<std::function<void()>*>(argument))();
    return 0;
}

// Runs work on a thread whose stack is reserved at 1 MiB, as an engine's worker may be.
void RunOnSmallStack(std::function<void()> work)
{
    const kx::UniqueHandle thread(reinterpret_cast<HANDLE>(
        ::_beginthreadex(nullptr, kWorkerStackBytes, RunWork, &work, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr)));
    ASSERT_TRUE(thread);
    ::WaitForSingleObject(thread.Get(), INFINITE);
}

// and(and(...and(first, right)..., right), right), the same right node at every level.
Node LeftDeepChain(const TreeBuilder& tree, const Node& first, const Node& right)
{
    Node chain = first;
    for (long level = 0; level < kDepth; ++level) chain = tree.Logical(L"and", {chain, right});
    return chain;
}

TEST(DeepTree, ALeftDeepChainOfAMillionAndsGivesItsNormalAnswer)
{
    const TreeBuilder tree;
    const Node chain =
        LeftDeepChain(tree, tree.Compare(L"First", L"=", L"1"), tree.Compare(L"Title", L"contains", L"deep"));
    PropertyTable matching;
    matching.Set(L"First", LongValue(1));
    matching.Set(L"Title", StringValue(L"Deep Purple"));
    PropertyTable failing;
    failing.Set(L"First", LongValue(2));
    failing.Set(L"Title", StringValue(L"Deep Purple"));

    HRESULT hrMatching = E_UNEXPECTED;
    HRESULT hrFailing = E_UNEXPECTED;
    VARIANT_BOOL resultMatching = VARIANT_FALSE;
    VARIANT_BOOL resultFailing = VARIANT_TRUE;
    RunOnSmallStack([&] {
        CKXSearchASTEvaluator evaluator;
        hrMatching = evaluator.Evaluate(chain.Get(), &matching, &resultMatching);
        hrFailing = evaluator.Evaluate(chain.Get(), &failing, &resultFailing);
    });
    EXPECT_EQ(S_OK, hrMatching);
    EXPECT_EQ(VARIANT_TRUE, resultMatching);
    EXPECT_EQ(kDepth + 1, matching.calls);
    // The deepest comparison is false: every "and" above it short-circuits.
    EXPECT_EQ(S_OK, hrFailing);
    EXPECT_EQ(VARIANT_FALSE, resultFailing);
    EXPECT_EQ(1, failing.calls);
}

TEST(DeepTree, ALeftDeepChainOfAMillionAndsIsCopiedWhole)
{
    const TreeBuilder tree;
    const Node chain = LeftDeepChain(tree, tree.Make(LiteralKind, L"first"), tree.Make(LiteralKind, L"right"));
    HRESULT hr = E_UNEXPECTED;
    Node copy;
    RunOnSmallStack([&] { hr = MapSearchProperties(chain.Get(), &copy); });
    ASSERT_EQ(S_OK, hr);

    long levels = 0;
    Node level = copy;
    for (long count = 2; count == 2; ++levels) {
        ASSERT_EQ(L"and", TextOf(level.Get()));
        Node first;
        ASSERT_EQ(S_OK, level->GetChild(0, &first));
        level = first;
        ASSERT_EQ(S_OK, level->GetChildCount(&count));
    }
    EXPECT_EQ(kDepth, levels);
    EXPECT_EQ(L"first", TextOf(level.Get()));
}

} // namespace
