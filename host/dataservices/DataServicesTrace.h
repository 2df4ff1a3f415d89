// The warnings of the data services, written through the host's trace logger
// under the module name "KXDataServices" (nothing happens without a logger).
#pragma once
#include <cstddef>
#include <cstdint>
#include "MediaFormatReaders.h"
#include "support/TraceLog.h"

inline constexpr wchar_t kDataServicesModuleName[] = L"KXDataServices";

namespace kx::messages {

// A file the data services could not open as a stream: the path as asked,
// then the Win32 error. An engine in the process watches for it (the
// logger's record watch) to name the file to its user.
inline constexpr TraceMessage FileNotOpened{TraceLevel::Warning, L"Could not open the file '%s': error %lu.",
                                            L"host\\dataservices\\FileStream.cpp", 1};

} // namespace kx::messages

// How many of the warnings below the calling thread has written (or would
// have, without a logger): a read that traced is not cached, so that its
// message comes again.
unsigned DataServicesTracesOnThread() noexcept;

// Writes FileNotOpened; keeps the thread's last error.
void TraceFileNotOpened(const wchar_t* path, unsigned long error) noexcept;

// The file at path (as its stream's Stat names it) keeps its tags and size,
// but its length was not read, for the reason loss gives (not None). May
// throw kx::ComException(E_OUTOFMEMORY).
void TraceLengthNotRead(const wchar_t* path, LengthLoss loss);

// The text of the file at path went past the cap (characters of text per
// file): it is searched only up to there. May throw kx::ComException(E_OUTOFMEMORY).
void TraceContentCut(const wchar_t* path, size_t cap);
// Of the pages read of the PDF at path, unread have no text to search.
void TracePagesWithoutText(const wchar_t* path, uint32_t unread, uint32_t pages);
// The PDF at path does not open (a password, or damage), so none of its text is searched.
void TracePdfTextNotOpened(const wchar_t* path);

// A Warning that the file at path is encrypted with a password, so that only its size and time are kept.
void TraceDocumentLocked(const wchar_t* path);

// Why the metadata cache at path is not used by a search; detail says what SQLite said.
enum class MetaDataCacheTrouble
{
    Damaged,  // left in place: another search has it open
    Replaced, // an empty cache now takes its place
    Foreign,  // another program's database, left alone
    Unusable, // cannot be opened, read or written
};
void TraceMetaDataCacheNotUsed(const wchar_t* path, MetaDataCacheTrouble trouble, const wchar_t* detail) noexcept;
