#include "WalkedTrees.h"
#include <winternl.h>
#include <memory>
#include "EntryPaths.h"

namespace {

constexpr NTSTATUS kBufferOverflow = static_cast<NTSTATUS>(0x80000005L);
constexpr NTSTATUS kInfoLengthMismatch = static_cast<NTSTATUS>(0xC0000004L);

bool StartsWith(const std::wstring& text, const std::wstring& start)
{
    return text.compare(0, start.size(), start) == 0;
}

} // namespace

std::wstring FolderObjectName(HANDLE folder)
{
    // The object's name rather than GetFinalPathNameByHandleW, which Wine
    // caps at 260 characters. Most names fit in the first buffer.
    ULONG size = 2048;
    std::unique_ptr<BYTE[]> buffer;
    for (;;) {
        buffer.reset(new BYTE[size]);
        ULONG needed = 0;
        const NTSTATUS status = ::NtQueryObject(folder, ObjectNameInformation, buffer.get(), size, &needed);
        if (status == kBufferOverflow || status == kInfoLengthMismatch) {
            if (needed <= size) return {};
            size = needed;
            continue;
        }
        if (status < 0) {
            ::SetLastError(::RtlNtStatusToDosError(status));
            return {};
        }
        break;
    }
    const auto* info = reinterpret_cast<const OBJECT_NAME_INFORMATION*>(buffer.get());
    std::wstring name(info->Name.Buffer, info->Name.Length / sizeof(wchar_t));
    if (name.empty() || name.back() != L'\\') name.push_back(L'\\');
    return name;
}

std::wstring FinalFolderPath(HANDLE folder)
{
    std::wstring finalPath = FolderObjectName(folder);
    if (finalPath.empty()) return finalPath;
    // Wine names a folder by the drive that holds it (C: for the prefix's
    // drive_c, Z: for the rest): the Linux path puts both in one tree, so
    // that "/" is seen to hold every folder.
    if (finalPath.compare(0, 4, L"\\??\\") == 0) {
        const std::wstring unixForm = WineUnixForm(L"\\\\?\\" + finalPath.substr(4));
        if (!unixForm.empty()) return unixForm;
    }
    return finalPath;
}

bool WalkedTrees::Follow(HANDLE target, HANDLE holder)
{
    if (m_roots.empty()) {
        std::wstring root = FinalFolderPath(m_rootFolder);
        if (root.empty()) return false;
        m_roots.insert(std::move(root));
    }
    std::wstring targetPath = FinalFolderPath(target);
    const std::wstring holderPath = FinalFolderPath(holder);
    if (targetPath.empty() || holderPath.empty()) return false;
    if (StartsWith(holderPath, targetPath) || LiesInATree(targetPath)) return false;
    m_roots.insert(std::move(targetPath));
    return true;
}

bool WalkedTrees::MayEnter(HANDLE folder) const
{
    // The root alone: no link was followed, so nothing can be reached twice.
    if (m_roots.size() <= 1) return true;
    const std::wstring finalPath = FinalFolderPath(folder);
    return !finalPath.empty() && m_roots.count(finalPath) == 0;
}

bool WalkedTrees::LiesInATree(const std::wstring& finalPath) const
{
    for (size_t end = finalPath.find(L'\\'); end != std::wstring::npos; end = finalPath.find(L'\\', end + 1)) {
        if (m_roots.count(finalPath.substr(0, end + 1)) != 0) return true;
    }
    return false;
}
