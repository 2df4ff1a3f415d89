#include "MetaDataReader.h"
#include "EmptyFileStream.h"
#include "HResult.h"
#include "InlineBstr.h"
#include "LongPathForm.h"
#include "UniqueResource.h"

using Microsoft::WRL::ComPtr;

namespace {

const kx::InlineBstr<24> kStreamAccessor(kStreamAccessorKind);

// Whether the last component of the name ends in an extension as the data
// services take one: a dot with units after it, and no dot or space at the end.
bool EndsInExtension(BSTR name) noexcept
{
    const UINT length = ::SysStringLen(name);
    if (length == 0 || name[length - 1] == L'.' || name[length - 1] == L' ') return false;
    for (UINT i = length; i-- > 0;) {
        if (name[i] == L'\\' || name[i] == L'/') return false;
        if (name[i] == L'.') return true;
    }
    return false;
}

} // namespace

bool MetaDataReader::NoReaderReads(BSTR name) const noexcept
{
    if (m_registry == nullptr || !EndsInExtension(name)) return false;
    VARIANT_BOOL canRead = VARIANT_TRUE;
    return SUCCEEDED(m_registry->CanRead(name, &canRead)) && canRead == VARIANT_FALSE;
}

HRESULT MetaDataReader::Create() noexcept
{
    RETURN_IF_FAILED(
        ::CoCreateInstance(CLSID_KXDSMetaDataFactoryRegistry, nullptr, CLSCTX_ALL, IID_PPV_ARGS(&m_registry)));
    RETURN_IF_FAILED(::CoCreateInstance(CLSID_KXDSUriAccessFactory, nullptr, CLSCTX_ALL, IID_PPV_ARGS(&m_uriAccess)));
    m_uriAccess.As(&m_listedAccess); // an engine's factory may not answer it
    return ::CoCreateInstance(CLSID_KXCFMediaObjectMetaDataFactory, nullptr, CLSCTX_ALL, IID_PPV_ARGS(&m_maker));
}

HRESULT MetaDataReader::OpenStream(BSTR path, ComPtr<IStream>& stream) const noexcept
{
    stream.Reset();
    RETURN_HR_IF_NULL(E_UNEXPECTED, m_uriAccess.Get());
    kx::UniqueVariant accessor;
    const HRESULT opened = m_uriAccess->GetAccessor(path, kStreamAccessor.Get(), &accessor);
    if (FAILED(opened)) return opened;
    if (accessor.vt == VT_UNKNOWN && accessor.punkVal != nullptr)
        accessor.punkVal->QueryInterface(IID_PPV_ARGS(&stream));
    return S_OK;
}

HRESULT MetaDataReader::OpenStreamInFolder(HANDLE folder, BSTR name, BSTR path, ComPtr<IStream>& stream) const noexcept
{
    stream.Reset();
    RETURN_HR_IF_NULL(E_UNEXPECTED, m_uriAccess.Get());
    ComPtr<IKXDSFolderFileAccess> inFolder;
    if (FAILED(m_uriAccess.As(&inFolder))) return OpenStream(path, stream);
    return inFolder->OpenStreamInFolder(folder, name, path, &stream);
}

HRESULT MetaDataReader::OpenListedFile(HANDLE folder, BSTR name, BSTR path, const KXDSListedFile& listed,
                                       ComPtr<IStream>& stream) const noexcept
{
    stream.Reset();
    RETURN_HR_IF_NULL(E_UNEXPECTED, m_listedAccess.Get());
    return m_listedAccess->OpenListedFile(folder, name, path, &listed, &stream);
}

HRESULT MetaDataReader::Read(IStream* stream, ComPtr<IKXCFMediaObjectMetaData>& metaData) const noexcept
{
    metaData.Reset();
    RETURN_HR_IF(E_UNEXPECTED, !IsAvailable());
    ComPtr<IKXCFMediaObjectMetaData> fresh;
    RETURN_IF_FAILED(m_maker->CreateMetaData(&fresh));
    RETURN_IF_FAILED(m_registry->ReadMetaData(0, stream, fresh.Get()));
    metaData = fresh;
    return S_OK;
}

HRESULT MetaDataReader::ReadFile(BSTR path, ComPtr<IKXCFMediaObjectMetaData>& metaData) const noexcept
{
    metaData.Reset();
    // A stat of the file, made by Wine without its server: an open of a
    // device, even for its attributes alone, is what must not happen.
    const std::wstring longPath = kx::LongPathForm(path);
    WIN32_FILE_ATTRIBUTE_DATA attributes{};
    if (!::GetFileAttributesExW(longPath.c_str(), GetFileExInfoStandard, &attributes)) {
        // Wine's answer for what is no file (a device, a named pipe, a
        // socket); its folder's listing has it, with the size 0.
        if (::GetLastError() != ERROR_INVALID_PARAMETER) return S_FALSE;
        WIN32_FIND_DATAW listed{};
        const HANDLE find = ::FindFirstFileW(longPath.c_str(), &listed);
        if (find == INVALID_HANDLE_VALUE) return S_FALSE;
        ::FindClose(find);
        attributes.dwFileAttributes = listed.dwFileAttributes;
        attributes.ftLastWriteTime = listed.ftLastWriteTime;
        attributes.nFileSizeHigh = 0;
        attributes.nFileSizeLow = 0;
    }
    if ((attributes.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return S_FALSE;
    ComPtr<IStream> stream;
    const LONGLONG size = (static_cast<LONGLONG>(attributes.nFileSizeHigh) << 32) | attributes.nFileSizeLow;
    if (size == 0 || NoReaderReads(path)) {
        RETURN_IF_FAILED(OpenUnreadFileStream(path, size, attributes.ftLastWriteTime, &stream));
    } else if (FAILED(OpenStream(path, stream)) || stream == nullptr) {
        return S_FALSE;
    }
    return SUCCEEDED(Read(stream.Get(), metaData)) ? S_OK : S_FALSE;
}
