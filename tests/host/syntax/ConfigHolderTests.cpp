#include <gtest/gtest.h>
#include <wrl/client.h>
#include "KXSearchSyntax.h"
#include "support/UniqueResource.h"

using Microsoft::WRL::ComPtr;

namespace {

const HRESULT HrNotFound = HRESULT_FROM_WIN32(ERROR_NOT_FOUND);

ComPtr<IUnknown> NewObject()
{
    ComPtr<IUnknown> object;
    EXPECT_EQ(S_OK, ::CoCreateInstance(CLSID_KXSearchConfigHolder, nullptr, CLSCTX_ALL, IID_PPV_ARGS(&object)));
    return object;
}

TEST(SearchConfigHolder, KeepsReplacesAndRemovesObjectsById)
{
    ComPtr<IKXSearchConfigHolder> holder;
    ASSERT_EQ(S_OK, ::CoCreateInstance(CLSID_KXSearchConfigHolder, nullptr, CLSCTX_ALL, IID_PPV_ARGS(&holder)));
    kx::UniqueBstr tree(::SysAllocString(L"idSyntaxTree"));
    kx::UniqueBstr otherCase(::SysAllocString(L"idsyntaxtree"));
    const ComPtr<IUnknown> first = NewObject();
    const ComPtr<IUnknown> second = NewObject();

    IUnknown* found = reinterpret_cast<IUnknown*>(1);
    EXPECT_EQ(HrNotFound, holder->GetObjectById(tree.Get(), &found));
    EXPECT_EQ(nullptr, found);

    ASSERT_EQ(S_OK, holder->SetObjectById(tree.Get(), first.Get()));
    ComPtr<IUnknown> kept;
    ASSERT_EQ(S_OK, holder->GetObjectById(tree.Get(), &kept));
    EXPECT_EQ(first.Get(), kept.Get());
    EXPECT_EQ(HrNotFound, holder->GetObjectById(otherCase.Get(), &kept));

    ASSERT_EQ(S_OK, holder->SetObjectById(tree.Get(), second.Get()));
    ASSERT_EQ(S_OK, holder->GetObjectById(tree.Get(), &kept));
    EXPECT_EQ(second.Get(), kept.Get());

    ASSERT_EQ(S_OK, holder->RemoveObjectById(tree.Get()));
    EXPECT_EQ(HrNotFound, holder->GetObjectById(tree.Get(), &kept));
    EXPECT_EQ(HrNotFound, holder->RemoveObjectById(tree.Get()));

    EXPECT_EQ(E_POINTER, holder->GetObjectById(tree.Get(), nullptr));
    EXPECT_EQ(E_INVALIDARG, holder->GetObjectById(nullptr, &kept));
    EXPECT_EQ(E_INVALIDARG, holder->SetObjectById(nullptr, first.Get()));
    EXPECT_EQ(E_INVALIDARG, holder->SetObjectById(tree.Get(), nullptr));
    EXPECT_EQ(E_INVALIDARG, holder->RemoveObjectById(nullptr));
}

} // namespace
