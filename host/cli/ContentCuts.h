// Files whose text went past --content-cap while kxsearch searched their
// content: each is searched up to the cap, and the search ends with one line
// on standard error that counts them, so that no result is silently
// incomplete (--trace warning names each file).
#pragma once
#include <cstddef>

// Sets the data services' cap (characters of text per file) and installs the count.
void WatchContentCuts(size_t cap) noexcept;

// "kxsearch: 3 files hold more text than ..." when any file was cut.
void ReportContentCuts() noexcept;
