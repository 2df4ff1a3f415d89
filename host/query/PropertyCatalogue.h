// Every property a query may name (the listed rows of kPropertyTable,
// KXPropertyTable.h): the aliases, the dotted keys, what their values are and
// how a literal is written for them. The parser, the property listing of
// kxsearch, its field display and the shell completions read this one table.
#pragma once
#include <cstddef>
#include "KXPropertyTable.h"
#include "text/CodeUnit.h"

struct PropertyCatalogueRange
{
    const PropertyEntry* first;
    const PropertyEntry* last;
    const PropertyEntry* begin() const noexcept { return first; }
    const PropertyEntry* end() const noexcept { return last; }
};

// The engine's default fields (the tags a bare word searches besides the file name).
inline constexpr const char* kDefaultFieldsKey = kSearchPropertyDefaultFieldsA;
// The file's name, which the plug-in answers from the path for every file.
inline constexpr const char* kFileNameKey = kSearchPropertyFileNameA;
// kxsearch's own properties, answered from each result's path: the plug-in knows neither.
inline constexpr const char* kPathKey = kHostPropertyPathA;
inline constexpr const char* kExtensionKey = kHostPropertyExtensionA;

// The whole catalogue, in the order host/README.md and --list-properties show it.
PropertyCatalogueRange PropertyCatalogue() noexcept;

// The row of an alias or a dotted key, either in any ASCII letter case; null when name is neither.
// kxsearch uses it to map --fields names and to display values by their kind.
const PropertyEntry* FindProperty(const KXString& name) noexcept;

// The known name closest to name (edit distance, ASCII case ignored), in its proper case: a key for a
// dotted name, an alias or a key otherwise (or the first name of the property a word people call it by,
// or one close to such a word, stands for: "length" is duration), never one of a kind no query compares.
// For "did you mean".
const char* ClosestPropertyName(const KXString& name) noexcept;

// What "did you mean" offers for an unknown name: the closest known name, or tag.NAME (the tag field of
// that name) when name reads as a field's name and no known name is a near typo of it ("mood").
KXString SuggestedPropertyName(const KXString& name);

// "text", "number", "decimal", "duration", "size", "date", "date-time".
const char* PropertyKindName(PropertyKind kind) noexcept;

// The aliases joined with ", ", or "-" when there are none.
KXString PropertyAliasList(const PropertyEntry& entry);
