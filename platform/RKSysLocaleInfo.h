#pragma once
// GetLocaleInfo for the names of the user's locale, read from the C
// library's address category of the locale the environment chooses
// (LC_ALL, LC_ADDRESS, LANG); a locale that is not installed reads as "C",
// whose names are empty.
#include <cstdint>

constexpr uint32_t RK_LOCALE_USER_DEFAULT = 0x0400;
constexpr uint32_t RK_LOCALE_SYSTEM_DEFAULT = 0x0800;
constexpr uint32_t RK_LOCALE_SABBREVCTRYNAME = 0x0007;  // three-letter country (country_ab3)
constexpr uint32_t RK_LOCALE_SISO639LANGNAME = 0x0059;  // two-letter language (lang_ab)
constexpr uint32_t RK_LOCALE_SISO3166CTRYNAME = 0x005A; // two-letter country (country_ab2)

// The text with its terminator into data (size bytes); answers the bytes
// written, terminator included. With size 0 answers the size needed and
// writes nothing. 0 for an unknown locale or type, or a buffer too small
// (then nothing is written).
int32_t RKSysGetLocaleInfo(uint32_t locale, uint32_t type, char* data, int32_t size);
