#pragma once
// Time-zone information in the shape of the original system's: a standard
// bias and, when the zone keeps daylight saving, the two yearly transitions
// as "n-th weekday of a month" rules (n = 5: the last one). The rules are
// synthesised from the tz database through the C library: the current year's
// transitions are found by probing localtime_r and turned into weekday rules,
// so zones named by TZ (a path of the database or a POSIX rule) and the
// system's own zone are handled alike. The information follows the TZ
// environment variable: a change of it is seen by the next call.
#include <cstdint>

struct RKSysSystemTime {
    uint16_t wYear = 0;          // 0: a yearly rule; else a fixed date
    uint16_t wMonth = 0;         // 1-12; 0 when there is no transition
    uint16_t wDayOfWeek = 0;     // 0 Sunday - 6 Saturday
    uint16_t wDay = 0;           // yearly rule: the week, 1-4, or 5 for the last
    uint16_t wHour = 0;
    uint16_t wMinute = 0;
    uint16_t wSecond = 0;
    uint16_t wMilliseconds = 0;
};

struct RKSysTimeZoneInformation {
    int32_t Bias = 0;            // minutes, UTC = local standard time + Bias
    RKSysSystemTime StandardDate; // when daylight saving ends, in local daylight time
    int32_t StandardBias = 0;    // minutes added to Bias in standard time
    RKSysSystemTime DaylightDate; // when daylight saving starts, in local standard time
    int32_t DaylightBias = 0;    // minutes added to Bias in daylight time (-60 usually)
};

enum : uint32_t {
    RKSYS_TIME_ZONE_ID_UNKNOWN = 0,  // no daylight-saving rules
    RKSYS_TIME_ZONE_ID_STANDARD = 1,
    RKSYS_TIME_ZONE_ID_DAYLIGHT = 2,
};

// GetTimeZoneInformation: fills the information and answers whether the
// zone keeps daylight saving, and which of the two times is in force now.
uint32_t RKSysGetTimeZoneInformation(RKSysTimeZoneInformation* info);

// The runtime library's _timezone after _tzset: seconds west of UTC of the
// zone's standard time (Bias × 60).
int32_t RKSysGetTimeZoneSeconds();

// The system time: whole seconds since 1970-01-01 00:00:00 UTC and the
// millisecond within the second.
void RKSysGetSystemTimeSince1970(int64_t& seconds, int32_t& milliseconds);
