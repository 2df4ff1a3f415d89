// The floor of a tag query over real media: per file what no reader can do
// without (open the file, read the bytes that the host's reading takes from
// it, ask its size and time, close it), with the walk and one logger
// activation per file that the plug-in's contract requires. kxsearch's title
// query is measured against it (tools/bench).
//
//   media_floor record [--as-read] FOLDER RANGES
//                                      reads every file the host's way (a stream of
//                                      KXDSUriAccessFactory, ReadMetaData) through a stream
//                                      that notes each read, and writes each file's byte
//                                      ranges to RANGES: their union, in the fewest pieces,
//                                      or with --as-read every read as the host made it
//   media_floor FOLDER RANGES          the floor: the walk, and per file an activation, an
//                                      open, one read per range, a stat and a close
#include <windows.h>
#include <objbase.h>
#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <map>
#include <string>
#include <vector>
#include <wrl/client.h>
#include "support/MetaDataReader.h"
#include "support/UniqueResource.h"
#include "FileTreeWalk.h"
#include "host/logger/KXHostTraceLogger.h"
#include "host/server/HostRegistration.h"
#include "support/HResult.h"
#include "support/UniqueResource.h"
#include "support/com/ComObject.h"

using Microsoft::WRL::ComPtr;

namespace {

CAtlModule g_benchmarkModule;

struct ByteRange
{
    ULONGLONG offset;
    ULONG length;
};
using RangesByPath = std::map<std::wstring, std::vector<ByteRange>>;

// An IStream that passes everything to the file's own stream and notes where each read fell.
class CRecordingStream : public CComObjectRootEx<CComMultiThreadModelNoCS>, public IStream
{
public:
    BEGIN_COM_MAP(CRecordingStream)
        COM_INTERFACE_ENTRY(IStream)
        COM_INTERFACE_ENTRY(ISequentialStream)
    END_COM_MAP()

    virtual ~CRecordingStream() = default;
    void Initialize(ComPtr<IStream> inner, std::vector<ByteRange>* reads) noexcept
    {
        m_inner = std::move(inner);
        m_reads = reads;
    }

    STDMETHOD(Read)(void* buffer, ULONG size, ULONG* read) noexcept override
    {
        ULONG done = 0;
        const HRESULT hr = m_inner->Read(buffer, size, &done);
        if (done > 0) m_reads->push_back({m_position, done});
        m_position += done;
        if (read != nullptr) *read = done;
        return hr;
    }
    STDMETHOD(Seek)(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position) noexcept override
    {
        ULARGE_INTEGER reached{};
        RETURN_IF_FAILED(m_inner->Seek(move, origin, &reached));
        m_position = reached.QuadPart;
        if (position != nullptr) *position = reached;
        return S_OK;
    }
    STDMETHOD(Stat)(STATSTG* stat, DWORD flags) noexcept override { return m_inner->Stat(stat, flags); }
    STDMETHOD(Write)(const void*, ULONG, ULONG*) noexcept override { return STG_E_ACCESSDENIED; }
    STDMETHOD(SetSize)(ULARGE_INTEGER) noexcept override { return STG_E_ACCESSDENIED; }
    STDMETHOD(CopyTo)(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) noexcept override
    {
        return E_NOTIMPL;
    }
    STDMETHOD(Commit)(DWORD) noexcept override { return S_OK; }
    STDMETHOD(Revert)() noexcept override { return S_OK; }
    STDMETHOD(LockRegion)(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) noexcept override { return STG_E_INVALIDFUNCTION; }
    STDMETHOD(UnlockRegion)(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) noexcept override { return STG_E_INVALIDFUNCTION; }
    STDMETHOD(Clone)(IStream**) noexcept override { return E_NOTIMPL; }

private:
    ComPtr<IStream> m_inner;
    std::vector<ByteRange>* m_reads = nullptr;
    ULONGLONG m_position = 0;
};

// The union of the reads, in offset order, touching pieces joined.
std::vector<ByteRange> Union(std::vector<ByteRange> reads)
{
    std::sort(reads.begin(), reads.end(), [](const ByteRange& a, const ByteRange& b) { return a.offset < b.offset; });
    std::vector<ByteRange> joined;
    for (const ByteRange& read : reads) {
        if (!joined.empty() && read.offset <= joined.back().offset + joined.back().length) {
            const ULONGLONG end = std::max(joined.back().offset + joined.back().length, read.offset + read.length);
            joined.back().length = static_cast<ULONG>(end - joined.back().offset);
        } else {
            joined.push_back(read);
        }
    }
    return joined;
}

// What the host's reading of one file reads; nothing when the file cannot be opened.
std::vector<ByteRange> RecordReads(const MetaDataReader& reader, const std::wstring& path)
{
    std::vector<ByteRange> reads;
    const kx::UniqueBstr bstrPath(::SysAllocString(path.c_str()));
    ComPtr<IStream> file;
    ComPtr<CRecordingStream> recording;
    if (FAILED(reader.OpenStream(bstrPath.Get(), file)) || !file || FAILED(MakeObject(recording, file, &reads))) {
        return reads;
    }
    ComPtr<IKXCFMediaObjectMetaData> metaData;
    reader.Read(recording.Get(), metaData);
    return reads;
}

std::string Utf8(const std::wstring& text)
{
    const int bytes = ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string converted(bytes > 0 ? bytes - 1 : 0, '\0');
    if (bytes > 1) ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, converted.data(), bytes, nullptr, nullptr);
    return converted;
}

std::wstring Wide(const std::string& text)
{
    const int units = ::MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
    std::wstring converted(units > 0 ? units - 1 : 0, L'\0');
    if (units > 1) ::MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, converted.data(), units);
    return converted;
}

// One line per file: the path (UTF-8), a tab, then OFFSET:LENGTH pieces.
int Record(const std::wstring& folder, const wchar_t* rangesFile, bool asRead)
{
    HostClassObjectRegistration registration;
    MetaDataReader services;
    if (FAILED(registration.Register()) || FAILED(services.Create())) {
        std::fprintf(stderr, "media_floor: the host's data services are not available\n");
        return 1;
    }
    FILE* out = _wfopen(rangesFile, L"wb");
    if (out == nullptr) {
        std::fprintf(stderr, "media_floor: cannot write %ls\n", rangesFile);
        return 1;
    }
    ForEachFile(folder, [&](const std::wstring& path) {
        std::fprintf(out, "%s\t", Utf8(path).c_str());
        const std::vector<ByteRange> reads = RecordReads(services, path);
        for (const ByteRange& range : asRead ? reads : Union(reads)) {
            std::fprintf(out, " %llu:%lu", range.offset, range.length);
        }
        std::fprintf(out, "\n");
    });
    std::fclose(out);
    services = MetaDataReader();
    registration.Revoke();
    return 0;
}

bool LoadRanges(const wchar_t* rangesFile, RangesByPath& ranges)
{
    FILE* in = _wfopen(rangesFile, L"rb");
    if (in == nullptr) return false;
    std::string line;
    for (int c = std::fgetc(in); c != EOF; c = std::fgetc(in)) {
        if (c != '\n') {
            line += static_cast<char>(c);
            continue;
        }
        const size_t tab = line.find('\t');
        std::vector<ByteRange>& pieces = ranges[Wide(line.substr(0, tab))];
        const char* at = line.c_str() + tab + 1;
        unsigned long long offset = 0;
        unsigned long length = 0;
        int used = 0;
        while (std::sscanf(at, " %llu:%lu%n", &offset, &length, &used) == 2) {
            pieces.push_back({offset, length});
            at += used;
        }
        line.clear();
    }
    std::fclose(in);
    return true;
}

void ActivateLogger()
{
    ComPtr<IKXTraceLogger> logger;
    ::CoCreateInstance(CLSID_KXTraceLogger, nullptr, CLSCTX_ALL, IID_PPV_ARGS(&logger));
}

// Opened as the host's file stream opens a file.
void ReadRanges(const std::wstring& path, const std::vector<ByteRange>& ranges, std::vector<BYTE>& buffer)
{
    const HANDLE file =
        ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    for (const ByteRange& range : ranges) {
        if (buffer.size() < range.length) buffer.resize(range.length);
        LARGE_INTEGER at{};
        at.QuadPart = static_cast<LONGLONG>(range.offset);
        DWORD done = 0;
        ::SetFilePointerEx(file, at, nullptr, FILE_BEGIN);
        ::ReadFile(file, buffer.data(), range.length, &done, nullptr);
    }
    LARGE_INTEGER size{};
    FILETIME created{}, accessed{}, written{};
    ::GetFileSizeEx(file, &size);
    ::GetFileTime(file, &created, &accessed, &written);
    ::CloseHandle(file);
}

int Floor(const std::wstring& folder, const wchar_t* rangesFile)
{
    RangesByPath ranges;
    if (!LoadRanges(rangesFile, ranges)) {
        std::fprintf(stderr, "media_floor: cannot read %ls (run media_floor record first)\n", rangesFile);
        return 1;
    }
    HostClassObjectRegistration registration;
    if (FAILED(registration.RegisterClassObject(CLSID_KXTraceLogger, CreateHostTraceLogger))) {
        std::fprintf(stderr, "media_floor: could not register the trace logger\n");
        return 1;
    }
    const std::vector<ByteRange> none;
    std::vector<BYTE> buffer;
    unsigned long long files = 0, pieces = 0, bytes = 0;
    ForEachFile(folder, [&](const std::wstring& path) {
        ActivateLogger();
        const auto found = ranges.find(path);
        const std::vector<ByteRange>& fileRanges = found == ranges.end() ? none : found->second;
        ReadRanges(path, fileRanges, buffer);
        ++files;
        pieces += fileRanges.size();
        for (const ByteRange& range : fileRanges) bytes += range.length;
    });
    registration.Revoke();
    std::printf("files: %llu\n", files);
    std::printf("ranges per file: %.2f\n", files > 0 ? static_cast<double>(pieces) / files : 0.0);
    std::printf("bytes per file: %.0f\n", files > 0 ? static_cast<double>(bytes) / files : 0.0);
    return 0;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    const bool record = argc >= 4 && std::wcscmp(argv[1], L"record") == 0;
    const bool asRead = record && argc == 5 && std::wcscmp(argv[2], L"--as-read") == 0;
    if (argc != 3 && !(record && argc == (asRead ? 5 : 4))) {
        std::fprintf(stderr, "usage: media_floor [record [--as-read]] FOLDER RANGES\n");
        return 2;
    }
    ::CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    const int status = record ? Record(argv[argc - 2], argv[argc - 1], asRead) : Floor(argv[1], argv[2]);
    ::CoUninitialize();
    return status;
}
