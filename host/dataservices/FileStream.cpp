#include "FileStream.h"
#include "DataServicesTrace.h"
#include <winternl.h>
#include <cwchar>
#include <wrl/client.h>
#include "OpenFileReads.h"
#include "support/HResult.h"
#include "support/LongPathForm.h"

using Microsoft::WRL::ComPtr;

STDMETHODIMP CFileStream::Read(void* buffer, ULONG size, ULONG* read) noexcept
{
    return ReadOpenFile(m_file.Get(), buffer, size, read);
}

STDMETHODIMP CFileStream::Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position) noexcept
{
    return SeekOpenFile(m_file.Get(), move, origin, position);
}

STDMETHODIMP CFileStream::CopyTo(IStream* target, ULARGE_INTEGER size, ULARGE_INTEGER* read,
                                 ULARGE_INTEGER* written) noexcept
{
    return CopyStreamTo(this, target, size, read, written);
}

STDMETHODIMP CFileStream::Stat(STATSTG* stat, DWORD flags) noexcept
{
    RETURN_HR_IF_NULL(STG_E_INVALIDPOINTER, stat);
    *stat = STATSTG{};
    // GetFileSizeEx and GetFileTime give the same fields as
    // GetFileInformationByHandle at a small fraction of its cost under Wine,
    // and the metadata reader asks once per file.
    LARGE_INTEGER size{};
    RETURN_LAST_ERROR_IF(!::GetFileSizeEx(m_file.Get(), &size));
    RETURN_LAST_ERROR_IF(!::GetFileTime(m_file.Get(), &stat->ctime, &stat->atime, &stat->mtime));
    RETURN_IF_FAILED(CopyStatName(m_path.Get(), flags, stat));
    stat->type = STGTY_STREAM;
    stat->cbSize.QuadPart = static_cast<ULONGLONG>(size.QuadPart);
    stat->grfMode = STGM_READ | STGM_SHARE_DENY_NONE;
    return S_OK;
}

STDMETHODIMP CFileStream::Clone(IStream** clone) noexcept
{
    return CloneFileStream(m_path.Get(), m_file.Get(), clone);
}

STDMETHODIMP CFileStream::GetFileId(LONGLONG* fileId) noexcept
{
    return ReadOpenFileId(m_file.Get(), fileId);
}

namespace {

// Wine's stat, made without its server, refuses what is no file or folder (a
// device, a named pipe, a socket): an open of one, whatever access it asks,
// would reach the device (a terminal becomes the server's own) or wait for a
// writer. Such a file is refused, and told as one not opened.
bool RefusedAsNoFile(const std::wstring& longPath, const wchar_t* path) noexcept
{
    WIN32_FILE_ATTRIBUTE_DATA attributes{};
    if (::GetFileAttributesExW(longPath.c_str(), GetFileExInfoStandard, &attributes) ||
        ::GetLastError() != ERROR_INVALID_PARAMETER) {
        return false;
    }
    TraceFileNotOpened(path, ERROR_INVALID_PARAMETER);
    return true;
}

} // namespace

HRESULT MakeFileStream(kx::UniqueFileHandle file, const wchar_t* path, IStream** stream) noexcept
{
    ComPtr<CFileStream> object;
    RETURN_IF_FAILED(MakeObject(object));
    object->m_path.Reset(::SysAllocString(path));
    RETURN_IF_NULL_ALLOC(object->m_path.Get());
    object->m_file = std::move(file);
    *stream = object.Detach();
    return S_OK;
}

HRESULT OpenFileStream(const wchar_t* path, IStream** stream) noexcept
{
    RETURN_HR_IF_NULL(E_POINTER, stream);
    *stream = nullptr;
    RETURN_HR_IF_NULL(E_INVALIDARG, path);
    const std::wstring longPath = kx::LongPathForm(path);
    if (RefusedAsNoFile(longPath, path)) return HRESULT_FROM_WIN32(ERROR_INVALID_PARAMETER);
    kx::UniqueFileHandle file(::CreateFileW(longPath.c_str(), GENERIC_READ,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        const DWORD error = ::GetLastError();
        TraceFileNotOpened(path, error);
        return error == ERROR_SUCCESS ? E_FAIL : HRESULT_FROM_WIN32(error);
    }
    return MakeFileStream(std::move(file), path, stream);
}

HRESULT OpenFileInFolder(HANDLE folder, const wchar_t* name, const wchar_t* path, kx::UniqueFileHandle& file) noexcept
{
    file.Reset();
    RETURN_HR_IF(E_INVALIDARG, folder == nullptr || name == nullptr || path == nullptr);
    const size_t bytes = std::wcslen(name) * sizeof(wchar_t);
    RETURN_HR_IF(E_INVALIDARG, bytes == 0 || bytes > 0xFFFE);
    UNICODE_STRING relative{static_cast<USHORT>(bytes), static_cast<USHORT>(bytes), const_cast<wchar_t*>(name)};
    OBJECT_ATTRIBUTES attributes{sizeof attributes, folder, &relative, 0, nullptr, nullptr};
    // The stat first, for the same reason as by path. By the path: Wine's
    // stat takes no folder to be relative to (every relative name is "not
    // found"); a path that leads nowhere now leaves the listing's word.
    if (RefusedAsNoFile(kx::LongPathForm(path), path)) return HRESULT_FROM_WIN32(ERROR_INVALID_PARAMETER);
    HANDLE opened = nullptr;
    IO_STATUS_BLOCK io{};
    const NTSTATUS status =
        ::NtCreateFile(&opened, GENERIC_READ | SYNCHRONIZE, &attributes, &io, nullptr, FILE_ATTRIBUTE_NORMAL,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, FILE_OPEN,
                       FILE_SYNCHRONOUS_IO_NONALERT | FILE_NON_DIRECTORY_FILE, nullptr, 0);
    if (status < 0) {
        const DWORD error = ::RtlNtStatusToDosError(status);
        TraceFileNotOpened(path, error);
        return error == ERROR_SUCCESS ? E_FAIL : HRESULT_FROM_WIN32(error);
    }
    file.Reset(opened);
    return S_OK;
}

HRESULT OpenFileStreamInFolder(HANDLE folder, const wchar_t* name, const wchar_t* path, IStream** stream) noexcept
{
    RETURN_HR_IF_NULL(E_POINTER, stream);
    *stream = nullptr;
    kx::UniqueFileHandle file;
    RETURN_IF_FAILED(OpenFileInFolder(folder, name, path, file));
    return MakeFileStream(std::move(file), path, stream);
}

HRESULT CloneFileStream(const wchar_t* path, HANDLE positionOf, IStream** clone) noexcept
{
    RETURN_HR_IF_NULL(STG_E_INVALIDPOINTER, clone);
    *clone = nullptr;
    ComPtr<IStream> copy;
    RETURN_IF_FAILED(OpenFileStream(path, &copy));
    if (positionOf != nullptr) {
        ULARGE_INTEGER position{};
        RETURN_IF_FAILED(SeekOpenFile(positionOf, LARGE_INTEGER{}, STREAM_SEEK_CUR, &position));
        LARGE_INTEGER move{};
        move.QuadPart = static_cast<LONGLONG>(position.QuadPart);
        RETURN_IF_FAILED(copy->Seek(move, STREAM_SEEK_SET, nullptr));
    }
    *clone = copy.Detach();
    return S_OK;
}
