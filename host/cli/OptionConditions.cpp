/*
 * Turns the value of a size or time option into one condition of query text. Both entry points
 * read a leading number with ReadNumber, look the lower-cased rest up in a unit table through
 * FindUnit, multiply the two and write the result after a property and a comparison.
 * ChangedCondition first tries the text as a date, which needs no arithmetic. Nothing is kept
 * between calls; on failure error is filled and condition stays as it was.
 */
#include "OptionConditions.h"
#include <cmath>
#include <cwchar>
#include <cwctype>
#include "ResultValues.h"
#include "host/time/LocalTime.h"

namespace {

std::wstring Lower(const std::wstring& text)
{
    std::wstring lower = text;
    for (wchar_t& c : lower) c = static_cast<wchar_t>(std::towlower(c));
    return lower;
}

// A decimal number at the start of text (digits, an optional fraction); its length, 0 when there is none.
size_t ReadNumber(const std::wstring& text, double* number)
{
    // No sign, exponent or leading point is taken: 1.5gi gives 1.5 and length 3, while .5 gives 0.
    // On 0, number is left unset.
    size_t end = 0;
    while (end < text.size() && std::iswdigit(text[end])) ++end;
    if (end == 0) return 0;
    if (end < text.size() && text[end] == L'.') {
        const size_t fraction = end + 1;
        for (end = fraction; end < text.size() && std::iswdigit(text[end]);) ++end;
        // A point needs a digit after it, so "10." is refused whole rather than read as 10.
        if (end == fraction) return 0;
    }
    *number = std::wcstod(text.substr(0, end).c_str(), nullptr);
    return end;
}

// Names are in lower case because FindUnit compares exactly; callers lower the typed unit first.
// The factor is in bytes for sizes and in seconds for spans.
struct Unit
{
    const wchar_t* name;
    double factor;
};

// The empty name lets a bare number count as bytes.
const Unit kSizeUnits[] = {
    {L"", 1},     {L"b", 1},       {L"k", 1e3},        {L"m", 1e6},           {L"g", 1e9},
    {L"t", 1e12}, {L"ki", 1024.0}, {L"mi", 1048576.0}, {L"gi", 1073741824.0}, {L"ti", 1099511627776.0}};

constexpr double kSecond = 1.0;
// There is no empty name here, so a span without a unit is refused. A month is 30 days and a year
// 365, whatever the calendar says.
const Unit kSpanUnits[] = {{L"s", kSecond},
                           {L"sec", kSecond},
                           {L"second", kSecond},
                           {L"seconds", kSecond},
                           {L"min", 60 * kSecond},
                           {L"mins", 60 * kSecond},
                           {L"minute", 60 * kSecond},
                           {L"minutes", 60 * kSecond},
                           {L"h", 3600 * kSecond},
                           {L"hour", 3600 * kSecond},
                           {L"hours", 3600 * kSecond},
                           {L"d", 86400 * kSecond},
                           {L"day", 86400 * kSecond},
                           {L"days", 86400 * kSecond},
                           {L"w", 604800 * kSecond},
                           {L"week", 604800 * kSecond},
                           {L"weeks", 604800 * kSecond},
                           {L"month", 2592000 * kSecond},
                           {L"months", 2592000 * kSecond},
                           {L"y", 31536000 * kSecond},
                           {L"year", 31536000 * kSecond},
                           {L"years", 31536000 * kSecond}};

template <size_t N>
const Unit* FindUnit(const Unit (&units)[N], const std::wstring& name)
{
    for (const Unit& unit : units) {
        if (name == unit.name) return &unit;
    }
    return nullptr;
}

} // namespace

bool SizeCondition(const std::wstring& text, std::wstring* condition, std::wstring* error)
{
    const wchar_t* comparison = L"=";
    std::wstring rest = text;
    if (!rest.empty() && (rest[0] == L'+' || rest[0] == L'-')) {
        comparison = rest[0] == L'+' ? L">=" : L"<=";
        rest.erase(0, 1);
    }
    double number = 0;
    const size_t length = ReadNumber(rest, &number);
    std::wstring unit = Lower(rest.substr(length));
    // MB becomes m and GiB becomes gi, while a lone b stays a unit of its own.
    if (unit.size() > 1 && unit.back() == L'b') unit.pop_back();
    const Unit* found = length == 0 ? nullptr : FindUnit(kSizeUnits, unit);
    if (found == nullptr) {
        *error = L"--size expects +N (at least), -N (at most) or N, with k, M, G, T (1000s) or Ki, Mi, Gi, Ti (1024s): "
                 L"--size +10M, not '" +
                 text + L"'";
        return false;
    }
    // +1.5KiB gives 1.5 * 1024 = 1536, so the condition is "size >= 1536".
    const long long bytes = std::llround(number * found->factor);
    *condition = L"size " + std::wstring(comparison) + L" " + std::to_wstring(bytes);
    return true;
}

bool ChangedCondition(const std::wstring& text, const wchar_t* comparison, int64_t nowTicks, std::wstring* condition,
                      std::wstring* error)
{
    const std::wstring option = std::wcscmp(comparison, L"<") == 0 ? L"--changed-before" : L"--changed-within";
    // A date as a query writes it: 2024, 2024-06, 2024-06-01, 2024-06-01T10:20.
    const bool date = text.size() >= 4 && std::iswdigit(text[0]) && std::iswdigit(text[1]) && std::iswdigit(text[2]) &&
                      std::iswdigit(text[3]) && (text.size() == 4 || text[4] == L'-');
    // The date goes into the query unquoted, so text with a space, quote or parenthesis does not
    // pass as one; it falls through to the span reading.
    if (date && text.find_first_of(L" \"()") == std::wstring::npos) {
        *condition = L"modified " + std::wstring(comparison) + L" " + text;
        return true;
    }
    double number = 0;
    const size_t length = ReadNumber(text, &number);
    const Unit* unit = length == 0 ? nullptr : FindUnit(kSpanUnits, Lower(text.substr(length)));
    if (unit == nullptr) {
        *error = option + L" expects a span back from now (2weeks, 3d, 10h, 30min, 1y) or a date (2024-06-01), not '" +
                 text + L"'";
        return false;
    }
    // 3d is 3 * 86400 = 259200 seconds, turned into ticks and taken from nowTicks: a longer span
    // gives an earlier moment.
    const int64_t span = std::llround(number * unit->factor * kTicksPerSecond);
    *condition = L"modified " + std::wstring(comparison) + L" \"" + FormatTicks(nowTicks - span) + L"\"";
    return true;
}
