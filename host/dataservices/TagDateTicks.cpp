#include "TagDateTicks.h"
#include <cwctype>

namespace {

bool IsDigit(wchar_t c) noexcept
{
    return c >= L'0' && c <= L'9';
}

// Exactly width digits at text, advancing it; false leaves text unchanged.
bool ReadNumber(const wchar_t*& text, int width, WORD* number) noexcept
{
    int value = 0;
    for (int i = 0; i < width; ++i) {
        if (!IsDigit(text[i])) return false;
        value = value * 10 + (text[i] - L'0');
    }
    if (IsDigit(text[width])) return false;
    text += width;
    *number = static_cast<WORD>(value);
    return true;
}

// A separator followed by a field of two digits.
bool ReadField(const wchar_t*& text, const wchar_t* separators, WORD* number) noexcept
{
    for (const wchar_t* s = separators; *s != L'\0'; ++s) {
        if (*text != *s) continue;
        const wchar_t* field = text + 1;
        if (!ReadNumber(field, 2, number)) return false;
        text = field;
        return true;
    }
    return false;
}

bool IsLeapYear(int year) noexcept
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The conversion below does not check the day against the month.
bool IsValidDay(const SYSTEMTIME& time) noexcept
{
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (time.wMonth < 1 || time.wMonth > 12 || time.wDay < 1) return false;
    const int days = kDays[time.wMonth - 1] + (time.wMonth == 2 && IsLeapYear(time.wYear) ? 1 : 0);
    return time.wDay <= days;
}

} // namespace

bool ParseTagDateTicks(const wchar_t* text, LONGLONG* ticks) noexcept
{
    if (text == nullptr || ticks == nullptr) return false;
    while (std::iswspace(*text)) ++text;

    SYSTEMTIME time{};
    time.wMonth = 1;
    time.wDay = 1;
    if (!ReadNumber(text, 4, &time.wYear)) return false;
    if (ReadField(text, L"-", &time.wMonth) && ReadField(text, L"-", &time.wDay) &&
        ReadField(text, L"T ", &time.wHour) && ReadField(text, L":", &time.wMinute)) {
        ReadField(text, L":", &time.wSecond);
    }

    // The conversion refuses years before 1601 and hours, minutes or seconds out of range.
    FILETIME fileTime{};
    if (!IsValidDay(time) || !::SystemTimeToFileTime(&time, &fileTime)) return false;
    *ticks = static_cast<LONGLONG>((static_cast<ULONGLONG>(fileTime.dwHighDateTime) << 32) | fileTime.dwLowDateTime);
    return true;
}
