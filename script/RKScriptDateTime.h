#pragma once
// The time model of the Date family: a time value is a double of whole
// milliseconds since 1970-01-01 00:00:00 UTC (NaN: an invalid date); years,
// months, days and times of day are computed from it by the formulas of the
// ECMAScript (3rd edition) time model. Local time is the standard offset of
// the process's zone plus daylight saving by the zone's yearly weekday rules,
// which take effect at midnight and are applied to every year alike.
#include <cstdint>

#include "rklib2/RKUtil2/RKString.h"

struct RKSysSystemTime;

class RKScriptDateTime {
public:
    static constexpr double MsPerDay = 86400000.0;

    static double Day(double t);
    static double TimeWithinDay(double t);
    static double DayFromYear(double y);
    static double TimeFromYear(double y);
    static double YearFromTime(double t);
    static int32_t IsLeapYear(double y);
    static int32_t InLeapYear(double t);
    static double DayWithinYear(double t);
    static double MonthFromTime(double t);
    static double DateFromTime(double t);
    static double WeekDay(double t);
    static double HourFromTime(double t);
    static double MinFromTime(double t);
    static double SecFromTime(double t);
    static double MsFromTime(double t);
    static double MakeTime(double hour, double minute, double second, double ms);
    static double MakeDay(double year, double month, double date);
    static double MakeDate(double day, double time);
    static double TimeClip(double t);

    // The negated standard offset of the zone, in milliseconds (east positive).
    static double LocalTZA();
    // The daylight-saving adjustment in force at t, in milliseconds.
    static double DaylightSavingTA(double t);
    // When the yearly transition takes effect in year y (midnight of its day).
    static double TransitionTime(double y, const RKSysSystemTime& transition);
    static double LocalTime(double t);
    static double UTC(double t);

    // Format A: "Thu Jan 1  1970 00:00:00" (the caller passes local time).
    static RKString FormatA(double t);
    // Format B: format A followed by " +0:00" (the caller passes UTC).
    static RKString FormatB(double t);

    // The system time in milliseconds since 1970, whole seconds only or with
    // the current millisecond.
    static double CurrentTime(bool withMilliseconds);

    // Text of a date whose time value is NaN.
    static constexpr const char* InvalidDateText = "Invalid Date";
};
