#include <gtest/gtest.h>

#include "rklib2/RKUtil2/RKHexToWord.h"

namespace HexToWordTest {

TEST(HexToWord, UpperCaseDigitsOnly)
{
    struct Case {
        const char* text;
        uint32_t value;
    } cases[] = {{"00FF", 255}, {"1A2b", 6688}, {"FFFF", 65535}, {"0000", 0}, {"9A0F", 0x9A0F}, {"g1-z", 0x0100}};
    for (const Case& c : cases)
        EXPECT_EQ(RKHexToWord(c.text), c.value) << c.text;
    EXPECT_EQ(RKHexDigit('a'), 0);
    EXPECT_EQ(RKHexDigit('F'), 15);
    EXPECT_EQ(RKHexDigit('9'), 9);
    EXPECT_EQ(RKHexDigit('G'), 0);
}

} // namespace HexToWordTest
