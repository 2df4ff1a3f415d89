// The searchable text of a file, read when a query asks for it and handed
// over as one String value that is dropped after the comparison: a metadata
// object keeps only the path. How much text each file gives (the cap) and
// who hears of a file whose text went past it are set for the whole process
// by the engine before a search starts.
#pragma once
#include <windows.h>
#include <cstddef>
#include <string>

// 1 MiB of UTF-16 code units, as a desktop indexer's default.
inline constexpr size_t kDefaultContentTextCap = size_t{1} << 20;

void SetContentTextCap(size_t units) noexcept;
size_t ContentTextCap() noexcept;

// What a file's text lacks: it went past the cap, pages of a PDF have no
// text to search (scanned pages are images; some fonts map to no characters),
// or a PDF does not open (locked with a password, or damaged): none of it is searched.
enum class ContentLoss
{
    Cut,
    PagesWithoutText,
    NotOpened,
};
using ContentLossReport = void (*)(const wchar_t* path, ContentLoss loss) noexcept;
void SetContentLossReport(ContentLossReport report) noexcept;

// The text of the file at path, up to the cap: S_OK with the text (a binary
// has none: S_FALSE and an empty text), or the failure of the open or of a
// read (E_ABORT once reading is stopped). A file cut at the cap, a PDF with
// pages without text, or one that does not open, is traced as a warning and reported.
HRESULT ReadFileContentText(const wchar_t* path, std::wstring* text) noexcept;
