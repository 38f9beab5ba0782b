#pragma once
// Four hexadecimal characters as a 16-bit value, as older publication files
// store object codes. Only upper-case letters count: any other character is
// the digit 0.
#include <cstdint>

// '0'-'9' and 'A'-'F' give 0-15; everything else, lower case included, 0.
int32_t RKHexDigit(char c);
// Most significant digit first; reads exactly four characters.
uint32_t RKHexToWord(const char* digits);
