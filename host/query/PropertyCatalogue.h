// Every property a query may name: the aliases, the dotted keys, what their
// values are and how a literal is written for them. The parser, the property
// listing of kxsearch, its field display and the shell completions read this
// one table.
#pragma once
#include <cstddef>
#include "KXPropertyKeys.h"
#include "text/CodeUnit.h"

// What a property's values are, which decides the operators and the literals it takes.
enum class PropertyKind
{
    Text,        // a String: every text operator; the literal is taken as written
    WholeNumber, // a 32-bit Long of 0 or more: the literal is a whole number
    Decimal,     // a Double, signed: the literal is a decimal number, 48.85 or -2.29
    Duration,    // an Int64 of milliseconds: 90, 90s, 1m30s, 2:00, 1h
    Size,        // an Int64 of bytes: 500, 10MB, 1.5GiB
    Date,        // an Int64 of FILETIME ticks (100 ns since 1601-01-01 UTC), local: 1975, 1975-11-21
    DateTime,    // a DateTime, which no literal converts to: not comparable in a query
};

struct PropertyEntry
{
    static constexpr size_t MaxAliases = 2;

    const char* key;                 // the dotted name, in its proper case
    const char* aliases[MaxAliases]; // short names, null where there are fewer
    PropertyKind kind;
    const char* unit;        // "" when the value has none
    const char* description; // one line
    const char* example;     // a query that uses it
    // A date that names a period (a year, a day) keeps its last tick under this key, beside its first
    // tick under key; null where the value is a moment.
    const char* lastTickKey = nullptr;
};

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

// The whole catalogue, in the order host/README.md and --list-properties show it.
PropertyCatalogueRange PropertyCatalogue() noexcept;

// The row of an alias or a dotted key, either in any ASCII letter case; null when name is neither.
// kxsearch uses it to map --fields names and to display values by their kind.
const PropertyEntry* FindProperty(const KXString& name) noexcept;

// The known name closest to name (edit distance, ASCII case ignored), in its proper case: a key for a
// dotted name, an alias or a key otherwise, never one of a kind no query compares. For "did you mean".
const char* ClosestPropertyName(const KXString& name) noexcept;

// "text", "number", "decimal", "duration", "size", "date", "date-time".
const char* PropertyKindName(PropertyKind kind) noexcept;

// The aliases joined with ", ", or "-" when there are none.
KXString PropertyAliasList(const PropertyEntry& entry);
