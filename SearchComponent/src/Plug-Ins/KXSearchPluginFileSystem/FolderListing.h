// One folder's entries, read through a handle to the folder itself: what is
// listed is the folder that was opened and checked, whatever happens to its
// path in the meantime.
#pragma once
#include <windows.h>
#include <memory>
#include <string>
#include <string_view>
#include "support/UniqueResource.h"

struct ListedEntry
{
    std::wstring_view name;
    std::wstring_view shortName; // empty when the name is its own short name
    DWORD attributes = 0;
    LONGLONG fileId = 0; // of the folder or file a link leads to, for a link
    // Of what a link leads to, too. Linux gives every device, named pipe and
    // socket the size 0: an entry listed empty is never opened.
    LONGLONG size = 0;
    FILETIME lastWrite{};
    FILETIME changeTime{}; // moves with any change, even one whose write time was put back
};

class FolderListing
{
public:
    // Opens the folder at path, following links; false with the Win32 error
    // in Error() when it cannot be opened.
    bool Open(const std::wstring& path) noexcept;
    // The next entry, "." and ".." included; false at the end, and on a
    // failure (then Error() is not ERROR_NO_MORE_FILES). The entry stays
    // valid until the next call.
    bool Next(ListedEntry& entry);
    HANDLE Folder() const noexcept { return m_folder.Get(); }
    // The file id of the open folder (what ListedEntry::fileId names); false
    // with the Win32 error when it cannot be had (at the limit of open files).
    // One file-system query, no round trip to a server.
    bool ReadFileId(LONGLONG* fileId, DWORD* error) const noexcept;
    DWORD Error() const noexcept { return m_error; }

private:
    bool ReadMore() noexcept;

    kx::UniqueFileHandle m_folder;
    std::unique_ptr<BYTE[]> m_buffer;
    size_t m_next = 0; // offset of the next entry in the buffer; kNone when all are used
    bool m_restart = true;
    DWORD m_error = ERROR_SUCCESS;
};

// Whether an error of opening or listing a folder says only that there is
// no such folder, or nothing in it: the walk passes over those in silence.
bool IsQuietListingError(DWORD error) noexcept;
