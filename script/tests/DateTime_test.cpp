// The Date family's time model: calendar primitives, local time with the
// zone's weekday rules, and the two text formats.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ctime>
#include <random>

#include "platform/RKSysTimeZone.h"
#include "script/RKScriptDateTime.h"
#include "script/tests/ScriptTimeZone.h"

using DT = RKScriptDateTime;

namespace {

constexpr double Hour = 3600000.0;

// Independent calendar: days since 1970 to a civil date.
void CivilFromDays(int64_t z, int64_t& y, int64_t& m, int64_t& d)
{
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = yoe + era * 400;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2;
}

double DateTimeTestUtc(double y, double m, double d, double h = 0, double mi = 0, double s = 0, double ms = 0)
{
    return DT::MakeDate(DT::MakeDay(y, m, d), DT::MakeTime(h, mi, s, ms));
}

}

TEST(DateTime, EpochAndTheMillisecondBefore)
{
    EXPECT_EQ(DT::YearFromTime(0), 1970);
    EXPECT_EQ(DT::MonthFromTime(0), 0);
    EXPECT_EQ(DT::DateFromTime(0), 1);
    EXPECT_EQ(DT::WeekDay(0), 4);

    EXPECT_EQ(DT::YearFromTime(-1), 1969);
    EXPECT_EQ(DT::MonthFromTime(-1), 11);
    EXPECT_EQ(DT::DateFromTime(-1), 31);
    EXPECT_EQ(DT::HourFromTime(-1), 23);
    EXPECT_EQ(DT::MinFromTime(-1), 59);
    EXPECT_EQ(DT::SecFromTime(-1), 59);
    EXPECT_EQ(DT::MsFromTime(-1), 999);
    EXPECT_EQ(DT::WeekDay(-1), 3);
    EXPECT_EQ(DT::TimeWithinDay(-1), DT::MsPerDay - 1);
}

TEST(DateTime, CalendarAgreesWithAnIndependentOneOverTheWholeRange)
{
    std::mt19937_64 random(7);
    std::uniform_int_distribution<int64_t> days(-100000000, 100000000);
    std::uniform_int_distribution<int64_t> within(0, 86399999);
    for (int i = 0; i < 20000; ++i) {
        const int64_t day = i < 4000 ? i * 367 - 730000 : days(random);
        int64_t y, m, d;
        CivilFromDays(day, y, m, d);
        const double t = static_cast<double>(day) * DT::MsPerDay + static_cast<double>(within(random));
        ASSERT_EQ(DT::YearFromTime(t), static_cast<double>(y)) << day;
        ASSERT_EQ(DT::MonthFromTime(t), static_cast<double>(m - 1)) << day;
        ASSERT_EQ(DT::DateFromTime(t), static_cast<double>(d)) << day;
        ASSERT_EQ(DT::WeekDay(t), static_cast<double>(((day % 7) + 7 + 4) % 7)) << day;
        ASSERT_EQ(DT::MakeDay(static_cast<double>(y), static_cast<double>(m - 1), static_cast<double>(d)),
                  static_cast<double>(day));
    }
}

TEST(DateTime, LeapYearsAndMonthEnds)
{
    EXPECT_EQ(DT::IsLeapYear(2000), 1);
    EXPECT_EQ(DT::IsLeapYear(1900), 0);
    EXPECT_EQ(DT::IsLeapYear(2004), 1);
    EXPECT_EQ(DT::IsLeapYear(2100), 0);
    EXPECT_EQ(DT::IsLeapYear(-4), 1);
    const double feb29 = DateTimeTestUtc(2000, 1, 29);
    EXPECT_EQ(DT::MonthFromTime(feb29), 1);
    EXPECT_EQ(DT::DateFromTime(feb29), 29);
    EXPECT_EQ(DT::MonthFromTime(feb29 + DT::MsPerDay), 2);
    EXPECT_EQ(DT::DateFromTime(feb29 + DT::MsPerDay), 1);
    const double dec31 = DateTimeTestUtc(2004, 11, 31, 23, 59, 59, 999);
    EXPECT_EQ(DT::YearFromTime(dec31), 2004);
    EXPECT_EQ(DT::DateFromTime(dec31), 31);
    EXPECT_EQ(DT::YearFromTime(dec31 + 1), 2005);
}

TEST(DateTime, MonthArithmeticCarriesAndFractionsAreCut)
{
    EXPECT_EQ(DT::MakeDay(2004, 12, 1), DT::MakeDay(2005, 0, 1));
    EXPECT_EQ(DT::MakeDay(2004, -1, 1), DT::MakeDay(2003, 11, 1));
    EXPECT_EQ(DT::MakeDay(2004, -13, 1), DT::MakeDay(2002, 11, 1));
    EXPECT_EQ(DT::MakeDay(2004.9, 0.9, 1.9), DT::MakeDay(2004, 0, 1));
    EXPECT_EQ(DT::MakeDay(2004, 0, 0), DT::MakeDay(2003, 11, 31));
    EXPECT_EQ(DT::MakeTime(1, 2, 3, 4.7), 3723004);
    EXPECT_EQ(DT::MakeTime(-1, 0, 0, 0), -Hour);
    EXPECT_TRUE(std::isnan(DT::MakeTime(NAN, 0, 0, 0)));
    EXPECT_TRUE(std::isnan(DT::MakeDay(2004, INFINITY, 1)));
    EXPECT_TRUE(std::isnan(DT::MakeDate(NAN, 0)));
}

TEST(DateTime, TimeClip)
{
    EXPECT_EQ(DT::TimeClip(8.64e15), 8.64e15);
    EXPECT_EQ(DT::TimeClip(-8.64e15), -8.64e15);
    EXPECT_TRUE(std::isnan(DT::TimeClip(8.64e15 + 1)));
    EXPECT_TRUE(std::isnan(DT::TimeClip(INFINITY)));
    EXPECT_TRUE(std::isnan(DT::TimeClip(NAN)));
    EXPECT_EQ(DT::TimeClip(1.9), 1);
    EXPECT_EQ(DT::TimeClip(-1.9), -1);
    // Far beyond the clip range the calendar answers NaN instead of looping.
    EXPECT_TRUE(std::isnan(DT::YearFromTime(1e300)));
}

TEST(DateTime, Formats)
{
    EXPECT_STREQ(DT::FormatB(0).GetText(), "Thu Jan 1  1970 00:00:00 +0:00");
    EXPECT_STREQ(DT::FormatA(0).GetText(), "Thu Jan 1  1970 00:00:00");
    EXPECT_STREQ(DT::FormatA(DateTimeTestUtc(2004, 11, 25, 9, 5, 7)).GetText(), "Sat Dec 25 2004 09:05:07");
    EXPECT_STREQ(DT::FormatA(DateTimeTestUtc(100, 0, 1)).GetText(), "Fri Jan 1  100  00:00:00");
    EXPECT_STREQ(DT::FormatA(NAN).GetText(), "Invalid Date");
    EXPECT_STREQ(DT::FormatB(-1).GetText(), "Wed Dec 31 1969 23:59:59 +0:00");
}

TEST(DateTimeZone, UtcHasNoOffset)
{
    ScriptTimeZone zone("UTC");
    EXPECT_EQ(DT::LocalTZA(), 0);
    EXPECT_EQ(DT::DaylightSavingTA(DateTimeTestUtc(2004, 6, 1)), 0);
    EXPECT_EQ(DT::LocalTime(12345), 12345);
    EXPECT_EQ(DT::UTC(12345), 12345);
    RKSysTimeZoneInformation info;
    EXPECT_EQ(RKSysGetTimeZoneInformation(&info), RKSYS_TIME_ZONE_ID_UNKNOWN);
}

TEST(DateTimeZone, OneHourEastWithoutDaylightSaving)
{
    ScriptTimeZone zone("Africa/Lagos");
    EXPECT_EQ(DT::LocalTZA(), Hour);
    const double t = DateTimeTestUtc(2004, 6, 1, 12);
    EXPECT_EQ((t - DT::LocalTime(t)) / 60000, -60);
    EXPECT_EQ(DT::UTC(DT::LocalTime(t)), t);
}

TEST(DateTimeZone, NorthernRulesFromTheDatabase)
{
    ScriptTimeZone zone("America/New_York");
    RKSysTimeZoneInformation info;
    ASSERT_NE(RKSysGetTimeZoneInformation(&info), RKSYS_TIME_ZONE_ID_UNKNOWN);
    EXPECT_EQ(info.Bias, 300);
    EXPECT_EQ(info.DaylightBias, -60);
    EXPECT_EQ(info.StandardBias, 0);
    EXPECT_EQ(info.DaylightDate.wMonth, 3);
    EXPECT_EQ(info.DaylightDate.wDay, 2);
    EXPECT_EQ(info.DaylightDate.wDayOfWeek, 0);
    EXPECT_EQ(info.DaylightDate.wHour, 2);
    EXPECT_EQ(info.StandardDate.wMonth, 11);
    EXPECT_EQ(info.StandardDate.wDay, 1);
    EXPECT_EQ(info.StandardDate.wDayOfWeek, 0);

    EXPECT_EQ(DT::LocalTZA(), -5 * Hour);
    // Summer and winter.
    EXPECT_EQ(DT::LocalTime(DateTimeTestUtc(2004, 6, 1, 12)), DateTimeTestUtc(2004, 6, 1, 8));
    EXPECT_EQ(DT::LocalTime(DateTimeTestUtc(2004, 0, 15, 12)), DateTimeTestUtc(2004, 0, 15, 7));
    // The rules take effect at midnight of the transition day: 2004's second
    // Sunday of March is the 14th.
    EXPECT_EQ(DT::DaylightSavingTA(DateTimeTestUtc(2004, 2, 13, 23, 59, 59)), 0);
    EXPECT_EQ(DT::DaylightSavingTA(DateTimeTestUtc(2004, 2, 14)), Hour);
    EXPECT_EQ(DT::DaylightSavingTA(DateTimeTestUtc(2004, 10, 7)), Hour);
    EXPECT_EQ(DT::DaylightSavingTA(DateTimeTestUtc(2004, 10, 7) + 1), 0);
    // The current rules serve every year: 1990 began saving in April, here in March.
    EXPECT_EQ(DT::DaylightSavingTA(DateTimeTestUtc(1990, 2, 20)), Hour);
    // UTC undoes LocalTime away from the transitions.
    for (double t : {DateTimeTestUtc(2004, 6, 1, 12), DateTimeTestUtc(1969, 0, 1), DateTimeTestUtc(2030, 11, 24, 23, 30)})
        EXPECT_EQ(DT::UTC(DT::LocalTime(t)), t);
}

TEST(DateTimeZone, PosixRuleGivesTheSameRules)
{
    ScriptTimeZone zone("EST5EDT,M3.2.0,M11.1.0");
    RKSysTimeZoneInformation info;
    ASSERT_NE(RKSysGetTimeZoneInformation(&info), RKSYS_TIME_ZONE_ID_UNKNOWN);
    EXPECT_EQ(info.Bias, 300);
    EXPECT_EQ(info.DaylightDate.wMonth, 3);
    EXPECT_EQ(info.DaylightDate.wDay, 2);
    EXPECT_EQ(info.StandardDate.wMonth, 11);
    EXPECT_EQ(info.StandardDate.wDay, 1);
}

TEST(DateTimeZone, SouthernRulesWrapTheYearEnd)
{
    ScriptTimeZone zone("Australia/Sydney");
    RKSysTimeZoneInformation info;
    ASSERT_NE(RKSysGetTimeZoneInformation(&info), RKSYS_TIME_ZONE_ID_UNKNOWN);
    EXPECT_EQ(info.Bias, -600);
    EXPECT_EQ(info.DaylightBias, -60);
    EXPECT_EQ(info.DaylightDate.wMonth, 10);
    EXPECT_EQ(info.DaylightDate.wDay, 1);
    EXPECT_EQ(info.StandardDate.wMonth, 4);
    EXPECT_EQ(info.StandardDate.wDay, 1);

    EXPECT_EQ(DT::LocalTZA(), 10 * Hour);
    const double january = DateTimeTestUtc(2004, 0, 15, 12);
    const double july = DateTimeTestUtc(2004, 6, 15, 12);
    EXPECT_EQ((january - DT::LocalTime(january)) / 60000, -660);
    EXPECT_EQ((july - DT::LocalTime(july)) / 60000, -600);
    EXPECT_EQ(DT::UTC(DT::LocalTime(january)), january);
}

TEST(DateTimeZone, SouthernTransitionsAtMidnight)
{
    ScriptTimeZone zone("Australia/Sydney");
    // 2004: saving ends on the first Sunday of April (the 4th) and starts on
    // the first Sunday of October (the 3rd); between them, both days
    // included, standard time.
    EXPECT_EQ(DT::DaylightSavingTA(DateTimeTestUtc(2004, 3, 3, 23, 59, 59)), Hour);
    EXPECT_EQ(DT::DaylightSavingTA(DateTimeTestUtc(2004, 3, 4)), 0);
    EXPECT_EQ(DT::DaylightSavingTA(DateTimeTestUtc(2004, 9, 3)), 0);
    EXPECT_EQ(DT::DaylightSavingTA(DateTimeTestUtc(2004, 9, 3) + 1), Hour);
    EXPECT_EQ(DT::DaylightSavingTA(DateTimeTestUtc(2004, 11, 31)), Hour);
}

// Away from the days of a change, local time is what the C library's own
// reading of the tz database gives, for every year that keeps the current
// rules.
TEST(DateTimeZone, AgreesWithTheCLibraryAwayFromTransitions)
{
    std::mt19937_64 random(11);
    const int64_t first = static_cast<int64_t>(DateTimeTestUtc(2008, 0, 1) / 1000);
    const int64_t last = static_cast<int64_t>(DateTimeTestUtc(2037, 11, 31) / 1000);
    std::uniform_int_distribution<int64_t> seconds(first, last);
    for (const char* name : {"UTC", "America/New_York", "Australia/Sydney", "Europe/London", "Asia/Kolkata"}) {
        ScriptTimeZone zone(name);
        tzset();
        auto offset = [](int64_t when) {
            const time_t t = static_cast<time_t>(when);
            tm local{};
            localtime_r(&t, &local);
            return static_cast<int64_t>(local.tm_gmtoff);
        };
        int checked = 0;
        for (int i = 0; i < 400; ++i) {
            const int64_t when = seconds(random);
            const int64_t here = offset(when);
            if (offset(when - 2 * 86400) != here || offset(when + 2 * 86400) != here)
                continue;
            const double t = static_cast<double>(when) * 1000 + 123;
            ASSERT_EQ(DT::LocalTime(t), t + static_cast<double>(here) * 1000) << name << " " << when;
            ASSERT_EQ(DT::UTC(DT::LocalTime(t)), t) << name << " " << when;
            ++checked;
        }
        EXPECT_GT(checked, 300) << name;
    }
}

TEST(DateTimeZone, LastWeekdayRules)
{
    ScriptTimeZone zone("Europe/London");
    RKSysTimeZoneInformation info;
    ASSERT_NE(RKSysGetTimeZoneInformation(&info), RKSYS_TIME_ZONE_ID_UNKNOWN);
    EXPECT_EQ(info.Bias, 0);
    EXPECT_EQ(info.DaylightDate.wMonth, 3);
    EXPECT_EQ(info.DaylightDate.wDay, 5);
    EXPECT_EQ(info.StandardDate.wMonth, 10);
    EXPECT_EQ(info.StandardDate.wDay, 5);
    // 2004: last Sundays are 28 March and 31 October.
    EXPECT_EQ(DT::TransitionTime(2004, info.DaylightDate), DateTimeTestUtc(2004, 2, 28));
    EXPECT_EQ(DT::TransitionTime(2004, info.StandardDate), DateTimeTestUtc(2004, 9, 31));
    EXPECT_EQ(DT::DaylightSavingTA(DateTimeTestUtc(2004, 6, 1)), Hour);
    EXPECT_EQ(DT::DaylightSavingTA(DateTimeTestUtc(2004, 0, 1)), 0);
}

TEST(DateTimeZone, NegativeDaylightSavingStillGivesTheRightClock)
{
    // The database counts Irish winter time as the saving time.
    ScriptTimeZone zone("Europe/Dublin");
    const double january = DateTimeTestUtc(2004, 0, 15, 12);
    const double july = DateTimeTestUtc(2004, 6, 15, 12);
    EXPECT_EQ(DT::LocalTime(january), january);
    EXPECT_EQ(DT::LocalTime(july), july + Hour);
}

TEST(DateTimeZone, TransitionTimeRules)
{
    RKSysSystemTime rule;
    rule.wMonth = 2;
    rule.wDayOfWeek = 0;
    rule.wDay = 5;
    // Last Sunday of February: 29 Feb 2004 (a leap year), 27 Feb 2005.
    EXPECT_EQ(DT::TransitionTime(2004, rule), DateTimeTestUtc(2004, 1, 29));
    EXPECT_EQ(DT::TransitionTime(2005, rule), DateTimeTestUtc(2005, 1, 27));
    rule.wDay = 1;
    rule.wDayOfWeek = 6;
    // First Saturday of February 2004 (1 Feb was a Sunday).
    EXPECT_EQ(DT::TransitionTime(2004, rule), DateTimeTestUtc(2004, 1, 7));
    rule.wYear = 2004;
    rule.wDay = 17;
    EXPECT_EQ(DT::TransitionTime(2010, rule), DateTimeTestUtc(2010, 1, 17));
}

TEST(DateTimeZone, FollowsChangesOfTz)
{
    {
        ScriptTimeZone zone("UTC");
        EXPECT_EQ(DT::LocalTZA(), 0);
    }
    {
        ScriptTimeZone zone("Asia/Tokyo");
        EXPECT_EQ(DT::LocalTZA(), 9 * Hour);
    }
}

TEST(DateTime, CurrentTime)
{
    const double whole = DT::CurrentTime(false);
    EXPECT_EQ(std::fmod(whole, 1000), 0);
    const double precise = DT::CurrentTime(true);
    EXPECT_GE(precise, whole);
    EXPECT_LT(precise - whole, 5000);
}
