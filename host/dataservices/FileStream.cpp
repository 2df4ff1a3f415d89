#include "FileStream.h"
#include "FileOpenFailures.h"
#include <wrl/client.h>
#include "FileStreamReadStop.h"
#include "support/HResult.h"
#include "support/LongPathForm.h"

using Microsoft::WRL::ComPtr;

STDMETHODIMP CFileStream::Read(void* buffer, ULONG size, ULONG* read) noexcept
{
    if (read != nullptr) *read = 0;
    RETURN_HR_IF(STG_E_INVALIDPOINTER, buffer == nullptr && size != 0);
    RETURN_HR_IF(kStoppedReadFailure, FileStreamReadsStopped());
    RETURN_IF_FAILED(EnsureOpen());
    DWORD done = 0;
    RETURN_LAST_ERROR_IF(!::ReadFile(m_file.Get(), buffer, size, &done, nullptr));
    if (read != nullptr) *read = done;
    return done < size ? S_FALSE : S_OK;
}

STDMETHODIMP CFileStream::Write(const void*, ULONG, ULONG* written) noexcept
{
    if (written != nullptr) *written = 0;
    return STG_E_ACCESSDENIED;
}

STDMETHODIMP CFileStream::Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position) noexcept
{
    RETURN_HR_IF(STG_E_INVALIDFUNCTION, origin > STREAM_SEEK_END);
    RETURN_IF_FAILED(EnsureOpen());
    LARGE_INTEGER reached{};
    // STREAM_SEEK_SET/CUR/END have the values of FILE_BEGIN/CURRENT/END.
    RETURN_LAST_ERROR_IF(!::SetFilePointerEx(m_file.Get(), move, &reached, origin));
    if (position != nullptr) position->QuadPart = static_cast<ULONGLONG>(reached.QuadPart);
    return S_OK;
}

STDMETHODIMP CFileStream::SetSize(ULARGE_INTEGER) noexcept
{
    return STG_E_ACCESSDENIED;
}

STDMETHODIMP CFileStream::CopyTo(IStream* target, ULARGE_INTEGER size, ULARGE_INTEGER* read,
                                 ULARGE_INTEGER* written) noexcept
{
    if (read != nullptr) read->QuadPart = 0;
    if (written != nullptr) written->QuadPart = 0;
    RETURN_HR_IF_NULL(STG_E_INVALIDPOINTER, target);
    BYTE chunk[16384];
    ULONGLONG remaining = size.QuadPart;
    while (remaining > 0) {
        const ULONG wanted = remaining < sizeof(chunk) ? static_cast<ULONG>(remaining) : sizeof(chunk);
        ULONG got = 0;
        RETURN_IF_FAILED(Read(chunk, wanted, &got));
        if (got == 0) break;
        if (read != nullptr) read->QuadPart += got;
        ULONG put = 0;
        RETURN_IF_FAILED(target->Write(chunk, got, &put));
        if (written != nullptr) written->QuadPart += put;
        remaining -= got;
    }
    return S_OK;
}

STDMETHODIMP CFileStream::Commit(DWORD) noexcept
{
    return S_OK; // nothing is ever written
}

STDMETHODIMP CFileStream::Revert() noexcept
{
    return S_OK;
}

STDMETHODIMP CFileStream::LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) noexcept
{
    return STG_E_INVALIDFUNCTION;
}

STDMETHODIMP CFileStream::UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) noexcept
{
    return STG_E_INVALIDFUNCTION;
}

STDMETHODIMP CFileStream::Stat(STATSTG* stat, DWORD flags) noexcept
{
    RETURN_HR_IF_NULL(STG_E_INVALIDPOINTER, stat);
    *stat = STATSTG{};
    // GetFileSizeEx and GetFileTime give the same fields as
    // GetFileInformationByHandle at a small fraction of its cost under Wine,
    // and the metadata reader asks once per file.
    ULARGE_INTEGER size{};
    if (m_file) {
        LARGE_INTEGER handleSize{};
        RETURN_LAST_ERROR_IF(!::GetFileSizeEx(m_file.Get(), &handleSize));
        RETURN_LAST_ERROR_IF(!::GetFileTime(m_file.Get(), &stat->ctime, &stat->atime, &stat->mtime));
        size.QuadPart = static_cast<ULONGLONG>(handleSize.QuadPart);
    } else {
        size.LowPart = m_attributes.nFileSizeLow;
        size.HighPart = m_attributes.nFileSizeHigh;
        stat->ctime = m_attributes.ftCreationTime;
        stat->atime = m_attributes.ftLastAccessTime;
        stat->mtime = m_attributes.ftLastWriteTime;
    }
    if ((flags & STATFLAG_NONAME) == 0) {
        const size_t bytes = (::SysStringLen(m_path.Get()) + 1) * sizeof(wchar_t);
        stat->pwcsName = static_cast<LPOLESTR>(::CoTaskMemAlloc(bytes));
        RETURN_HR_IF_NULL(STG_E_INSUFFICIENTMEMORY, stat->pwcsName);
        ::CopyMemory(stat->pwcsName, m_path.Get(), bytes);
    }
    stat->type = STGTY_STREAM;
    stat->cbSize = size;
    stat->grfMode = STGM_READ | STGM_SHARE_DENY_NONE;
    return S_OK;
}

STDMETHODIMP CFileStream::Clone(IStream** clone) noexcept
{
    RETURN_HR_IF_NULL(STG_E_INVALIDPOINTER, clone);
    *clone = nullptr;
    ComPtr<IStream> copy;
    RETURN_IF_FAILED(OpenFileStream(m_path.Get(), &copy));
    ULARGE_INTEGER position{};
    RETURN_IF_FAILED(Seek(LARGE_INTEGER{}, STREAM_SEEK_CUR, &position));
    LARGE_INTEGER move{};
    move.QuadPart = static_cast<LONGLONG>(position.QuadPart);
    RETURN_IF_FAILED(copy->Seek(move, STREAM_SEEK_SET, nullptr));
    *clone = copy.Detach();
    return S_OK;
}

namespace {

HRESULT OpenFileHandle(const wchar_t* path, kx::UniqueFileHandle* file) noexcept
{
    file->Reset(::CreateFileW(kx::LongPathForm(path).c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
    if (*file) return S_OK;
    const DWORD error = ::GetLastError();
    ReportFileOpenFailure(path, error);
    return error == ERROR_SUCCESS ? E_FAIL : HRESULT_FROM_WIN32(error);
}

} // namespace

HRESULT CFileStream::Make(const wchar_t* path, ComPtr<CFileStream>* object) noexcept
{
    RETURN_IF_FAILED(MakeObject(*object));
    (*object)->m_path.Reset(::SysAllocString(path));
    RETURN_IF_NULL_ALLOC((*object)->m_path.Get());
    return S_OK;
}

HRESULT CFileStream::EnsureOpen() noexcept
{
    if (m_file) return S_OK;
    return OpenFileHandle(m_path.Get(), &m_file);
}

HRESULT OpenFileStream(const wchar_t* path, IStream** stream) noexcept
{
    RETURN_HR_IF_NULL(E_POINTER, stream);
    *stream = nullptr;
    RETURN_HR_IF_NULL(E_INVALIDARG, path);
    kx::UniqueFileHandle file;
    RETURN_IF_FAILED(OpenFileHandle(path, &file));
    ComPtr<CFileStream> object;
    RETURN_IF_FAILED(CFileStream::Make(path, &object));
    object->m_file = std::move(file);
    *stream = object.Detach();
    return S_OK;
}

HRESULT OpenFileStreamOnFirstRead(const wchar_t* path, IStream** stream) noexcept
{
    RETURN_HR_IF_NULL(E_POINTER, stream);
    *stream = nullptr;
    RETURN_HR_IF_NULL(E_INVALIDARG, path);
    WIN32_FILE_ATTRIBUTE_DATA attributes{};
    const bool plainFile =
        ::GetFileAttributesExW(kx::LongPathForm(path).c_str(), GetFileExInfoStandard, &attributes) &&
        (attributes.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
    if (!plainFile) return OpenFileStream(path, stream);
    ComPtr<CFileStream> object;
    RETURN_IF_FAILED(CFileStream::Make(path, &object));
    object->m_attributes = attributes;
    *stream = object.Detach();
    return S_OK;
}
