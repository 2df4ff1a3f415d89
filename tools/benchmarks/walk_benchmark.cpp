// Entries per second of a file-name query through a query handle, beside a
// bare FindFirstFileW walk of the same tree in the same run, and the
// allocations the query makes per tested entry (AllocationCounter.h).
//
//   walk_benchmark [FOLDER]   FOLDER defaults to a generated tree of 100,100
//                             entries, made once under the temp folder and reused.
#include <windows.h>
#include <cstdio>
#include <string>
#include <wrl/client.h>
#include "AllocationCounter.h"
#include "FolderList.h"
#include "KXSearchPluginFileSystemHandle.h"
#include "host/server/HostRegistration.h"
#include "support/UniqueResource.h"
#include "support/com/AtlModule.h"

using Microsoft::WRL::ComPtr;

namespace {

CAtlModule g_module;

constexpr int kFolders = 100;
constexpr int kFilesPerFolder = 1000;

double Seconds(LARGE_INTEGER from, LARGE_INTEGER to)
{
    // The frequency is in ticks per second, so a span of 25,000,000 ticks at 10,000,000 per second
    // gives 2.5. Both operands are cast before the division because an integer division would drop
    // the fraction.
    LARGE_INTEGER frequency;
    ::QueryPerformanceFrequency(&frequency);
    return static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(frequency.QuadPart);
}

LARGE_INTEGER Now()
{
    LARGE_INTEGER now;
    ::QueryPerformanceCounter(&now);
    return now;
}

// Made once; a marker file says the tree is complete.
std::wstring GeneratedTree()
{
    wchar_t temp[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, temp);
    // GetTempPathW returns a path that already ends in a backslash, so the folder name is appended
    // without one.
    const std::wstring root = std::wstring(temp) + L"kx-walk-benchmark-tree";
    const std::wstring marker = root + L"\\complete.marker";
    // Only the marker is tested, not the root folder. A run cut short leaves the folder without a
    // marker, and the next run goes through the whole generation again; CREATE_ALWAYS lets it go
    // over files that already exist.
    if (::GetFileAttributesW(marker.c_str()) != INVALID_FILE_ATTRIBUTES) return root;
    // Each folder counts itself as well as its files: 100 * (1000 + 1) = 100,100.
    std::printf("generating %d entries under %ls (once)...\n", kFolders * (kFilesPerFolder + 1), root.c_str());
    ::CreateDirectoryW(root.c_str(), nullptr);
    for (int folder = 0; folder < kFolders; ++folder) {
        const std::wstring path = root + L"\\folder" + std::to_wstring(folder);
        ::CreateDirectoryW(path.c_str(), nullptr);
        for (int file = 0; file < kFilesPerFolder; ++file) {
            const std::wstring name = path + L"\\track" + std::to_wstring(file) + L".mp3";
            kx::UniqueHandle handle(::CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        }
    }
    // Written after both loops, since an earlier marker would make a half-built tree pass as
    // complete. It lies inside the root, so a walk of the finished tree counts it too and arrives
    // at 100,101.
    kx::UniqueHandle done(::CreateFileW(marker.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    return root;
}

// Counts files and folders below the given folder, depth first, without the folder itself. A
// folder that cannot be opened adds 0 for its contents, but its parent has already counted its
// name.
unsigned long long BareWalk(const std::wstring& folder)
{
    unsigned long long entries = 0;
    WIN32_FIND_DATAW entry;
    kx::UniqueFindHandle find(::FindFirstFileW((folder + L"\\*.*").c_str(), &entry));
    if (!find) return 0;
    do {
        // Skips "." and "..", which would otherwise send the recursion back into the same folder
        // or its parent. A name such as ".git" passes and is counted. In a do-while loop, continue
        // jumps to the condition, so FindNextFileW still advances.
        if (entry.cFileName[0] == L'.' &&
            (entry.cFileName[1] == L'\0' || (entry.cFileName[1] == L'.' && entry.cFileName[2] == L'\0'))) {
            continue;
        }
        ++entries;
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) entries += BareWalk(folder + L"\\" + entry.cFileName);
    } while (::FindNextFileW(find.Get(), &entry));
    return entries;
}

// Counts results and signals the end of the run.
class CountingSink : public CComObjectRootEx<CComMultiThreadModel>, public IKXSearchQuerySink
{
public:
    BEGIN_COM_MAP(CountingSink)
        COM_INTERFACE_ENTRY(IKXSearchQuerySink)
    END_COM_MAP()
    virtual ~CountingSink() = default;

    STDMETHOD(OnResult)(IKXSearchQueryResult*) noexcept override
    {
        ++results;
        return S_OK;
    }
    STDMETHOD(OnError)(HRESULT, BSTR) noexcept override { return S_OK; }
    STDMETHOD(OnMessage)(BSTR) noexcept override { return S_OK; }
    STDMETHOD(OnStateChanged)(long state) noexcept override
    {
        // Either value ends the run and releases the wait in wmain, which has no timeout; other
        // states are ignored.
        if (state == 2 || state == 3) ::SetEvent(ended.Get());
        return S_OK;
    }
    STDMETHOD(OnProgressChanged)(double) noexcept override { return S_OK; }

    // Manual reset and initially unset: if the query ends before wmain starts waiting, the event
    // stays set and the wait returns at once.
    kx::UniqueHandle ended{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    long results = 0;
};

// Builds a comparison node with two children, the property first and the literal second. The
// builder class is looked up by CLSID, so the host's classes must be registered before the call;
// if the lookup fails the result is null.
ComPtr<IKXSearchSyntaxNode> NameContains(const wchar_t* text)
{
    ComPtr<IClassFactory> factory;
    if (FAILED(::CoGetClassObject(CLSID_KXSearchSyntaxNodeBuilder, CLSCTX_ALL, nullptr, IID_PPV_ARGS(&factory)))) {
        return nullptr;
    }
    // The three nodes come from one class factory, so the class is looked up once.
    auto node = [&](long kind, const wchar_t* value) {
        ComPtr<IKXSearchSyntaxNodeBuilder> built;
        factory->CreateInstance(nullptr, IID_PPV_ARGS(&built));
        kx::UniqueBstr copy(::SysAllocString(value));
        built->SetKind(kind);
        built->SetText(copy.Get());
        return built;
    };
    ComPtr<IKXSearchSyntaxNodeBuilder> comparison = node(1, L"contains");
    ComPtr<IKXSearchSyntaxNode> property, literal, root;
    // The builder returned here is a temporary that is released at the end of the statement; the
    // reference obtained through As keeps the node alive.
    node(5, kSearchPropertyFileName).As(&property);
    node(4, text).As(&literal);
    comparison->AddChild(property.Get());
    comparison->AddChild(literal.Get());
    comparison.As(&root);
    return root;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    allocation_counter::Install();
    ::CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    const std::wstring root = argc > 1 ? argv[1] : GeneratedTree();
    HostClassObjectRegistration host;
    if (FAILED(host.Register())) {
        std::printf("cannot register the host's classes\n");
        return 1;
    }

    BareWalk(root); // warm the file system caches
    const LARGE_INTEGER bareStart = Now();
    // This count is the numerator of both rates further down; the query does not supply an entry
    // count of its own.
    const unsigned long long entries = BareWalk(root);
    const double bareSeconds = Seconds(bareStart, Now());

    FolderList folders;
    kx::UniqueBstr path(::SysAllocString(root.c_str()));
    // The recurse flag makes the query cover subfolders, as BareWalk does, so that the two times
    // can be compared.
    folders.AddFolder(path.Get(), FolderFlagRecurse);
    ComPtr<CountingSink> sink;
    if (FAILED(MakeObject(sink))) {
        std::printf("cannot create the sink\n");
        return 1;
    }
    // "17.mp3" matches one file in a hundred: the walk, not the results, is measured.
    ComPtr<IKXSearchSyntaxNode> query = NameContains(L"17.mp3");
    ComPtr<CKXSearchPluginFileSystemHandle> handle;
    // The null test comes first, so a failed NameContains never reaches CreateQueryHandle.
    if (query == nullptr || FAILED(CreateQueryHandle(query.Get(), sink.Get(), folders, handle.GetAddressOf()))) {
        std::printf("cannot create the query handle\n");
        return 1;
    }
    // The handle already exists at this point, so its creation is in neither the time nor the
    // allocation counts. Both snapshots are taken outside the timed span.
    const allocation_counter::Counts before = allocation_counter::Snapshot();
    const LARGE_INTEGER queryStart = Now();
    handle->Start();
    ::WaitForSingleObject(sink->ended.Get(), INFINITE);
    const double querySeconds = Seconds(queryStart, Now());
    const allocation_counter::Counts after = allocation_counter::Snapshot();

    const double bareRate = static_cast<double>(entries) / bareSeconds;
    const double queryRate = static_cast<double>(entries) / querySeconds;
    std::printf("entries:                 %llu\n", entries);
    std::printf("bare FindFirstFileW walk: %10.0f entries/s (%.3f s)\n", bareRate, bareSeconds);
    // In the generated tree ten names per folder contain "17.mp3" (track17, track117, up to
    // track917), which makes 1,000 over 100 folders.
    std::printf("file-name query handle:   %10.0f entries/s (%.3f s, %ld results)\n", queryRate, querySeconds,
                sink->results);
    // Both rates share the same entry count, so this equals query time over bare time: 0.4 s
    // against 0.2 s prints 2.00, and a larger number means a slower query.
    std::printf("ratio bare/query:         %10.2f\n", bareRate / queryRate);
    // Folders are walked, files are tested: per entry of the tree, near enough.
    const double perEntry = 1.0 / static_cast<double>(entries);
    std::printf("allocations per entry:    heap %.2f, BSTR %.2f, critical sections %.2f\n",
                (after.heap - before.heap) * perEntry, (after.bstr - before.bstr) * perEntry,
                (after.criticalSections - before.criticalSections) * perEntry);
    // The handle was created with the sink, so it is released first.
    handle.Reset();
    sink.Reset();
    host.Revoke();
    ::CoUninitialize();
    return 0;
}
