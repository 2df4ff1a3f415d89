#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "support/ComException.h"
#include "support/HResult.h"

namespace {

std::vector<kx::FailureInfo> g_failures;

void RecordFailure(const kx::FailureInfo& failure) noexcept
{
    g_failures.push_back(failure);
}

class FailureHookTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_failures.clear();
        m_previous = kx::SetFailureHook(RecordFailure);
    }
    void TearDown() override { kx::SetFailureHook(m_previous); }

private:
    kx::FailureHook m_previous = nullptr;
};

HRESULT CountedCall(int& calls, HRESULT result)
{
    ++calls;
    return result;
}

HRESULT PassOn(int& calls, HRESULT result)
{
    RETURN_IF_FAILED(CountedCall(calls, result));
    return S_FALSE;
}

HRESULT RefuseNull(const void* pointer)
{
    RETURN_HR_IF_NULL(E_POINTER, pointer);
    return S_OK;
}

} // namespace

TEST_F(FailureHookTest, AFailureIsReportedOnceWithItsPlaceAndASuccessNotAtAll)
{
    int calls = 0;
    EXPECT_EQ(S_FALSE, PassOn(calls, S_OK));
    EXPECT_EQ(1, calls);
    EXPECT_TRUE(g_failures.empty());

    EXPECT_EQ(E_ACCESSDENIED, PassOn(calls, E_ACCESSDENIED));
    EXPECT_EQ(2, calls);
    ASSERT_EQ(1u, g_failures.size());
    EXPECT_EQ(E_ACCESSDENIED, g_failures[0].hr);
    EXPECT_EQ(std::string("CountedCall(calls, result)"), g_failures[0].expression);
    EXPECT_NE(std::string::npos, std::string(g_failures[0].file).find("HResultTests.cpp"));
    EXPECT_GT(g_failures[0].line, 0);
}

TEST_F(FailureHookTest, AConditionNamesItselfAndTheHResultItReturns)
{
    EXPECT_EQ(E_POINTER, RefuseNull(nullptr));
    ASSERT_EQ(1u, g_failures.size());
    EXPECT_EQ(E_POINTER, g_failures[0].hr);
    EXPECT_EQ(std::string("(pointer) == nullptr"), g_failures[0].expression);
    EXPECT_EQ(S_OK, RefuseNull(&g_failures));
    EXPECT_EQ(1u, g_failures.size());
}

// An exception GuardedCall turns into an HRESULT goes to the hook with its kind and the place of the call.
TEST_F(FailureHookTest, GuardedCallReportsWhatItCaught)
{
    const struct
    {
        HRESULT (*call)();
        HRESULT hr;
        const char* exception;
    } cases[] = {
        {[] { return kx::GuardedCall([]() -> HRESULT { kx::ThrowHResult(E_ACCESSDENIED); }); }, E_ACCESSDENIED,
         "kx::ComException"},
        {[] { return kx::GuardedCall([]() -> HRESULT { throw std::bad_alloc(); }); }, E_OUTOFMEMORY, "std::bad_alloc"},
        {[] { return kx::GuardedCall([]() -> HRESULT { throw 1; }); }, E_FAIL, "an unknown exception"},
    };
    for (const auto& c : cases) {
        g_failures.clear();
        EXPECT_EQ(c.hr, c.call());
        ASSERT_EQ(1u, g_failures.size());
        EXPECT_EQ(c.hr, g_failures[0].hr);
        EXPECT_STREQ(c.exception, g_failures[0].exception);
        EXPECT_NE(nullptr, std::strstr(g_failures[0].file, "HResultTests.cpp"));
    }
    g_failures.clear();
    EXPECT_EQ(S_FALSE, kx::GuardedCall([] { return S_FALSE; }));
    EXPECT_TRUE(g_failures.empty());
}
