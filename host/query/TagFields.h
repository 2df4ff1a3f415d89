// Tag fields asked for by their own name (tag.mood), which no property row
// names. The data services keep such a field of a file only when a query of
// this process has named it: every kept result keeps its file's values, and a
// file holds dozens of fields that nobody searches (sort names, identifiers,
// gains). The parser adds each name it meets (before the search it starts);
// readers on any thread read the names.
#pragma once
#include <vector>
#include "KXPropertyTable.h"
#include "text/CodeUnit.h"

// A process keeps at most this many names (each is kept for good): a bound on what a long-lived
// parser (an engine, a fuzzer) collects.
inline constexpr size_t kMostTagFields = 1024;

// The text property of the field (key kMetaDataTagPrefix and the name upper-cased), the name now
// counted as asked for; null when name is no field name (letters, digits, _ and - only), or is a new
// name when kMostTagFields are kept.
const PropertyEntry* TagFieldProperty(const KXString& name);

// Whether name is written as a tag field: "tag." (in any letter case) and more.
bool IsTagFieldName(const KXString& name) noexcept;
// The field that such a name names (TagFieldProperty of what follows "tag."); null for any other name.
const PropertyEntry* FindTagFieldProperty(const KXString& name);

// The property of every field asked for so far, in the order first asked; each key (and wideKey)
// lives as long as the process.
std::vector<const PropertyEntry*> RequestedTagFields();
