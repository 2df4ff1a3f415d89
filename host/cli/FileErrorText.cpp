#include "FileErrorText.h"
#include <windows.h>
#include "UnixPaths.h"
#include "support/LongPathForm.h"
#include "support/UniqueResource.h"

namespace {

// ERROR_NO_SUCH_DEVICE, which mingw's headers lack: Wine's answer to opening a socket.
constexpr DWORD kNoSuchDevice = 433;

// Wine opens every Linux path whole, and Linux opens none longer than this.
constexpr size_t kLongestLinuxPath = 4095;

} // namespace

std::wstring DescribeWin32Error(unsigned long error)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME: return L"no such file or folder";
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION: return L"permission denied";
    case ERROR_CANT_RESOLVE_FILENAME: // what Wine makes of ELOOP
        return L"is a link that loops";
    }
    kx::UniqueLocalPtr<wchar_t> text;
    const DWORD length =
        ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                         nullptr, error, 0, reinterpret_cast<wchar_t*>(text.Receive()), 0, nullptr);
    std::wstring reason = length > 0 ? std::wstring(text.Get(), length) : L"error " + std::to_wstring(error);
    while (!reason.empty() && (reason.back() == L'\n' || reason.back() == L'\r' || reason.back() == L'.')) {
        reason.pop_back();
    }
    return reason;
}

std::wstring SpecialFileKind(const std::wstring& path)
{
    // No access asked: Wine opens a named pipe without waiting for a writer
    // and a device without touching it.
    const kx::UniqueFileHandle file(::CreateFileW(kx::LongPathForm(path).c_str(), 0,
                                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file) {
        // Under Wine a socket opens as no device at all.
        return ::GetLastError() == kNoSuchDevice ? L"is a socket or another special file" : L"";
    }
    switch (::GetFileType(file.Get())) {
    case FILE_TYPE_PIPE: return L"is a named pipe";
    case FILE_TYPE_CHAR: return L"is a device";
    }
    return L"";
}

std::wstring DescribeFileError(unsigned long error, const std::wstring& path)
{
    const DWORD attributes = ::GetFileAttributesW(kx::LongPathForm(path).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return L"is a folder";

    // Wine answers a named pipe, socket or device with "invalid parameter", a socket opened with "no such device".
    if (error == ERROR_INVALID_PARAMETER || error == kNoSuchDevice) {
        const std::wstring kind = SpecialFileKind(path);
        if (!kind.empty()) return kind;
    }
    return DescribePathError(error, path);
}

std::wstring DescribePathError(unsigned long error, const std::wstring& path)
{
    // Wine's answer to a Linux path that is too long.
    if (error == ERROR_GEN_FAILURE && UnixPathFromWindows(path).size() > kLongestLinuxPath) {
        return L"path too long (Wine opens no Linux path of more than 4,095 bytes)";
    }
    return DescribeWin32Error(error);
}
