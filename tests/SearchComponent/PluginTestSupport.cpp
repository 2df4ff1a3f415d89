#include "PluginTestSupport.h"
#include <algorithm>
#include <atomic>
#include <gtest/gtest.h>
#include "support/UniqueResource.h"

using Microsoft::WRL::ComPtr;

namespace kx::test {

namespace {

void RemoveTree(const std::wstring& path)
{
    WIN32_FIND_DATAW entry;
    kx::UniqueFindHandle find(::FindFirstFileW((path + L"\\*").c_str(), &entry));
    if (find) {
        do {
            const std::wstring name = entry.cFileName;
            if (name == L"." || name == L"..") continue;
            const std::wstring child = path + L"\\" + name;
            ::SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
            // Never through a link: that would empty the folder it leads to.
            const DWORD folder = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;
            if ((entry.dwFileAttributes & folder) == FILE_ATTRIBUTE_DIRECTORY) RemoveTree(child);
            else ::DeleteFileW(child.c_str());
        } while (::FindNextFileW(find.Get(), &entry));
    }
    find.Reset();
    ::RemoveDirectoryW(path.c_str());
}

// The Linux path of a Windows path, through Wine's own export; empty outside Wine.
std::wstring UnixPathOf(const std::wstring& path)
{
    using UnixFileName = char*(CDECL*)(const wchar_t*);
    const auto unixFileName = reinterpret_cast<UnixFileName>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32"), "wine_get_unix_file_name")));
    char* name = unixFileName != nullptr ? unixFileName(path.c_str()) : nullptr;
    if (name == nullptr) return {};
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, name, -1, nullptr, 0);
    std::wstring wide(static_cast<size_t>(length > 0 ? length - 1 : 0), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, name, -1, wide.data(), length);
    ::HeapFree(::GetProcessHeap(), 0, name);
    return wide;
}

bool Exists(const std::wstring& path)
{
    return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Runs a Linux shell command (Wine starts Linux programs too) and waits until
// path exists or no longer does: waiting for the process returns before the
// Linux program ends.
void RunUnixShell(const std::wstring& command, const std::wstring& path, bool exists)
{
    std::wstring commandLine = L"/bin/sh -c \"" + command + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    ASSERT_TRUE(
        ::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        << "cannot run /bin/sh";
    kx::UniqueHandle processHandle(process.hProcess);
    kx::UniqueHandle threadHandle(process.hThread);
    for (int waited = 0; waited < 10000 && Exists(path) != exists; ++waited) ::Sleep(1);
    ASSERT_EQ(exists, Exists(path)) << "the Linux command did not finish";
}

ComPtr<IKXSearchSyntaxNodeBuilder> NewNode(long kind, const wchar_t* text)
{
    ComPtr<IClassFactory> factory;
    EXPECT_EQ(S_OK, ::CoGetClassObject(CLSID_KXSearchSyntaxNodeBuilder, CLSCTX_ALL, nullptr, IID_PPV_ARGS(&factory)));
    ComPtr<IKXSearchSyntaxNodeBuilder> node;
    if (factory == nullptr) return node;
    EXPECT_EQ(S_OK, factory->CreateInstance(nullptr, IID_PPV_ARGS(&node)));
    kx::UniqueBstr value(::SysAllocString(text));
    node->SetKind(kind);
    node->SetText(value.Get());
    return node;
}

ComPtr<IKXSearchSyntaxNode> AsNode(const ComPtr<IKXSearchSyntaxNodeBuilder>& builder)
{
    ComPtr<IKXSearchSyntaxNode> node;
    if (builder != nullptr) builder.As(&node);
    return node;
}

} // namespace

TempTree::TempTree()
{
    static std::atomic<long> serial{0};
    wchar_t temp[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, temp);
    m_root =
        std::wstring(temp) + L"kxexec-" + std::to_wstring(::GetCurrentProcessId()) + L"-" + std::to_wstring(++serial);
    RemoveTree(m_root);
    ::CreateDirectoryW(m_root.c_str(), nullptr);
}

TempTree::~TempTree()
{
    if (m_hasLinks) RunUnixShell(L"rm -rf '" + UnixPathOf(m_root) + L"'", m_root, false);
    else RemoveTree(m_root);
}

void TempTree::AddLink(const std::wstring& relative, const std::wstring& target)
{
    const std::wstring link = UnixPathOf(PathOf(relative));
    ASSERT_FALSE(link.empty()) << "links are made through Wine";
    m_hasLinks = true;
    // The marker shows that ln is done, also for a link whose target is missing.
    const std::wstring marker = PathOf(relative) + L".made";
    RunUnixShell(L"ln -s '" + target + L"' '" + link + L"' && touch '" + link + L".made'", marker, true);
    ::DeleteFileW(marker.c_str());
}

void TempTree::RunInRoot(const std::wstring& script)
{
    m_hasLinks = true;
    const std::wstring marker = PathOf(L"script.made");
    RunUnixShell(L"cd '" + UnixRoot() + L"' && " + script + L" && touch script.made", marker, true);
    ::DeleteFileW(marker.c_str());
}

std::wstring TempTree::UnixRoot() const
{
    return UnixPathOf(m_root);
}

void TempTree::AddFile(const std::wstring& relative, DWORD attributes, const std::string& content) const
{
    const std::wstring path = PathOf(relative);
    kx::UniqueFileHandle file(
        ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(file) << "cannot create fixture file";
    DWORD written = 0;
    ::WriteFile(file.Get(), content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
    file.Reset();
    if (attributes != 0) {
        ASSERT_TRUE(::SetFileAttributesW(path.c_str(), attributes));
    }
}

void TempTree::AddFolder(const std::wstring& relative, DWORD attributes) const
{
    const std::wstring path = PathOf(relative);
    ASSERT_TRUE(::CreateDirectoryW(path.c_str(), nullptr));
    if (attributes != 0) {
        ASSERT_TRUE(::SetFileAttributesW(path.c_str(), attributes | FILE_ATTRIBUTE_DIRECTORY));
    }
}

ComPtr<IKXSearchSyntaxNode> Comparison(const wchar_t* property, const wchar_t* op, const wchar_t* literal)
{
    ComPtr<IKXSearchSyntaxNodeBuilder> node = NewNode(1, op);
    node->AddChild(AsNode(NewNode(5, property)).Get());
    node->AddChild(AsNode(NewNode(4, literal)).Get());
    return AsNode(node);
}

ComPtr<IKXSearchSyntaxNode> Logical(const wchar_t* text, IKXSearchSyntaxNode* left, IKXSearchSyntaxNode* right)
{
    ComPtr<IKXSearchSyntaxNodeBuilder> node = NewNode(2, text);
    node->AddChild(left);
    node->AddChild(right);
    return AsNode(node);
}

ComPtr<IKXSearchSyntaxNode> NameContains(const wchar_t* text)
{
    return Comparison(L"KXSEARCH.Property.FileName", L"contains", text);
}

ComPtr<IKXSearchConfigHolder> HolderOf(IKXSearchSyntaxNode* root)
{
    ComPtr<IKXSearchConfigHolder> holder;
    EXPECT_EQ(S_OK, ::CoCreateInstance(CLSID_KXSearchConfigHolder, nullptr, CLSCTX_ALL, IID_PPV_ARGS(&holder)));
    kx::UniqueBstr id(::SysAllocString(L"idSyntaxTree"));
    if (holder != nullptr) {
        EXPECT_EQ(S_OK, holder->SetObjectById(id.Get(), root));
    }
    return holder;
}

QueryRun MakeQuery(IKXSearchSyntaxNode* root, const std::vector<Folder>& folders)
{
    QueryRun run;
    EXPECT_EQ(S_OK, TestQuerySink::Create(&run.sink));
    FolderList list;
    for (const Folder& folder : folders) {
        kx::UniqueBstr path(::SysAllocString(folder.path.c_str()));
        EXPECT_EQ(S_OK, list.AddFolder(path.Get(), folder.flags));
    }
    EXPECT_EQ(S_OK, CreateQueryHandle(root, run.sink.Get(), list, run.handle.GetAddressOf()));
    return run;
}

std::vector<long> RunToEnd(QueryRun& run)
{
    const size_t before = run.sink->States().size();
    EXPECT_EQ(S_OK, run.handle->Start());
    // A restart first announces Aborted; the run ends with the state after Running.
    std::vector<long> heard;
    for (int waited = 0; waited < 30000; ++waited) {
        const std::vector<long> all = run.sink->States();
        heard.assign(all.begin() + static_cast<ptrdiff_t>(before), all.end());
        const auto running = std::find(heard.begin(), heard.end(), kRunning);
        if (running != heard.end() && running + 1 != heard.end()) break;
        ::Sleep(1);
    }
    return heard;
}

std::vector<std::wstring> Sorted(std::vector<std::wstring> names)
{
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace kx::test
