#include "PropertyCatalogue.h"
#include <array>
#include "AsciiText.h"

namespace {

// The listed rows of the property table, in its order.
constexpr std::array<PropertyEntry, ListedPropertyCount()> ListedProperties() noexcept
{
    std::array<PropertyEntry, ListedPropertyCount()> listed{};
    size_t count = 0;
    for (const PropertyEntry& entry : kPropertyTable) {
        if (entry.listing == PropertyListing::Listed) listed[count++] = entry;
    }
    return listed;
}

constexpr std::array<PropertyEntry, ListedPropertyCount()> g_catalogue = ListedProperties();

bool IsDotted(const KXString& name) noexcept
{
    return name.find(static_cast<KXCHAR>('.')) != KXString::npos;
}

} // namespace

PropertyCatalogueRange PropertyCatalogue() noexcept
{
    return {g_catalogue.data(), g_catalogue.data() + g_catalogue.size()};
}

const PropertyEntry* FindProperty(const KXString& name) noexcept
{
    for (const PropertyEntry& entry : g_catalogue) {
        if (EqualsAsciiIgnoringCase(name, entry.key)) return &entry;
        for (const char* alias : entry.aliases) {
            if (alias != nullptr && EqualsAsciiIgnoringCase(name, alias)) return &entry;
        }
    }
    return nullptr;
}

namespace {

struct ClosestName
{
    const char* name;
    size_t distance;
};

ClosestName FindClosestName(const KXString& name) noexcept
{
    const bool dotted = IsDotted(name);
    ClosestName closest{nullptr, 0};
    const auto consider = [&](const char* candidate, const char* meant) {
        const size_t distance = AsciiEditDistance(name, candidate);
        if (closest.name != nullptr && distance >= closest.distance) return;
        closest = ClosestName{meant, distance};
    };
    for (const PropertyEntry& entry : g_catalogue) {
        // A name no query can compare is no help.
        if (entry.kind == PropertyKind::DateTime) continue;
        const char* first = entry.aliases[0] != nullptr ? entry.aliases[0] : entry.key;
        for (const char* word : entry.alsoCalled) {
            if (word != nullptr && !dotted) consider(word, first);
        }
        for (const char* alias : entry.aliases) {
            if (alias != nullptr && !dotted) consider(alias, alias);
        }
        consider(entry.key, entry.key);
    }
    return closest;
}

// More edits than this and the name is likelier a tag field's own (mood) than a typo of a known one.
constexpr size_t kMostTypoEdits = 2;

bool ReadsAsTagField(const KXString& name) noexcept
{
    if (name.empty()) return false;
    for (const KXCHAR unit : name) {
        const bool field = (unit >= 'A' && unit <= 'Z') || (unit >= 'a' && unit <= 'z') ||
                           (unit >= '0' && unit <= '9') || unit == '_' || unit == '-';
        if (!field) return false;
    }
    return true;
}

} // namespace

const char* ClosestPropertyName(const KXString& name) noexcept
{
    return FindClosestName(name).name;
}

KXString SuggestedPropertyName(const KXString& name)
{
    const ClosestName closest = FindClosestName(name);
    if (closest.distance > kMostTypoEdits && ReadsAsTagField(name)) return FromAscii("tag.") + name;
    return FromAscii(closest.name);
}

const char* PropertyKindName(PropertyKind kind) noexcept
{
    switch (kind) {
    case PropertyKind::Text: return "text";
    case PropertyKind::WholeNumber: return "number";
    case PropertyKind::Decimal: return "decimal";
    case PropertyKind::Duration: return "duration";
    case PropertyKind::Size: return "size";
    case PropertyKind::Date: return "date";
    case PropertyKind::DateTime: return "date-time";
    }
    return "";
}

KXString PropertyAliasList(const PropertyEntry& entry)
{
    KXString list;
    for (const char* alias : entry.aliases) {
        if (alias == nullptr) continue;
        if (!list.empty()) list += FromAscii(", ");
        list += FromAscii(alias);
    }
    return list.empty() ? FromAscii("-") : list;
}
