/*
 * Answers stream calls with Win32 calls on a handle that stays the caller's and is not closed
 * here. Reads and seeks share the handle's own file position, so calls on one handle affect each
 * other. CopyStreamTo works through the stream interfaces instead and so moves the source on.
 */
#include "OpenFileReads.h"
#include <winternl.h>
#include "FileStreamReadStop.h"
#include "support/HResult.h"

HRESULT ReadOpenFile(HANDLE file, void* buffer, ULONG size, ULONG* read) noexcept
{
    if (read != nullptr) *read = 0;
    RETURN_HR_IF(STG_E_INVALIDPOINTER, buffer == nullptr && size != 0);
    RETURN_HR_IF(kStoppedReadFailure, FileStreamReadsStopped());
    DWORD done = 0;
    RETURN_LAST_ERROR_IF(!::ReadFile(file, buffer, size, &done, nullptr));
    if (read != nullptr) *read = done;
    // At the end of the file ReadFile succeeds with 0 bytes, which gives S_FALSE; a request for 0
    // bytes gives S_OK.
    return done < size ? S_FALSE : S_OK;
}

HRESULT SeekOpenFile(HANDLE file, LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position) noexcept
{
    RETURN_HR_IF(STG_E_INVALIDFUNCTION, origin > STREAM_SEEK_END);
    LARGE_INTEGER reached{};
    // STREAM_SEEK_SET/CUR/END have the values of FILE_BEGIN/CURRENT/END.
    RETURN_LAST_ERROR_IF(!::SetFilePointerEx(file, move, &reached, origin));
    if (position != nullptr) position->QuadPart = static_cast<ULONGLONG>(reached.QuadPart);
    return S_OK;
}

HRESULT CopyStreamTo(ISequentialStream* source, IStream* target, ULARGE_INTEGER size, ULARGE_INTEGER* read,
                     ULARGE_INTEGER* written) noexcept
{
    if (read != nullptr) read->QuadPart = 0;
    if (written != nullptr) written->QuadPart = 0;
    RETURN_HR_IF_NULL(STG_E_INVALIDPOINTER, target);
    BYTE chunk[16384];
    ULONGLONG remaining = size.QuadPart;
    while (remaining > 0) {
        // A size of 40000 is copied in chunks of at most 16384, 16384 and 7232 bytes.
        const ULONG wanted = remaining < sizeof(chunk) ? static_cast<ULONG>(remaining) : sizeof(chunk);
        ULONG got = 0;
        RETURN_IF_FAILED(source->Read(chunk, wanted, &got));
        // A short read counts as success, so only an empty one tells the end. It also ends a copy
        // whose size is far beyond the source's.
        if (got == 0) break;
        if (read != nullptr) read->QuadPart += got;
        ULONG put = 0;
        RETURN_IF_FAILED(target->Write(chunk, got, &put));
        if (written != nullptr) written->QuadPart += put;
        remaining -= got;
    }
    return S_OK;
}

HRESULT ReadOpenFileId(HANDLE file, LONGLONG* fileId) noexcept
{
    RETURN_HR_IF_NULL(E_POINTER, fileId);
    *fileId = 0;
    // The id alone: asking for the volume's serial too costs a round trip to the mount manager under Wine.
    IO_STATUS_BLOCK io{};
    FILE_INTERNAL_INFORMATION id{};
    const NTSTATUS status = ::NtQueryInformationFile(file, &io, &id, sizeof id, FileInternalInformation);
    // An NTSTATUS below zero is a warning or an error, and the id stays 0 then.
    RETURN_HR_IF(HRESULT_FROM_WIN32(::RtlNtStatusToDosError(status)), status < 0);
    *fileId = id.IndexNumber.QuadPart;
    return S_OK;
}
