#include "TagFields.h"
#include <deque>
#include <mutex>
#include <string>
#include "AsciiText.h"

namespace {

struct TagField
{
    std::string name;
    std::string key;
    std::wstring wideKey;
    PropertyEntry entry;
};

// A query names few fields: each is kept for the life of the process, so that its entry outlives every tree.
struct RequestedFields
{
    std::mutex lock;
    std::deque<TagField> fields;
};

constexpr char kTagFieldPrefix[] = "tag.";
constexpr size_t kTagFieldPrefixLength = sizeof(kTagFieldPrefix) - 1;

RequestedFields& Requested()
{
    static RequestedFields requested;
    return requested;
}

bool IsFieldUnit(KXCHAR unit) noexcept
{
    return (unit >= 'A' && unit <= 'Z') || (unit >= 'a' && unit <= 'z') || (unit >= '0' && unit <= '9') ||
           unit == '_' || unit == '-';
}

} // namespace

const PropertyEntry* TagFieldProperty(const KXString& name)
{
    if (name.empty()) return nullptr;
    std::string upper;
    for (const KXCHAR unit : name) {
        if (!IsFieldUnit(unit)) return nullptr;
        upper.push_back(static_cast<char>(unit >= 'a' && unit <= 'z' ? unit - 'a' + 'A' : unit));
    }
    RequestedFields& requested = Requested();
    const std::lock_guard<std::mutex> guard(requested.lock);
    for (const TagField& field : requested.fields) {
        if (field.name == upper) return &field.entry;
    }
    if (requested.fields.size() >= kMostTagFields) return nullptr;
    TagField& field = requested.fields.emplace_back();
    field.name = upper;
    field.key = kMetaDataTagPrefixA + upper;
    field.wideKey = kMetaDataTagPrefix + std::wstring(upper.begin(), upper.end());
    field.entry = PropertyEntry{field.key.c_str(),
                                field.wideKey.c_str(),
                                KXValueType::String,
                                {},
                                {},
                                PropertyKind::Text,
                                "",
                                "the tag field of that name",
                                ""};
    return &field.entry;
}

bool IsTagFieldName(const KXString& name) noexcept
{
    return name.size() > kTagFieldPrefixLength &&
           EqualsAsciiIgnoringCase(name.substr(0, kTagFieldPrefixLength), kTagFieldPrefix);
}

const PropertyEntry* FindTagFieldProperty(const KXString& name)
{
    return IsTagFieldName(name) ? TagFieldProperty(name.substr(kTagFieldPrefixLength)) : nullptr;
}

std::vector<const PropertyEntry*> RequestedTagFields()
{
    RequestedFields& requested = Requested();
    const std::lock_guard<std::mutex> guard(requested.lock);
    std::vector<const PropertyEntry*> fields;
    for (const TagField& field : requested.fields) fields.push_back(&field.entry);
    return fields;
}
