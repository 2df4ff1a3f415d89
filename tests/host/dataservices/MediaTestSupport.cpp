#include "MediaTestSupport.h"
#include <shlwapi.h>
#include <algorithm>
#include <gtest/gtest.h>
#include "host/time/LocalTime.h"
#include "support/UniqueResource.h"

using Microsoft::WRL::ComPtr;

namespace mediatest {

std::wstring WindowsPath(const std::string& unixPath)
{
    std::wstring path = L"Z:";
    for (char c : unixPath) path += c == '/' ? L'\\' : static_cast<wchar_t>(static_cast<unsigned char>(c));
    return path;
}

std::wstring SampleLibraryFile(const std::wstring& relativePath)
{
    return WindowsPath(KX_SAMPLE_LIBRARY_DIR) + L"\\" + relativePath;
}

std::wstring TagLibTestDataFolder()
{
    return WindowsPath(KX_TAGLIB_TEST_DATA_DIR);
}

LONGLONG TokyoTicks(int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute, int64_t second)
{
    return TicksOfCivil(CivilTime{year, month, day, hour, minute, second}) - 9 * 60 * kTicksPerMinute;
}

ComPtr<IStream> OpenFileStream(const std::wstring& path)
{
    ComPtr<IStream> stream;
    const HRESULT hr = ::SHCreateStreamOnFileEx(path.c_str(), STGM_READ | STGM_SHARE_DENY_NONE, FILE_ATTRIBUTE_NORMAL,
                                                FALSE, nullptr, &stream);
    EXPECT_EQ(S_OK, hr) << "cannot open " << std::string(path.begin(), path.end());
    return stream;
}

ComPtr<IStream> MemoryStream(const std::vector<BYTE>& bytes)
{
    ComPtr<IStream> stream;
    EXPECT_EQ(S_OK, ::CreateStreamOnHGlobal(nullptr, TRUE, &stream));
    ULONG written = 0;
    if (!bytes.empty()) {
        EXPECT_EQ(S_OK, stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written));
    }
    stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_SET, nullptr);
    return stream;
}

namespace {

// Answers as a listed file's stream when it has a listing: Stat and
// GetListedFile from what was listed, and nothing ever fails to open.
class CountingStream final : public IStream, public IKXDSListedStream
{
public:
    CountingStream(IStream* inner, bool failStat, std::function<void(unsigned long long)> afterRead,
                   std::optional<ListedAs> listed = std::nullopt)
        : m_inner(inner), m_failStat(failStat), m_afterRead(std::move(afterRead)),
          m_bytesRead(std::make_shared<unsigned long long>(0)), m_listed(std::move(listed))
    {}
    std::shared_ptr<unsigned long long> BytesRead() const { return m_bytesRead; }

    STDMETHODIMP QueryInterface(REFIID iid, void** object) override
    {
        if (object == nullptr) return E_POINTER;
        *object = nullptr;
        if (iid == IID_IUnknown || iid == IID_ISequentialStream || iid == IID_IStream) {
            *object = static_cast<IStream*>(this);
        } else if (iid == __uuidof(IKXDSListedStream) && m_listed) {
            *object = static_cast<IKXDSListedStream*>(this);
        } else {
            return E_NOINTERFACE;
        }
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
    STDMETHODIMP Read(void* buffer, ULONG size, ULONG* read) override
    {
        ULONG done = 0;
        const HRESULT hr = m_inner->Read(buffer, size, &done);
        if (read != nullptr) *read = done;
        *m_bytesRead += done;
        if (m_afterRead) m_afterRead(*m_bytesRead);
        return hr;
    }
    STDMETHODIMP Write(const void* buffer, ULONG size, ULONG* written) override
    {
        return m_inner->Write(buffer, size, written);
    }
    STDMETHODIMP Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position) override
    {
        return m_inner->Seek(move, origin, position);
    }
    STDMETHODIMP SetSize(ULARGE_INTEGER size) override { return m_inner->SetSize(size); }
    STDMETHODIMP CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override { return E_NOTIMPL; }
    STDMETHODIMP Commit(DWORD flags) override { return m_inner->Commit(flags); }
    STDMETHODIMP Revert() override { return m_inner->Revert(); }
    STDMETHODIMP LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
    STDMETHODIMP UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
    STDMETHODIMP Stat(STATSTG* stat, DWORD flags) override
    {
        if (m_failStat) return STG_E_ACCESSDENIED;
        if (!m_listed) return m_inner->Stat(stat, flags);
        *stat = STATSTG{};
        stat->type = STGTY_STREAM;
        const std::wstring& name = m_listed->name;
        stat->pwcsName = static_cast<wchar_t*>(::CoTaskMemAlloc((name.size() + 1) * sizeof(wchar_t)));
        if (stat->pwcsName == nullptr) return E_OUTOFMEMORY;
        std::copy(name.c_str(), name.c_str() + name.size() + 1, stat->pwcsName);
        stat->cbSize.QuadPart = static_cast<ULONGLONG>(m_listed->file.size);
        stat->mtime = m_listed->file.lastWrite;
        return S_OK;
    }
    STDMETHODIMP Clone(IStream**) override { return E_NOTIMPL; }

    STDMETHODIMP GetListedFile(KXDSListedFile* listed) override
    {
        *listed = m_listed->file;
        return S_OK;
    }
    STDMETHODIMP GetOpenOutcome(HRESULT* opened) override
    {
        *opened = S_OK;
        return S_OK;
    }

private:
    ~CountingStream() = default;

    LONG m_references = 1;
    ComPtr<IStream> m_inner;
    bool m_failStat;
    std::function<void(unsigned long long)> m_afterRead;
    std::shared_ptr<unsigned long long> m_bytesRead;
    std::optional<ListedAs> m_listed;
};

} // namespace

namespace {

// Takes over the new stream's one reference (mingw's ComPtr::Attach would add another, and leak it).
CountedStream Counted(CountingStream* counting)
{
    CountedStream counted{ComPtr<IStream>(counting), counting->BytesRead()};
    counting->Release();
    return counted;
}

} // namespace

CountedStream CountReads(IStream* inner, bool failStat, std::function<void(unsigned long long)> afterRead)
{
    return Counted(new CountingStream(inner, failStat, std::move(afterRead)));
}

CountedStream CountListedReads(IStream* inner, ListedAs listed)
{
    return Counted(new CountingStream(inner, false, {}, std::move(listed)));
}

std::vector<BYTE> FileBytes(const std::wstring& path)
{
    const kx::UniqueHandle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                              FILE_ATTRIBUTE_NORMAL, nullptr));
    std::vector<BYTE> bytes(::GetFileSize(file.Get(), nullptr));
    DWORD read = 0;
    EXPECT_TRUE(::ReadFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr));
    return bytes;
}

void MakeSparseFile(const std::wstring& path, const std::vector<BYTE>& prefix, ULONGLONG size,
                    const std::vector<BYTE>& suffix)
{
    const HANDLE opened =
        ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, opened);
    const kx::UniqueHandle file(opened);
    DWORD written = 0;
    if (!prefix.empty()) {
        ASSERT_TRUE(::WriteFile(file.Get(), prefix.data(), static_cast<DWORD>(prefix.size()), &written, nullptr));
    }
    LARGE_INTEGER end{};
    end.QuadPart = static_cast<LONGLONG>(size - suffix.size());
    ASSERT_TRUE(::SetFilePointerEx(file.Get(), end, nullptr, FILE_BEGIN));
    if (!suffix.empty()) {
        ASSERT_TRUE(::WriteFile(file.Get(), suffix.data(), static_cast<DWORD>(suffix.size()), &written, nullptr));
    }
    ASSERT_TRUE(::SetEndOfFile(file.Get()));
}

namespace {

// 28 bits in four bytes of seven, as ID3v2.4 writes every size.
void AppendSyncSafe(std::vector<BYTE>& bytes, uint32_t value)
{
    for (int shift = 21; shift >= 0; shift -= 7) bytes.push_back(static_cast<BYTE>((value >> shift) & 0x7F));
}

} // namespace

std::vector<BYTE> Id3v24FrameHeader(const char* id, uint32_t bodySize)
{
    std::vector<BYTE> header(id, id + 4);
    AppendSyncSafe(header, bodySize);
    header.insert(header.end(), {0, 0});
    return header;
}

std::vector<BYTE> Id3v24Frame(const char* id, const std::vector<BYTE>& body)
{
    std::vector<BYTE> frame = Id3v24FrameHeader(id, static_cast<uint32_t>(body.size()));
    frame.insert(frame.end(), body.begin(), body.end());
    return frame;
}

std::vector<BYTE> Id3v24Mp3(const std::vector<BYTE>& frames)
{
    std::vector<BYTE> file{'I', 'D', '3', 4, 0, 0};
    AppendSyncSafe(file, static_cast<uint32_t>(frames.size()));
    file.insert(file.end(), frames.begin(), frames.end());
    const std::vector<BYTE> audio = FileBytes(TagLibTestDataFolder() + L"\\xing.mp3");
    file.insert(file.end(), audio.begin(), audio.end());
    return file;
}

ReadOutcome ReadMetaData(IStream* stream)
{
    ReadOutcome outcome;
    ComPtr<IKXDSMetaDataFactoryRegistry> registry;
    ComPtr<IKXCFMediaObjectMetaDataFactory> factory;
    EXPECT_EQ(S_OK,
              ::CoCreateInstance(CLSID_KXDSMetaDataFactoryRegistry, nullptr, CLSCTX_ALL, IID_PPV_ARGS(&registry)));
    EXPECT_EQ(S_OK,
              ::CoCreateInstance(CLSID_KXCFMediaObjectMetaDataFactory, nullptr, CLSCTX_ALL, IID_PPV_ARGS(&factory)));
    if (!registry || !factory) return outcome;
    EXPECT_EQ(S_OK, factory->CreateMetaData(&outcome.metaData));
    outcome.hr = registry->ReadMetaData(0, stream, outcome.metaData.Get());
    return outcome;
}

ReadOutcome ReadMetaDataOfFile(const std::wstring& path)
{
    const ComPtr<IStream> stream = OpenFileStream(path);
    if (!stream) return ReadOutcome{};
    return ReadMetaData(stream.Get());
}

namespace {

template <class Interface, class Stored>
std::optional<Stored> TypedProperty(IKXCFMediaObjectMetaData* metaData, const wchar_t* key)
{
    ComPtr<IKXCFPropertyCollection> properties;
    if (FAILED(metaData->GetProperties(&properties))) return std::nullopt;
    kx::UniqueBstr name(::SysAllocString(key));
    ComPtr<IKXValue> value;
    if (properties->GetProperty(name.Get(), &value) != S_OK || !value) return std::nullopt;
    ComPtr<Interface> typed;
    if (FAILED(value.As(&typed))) return std::nullopt;
    Stored stored{};
    if (FAILED(typed->Get(&stored))) return std::nullopt;
    return stored;
}

} // namespace

std::optional<std::wstring> StringProperty(IKXCFMediaObjectMetaData* metaData, const wchar_t* key)
{
    const std::optional<BSTR> text = TypedProperty<IKXStringValue, BSTR>(metaData, key);
    if (!text) return std::nullopt;
    kx::UniqueBstr owned(*text);
    return std::wstring(owned.Get() ? owned.Get() : L"");
}

std::optional<long> LongProperty(IKXCFMediaObjectMetaData* metaData, const wchar_t* key)
{
    return TypedProperty<IKXLongValue, long>(metaData, key);
}

std::optional<LONGLONG> Int64Property(IKXCFMediaObjectMetaData* metaData, const wchar_t* key)
{
    return TypedProperty<IKXInt64Value, LONGLONG>(metaData, key);
}

std::optional<double> DoubleProperty(IKXCFMediaObjectMetaData* metaData, const wchar_t* key)
{
    return TypedProperty<IKXDoubleValue, double>(metaData, key);
}

std::optional<LONGLONG> DateTimeTicks(IKXCFMediaObjectMetaData* metaData, const wchar_t* key)
{
    ComPtr<IKXCFPropertyCollection> properties;
    if (FAILED(metaData->GetProperties(&properties))) return std::nullopt;
    kx::UniqueBstr name(::SysAllocString(key));
    ComPtr<IKXValue> value;
    ComPtr<IKXDateTimeValue> dateTime;
    if (properties->GetProperty(name.Get(), &value) != S_OK || FAILED(value.As(&dateTime))) return std::nullopt;
    kx::UniqueBstr member(::SysAllocString(L"Ticks"));
    ComPtr<IKXValue> ticksValue;
    ComPtr<IKXInt64Value> ticks;
    if (FAILED(dateTime->GetMember(member.Get(), &ticksValue)) || FAILED(ticksValue.As(&ticks))) return std::nullopt;
    LONGLONG result = 0;
    if (FAILED(ticks->Get(&result))) return std::nullopt;
    return result;
}

long PropertyCount(IKXCFMediaObjectMetaData* metaData)
{
    ComPtr<IKXCFPropertyCollection> properties;
    long count = -1;
    if (SUCCEEDED(metaData->GetProperties(&properties))) properties->GetCount(&count);
    return count;
}

std::wstring FormatName(IKXCFMediaObjectMetaData* metaData)
{
    kx::UniqueBstr name;
    if (FAILED(metaData->GetFormatName(name.Receive())) || !name) return std::wstring();
    return name.Get();
}

TemporaryFolder::TemporaryFolder()
{
    wchar_t base[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, base);
    static volatile LONG counter = 0;
    m_path = std::wstring(base) + L"kx-dataservices-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
             std::to_wstring(::InterlockedIncrement(&counter));
    ::CreateDirectoryW(m_path.c_str(), nullptr);
}

TemporaryFolder::~TemporaryFolder()
{
    WIN32_FIND_DATAW entry{};
    kx::UniqueFindHandle find(::FindFirstFileW((m_path + L"\\*").c_str(), &entry));
    if (find) {
        do {
            if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                ::DeleteFileW((m_path + L"\\" + entry.cFileName).c_str());
        } while (::FindNextFileW(find.Get(), &entry));
    }
    find.Reset();
    ::RemoveDirectoryW(m_path.c_str());
}

} // namespace mediatest
