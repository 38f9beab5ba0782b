#pragma once
// Text crosses the driver boundary as UTF-8; publications and scripts hold
// the ANSI code page.
#include <string>
#include <string_view>

#include "rklib2/RKUtil2/RKString.h"

std::string RKDatabaseToDriver(std::string_view ansi);
RKString RKDatabaseFromDriver(std::string_view utf8);
// Converts a NUL-terminated UTF-8 text in place (ANSI is never longer);
// gives the new length.
size_t RKDatabaseFromDriverInPlace(char* text);

// The texts dates and times read as: "%04d-%02d-%02d %02d:%02d:%02d", its
// date part and its time part, into at least 64 bytes; gives the length.
// Values of the usual widths are written digit by digit, others as the
// format writes them.
size_t RKDatabaseFormatTimestamp(char* out, int year, int month, int day, int hour, int minute, int second);
size_t RKDatabaseFormatDate(char* out, int year, int month, int day);
size_t RKDatabaseFormatTime(char* out, int hour, int minute, int second);
