#include "QueryOperators.h"
#include <algorithm>
#include <cstring>
#include "AsciiText.h"

namespace {

// A suggestion further than this from what was written is noise.
constexpr size_t MaxSuggestionDistance = 2;

bool Writable(const SearchOperatorDescriptor& op) noexcept
{
    return op.support == SearchOperatorSupport::Answered;
}

bool Takes(const SearchOperatorDescriptor& op, PropertyKind kind) noexcept
{
    return Writable(op) && (!op.textOnly || kind == PropertyKind::Text);
}

// Whether word is one of op's space-ended hint words, in any ASCII letter case.
bool IsHintWord(const SearchOperatorDescriptor& op, const KXString& word)
{
    for (const char* start = op.hintWords; *start != '\0';) {
        const char* end = std::strchr(start, ' ');
        if (EqualsAsciiIgnoringCase(word, std::string(start, end).c_str())) return true;
        start = end + 1;
    }
    return false;
}

} // namespace

const SearchOperatorDescriptor* FindOperator(const KXString& name) noexcept
{
    return FindOperatorNamed(name.data(), name.size());
}

bool IsTextSearchOperator(const KXString& op) noexcept
{
    const SearchOperatorDescriptor* found = FindOperator(op);
    return found != nullptr && Writable(*found) && found->textOnly;
}

OperatorCheck CheckOperator(const KXString& name, PropertyKind kind) noexcept
{
    const SearchOperatorDescriptor* op = FindOperator(name);
    if (op == nullptr) return OperatorCheck::Unknown;
    if (!Writable(*op)) return OperatorCheck::NotImplemented;
    return Takes(*op, kind) ? OperatorCheck::Valid : OperatorCheck::NotForKind;
}

bool IsOperatorName(const KXString& word) noexcept
{
    if (EqualsAsciiIgnoringCase(word, kContainsWord)) return true;
    return std::any_of(
        std::begin(kSearchOperators), std::end(kSearchOperators),
        [&](const SearchOperatorDescriptor& op) { return Writable(op) && EqualsAsciiIgnoringCase(word, op.name); });
}

const char* SuggestOperator(const KXString& name, PropertyKind kind)
{
    for (const SearchOperatorDescriptor& op : kSearchOperators) {
        if (Takes(op, kind) && IsHintWord(op, name)) return op.name;
    }
    const char* closest = nullptr;
    size_t closestDistance = MaxSuggestionDistance + 1;
    for (const SearchOperatorDescriptor& op : kSearchOperators) {
        if (!Takes(op, kind)) continue;
        const size_t distance = AsciiEditDistance(name, op.name);
        if (distance >= closestDistance) continue;
        closest = op.name;
        closestDistance = distance;
    }
    return closest;
}

KXString ExpectedOperators(PropertyKind kind)
{
    KXString list;
    const char* pending = nullptr;
    for (const SearchOperatorDescriptor& op : kSearchOperators) {
        if (!Takes(op, kind)) continue;
        if (pending != nullptr) list += (list.empty() ? FromAscii("") : FromAscii(", ")) + FromAscii(pending);
        pending = op.name;
    }
    return list + FromAscii(" or ") + FromAscii(pending);
}
