// The short property names a query may use in place of a dotted name.
#pragma once
#include "text/CodeUnit.h"

// The dotted name an alias stands for (ASCII letter case ignored), or null when word is no alias.
const char* FindPropertyAlias(const KXString& word) noexcept;
