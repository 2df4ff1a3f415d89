#include "MediaTestSupport.h"
#include <shlwapi.h>
#include <gtest/gtest.h>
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

ReadOutcome ReadMetaData(IStream* stream)
{
    ReadOutcome outcome;
    ComPtr<IKXDSMetaDataFactoryRegistry> registry;
    ComPtr<IKXCFMediaObjectMetaDataFactory> factory;
    EXPECT_EQ(S_OK, ::CoCreateInstance(CLSID_KXDSMetaDataFactoryRegistry, nullptr, CLSCTX_ALL, IID_PPV_ARGS(&registry)));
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
            if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) ::DeleteFileW((m_path + L"\\" + entry.cFileName).c_str());
        } while (::FindNextFileW(find.Get(), &entry));
    }
    find.Reset();
    ::RemoveDirectoryW(m_path.c_str());
}

} // namespace mediatest
