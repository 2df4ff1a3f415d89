#include "TagDate.h"
#include <cwctype>
#include "host/time/LocalTime.h"

namespace {

bool IsDigit(wchar_t c) noexcept
{
    return c >= L'0' && c <= L'9';
}

// Exactly width digits at text, advancing it; false leaves text unchanged.
bool ReadDigits(const wchar_t*& text, int width, int64_t* number) noexcept
{
    int64_t value = 0;
    for (int i = 0; i < width; ++i) {
        if (!IsDigit(text[i])) return false;
        value = value * 10 + (text[i] - L'0');
    }
    text += width;
    *number = value;
    return true;
}

// Exactly width digits and no digit after them; false leaves text and number unchanged.
bool ReadNumber(const wchar_t*& text, int width, int64_t* number) noexcept
{
    const wchar_t* after = text;
    int64_t value = 0;
    if (!ReadDigits(after, width, &value) || IsDigit(*after)) return false;
    text = after;
    *number = value;
    return true;
}

enum class FieldRead
{
    Read,
    Absent,  // the date ends before it
    Spoiled, // more digits than the field holds, out of its range as 2004-13 is (10:20:500 names no second)
};

// A separator followed by a field of two digits.
FieldRead ReadField(const wchar_t*& text, const wchar_t* separators, int64_t* number) noexcept
{
    for (const wchar_t* s = separators; *s != L'\0'; ++s) {
        if (*text != *s) continue;
        const wchar_t* field = text + 1;
        if (ReadNumber(field, 2, number)) {
            text = field;
            return FieldRead::Read;
        }
        int64_t longer = 0;
        return ReadDigits(field, 3, &longer) ? FieldRead::Spoiled : FieldRead::Absent;
    }
    return FieldRead::Absent;
}

// "Z", or "+hh:mm", "+hhmm" or "+hh" (or with "-"), as minutes east of UTC.
bool ReadZone(const wchar_t* text, int64_t* minutesEast) noexcept
{
    if (*text == L'Z') {
        *minutesEast = 0;
        return true;
    }
    if (*text != L'+' && *text != L'-') return false;
    const int64_t sign = *text == L'-' ? -1 : 1;
    const wchar_t* field = text + 1;
    int64_t hours = 0;
    int64_t minutes = 0;
    if (!ReadDigits(field, 2, &hours) || hours > 14) return false;
    if (*field == L':') ++field;
    if (IsDigit(*field) && (!ReadNumber(field, 2, &minutes) || minutes > 59)) return false;
    *minutesEast = sign * (hours * 60 + minutes);
    return true;
}

// The fields after the year, in the order a date writes them, each with its own separators.
const struct
{
    const wchar_t* separators;
    int64_t CivilTime::*field;
    int64_t largest;
} kFields[] = {
    {L"-", &CivilTime::month, 12},  {L"-", &CivilTime::day, 31},    {L"T ", &CivilTime::hour, 23},
    {L":", &CivilTime::minute, 59}, {L":", &CivilTime::second, 59},
};
constexpr size_t kFieldCount = sizeof(kFields) / sizeof(kFields[0]);
constexpr size_t kFirstTimeField = 2;

// The local ticks at which the period that starts at time and ends with its fieldsRead-th field ends.
int64_t PeriodEnd(const CivilTime& time, size_t fieldsRead) noexcept
{
    static const int64_t kLengths[] = {0, 0, kTicksPerDay, 60 * kTicksPerMinute, kTicksPerMinute, kTicksPerSecond};
    if (fieldsRead == 0) return TicksOfCivil(CivilTime{time.year + 1});
    if (fieldsRead == 1) return TicksOfCivil(NextMonth(time));
    return TicksOfCivil(time) + kLengths[fieldsRead];
}

} // namespace

bool ParseTagDate(const wchar_t* text, TagDatePeriod* period) noexcept
{
    if (text == nullptr || period == nullptr) return false;
    while (std::iswspace(*text)) ++text;

    CivilTime time;
    if (!ReadNumber(text, 4, &time.year) || time.year < 1601) return false;
    size_t fieldsRead = 0;
    while (fieldsRead < kFieldCount) {
        const auto& next = kFields[fieldsRead];
        const FieldRead read = ReadField(text, next.separators, &(time.*next.field));
        if (read == FieldRead::Spoiled) return false;
        if (read == FieldRead::Absent) break;
        // A field that reads but is out of range spoils the date, as one with too many digits
        // does: 2004-13 is no month of 2004.
        if (time.*next.field > next.largest) return false;
        ++fieldsRead;
    }
    if (fieldsRead >= 1 && time.month < 1) return false;
    if (fieldsRead >= 2 && (time.day < 1 || time.day > DaysInMonth(time.year, time.month))) return false;

    int64_t first = TicksOfCivil(time);
    int64_t end = PeriodEnd(time, fieldsRead);
    int64_t minutesEast = 0;
    if (fieldsRead > kFirstTimeField && ReadZone(text, &minutesEast)) {
        first -= minutesEast * kTicksPerMinute;
        end -= minutesEast * kTicksPerMinute;
    } else {
        first = LocalToUtcTicks(first);
        end = LocalToUtcTicks(end);
    }
    period->first = first;
    period->last = end - 1;
    return true;
}
