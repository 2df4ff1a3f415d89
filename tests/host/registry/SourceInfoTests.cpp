#include <gtest/gtest.h>
#include <string>
#include <wrl/client.h>
#include "KXSearchQuery.h"
#include "support/UniqueResource.h"

using Microsoft::WRL::ComPtr;

HRESULT WINAPI CreateSearchSourceInfo(IUnknown* outer, REFIID iid, void** ppv) noexcept;

namespace {

std::wstring SourceTypeOf(IKXSearchSourceInfo* info)
{
    kx::UniqueBstr text;
    EXPECT_EQ(S_OK, info->GetSourceType(text.Receive()));
    return std::wstring(text.Get(), ::SysStringLen(text.Get()));
}

TEST(SourceInfo, EveryGetInfoIsANewSnapshotOfTheTextsSetSoFar)
{
    ComPtr<IKXSearchSourceInfoBuilder> builder;
    ASSERT_EQ(S_OK, CreateSearchSourceInfo(nullptr, IID_PPV_ARGS(&builder)));
    VARIANT_BOOL complete = VARIANT_TRUE;
    ASSERT_EQ(S_OK, builder->IsComplete(&complete));
    EXPECT_EQ(VARIANT_FALSE, complete);

    const std::wstring first(L"first\0type", 10);
    const kx::UniqueBstr firstText(::SysAllocStringLen(first.data(), static_cast<UINT>(first.size())));
    ASSERT_EQ(S_OK, builder->SetSourceType(firstText.Get()));
    ComPtr<IKXSearchSourceInfo> one;
    ComPtr<IKXSearchSourceInfo> two;
    ASSERT_EQ(S_OK, builder->GetInfo(&one));
    ASSERT_EQ(S_OK, builder->GetInfo(&two));
    EXPECT_NE(one.Get(), two.Get());

    const kx::UniqueBstr secondText(::SysAllocString(L"second"));
    ASSERT_EQ(S_OK, builder->SetSourceType(secondText.Get()));
    EXPECT_EQ(first, SourceTypeOf(one.Get()));
    EXPECT_EQ(first, SourceTypeOf(two.Get()));

    ASSERT_EQ(S_OK, builder->Reset());
    ComPtr<IKXSearchSourceInfo> empty;
    ASSERT_EQ(S_OK, builder->GetInfo(&empty));
    EXPECT_EQ(L"", SourceTypeOf(empty.Get()));
    EXPECT_EQ(E_POINTER, builder->GetInfo(nullptr));
}

} // namespace
