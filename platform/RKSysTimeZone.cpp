#include "platform/RKSysTimeZone.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>
#include <vector>

#include "platform/RKSysClock.h"

namespace {

constexpr int64_t SecondsPerDay = 86400;

// Days from 1970-01-01 to the given civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t year, int month, int day)
{
    year -= month <= 2;
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yearOfEra = year - era * 400;
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

bool IsLeap(int64_t year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int64_t year, int month)
{
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return days[month - 1] + (month == 2 && IsLeap(year) ? 1 : 0);
}

struct State {
    long offset = 0; // seconds east of UTC
    int dst = 0;
    bool operator!=(const State& other) const { return offset != other.offset || dst != other.dst; }
};

State StateAt(int64_t t)
{
    time_t when = static_cast<time_t>(t);
    tm local{};
    State state;
    if (localtime_r(&when, &local)) {
        state.offset = local.tm_gmtoff;
        state.dst = local.tm_isdst > 0 ? 1 : 0;
    }
    return state;
}

struct Transition {
    int64_t at = 0; // first second of the new state
    State before;
    State after;
    // The moment of the change on the clock that was in force before it.
    tm local{};
};

// The changes of offset or daylight flag that happen, on the local clock,
// within the year.
std::vector<Transition> FindTransitions(int year)
{
    std::vector<Transition> found;
    const int64_t start = DaysFromCivil(year, 1, 1) * SecondsPerDay - 2 * SecondsPerDay;
    const int64_t end = DaysFromCivil(year + 1, 1, 1) * SecondsPerDay + 2 * SecondsPerDay;
    const int64_t step = 6 * 3600;
    State previous = StateAt(start);
    for (int64_t t = start + step; t <= end; t += step) {
        State current = StateAt(t);
        if (!(current != previous))
            continue;
        // The change lies in (t - step, t]: find its first second.
        int64_t low = t - step, high = t;
        while (high - low > 1) {
            int64_t mid = low + (high - low) / 2;
            if (StateAt(mid) != previous)
                high = mid;
            else
                low = mid;
        }
        Transition transition;
        transition.at = high;
        transition.before = previous;
        transition.after = StateAt(high);
        time_t onOldClock = static_cast<time_t>(high + previous.offset);
        gmtime_r(&onOldClock, &transition.local);
        if (transition.local.tm_year + 1900 == year)
            found.push_back(transition);
        previous = current;
    }
    return found;
}

const Transition* FirstOfKind(const std::vector<Transition>& transitions, bool intoDaylight)
{
    for (const Transition& transition : transitions)
        if (intoDaylight ? (!transition.before.dst && transition.after.dst)
                         : (transition.before.dst && !transition.after.dst))
            return &transition;
    return nullptr;
}

// The week number of a day within its month: 1-4, or 5 for the last such
// weekday. A day that is both the fourth and the last is told apart by the
// next year's transition of the same kind.
uint16_t WeekOfMonth(const tm& local, int year, const Transition* nextYear)
{
    const int day = local.tm_mday;
    const int month = local.tm_mon + 1;
    int week = (day - 1) / 7 + 1;
    if (day + 7 > DaysInMonth(year, month)) {
        if (week == 5)
            return 5;
        // The fourth and the last at once: the last unless next year's same
        // transition is a fourth that is not the last.
        if (nextYear && nextYear->local.tm_mon == local.tm_mon &&
            nextYear->local.tm_mday + 7 <= DaysInMonth(year + 1, month))
            return static_cast<uint16_t>(week);
        return 5;
    }
    return static_cast<uint16_t>(week);
}

RKSysSystemTime RuleOf(const Transition& transition, int year, const Transition* nextYear)
{
    RKSysSystemTime rule;
    rule.wYear = 0;
    rule.wMonth = static_cast<uint16_t>(transition.local.tm_mon + 1);
    rule.wDayOfWeek = static_cast<uint16_t>(transition.local.tm_wday);
    rule.wDay = WeekOfMonth(transition.local, year, nextYear);
    rule.wHour = static_cast<uint16_t>(transition.local.tm_hour);
    rule.wMinute = static_cast<uint16_t>(transition.local.tm_min);
    rule.wSecond = static_cast<uint16_t>(transition.local.tm_sec);
    return rule;
}

struct Cache {
    std::mutex lock;
    bool valid = false;
    bool tzSet = false;
    std::string tz;
    int year = 0;
    int64_t yearEnd = 0; // the year is built again from this time on
    bool hasDaylight = false;
    RKSysTimeZoneInformation info;
};

Cache& GetCache()
{
    static Cache cache;
    return cache;
}

int CurrentYear()
{
    time_t now = time(nullptr);
    tm local{};
    localtime_r(&now, &local);
    return local.tm_year + 1900;
}

void Build(Cache& cache)
{
    const int year = CurrentYear();
    cache.year = year;
    cache.yearEnd = DaysFromCivil(year + 1, 1, 1) * SecondsPerDay - 14 * 3600;
    cache.info = RKSysTimeZoneInformation();
    cache.hasDaylight = false;

    std::vector<Transition> transitions = FindTransitions(year);
    const Transition* intoDaylight = FirstOfKind(transitions, true);
    const Transition* intoStandard = FirstOfKind(transitions, false);
    if (!intoDaylight || !intoStandard) {
        // No daylight saving this year: the offset in force at the year's end.
        State state = StateAt(DaysFromCivil(year + 1, 1, 1) * SecondsPerDay - 1);
        cache.info.Bias = static_cast<int32_t>(-state.offset / 60);
        return;
    }
    std::vector<Transition> next = FindTransitions(year + 1);
    const long standardOffset = intoStandard->after.offset;
    const long daylightOffset = intoStandard->before.offset;
    cache.info.Bias = static_cast<int32_t>(-standardOffset / 60);
    cache.info.StandardBias = 0;
    cache.info.DaylightBias = static_cast<int32_t>(-(daylightOffset - standardOffset) / 60);
    cache.info.StandardDate = RuleOf(*intoStandard, year, FirstOfKind(next, false));
    cache.info.DaylightDate = RuleOf(*intoDaylight, year, FirstOfKind(next, true));
    cache.hasDaylight = true;
}

// Brings the cache in step with TZ and the current year; the caller holds the lock.
void Refresh(Cache& cache)
{
    const char* tz = getenv("TZ");
    const bool tzSet = tz != nullptr;
    const std::string value = tz ? tz : "";
    if (!cache.valid || tzSet != cache.tzSet || value != cache.tz) {
        // localtime_r reads the zone only once unless told to read it again.
        tzset();
        cache.tzSet = tzSet;
        cache.tz = value;
        Build(cache);
        cache.valid = true;
        return;
    }
    if (static_cast<int64_t>(time(nullptr)) >= cache.yearEnd && CurrentYear() != cache.year)
        Build(cache);
}

}

uint32_t RKSysGetTimeZoneInformation(RKSysTimeZoneInformation* info)
{
    Cache& cache = GetCache();
    std::lock_guard<std::mutex> guard(cache.lock);
    Refresh(cache);
    if (info)
        *info = cache.info;
    if (!cache.hasDaylight)
        return RKSYS_TIME_ZONE_ID_UNKNOWN;
    return StateAt(static_cast<int64_t>(time(nullptr))).dst ? RKSYS_TIME_ZONE_ID_DAYLIGHT
                                                             : RKSYS_TIME_ZONE_ID_STANDARD;
}

int32_t RKSysGetTimeZoneSeconds()
{
    Cache& cache = GetCache();
    std::lock_guard<std::mutex> guard(cache.lock);
    Refresh(cache);
    return cache.info.Bias * 60;
}

void RKSysGetSystemTimeSince1970(int64_t& seconds, int32_t& milliseconds)
{
    int64_t virtualTime;
    if (RKSysGetVirtualSystemTime(virtualTime)) {
        seconds = virtualTime / 1000;
        milliseconds = static_cast<int32_t>(virtualTime % 1000);
        return;
    }
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    seconds = static_cast<int64_t>(now.tv_sec);
    milliseconds = static_cast<int32_t>(now.tv_nsec / 1000000);
}
