// Named character references of HTML: the Latin-1 set, the markup
// characters and the common punctuation; 0 for a name not in the table.
#pragma once
#include <cstddef>

char32_t HtmlEntityCodePoint(const char* name, size_t length) noexcept;
