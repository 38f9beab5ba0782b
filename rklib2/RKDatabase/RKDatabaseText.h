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
