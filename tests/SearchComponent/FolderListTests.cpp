// The folder list's rules: order, copies, index checks and what is stored.
#include <gtest/gtest.h>
#include "FolderList.h"
#include "support/UniqueResource.h"

namespace {

// The explicit length lets a path carry a NUL, where SysAllocString would stop. The result owns
// the string, so a temporary passed as an argument lives until the AddFolder call has returned.
kx::UniqueBstr Bstr(const wchar_t* text, UINT length)
{
    return kx::UniqueBstr(::SysAllocStringLen(text, length));
}

kx::UniqueBstr Bstr(const wchar_t* text)
{
    return kx::UniqueBstr(::SysAllocString(text));
}

// Takes the length from the BSTR itself, not from the first NUL, so text stored behind a NUL would
// show up in the comparison.
std::wstring PathAt(FolderList& list, long index)
{
    kx::UniqueBstr path;
    EXPECT_EQ(S_OK, list.GetFolderPath(index, path.Receive()));
    return std::wstring(path.Get(), ::SysStringLen(path.Get()));
}

TEST(FolderListTest, AddKeepsOrderFlagsUnchangedAndAcceptsEmptyAndDuplicatePaths)
{
    FolderList list;
    ASSERT_EQ(S_OK, list.Init());
    EXPECT_EQ(E_INVALIDARG, list.AddFolder(nullptr, 0));
    // The flags are an arbitrary bit pattern and must come back bit for bit. The same path is
    // added again below with -1, and each entry keeps its own value.
    EXPECT_EQ(S_OK, list.AddFolder(Bstr(L"C:\\a").Get(), 0x7FFF0001));
    EXPECT_EQ(S_OK, list.AddFolder(Bstr(L"").Get(), FolderFlagRecurse));
    EXPECT_EQ(S_OK, list.AddFolder(Bstr(L"C:\\a").Get(), -1));
    long count = 0;
    EXPECT_EQ(S_OK, list.GetFolderCount(&count));
    EXPECT_EQ(3, count);
    EXPECT_EQ(L"C:\\a", PathAt(list, 0));
    EXPECT_EQ(L"", PathAt(list, 1));
    long flags = 0;
    EXPECT_EQ(S_OK, list.GetFolderFlags(0, &flags));
    EXPECT_EQ(0x7FFF0001, flags);
    EXPECT_EQ(S_OK, list.GetFolderFlags(2, &flags));
    EXPECT_EQ(-1, flags);
}

TEST(FolderListTest, EmbeddedNulEndsTheStoredPath)
{
    FolderList list;
    // Six characters: the four of C:\a, the NUL and the b.
    EXPECT_EQ(S_OK, list.AddFolder(Bstr(L"C:\\a\0b", 6).Get(), 0));
    EXPECT_EQ(L"C:\\a", PathAt(list, 0));
}

TEST(FolderListTest, BadIndexesAndNullOutPointers)
{
    FolderList list;
    EXPECT_EQ(S_OK, list.AddFolder(Bstr(L"C:\\a").Get(), 4));
    // One folder is stored, so 0 is the only valid index and these two lie just outside either
    // end.
    for (long index : {-1L, 1L}) {
        SCOPED_TRACE(index);
        // Starts as a non-null value, so the null check below proves that the failing call cleared
        // it.
        BSTR path = reinterpret_cast<BSTR>(1);
        EXPECT_EQ(E_INVALIDARG, list.GetFolderPath(index, &path));
        EXPECT_EQ(nullptr, path);
        long flags = 7;
        EXPECT_EQ(E_INVALIDARG, list.GetFolderFlags(index, &flags));
        EXPECT_EQ(0, flags);
        EXPECT_EQ(E_INVALIDARG, list.RemoveFolder(index));
        EXPECT_EQ(E_POINTER, list.GetFolderPath(index, nullptr)) << "the out pointer is checked first";
        EXPECT_EQ(E_POINTER, list.GetFolderFlags(index, nullptr));
    }
    EXPECT_EQ(E_POINTER, list.GetFolderCount(nullptr));
}

TEST(FolderListTest, RemoveClosesTheGap)
{
    FolderList list;
    for (const wchar_t* path : {L"one", L"two", L"three"}) EXPECT_EQ(S_OK, list.AddFolder(Bstr(path).Get(), 0));
    EXPECT_EQ(S_OK, list.RemoveFolder(0));
    long count = 0;
    EXPECT_EQ(S_OK, list.GetFolderCount(&count));
    EXPECT_EQ(2, count);
    EXPECT_EQ(L"two", PathAt(list, 0));
    EXPECT_EQ(L"three", PathAt(list, 1));
}

TEST(FolderListTest, CopyIsIndependentOfLaterChanges)
{
    FolderList list;
    EXPECT_EQ(S_OK, list.AddFolder(Bstr(L"one").Get(), 2));
    FolderEntries copy;
    EXPECT_EQ(S_OK, list.CopyTo(copy));
    // The list ends up with one entry at index 0 again, so a copy that shared its storage would
    // show "two" and 4.
    EXPECT_EQ(S_OK, list.RemoveFolder(0));
    EXPECT_EQ(S_OK, list.AddFolder(Bstr(L"two").Get(), 4));
    ASSERT_EQ(1u, copy.Count());
    EXPECT_STREQ(L"one", copy[0].path.Get());
    EXPECT_EQ(2, copy[0].flags);
}

} // namespace
