#include "rklib2/RKUtil2/RKHexToWord.h"

int32_t RKHexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return 0;
}

uint32_t RKHexToWord(const char* digits)
{
    return uint32_t(RKHexDigit(digits[0])) * 4096 + uint32_t(RKHexDigit(digits[1])) * 256 +
           uint32_t(RKHexDigit(digits[2])) * 16 + uint32_t(RKHexDigit(digits[3]));
}
