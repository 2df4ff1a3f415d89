// What content search could not read while kxsearch searched: files whose
// text went past --content-cap (searched up to it), PDFs with pages that
// have no text to search (scanned pages, fonts without a Unicode map) and
// PDFs that do not open (a password, or damage). The
// search ends with one line on standard error for each kind that happened,
// counting the files, so that no result is silently incomplete
// (--trace warning names each file).
#pragma once
#include <cstddef>

// Sets the data services' cap (characters of text per file) and installs the counts.
void WatchContentCuts(size_t cap) noexcept;

// "kxsearch: 3 files hold more text than ..." when any file was cut, and the same for pages without text and
// for PDFs that do not open.
void ReportContentCuts() noexcept;
