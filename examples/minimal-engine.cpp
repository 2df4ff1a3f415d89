// minimal-engine.cpp: the smallest engine that drives the file-system search
// plug-in through COM, as an engine of your own would. It searches one folder
// (and its sub-folders) for  title contains "night" and year < 2000,  prints
// each result with the title it reads through the data services and the first
// bytes of the file through the result's accessor, then starts a search of
// every entry and stops it.
//
// Build it from the archive's top folder, against interfaces/ alone:
//   i686-w64-mingw32-g++ -std=c++17 -O2 -municode -Iinterfaces examples/minimal-engine.cpp -o minimal-engine.exe -static -lole32 -loleaut32 -luuid
// Register the DLLs as README.md says, then run it beside KXSearchHost.dll:
//   minimal-engine.exe C:\Music
#include <windows.h>
#include <ole2.h>
#include <wrl/client.h>
#include <cstdio>
#include <string>
#include <vector>
// This one source file defines the ids that the headers below declare.
#include <initguid.h>
#include "KXDataServices.h"
#include "KXPluginRegistry.h"
#include "KXSearchPluginFileSystemSettings.h"
#include "KXSearchQuery.h"
#include "KXSearchSyntax.h"
#include "KXTraceLogger.h"
#include "KXValues.h"

using Microsoft::WRL::ComPtr;

// Returns the failure of call, with its text.
#define CHECK(call)                                                                                        \
    do {                                                                                                   \
        const HRESULT hr_ = (call);                                                                        \
        if (FAILED(hr_)) {                                                                                 \
            std::fprintf(stderr, "minimal-engine: %s: 0x%08lX\n", #call, static_cast<unsigned long>(hr_)); \
            return hr_;                                                                                    \
        }                                                                                                  \
    } while (0)

namespace {

// A BSTR freed at the end of its scope.
class Bstr
{
public:
    Bstr() = default;
    explicit Bstr(const wchar_t* text) : m_text(::SysAllocString(text)) {}
    ~Bstr() { ::SysFreeString(m_text); }
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    BSTR Get() const { return m_text; }
    BSTR* Receive() { return &m_text; }
    const wchar_t* Text() const { return m_text != nullptr ? m_text : L""; }

private:
    BSTR m_text = nullptr;
};

void Print(const std::wstring& line)
{
    const std::wstring text = line + L"\n";
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, &bytes[0], size, nullptr, nullptr);
    std::fputs(bytes.c_str(), stdout);
}

const wchar_t* StateName(long state)
{
    static const wchar_t* const names[] = {L"Idle", L"Running", L"Completed", L"Aborted"};
    return state >= QueryStateIdle && state <= QueryStateAborted ? names[state] : L"?";
}

// The engine's side of a query. OnResult comes on the plug-in's worker thread;
// OnStateChanged comes on the thread that calls Start (Running) or Stop or the
// last Release (Aborted), and on the worker at the end of the walk (Completed,
// or Aborted after a failure). Keep the calls short: the walk waits for them.
class Sink final : public IKXSearchQuerySink
{
public:
    Sink()
        : m_ended(::CreateEventW(nullptr, TRUE, FALSE, nullptr)), m_found(::CreateEventW(nullptr, TRUE, FALSE, nullptr))
    {
        ::InitializeCriticalSection(&m_lock);
    }
    ~Sink()
    {
        ::DeleteCriticalSection(&m_lock);
        ::CloseHandle(m_ended);
        ::CloseHandle(m_found);
    }

    STDMETHODIMP QueryInterface(REFIID iid, void** object) override
    {
        if (object == nullptr) return E_POINTER;
        *object = nullptr;
        if (iid != IID_IUnknown && iid != IID_IKXSearchQuerySink) return E_NOINTERFACE;
        *object = static_cast<IKXSearchQuerySink*>(this);
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(::InterlockedIncrement(&m_references)); }
    STDMETHODIMP_(ULONG) Release() override
    {
        const LONG left = ::InterlockedDecrement(&m_references);
        if (left == 0) delete this;
        return static_cast<ULONG>(left);
    }

    STDMETHODIMP OnResult(IKXSearchQueryResult* result) override
    {
        ::EnterCriticalSection(&m_lock);
        m_results.emplace_back(result);
        ::LeaveCriticalSection(&m_lock);
        ::SetEvent(m_found);
        return S_OK; // a failure here can end the run Aborted: stop with Stop instead
    }
    // The plug-in never calls these two; they keep the interface's layout.
    STDMETHODIMP OnError(HRESULT, BSTR) override { return S_OK; }
    STDMETHODIMP OnMessage(BSTR) override { return S_OK; }
    STDMETHODIMP OnStateChanged(long state) override
    {
        ::EnterCriticalSection(&m_lock);
        m_states.push_back(state);
        ::LeaveCriticalSection(&m_lock);
        if (state == QueryStateCompleted || state == QueryStateAborted) ::SetEvent(m_ended);
        return S_OK; // ignored
    }
    STDMETHODIMP OnProgressChanged(double) override { return S_OK; }

    void WaitForEnd() const { ::WaitForSingleObject(m_ended, INFINITE); }
    // Until the first result or the end of the run.
    void WaitForFirstResult() const
    {
        const HANDLE events[] = {m_found, m_ended};
        ::WaitForMultipleObjects(2, events, FALSE, INFINITE);
    }
    std::vector<ComPtr<IKXSearchQueryResult>> Results()
    {
        ::EnterCriticalSection(&m_lock);
        std::vector<ComPtr<IKXSearchQueryResult>> results = m_results;
        ::LeaveCriticalSection(&m_lock);
        return results;
    }
    // The states heard so far, and forgets them.
    std::wstring TakeStates()
    {
        ::EnterCriticalSection(&m_lock);
        std::wstring names;
        for (long state : m_states) names += (names.empty() ? L"" : L" ") + std::wstring(StateName(state));
        m_states.clear();
        ::LeaveCriticalSection(&m_lock);
        return names;
    }

private:
    LONG m_references = 0;
    CRITICAL_SECTION m_lock;
    HANDLE m_ended;
    HANDLE m_found;
    std::vector<ComPtr<IKXSearchQueryResult>> m_results;
    std::vector<long> m_states;
};

// One node of a query tree, made with the host's node builder.
HRESULT MakeNode(long kind, const wchar_t* text, IKXSearchSyntaxNode* child0, IKXSearchSyntaxNode* child1,
                 ComPtr<IKXSearchSyntaxNode>* node)
{
    ComPtr<IKXSearchSyntaxNodeBuilder> builder;
    CHECK(::CoCreateInstance(CLSID_KXSearchSyntaxNodeBuilder, nullptr, CLSCTX_ALL, IID_PPV_ARGS(&builder)));
    CHECK(builder->SetKind(kind));
    const Bstr nodeText(text);
    CHECK(builder->SetText(nodeText.Get()));
    if (child0 != nullptr) CHECK(builder->AddChild(child0));
    if (child1 != nullptr) CHECK(builder->AddChild(child1));
    return builder.As(node);
}

// property operator literal, as a comparison node (KXSearchSyntax.idl).
HRESULT MakeComparison(const wchar_t* property, const wchar_t* op, const wchar_t* literal,
                       ComPtr<IKXSearchSyntaxNode>* node)
{
    ComPtr<IKXSearchSyntaxNode> name, value;
    CHECK(MakeNode(NodeKindPropertyReference, property, nullptr, nullptr, &name));
    CHECK(MakeNode(NodeKindLiteral, literal, nullptr, nullptr, &value));
    return MakeNode(NodeKindComparison, op, name.Get(), value.Get(), node);
}

// The configuration holder that ExecuteQuery reads the tree from.
HRESULT MakeQuery(IKXSearchSyntaxNode* root, ComPtr<IKXSearchConfigHolder>* holder)
{
    CHECK(::CoCreateInstance(CLSID_KXSearchConfigHolder, nullptr, CLSCTX_ALL, IID_PPV_ARGS(holder->GetAddressOf())));
    const Bstr id(kSyntaxTreeId);
    return (*holder)->SetObjectById(id.Get(), root);
}

// The first plug-in of the search category that is a query source.
HRESULT FindPlugin(ComPtr<IKXSearchQuerySource>* source)
{
    ComPtr<IKXPluginRegistry> registry;
    CHECK(::CoCreateInstance(CLSID_KXPluginRegistry, nullptr, CLSCTX_ALL, IID_PPV_ARGS(&registry)));
    long count = 0;
    CHECK(registry->GetEntryCount(CATID_KXSearchPlugin, &count));
    for (long i = 0; i < count; ++i) {
        ComPtr<IKXPluginRegistryEntry> entry;
        CLSID classId{};
        Bstr library, version;
        CHECK(registry->GetEntry(CATID_KXSearchPlugin, i, &entry));
        CHECK(entry->GetClassId(&classId));
        entry->GetLibraryName(library.Receive());
        entry->GetVersion(version.Receive());
        if (FAILED(::CoCreateInstance(classId, nullptr, CLSCTX_ALL, IID_PPV_ARGS(source->GetAddressOf())))) continue;
        wchar_t id[40] = {};
        ::StringFromGUID2(classId, id, 40);
        Print(std::wstring(L"plug-in: ") + id + L" " + library.Text() + L" " + version.Text());
        return S_OK;
    }
    return REGDB_E_CLASSNOTREG;
}

// The interface iid of the object a VARIANT of VT_UNKNOWN holds; clears the VARIANT.
HRESULT TakeObject(VARIANT* variant, REFIID iid, void** object)
{
    *object = nullptr;
    const HRESULT hr = variant->vt == VT_UNKNOWN && variant->punkVal != nullptr
                           ? variant->punkVal->QueryInterface(iid, object)
                           : E_NOINTERFACE;
    ::VariantClear(variant);
    return hr;
}

// A result carries no metadata through its interfaces: read the file through
// the data services, as the plug-in itself does.
HRESULT ReadTitle(IKXDSUriAccessFactory* files, IKXCFMediaObjectMetaDataFactory* maker,
                  IKXDSMetaDataFactoryRegistry* readers, BSTR path, std::wstring* title)
{
    const Bstr kind(kStreamAccessorKind);
    VARIANT accessor;
    ::VariantInit(&accessor);
    CHECK(files->GetAccessor(path, kind.Get(), &accessor));
    ComPtr<IStream> stream;
    CHECK(TakeObject(&accessor, IID_PPV_ARGS(&stream)));
    ComPtr<IKXCFMediaObjectMetaData> metaData;
    ComPtr<IKXCFPropertyCollection> properties;
    ComPtr<IKXValue> value;
    ComPtr<IKXStringValue> text;
    CHECK(maker->CreateMetaData(&metaData));
    CHECK(readers->ReadMetaData(0, stream.Get(), metaData.Get()));
    CHECK(metaData->GetProperties(&properties));
    const Bstr key(kMetaDataTitle);
    CHECK(properties->GetProperty(key.Get(), &value));
    if (value == nullptr || FAILED(value.As(&text))) return S_FALSE; // no title tag
    Bstr got;
    CHECK(text->Get(got.Receive()));
    *title = got.Text();
    return S_OK;
}

// GetObject gives the result's accessor; its stream kind opens the file.
HRESULT ReadFirstBytes(IKXSearchQueryResult* result, std::wstring* shown)
{
    VARIANT object;
    ::VariantInit(&object);
    CHECK(result->GetObject(&object));
    ComPtr<IKXSearchQueryResultDirectoryAccessor> directory;
    CHECK(TakeObject(&object, IID_PPV_ARGS(&directory)));
    const Bstr kind(kStreamAccessorKind);
    VARIANT accessor;
    ::VariantInit(&accessor);
    CHECK(directory->GetAccessor(kind.Get(), &accessor));
    ComPtr<IStream> stream;
    CHECK(TakeObject(&accessor, IID_PPV_ARGS(&stream)));
    unsigned char bytes[4] = {};
    ULONG read = 0;
    CHECK(stream->Read(bytes, sizeof bytes, &read));
    for (ULONG i = 0; i < read; ++i) shown->push_back(bytes[i] >= 0x20 && bytes[i] < 0x7F ? bytes[i] : L'.');
    return S_OK;
}

HRESULT PrintResults(Sink* sink)
{
    ComPtr<IKXDSUriAccessFactory> files;
    ComPtr<IKXCFMediaObjectMetaDataFactory> maker;
    ComPtr<IKXDSMetaDataFactoryRegistry> readers;
    CHECK(::CoCreateInstance(CLSID_KXDSUriAccessFactory, nullptr, CLSCTX_ALL, IID_PPV_ARGS(&files)));
    CHECK(::CoCreateInstance(CLSID_KXCFMediaObjectMetaDataFactory, nullptr, CLSCTX_ALL, IID_PPV_ARGS(&maker)));
    CHECK(::CoCreateInstance(CLSID_KXDSMetaDataFactoryRegistry, nullptr, CLSCTX_ALL, IID_PPV_ARGS(&readers)));
    for (const ComPtr<IKXSearchQueryResult>& result : sink->Results()) {
        Bstr name, path;
        std::wstring title, firstBytes;
        CHECK(result->GetName(name.Receive()));
        CHECK(result->GetPath(path.Receive()));
        CHECK(ReadTitle(files.Get(), maker.Get(), readers.Get(), path.Get(), &title));
        CHECK(ReadFirstBytes(result.Get(), &firstBytes));
        Print(std::wstring(L"result: ") + name.Text());
        Print(std::wstring(L"  path: ") + path.Text());
        Print(L"  title: " + title);
        Print(L"  first bytes: " + firstBytes);
    }
    return S_OK;
}

// A handle for the tree, started: the sink hears Running before Start returns.
HRESULT StartQuery(IKXSearchQuerySource* source, IKXSearchSyntaxNode* root, Sink* sink,
                   ComPtr<IKXSearchQueryHandle>* handle)
{
    ComPtr<IKXSearchConfigHolder> query;
    CHECK(MakeQuery(root, &query));
    CHECK(source->ExecuteQuery(query.Get(), sink, handle->ReleaseAndGetAddressOf()));
    return (*handle)->Start();
}

HRESULT Search(IKXSearchQuerySource* source)
{
    // title contains "night" and year < 2000
    ComPtr<IKXSearchSyntaxNode> title, year, root;
    CHECK(MakeComparison(kSearchPropertyTitle, L"contains", L"night", &title));
    CHECK(MakeComparison(kMetaDataYear, L"<", L"2000", &year));
    CHECK(MakeNode(NodeKindLogical, L"and", title.Get(), year.Get(), &root));
    const ComPtr<Sink> sink(new Sink);
    ComPtr<IKXSearchQueryHandle> handle;
    CHECK(StartQuery(source, root.Get(), sink.Get(), &handle));
    sink->WaitForEnd();
    Print(L"states: " + sink->TakeStates());
    CHECK(PrintResults(sink.Get()));
    // Releasing a finished handle announces Aborted, on this thread.
    handle.Reset();
    Print(L"released: " + sink->TakeStates());
    return S_OK;
}

// A search of every entry, stopped at its first result. Stop waits for the
// worker; the sink hears the worker's Completed, then Stop's Aborted.
HRESULT SearchAndStop(IKXSearchQuerySource* source)
{
    ComPtr<IKXSearchSyntaxNode> root; // every name differs from the empty text
    CHECK(MakeComparison(kSearchPropertyFileName, L"!=", L"", &root));
    const ComPtr<Sink> sink(new Sink);
    ComPtr<IKXSearchQueryHandle> handle;
    CHECK(StartQuery(source, root.Get(), sink.Get(), &handle));
    sink->WaitForFirstResult();
    CHECK(handle->Stop());
    long state = QueryStateIdle;
    CHECK(handle->GetState(&state));
    Print(L"stopped: " + sink->TakeStates() + L"; state " + StateName(state));
    return S_OK;
}

HRESULT Run(HMODULE host, const wchar_t* folder)
{
    // The plug-in creates a trace logger for every trace statement, so serve
    // one from this process: registered in the registry, or missing, each
    // creation costs registry round trips (README.md has the figures).
    // KXSearchHost.dll serves one that regsvr32 does not register.
    using GetClassObject = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);
    const auto getClassObject =
        reinterpret_cast<GetClassObject>(reinterpret_cast<void*>(::GetProcAddress(host, "DllGetClassObject")));
    if (getClassObject == nullptr) return HRESULT_FROM_WIN32(::GetLastError());
    DWORD loggerCookie = 0;
    {
        ComPtr<IClassFactory> logger;
        CHECK(getClassObject(CLSID_KXTraceLogger, IID_PPV_ARGS(&logger)));
        CHECK(::CoRegisterClassObject(CLSID_KXTraceLogger, logger.Get(), CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                                      &loggerCookie));
    }

    HRESULT hr = S_OK;
    {
        ComPtr<IKXSearchQuerySource> source;
        ComPtr<IKXSearchPluginFileSystemSettings> settings;
        hr = FindPlugin(&source);
        if (SUCCEEDED(hr)) hr = source.As(&settings);
        const Bstr path(folder);
        if (SUCCEEDED(hr)) hr = settings->AddFolder(path.Get(), FolderFlagRecurse);
        if (SUCCEEDED(hr)) hr = Search(source.Get());
        if (SUCCEEDED(hr)) hr = SearchAndStop(source.Get());
    } // every object released before the logger goes
    ::CoRevokeClassObject(loggerCookie);
    return hr;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc != 2) {
        std::fputs("usage: minimal-engine.exe FOLDER\n", stderr);
        return 2;
    }
    // Multithreaded apartment only: the query interfaces have no proxies, so a
    // single-threaded apartment cannot reach the plug-in's free-threaded objects.
    if (FAILED(::CoInitializeEx(nullptr, COINIT_MULTITHREADED))) return 1;
    // Beside this program; an engine that brings its own logger serves that one.
    const HMODULE host = ::LoadLibraryW(L"KXSearchHost.dll");
    const HRESULT hr = host != nullptr ? Run(host, argv[1]) : HRESULT_FROM_WIN32(::GetLastError());
    ::CoUninitialize();
    if (host != nullptr) ::FreeLibrary(host);
    if (FAILED(hr)) std::fprintf(stderr, "minimal-engine: failed with 0x%08lX\n", static_cast<unsigned long>(hr));
    return FAILED(hr) ? 1 : 0;
}
