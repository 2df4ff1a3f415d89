#include "QueryLiterals.h"
#include <cmath>
#include "host/time/LocalTime.h"

namespace {

// Far beyond any real file or track, and well inside int64_t after rounding.
constexpr long double MaxQuantity = 1e18L;

bool IsDigit(KXCHAR unit) noexcept
{
    return unit >= '0' && unit <= '9';
}

KXCHAR Lower(KXCHAR unit) noexcept
{
    return (unit >= 'A' && unit <= 'Z') ? static_cast<KXCHAR>(unit - 'A' + 'a') : unit;
}

// Reads left to right; every reader leaves the cursor after what it took.
class LiteralCursor
{
public:
    explicit LiteralCursor(const KXString& text) noexcept : m_text(text) {}

    bool AtEnd() const noexcept { return m_index == m_text.size(); }
    KXCHAR Peek() const noexcept { return AtEnd() ? KXCHAR(0) : m_text[m_index]; }

    bool Take(KXCHAR unit) noexcept
    {
        if (AtEnd() || m_text[m_index] != unit) return false;
        ++m_index;
        return true;
    }

    // A run of exactly count digits (any count of at least one when count is 0), at most 18.
    bool Digits(size_t count, int64_t* value) noexcept
    {
        const size_t start = m_index;
        int64_t result = 0;
        while (!AtEnd() && IsDigit(m_text[m_index]) && (count == 0 || m_index - start < count)) {
            if (m_index - start == 18) return false;
            result = result * 10 + (m_text[m_index++] - '0');
        }
        *value = result;
        return m_index > start && (count == 0 || m_index - start == count);
    }

    // Digits with an optional fraction: 90, 1.5; scale is the value of a unit in the last digit (1, 0.1).
    bool Decimal(long double* value, long double* scale = nullptr) noexcept
    {
        int64_t whole = 0;
        if (!Digits(0, &whole)) return false;
        *value = static_cast<long double>(whole);
        long double unit = 1;
        if (scale != nullptr) *scale = unit;
        if (!Take('.')) return true;
        const size_t start = m_index;
        for (; !AtEnd() && IsDigit(m_text[m_index]); ++m_index) {
            unit /= 10;
            *value += unit * (m_text[m_index] - '0');
        }
        if (scale != nullptr) *scale = unit;
        return m_index > start;
    }

    // The rest of the text equals word, ignoring ASCII case; taken when it does.
    bool RestIs(const char* word) noexcept
    {
        size_t index = m_index;
        for (; *word != '\0'; ++word, ++index) {
            if (index == m_text.size() || Lower(m_text[index]) != static_cast<KXCHAR>(*word)) return false;
        }
        if (index != m_text.size()) return false;
        m_index = index;
        return true;
    }

    // The next letters equal word, ignoring ASCII case, and no letter follows; taken when they do.
    bool UnitIs(const char* word) noexcept
    {
        size_t index = m_index;
        for (; *word != '\0'; ++word, ++index) {
            if (index == m_text.size() || Lower(m_text[index]) != static_cast<KXCHAR>(*word)) return false;
        }
        if (index < m_text.size() && Lower(m_text[index]) >= 'a' && Lower(m_text[index]) <= 'z') return false;
        m_index = index;
        return true;
    }

private:
    const KXString& m_text;
    size_t m_index = 0;
};

bool RoundQuantity(long double value, int64_t* result) noexcept
{
    if (!(value <= MaxQuantity)) return false;
    *result = static_cast<int64_t>(std::llround(value));
    return true;
}

// The span of a duration of value milliseconds: one unit when it was written in whole units (4s, 0:04),
// else the millisecond that holds it, the precision at which durations are shown (4.25s, 0:04.250).
bool DurationSpan(long double value, long double unit, bool hasFraction, MillisecondSpan* span) noexcept
{
    int64_t first = 0;
    int64_t width = 1;
    // The fraction's digits are counted in tenths, so a millisecond may come out a hair below 1.
    if (hasFraction || unit < 1) {
        if (!RoundQuantity(std::floor(value + 1e-6L), &first)) return false;
    } else if (!RoundQuantity(value, &first) || !RoundQuantity(unit, &width)) {
        return false;
    }
    *span = {first, first + width};
    return true;
}

// 2:00 is m:ss, 1:02:03 h:mm:ss; the last field may carry a fraction of a second.
bool ReadClock(const KXString& text, MillisecondSpan* span) noexcept
{
    LiteralCursor cursor(text);
    int64_t first = 0;
    if (!cursor.Digits(0, &first) || !cursor.Take(':')) return false;
    int64_t second = 0;
    if (!cursor.Digits(2, &second) || second >= 60) return false;
    long double seconds = 0;
    if (cursor.Take(':')) {
        int64_t third = 0;
        if (!cursor.Digits(2, &third) || third >= 60) return false;
        seconds = first * 3600.0L + second * 60.0L + third;
    } else {
        seconds = first * 60.0L + second;
    }
    long double scale = 1;
    if (cursor.Take('.')) {
        // As in 1.5s: a full stop needs a digit after it.
        if (cursor.AtEnd()) return false;
        int64_t digit = 0;
        while (!cursor.AtEnd()) {
            if (!cursor.Digits(1, &digit)) return false;
            scale /= 10;
            seconds += scale * digit;
        }
    }
    return cursor.AtEnd() && seconds <= MaxQuantity && DurationSpan(seconds * 1000, 1000, scale < 1, span);
}

// A period of local time, as the moments it runs between.
TickPeriod LocalPeriod(const CivilTime& first, int64_t length) noexcept
{
    const int64_t start = TicksOfCivil(first);
    return {LocalToUtcTicks(start), LocalToUtcTicks(start + length)};
}

TickPeriod LocalPeriod(const CivilTime& first, const CivilTime& end) noexcept
{
    return {LocalToUtcTicks(TicksOfCivil(first)), LocalToUtcTicks(TicksOfCivil(end))};
}

// "Z", "+09:00", "-0500": the minutes east of UTC of a time written with its offset.
bool ReadUtcOffset(LiteralCursor* cursor, int64_t* minutes) noexcept
{
    if (cursor->Take('Z') || cursor->Take('z')) {
        *minutes = 0;
        return true;
    }
    const bool east = cursor->Take('+');
    if (!east && !cursor->Take('-')) return false;
    int64_t hours = 0;
    int64_t rest = 0;
    if (!cursor->Digits(2, &hours) || hours > 23) return false;
    cursor->Take(':');
    if (!cursor->Digits(2, &rest) || rest > 59) return false;
    *minutes = (east ? 1 : -1) * (hours * 60 + rest);
    return true;
}

} // namespace

bool ReadWholeNumber(const KXString& text, int64_t max, int64_t* value) noexcept
{
    LiteralCursor cursor(text);
    return cursor.Digits(0, value) && cursor.AtEnd() && *value <= max;
}

bool ReadSignedDecimal(const KXString& text) noexcept
{
    LiteralCursor cursor(text);
    if (!cursor.Take('-')) cursor.Take('+');
    long double value = 0;
    return cursor.Decimal(&value) && cursor.AtEnd();
}

bool ReadDuration(const KXString& text, MillisecondSpan* span) noexcept
{
    if (text.find(static_cast<KXCHAR>(':')) != KXString::npos) return ReadClock(text, span);
    LiteralCursor cursor(text);
    long double total = 0;
    long double amount = 0;
    long double scale = 1;
    if (!cursor.Decimal(&amount, &scale)) return false;
    if (cursor.AtEnd()) return amount <= MaxQuantity && DurationSpan(amount * 1000, 1000, scale < 1, span);
    // Units from the largest down, each at most once: 1h2m3s, 1m30s, 1s500ms, 3min. The last one written is
    // the precision.
    static const struct
    {
        const char* names[5];
        long double milliseconds;
    } units[] = {{{"h", "hr", "hrs", "hour", "hours"}, 3600000.0L},
                 {{"m", "min", "mins", "minute", "minutes"}, 60000.0L},
                 {{"s", "sec", "secs", "second", "seconds"}, 1000.0L},
                 {{"ms", "msec", "msecs", "millisecond", "milliseconds"}, 1.0L}};
    const auto unitAt = [&](size_t index) {
        for (const char* name : units[index].names) {
            if (cursor.UnitIs(name)) return true;
        }
        return false;
    };
    size_t next = 0;
    while (true) {
        while (next < 4 && !unitAt(next)) ++next;
        if (next == 4) return false;
        const long double unit = units[next++].milliseconds;
        total += amount * unit;
        if (cursor.AtEnd()) return total <= MaxQuantity && DurationSpan(total, unit, scale < 1, span);
        if (!cursor.Decimal(&amount, &scale)) return false;
    }
}

bool ReadSize(const KXString& text, int64_t* bytes) noexcept
{
    LiteralCursor cursor(text);
    long double amount = 0;
    if (!cursor.Decimal(&amount)) return false;
    static const struct
    {
        const char* name;
        long double bytes;
    } units[] = {
        {"", 1.0L},
        {"b", 1.0L},
        {"k", 1e3L},
        {"kb", 1e3L},
        {"m", 1e6L},
        {"mb", 1e6L},
        {"g", 1e9L},
        {"gb", 1e9L},
        {"t", 1e12L},
        {"tb", 1e12L},
        {"kib", 1024.0L},
        {"mib", 1048576.0L},
        {"gib", 1073741824.0L},
        {"tib", 1099511627776.0L},
    };
    for (const auto& unit : units) {
        if (cursor.RestIs(unit.name)) return RoundQuantity(amount * unit.bytes, bytes);
    }
    return false;
}

bool ReadDatePeriod(const KXString& text, TickPeriod* period) noexcept
{
    LiteralCursor cursor(text);
    CivilTime first;
    if (!cursor.Digits(4, &first.year) || first.year == 0) return false;
    if (cursor.AtEnd()) {
        *period = LocalPeriod(first, CivilTime{first.year + 1});
        return true;
    }
    if (!cursor.Take('-') || !cursor.Digits(2, &first.month) || first.month < 1 || first.month > 12) return false;
    if (cursor.AtEnd()) {
        *period = LocalPeriod(first, NextMonth(first));
        return true;
    }
    if (!cursor.Take('-') || !cursor.Digits(2, &first.day) || first.day < 1 ||
        first.day > DaysInMonth(first.year, first.month)) {
        return false;
    }
    if (cursor.AtEnd()) {
        *period = LocalPeriod(first, kTicksPerDay);
        return true;
    }
    if (!(cursor.Take('T') || cursor.Take('t') || cursor.Take(' '))) return false;
    if (!cursor.Digits(2, &first.hour) || first.hour > 23 || !cursor.Take(':') || !cursor.Digits(2, &first.minute) ||
        first.minute > 59) {
        return false;
    }
    int64_t length = kTicksPerMinute;
    if (cursor.Take(':')) {
        if (!cursor.Digits(2, &first.second) || first.second > 59) return false;
        length = kTicksPerSecond;
    }
    if (cursor.AtEnd()) {
        *period = LocalPeriod(first, length);
        return true;
    }
    // A moment as long and json show it, with its offset: pasted back, it names the same moment.
    int64_t offsetMinutes = 0;
    if (!ReadUtcOffset(&cursor, &offsetMinutes) || !cursor.AtEnd()) return false;
    const int64_t start = TicksOfCivil(first) - offsetMinutes * kTicksPerMinute;
    *period = {start, start + length};
    return true;
}

RelativeDate ReadRelativeDate(const KXString& text, int64_t nowUtcTicks, TickPeriod* period) noexcept
{
    const auto localDay = [&](int64_t daysBack) {
        const CivilTime now = CivilOfTicks(UtcToLocalTicks(nowUtcTicks));
        const int64_t midnight = TicksOfCivil(CivilTime{now.year, now.month, now.day}) - daysBack * kTicksPerDay;
        *period = {LocalToUtcTicks(midnight), LocalToUtcTicks(midnight + kTicksPerDay)};
        return RelativeDate::Day;
    };
    LiteralCursor words(text);
    if (words.RestIs("today")) return localDay(0);
    LiteralCursor yesterday(text);
    if (yesterday.RestIs("yesterday")) return localDay(1);
    LiteralCursor cursor(text);
    int64_t amount = 0;
    if (!cursor.Digits(0, &amount) || cursor.AtEnd()) return RelativeDate::None;
    static const struct
    {
        const char* names[5];
        int64_t ticks;
    } units[] = {{{"y", "yr", "yrs", "year", "years"}, 365 * kTicksPerDay},
                 {{"mo", "mon", "mons", "month", "months"}, 30 * kTicksPerDay},
                 {{"w", "wk", "wks", "week", "weeks"}, 7 * kTicksPerDay},
                 {{"d", "day", "days", "d", "d"}, kTicksPerDay},
                 {{"h", "hr", "hrs", "hour", "hours"}, 3600 * kTicksPerSecond},
                 {{"min", "mins", "minute", "minutes", "min"}, kTicksPerMinute},
                 {{"s", "sec", "secs", "second", "seconds"}, kTicksPerSecond}};
    for (const auto& unit : units) {
        for (const char* name : unit.names) {
            LiteralCursor rest(text);
            int64_t ignored = 0;
            rest.Digits(0, &ignored);
            // At most some ten thousand years back, well inside the ticks since 1601.
            if (!rest.RestIs(name) || amount > 3650000 * kTicksPerDay / unit.ticks) continue;
            const int64_t moment = nowUtcTicks - amount * unit.ticks;
            *period = {moment, moment + 1};
            return RelativeDate::Moment;
        }
    }
    return RelativeDate::None;
}
