// Date texts to time values: formats A and B read back, loose forms, the
// token limit and the zone and meridian rules.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "script/RKScriptDateParser.h"
#include "script/RKScriptDateTime.h"
#include "script/tests/ScriptTimeZone.h"

using DT = RKScriptDateTime;

namespace {

double Utc(double y, double m, double d, double h = 0, double mi = 0, double s = 0)
{
    return DT::MakeDate(DT::MakeDay(y, m, d), DT::MakeTime(h, mi, s, 0));
}

double Local(double y, double m, double d, double h = 0, double mi = 0, double s = 0)
{
    return DT::UTC(Utc(y, m, d, h, mi, s));
}

double Parse(const char* text)
{
    RKScriptDateParser parser;
    return parser.Parse(text);
}

}

TEST(DateParser, FormatsReadBackToTheSameSecond)
{
    for (const char* zoneName : {"UTC", "America/New_York", "Australia/Sydney"}) {
        ScriptTimeZone zone(zoneName);
        for (double t : {0.0, Utc(2004, 1, 29, 13, 14, 15) + 678, Utc(1999, 11, 31, 23, 59, 59), Utc(2030, 6, 4, 1)}) {
            const double second = std::floor(t / 1000) * 1000;
            EXPECT_EQ(Parse(DT::FormatB(t).GetText()), second) << zoneName << " " << DT::FormatB(t).GetText();
            EXPECT_EQ(Parse(DT::FormatA(DT::LocalTime(t)).GetText()), second)
                << zoneName << " " << DT::FormatA(DT::LocalTime(t)).GetText();
        }
    }
}

TEST(DateParser, LooseTexts)
{
    ScriptTimeZone zone("America/New_York");
    struct Case {
        const char* text;
        double expected;
    } cases[] = {
        // Every field 0: the year 0 becomes 1900, day 0 is 31 December 1899.
        {"", Local(1899, 11, 31)},
        // Numeric dates are not read; the time still counts.
        {"1/5/2004 10:20", Local(1899, 11, 31, 10, 20)},
        // A month followed only by a number takes it as the day.
        {"Jan 2004", Local(1900, 0, 2004)},
        {"5 March 2004", Local(2004, 2, 5)},
        {"march 5, 2004 1:02:03", Local(2004, 2, 5, 1, 2, 3)},
        {"Tuesday, 5 March 04", Local(1904, 2, 5)},
        // Zone names are ignored words: local time.
        {"Jan 1 2004 12:00 GMT", Local(2004, 0, 1, 12)},
        {"Jan 1 2004 12:30 PM", Local(2004, 0, 1, 24, 30)},
        {"Jan 1 2004 12:30 AM", Local(2004, 0, 1, 12, 30)},
        {"Jan 1 2004 1:30 pm", Local(2004, 0, 1, 13, 30)},
        // A signed hour:minute is a zone.
        {"Jan 1 2004 10:00 +05:30", Utc(2004, 0, 1, 4, 30)},
        {"Jan 1 2004 10:00 -08:00", Utc(2004, 0, 1, 18)},
        // A zone of exactly minus one minute is still a zone.
        {"Jan 1 2004 10:00 -0:01", Utc(2004, 0, 1, 10, 1)},
        // Without the colon the offset is a number that is not taken here.
        {"Jan 1 2004 10:00 -0800", Local(2004, 0, 1, 10)},
        // Later month names are ignored; unknown runs are dropped.
        {"Feb 3 2004 Mar ## 7:00", Local(2004, 1, 3, 7)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Parse(c.text), c.expected) << "'" << c.text << "'";
}

TEST(DateParser, Tokens)
{
    RKScriptDateParser parser;
    parser.Parse("Tue mar 05 12:3 pm + / x \\ +/ ## ab");
    ASSERT_EQ(parser.GetTokenCount(), 12);
    EXPECT_EQ(parser.GetToken(0).kind, RKScriptDateParser::TokenDayName);
    EXPECT_EQ(parser.GetToken(0).value, 2);
    EXPECT_EQ(parser.GetToken(1).kind, RKScriptDateParser::TokenUsed); // the month, taken by the date
    EXPECT_EQ(parser.GetToken(2).kind, RKScriptDateParser::TokenUsed); // 05, the day
    EXPECT_EQ(parser.GetToken(3).kind, RKScriptDateParser::TokenUsed); // 12, taken by the time
    EXPECT_EQ(parser.GetToken(6).kind, RKScriptDateParser::TokenUsed); // pm, taken by the time
    EXPECT_EQ(parser.GetToken(7).kind, RKScriptDateParser::TokenPlus);
    EXPECT_EQ(parser.GetToken(8).kind, RKScriptDateParser::TokenSlash);
    EXPECT_EQ(parser.GetToken(9).kind, RKScriptDateParser::TokenIgnored);
    EXPECT_EQ(parser.GetToken(10).kind, RKScriptDateParser::TokenSlash);
    // Runs of two or more other characters ("+/", "##") make no token.
    EXPECT_EQ(parser.GetToken(11).kind, RKScriptDateParser::TokenIgnored);
    EXPECT_EQ(parser.GetToken(11).length, 2);
    parser.Parse("ab");
    ASSERT_EQ(parser.GetTokenCount(), 1);
    EXPECT_EQ(parser.GetToken(0).kind, RKScriptDateParser::TokenIgnored);
    parser.Parse("Ja Su");
    EXPECT_EQ(parser.GetToken(0).kind, RKScriptDateParser::TokenIgnored);
    EXPECT_EQ(parser.GetToken(1).kind, RKScriptDateParser::TokenIgnored);
}

TEST(DateParser, TwentyTokensAndAnythingMoreGivesZero)
{
    ScriptTimeZone zone("UTC");
    const char* twenty = "Jan 2 2004 a b c d e f g h i j k l m n o p q";
    EXPECT_NE(Parse(twenty), 0);
    EXPECT_EQ(Parse(twenty), Utc(2004, 0, 2));
    EXPECT_EQ(Parse("Jan 2 2004 a b c d e f g h i j k l m n o p q "), 0);
    EXPECT_EQ(Parse("Jan 2 2004 a b c d e f g h i j k l m n o p q r"), 0);
    // A dropped run after the twentieth token still counts as a character left.
    EXPECT_EQ(Parse("Jan 2 2004 a b c d e f g h i j k l m n o p q##"), 0);
}

TEST(DateParser, ArbitraryBytesNeverFail)
{
    ScriptTimeZone zone("UTC");
    std::mt19937 random(3);
    const char alphabet[] = "0123456789:+-/\\ aApPmMJanFebDecSunxyz\t\x80\xff";
    for (int i = 0; i < 3000; ++i) {
        std::string text;
        const int length = static_cast<int>(random() % 60);
        for (int j = 0; j < length; ++j)
            text += (i % 3 == 0) ? static_cast<char>(1 + random() % 255) : alphabet[random() % (sizeof alphabet - 1)];
        const double t = Parse(text.c_str());
        // Huge numbers may overflow the calendar into NaN; nothing else happens.
        EXPECT_TRUE(std::isnan(t) || std::isfinite(t)) << text;
    }
    // Numbers past the 32-bit range saturate instead of wrapping.
    EXPECT_EQ(Parse("Jan 1 2004 99999999999:00"), Utc(2004, 0, 1, 2147483647));
}
