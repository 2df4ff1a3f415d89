#include "FolderListing.h"
#include <winternl.h>
#include <new>

namespace {

// A few dozen entries per read; the walk holds one buffer per level of depth.
constexpr DWORD kBufferSize = 8192;
constexpr size_t kNone = static_cast<size_t>(-1);

} // namespace

bool FolderListing::Open(const std::wstring& path) noexcept
{
    // FILE_LIST_DIRECTORY only: the folder is read, never locked against
    // others; backup semantics are what opens a folder at all.
    m_folder.Reset(::CreateFileW(path.c_str(), FILE_LIST_DIRECTORY,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    m_error = m_folder ? ERROR_SUCCESS : ::GetLastError();
    m_next = kNone;
    m_restart = true;
    return m_folder.IsValid();
}

bool FolderListing::ReadMore() noexcept
{
    if (m_buffer == nullptr) {
        m_buffer.reset(new (std::nothrow) BYTE[kBufferSize]);
        if (m_buffer == nullptr) {
            m_error = ERROR_NOT_ENOUGH_MEMORY;
            return false;
        }
    }
    const FILE_INFO_BY_HANDLE_CLASS kind = m_restart ? FileIdBothDirectoryRestartInfo : FileIdBothDirectoryInfo;
    m_restart = false;
    if (!::GetFileInformationByHandleEx(m_folder.Get(), kind, m_buffer.get(), kBufferSize)) {
        m_error = ::GetLastError();
        // A file opened where a folder was named: Wine answers its listing with
        // "invalid parameter", Windows with "not a folder".
        if (m_error == ERROR_INVALID_PARAMETER && kind == FileIdBothDirectoryRestartInfo) m_error = ERROR_DIRECTORY;
        return false;
    }
    m_next = 0;
    return true;
}

bool FolderListing::Next(ListedEntry& entry)
{
    if (!m_folder || m_error != ERROR_SUCCESS) return false;
    if (m_next == kNone && !ReadMore()) return false;
    const auto* info = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(m_buffer.get() + m_next);
    entry.name = std::wstring_view(info->FileName, info->FileNameLength / sizeof(wchar_t));
    entry.shortName = std::wstring_view(info->ShortName, info->ShortNameLength / sizeof(wchar_t));
    entry.attributes = info->FileAttributes;
    entry.fileId = info->FileId.QuadPart;
    entry.size = info->EndOfFile.QuadPart;
    entry.lastWrite.dwLowDateTime = info->LastWriteTime.LowPart;
    entry.lastWrite.dwHighDateTime = static_cast<DWORD>(info->LastWriteTime.HighPart);
    entry.changeTime.dwLowDateTime = info->ChangeTime.LowPart;
    entry.changeTime.dwHighDateTime = static_cast<DWORD>(info->ChangeTime.HighPart);
    m_next = info->NextEntryOffset == 0 ? kNone : m_next + info->NextEntryOffset;
    return true;
}

bool FolderListing::ReadFileId(LONGLONG* fileId, DWORD* error) const noexcept
{
    IO_STATUS_BLOCK io{};
    FILE_INTERNAL_INFORMATION id{};
    const NTSTATUS status = ::NtQueryInformationFile(m_folder.Get(), &io, &id, sizeof id, FileInternalInformation);
    *fileId = status < 0 ? 0 : id.IndexNumber.QuadPart;
    *error = status < 0 ? ::RtlNtStatusToDosError(status) : ERROR_SUCCESS;
    return status >= 0;
}

bool IsQuietListingError(DWORD error) noexcept
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_NO_MORE_FILES:
    case ERROR_DIRECTORY: // a file where a folder was named: no such folder
        return true;
    default: return false;
    }
}
