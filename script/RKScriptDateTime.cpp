#include "script/RKScriptDateTime.h"

#include <cmath>
#include <limits>

#include "platform/RKSysTimeZone.h"

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();

const char* const DateTimeDayNames[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const DateTimeMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const int MonthEndDay[12] = {31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};
const int MonthStartDay[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
const int DateOffset[12] = {1, -30, -58, -89, -119, -150, -180, -211, -242, -272, -303, -333};
const int DaysInMonth[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// a modulo b from 0 to b - 1, also for negative a.
double Modulo(double a, double b)
{
    double r = std::fmod(a, b);
    if (r < 0)
        r += b;
    return r;
}

int64_t ModuloInt(int64_t a, int64_t b)
{
    int64_t r = a % b;
    return r < 0 ? r + b : r;
}

bool Finite(double x)
{
    return std::isfinite(x);
}

RKString Format(double t, const char* zone)
{
    if (std::isnan(t))
        return RKString(RKScriptDateTime::InvalidDateText);
    RKString text;
    text.Format("%s %s %-2d %-4d %02d:%02d:%02d%s", DateTimeDayNames[static_cast<int>(RKScriptDateTime::WeekDay(t))],
                DateTimeMonthNames[static_cast<int>(RKScriptDateTime::MonthFromTime(t))],
                static_cast<int>(RKScriptDateTime::DateFromTime(t)),
                static_cast<int>(RKScriptDateTime::YearFromTime(t)),
                static_cast<int>(RKScriptDateTime::HourFromTime(t)),
                static_cast<int>(RKScriptDateTime::MinFromTime(t)),
                static_cast<int>(RKScriptDateTime::SecFromTime(t)), zone);
    return text;
}

}

double RKScriptDateTime::Day(double t)
{
    return std::floor(t / MsPerDay);
}

double RKScriptDateTime::TimeWithinDay(double t)
{
    return Modulo(t, MsPerDay);
}

double RKScriptDateTime::DayFromYear(double y)
{
    return 365.0 * (y - 1970) + std::floor((y - 1969) / 4) - std::floor((y - 1901) / 100) +
           std::floor((y - 1601) / 400);
}

double RKScriptDateTime::TimeFromYear(double y)
{
    return MsPerDay * DayFromYear(y);
}

double RKScriptDateTime::YearFromTime(double t)
{
    if (!Finite(t))
        return NaN;
    // Beyond the range of any clipped time value the bisection bounds would
    // not fit an integer; such times have no calendar year here.
    if (std::fabs(t) > 1e18)
        return NaN;
    int64_t low, high;
    if (t >= 0) {
        low = static_cast<int64_t>(t / (366 * MsPerDay)) + 1970;
        high = static_cast<int64_t>(t / (365 * MsPerDay)) + 1971;
    } else {
        low = static_cast<int64_t>(std::floor(t / (365 * MsPerDay))) + 1969;
        high = static_cast<int64_t>(std::floor(t / (366 * MsPerDay))) + 1971;
    }
    while (low + 1 < high) {
        int64_t mid = (low + high) / 2;
        if (TimeFromYear(static_cast<double>(mid)) <= t)
            low = mid;
        else
            high = mid;
    }
    return static_cast<double>(low);
}

int32_t RKScriptDateTime::IsLeapYear(double y)
{
    if (!Finite(y))
        return 0;
    if (std::fmod(y, 4) != 0)
        return 0;
    if (std::fmod(y, 100) != 0)
        return 1;
    return std::fmod(y, 400) == 0 ? 1 : 0;
}

int32_t RKScriptDateTime::InLeapYear(double t)
{
    return IsLeapYear(YearFromTime(t));
}

double RKScriptDateTime::DayWithinYear(double t)
{
    return Day(t) - DayFromYear(YearFromTime(t));
}

double RKScriptDateTime::MonthFromTime(double t)
{
    if (!Finite(t))
        return NaN;
    double d = DayWithinYear(t);
    if (d < MonthEndDay[0])
        return 0;
    d -= InLeapYear(t);
    for (int m = 1; m < 12; ++m)
        if (d < MonthEndDay[m])
            return m;
    return 11;
}

double RKScriptDateTime::DateFromTime(double t)
{
    if (!Finite(t))
        return NaN;
    int m = static_cast<int>(MonthFromTime(t));
    double date = DayWithinYear(t) + DateOffset[m];
    if (m >= 2)
        date -= InLeapYear(t);
    return date;
}

double RKScriptDateTime::WeekDay(double t)
{
    return Modulo(Day(t) + 4, 7);
}

double RKScriptDateTime::HourFromTime(double t)
{
    return Modulo(std::floor(t / 3600000.0), 24);
}

double RKScriptDateTime::MinFromTime(double t)
{
    return Modulo(std::floor(t / 60000.0), 60);
}

double RKScriptDateTime::SecFromTime(double t)
{
    return Modulo(std::floor(t / 1000.0), 60);
}

double RKScriptDateTime::MsFromTime(double t)
{
    return Modulo(t, 1000);
}

double RKScriptDateTime::MakeTime(double hour, double minute, double second, double ms)
{
    if (!Finite(hour) || !Finite(minute) || !Finite(second) || !Finite(ms))
        return NaN;
    return std::trunc(hour) * 3600000.0 + std::trunc(minute) * 60000.0 + std::trunc(second) * 1000.0 +
           std::trunc(ms);
}

double RKScriptDateTime::MakeDay(double year, double month, double date)
{
    if (!Finite(year) || !Finite(month) || !Finite(date))
        return NaN;
    year = std::trunc(year);
    month = std::trunc(month);
    date = std::trunc(date);
    double ym = year + std::floor(month / 12);
    int mn = static_cast<int>(Modulo(month, 12));
    return DayFromYear(ym) + MonthStartDay[mn] + ((mn >= 2 && IsLeapYear(ym)) ? 1 : 0) + date - 1;
}

double RKScriptDateTime::MakeDate(double day, double time)
{
    if (!Finite(day) || !Finite(time))
        return NaN;
    return day * MsPerDay + time;
}

double RKScriptDateTime::TimeClip(double t)
{
    if (!Finite(t) || std::fabs(t) > 8.64e15)
        return NaN;
    return std::trunc(t);
}

double RKScriptDateTime::LocalTZA()
{
    return -static_cast<double>(RKSysGetTimeZoneSeconds()) * 1000.0;
}

double RKScriptDateTime::TransitionTime(double y, const RKSysSystemTime& transition)
{
    double day;
    const int month = transition.wMonth >= 1 && transition.wMonth <= 12 ? transition.wMonth : 1;
    if (transition.wYear != 0) {
        day = transition.wDay;
    } else {
        const int64_t first = static_cast<int64_t>(WeekDay(MakeDay(y, month - 1, 1) * MsPerDay));
        const int64_t w = transition.wDayOfWeek;
        const int64_t n = transition.wDay;
        if (n == 5) {
            int64_t g = DaysInMonth[month - 1] + ((month == 2 && IsLeapYear(std::trunc(y))) ? 1 : 0);
            day = static_cast<double>(ModuloInt(w - g - first + 7, 7) + g - 6);
        } else {
            day = static_cast<double>((n - 1) * 7 + ModuloInt(w - first, 7) + 1);
        }
    }
    return MakeDay(y, month - 1, day) * MsPerDay;
}

double RKScriptDateTime::DaylightSavingTA(double t)
{
    RKSysTimeZoneInformation info;
    if (RKSysGetTimeZoneInformation(&info) == RKSYS_TIME_ZONE_ID_UNKNOWN)
        return 0;
    if (!Finite(t))
        return 0;
    const double y = YearFromTime(t);
    if (std::isnan(y))
        return 0;
    const double s = TransitionTime(y, info.StandardDate);
    const double d = TransitionTime(y, info.DaylightDate);
    int32_t bias;
    if (s < d)
        bias = (s <= t && t <= d) ? info.StandardBias : info.DaylightBias;
    else
        bias = (d <= t && t <= s) ? info.DaylightBias : info.StandardBias;
    return -static_cast<double>(bias) * 60000.0;
}

double RKScriptDateTime::LocalTime(double t)
{
    return t + LocalTZA() + DaylightSavingTA(t);
}

double RKScriptDateTime::UTC(double t)
{
    const double tza = LocalTZA();
    return t - tza - DaylightSavingTA(t - tza);
}

RKString RKScriptDateTime::FormatA(double t)
{
    return Format(t, "");
}

RKString RKScriptDateTime::FormatB(double t)
{
    return Format(t, " +0:00");
}

double RKScriptDateTime::CurrentTime(bool withMilliseconds)
{
    int64_t seconds = 0;
    int32_t milliseconds = 0;
    RKSysGetSystemTimeSince1970(seconds, milliseconds);
    double t = static_cast<double>(seconds) * 1000.0;
    if (withMilliseconds)
        t += milliseconds;
    return t;
}
