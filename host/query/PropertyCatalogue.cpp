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

const char* ClosestPropertyName(const KXString& name) noexcept
{
    const bool dotted = IsDotted(name);
    const char* closest = nullptr;
    size_t closestDistance = 0;
    const auto consider = [&](const char* candidate, const char* meant) {
        const size_t distance = AsciiEditDistance(name, candidate);
        if (closest != nullptr && distance >= closestDistance) return;
        closest = meant;
        closestDistance = distance;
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
