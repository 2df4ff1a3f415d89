// Fixtures for the plug-in's tests: folder trees on disk in a temp folder of
// their own, small syntax trees built through the host's node builder, and a
// query run driven to its end.
#pragma once
#include <windows.h>
#include <string>
#include <vector>
#include <wrl/client.h>
#include "KXSearchQuery.h"
#include "KXSearchSyntax.h"
#include "FolderList.h"
#include "KXSearchPluginFileSystemHandle.h"
#include "tests/common/TestQuerySink.h"

namespace kx::test {

// A fresh folder under the temp path, removed with everything in it.
class TempTree
{
public:
    TempTree();
    ~TempTree();
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    // The root, without a trailing backslash.
    const std::wstring& Root() const { return m_root; }
    std::wstring PathOf(const std::wstring& relative) const { return m_root + L"\\" + relative; }
    void AddFile(const std::wstring& relative, DWORD attributes = 0, const std::string& content = "x") const;
    void AddFolder(const std::wstring& relative, DWORD attributes = 0) const;
    // A Linux symbolic link at relative whose text is target ('/' between
    // names), made by ln on the Unix side: Wine makes none itself. A tree with
    // links is removed by rm on the Unix side too, which never follows them.
    void AddLink(const std::wstring& relative, const std::wstring& target);
    // Runs a Linux shell script in the root, for names and depths that only
    // Linux can make (single quotes inside are the script's own).
    void RunInRoot(const std::wstring& script);
    // The root's Linux path.
    std::wstring UnixRoot() const;

private:
    std::wstring m_root;
    bool m_hasLinks = false;
};

// kind 1 comparison of property and literal, kind 2 logical of two subtrees.
Microsoft::WRL::ComPtr<IKXSearchSyntaxNode> Comparison(const wchar_t* property, const wchar_t* op,
                                                       const wchar_t* literal);
Microsoft::WRL::ComPtr<IKXSearchSyntaxNode> Logical(const wchar_t* text, IKXSearchSyntaxNode* left,
                                                    IKXSearchSyntaxNode* right);
// "KXSEARCH.Property.FileName" contains text.
Microsoft::WRL::ComPtr<IKXSearchSyntaxNode> NameContains(const wchar_t* text);
// A configuration holder carrying root under "idSyntaxTree".
Microsoft::WRL::ComPtr<IKXSearchConfigHolder> HolderOf(IKXSearchSyntaxNode* root);

struct Folder
{
    std::wstring path;
    long flags;
};

// A query handle over folders with a recording sink.
struct QueryRun
{
    Microsoft::WRL::ComPtr<TestQuerySink> sink;
    Microsoft::WRL::ComPtr<CKXSearchPluginFileSystemHandle> handle;
};
QueryRun MakeQuery(IKXSearchSyntaxNode* root, const std::vector<Folder>& folders);
// Starts the run and waits for its end; the states heard.
std::vector<long> RunToEnd(QueryRun& run);
std::vector<std::wstring> Sorted(std::vector<std::wstring> names);

inline constexpr long kRunning = QueryStateRunning;
inline constexpr long kCompleted = QueryStateCompleted;
inline constexpr long kAborted = QueryStateAborted;

} // namespace kx::test
