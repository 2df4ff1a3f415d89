// Unicode full case folding of UTF-16 text, for case-insensitive comparison.
#pragma once
#include <cstdint>
#include "text/CodeUnit.h"
#include "text/FullCaseFoldingMapping.h"

// The mapping every FoldCase uses: built before the binary's other static
// objects and destroyed after them.
const CFullCaseFoldingMapping* ModuleCaseFoldingMapping() noexcept;

// Sets high and low to 0 and returns false for a code point below U+10000;
// otherwise sets them to its surrogate pair.
bool ToSurrogatePair(int32_t codePoint, KXCHAR& high, KXCHAR& low) noexcept;

// Folds sourceLength units into destination (capacity counts the terminating
// NUL). Returns false for null pointers, a capacity below 1 or no mapping
// (nothing written), and when the destination runs out of room: it then holds
// the folding of the characters that fitted, NUL-terminated. Unpaired
// surrogates are copied unchanged.
bool FoldCaseToBuffer(const KXCHAR* source, int32_t sourceLength, KXCHAR* destination, int32_t capacity,
                      const CFullCaseFoldingMapping* mapping) noexcept;

// Replaces folded with the folding of source, up to the first NUL unit.
// Throws std::bad_alloc when folded cannot grow. Returns false, with folded
// empty, only when the source is too long for a 32-bit unit count or no
// working buffer can be had.
bool FoldCase(const KXString& source, KXString& folded);
