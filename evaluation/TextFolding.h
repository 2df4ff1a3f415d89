// Case folding for the comparisons of query text.
#pragma once
#include <string>

// The full case folding of text up to its first NUL. A fold that cannot get
// its working buffer throws instead of passing an empty text for the folding.
std::wstring FoldedText(const std::wstring& text);
