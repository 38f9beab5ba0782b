// The Date family seen from scripts: construction, getters and setters in
// local time and UTC, the text forms and the family checks, under fixed zones.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/RKSysClock.h"
#include "script/RKScriptDateParser.h"
#include "script/RKScriptDateTime.h"
#include "script/tests/ScriptLibFixture.h"
#include "script/tests/ScriptTimeZone.h"

namespace {

class DateObjectTest : public ScriptLibTest {};

struct DateObjectCase {
    const char* expression;
    const char* text;
};

TEST_F(DateObjectTest, UtcArithmetic)
{
    ScriptTimeZone zone("UTC");
    const DateObjectCase cases[] = {
        {"new Date(0).toUTCString()", "Thu Jan 1  1970 00:00:00 +0:00"},
        {"new Date(0).toGMTString()", "Thu Jan 1  1970 00:00:00 +0:00"},
        {"new Date(0).toString()", "Thu Jan 1  1970 00:00:00"},
        {"new Date(0).toLocaleString()", "Thu Jan 1  1970 00:00:00"},
        {"new Date(-1).getUTCFullYear()", "1969"},
        {"new Date(-1).getUTCMonth()", "11"},
        {"new Date(-1).getUTCDate()", "31"},
        {"new Date(-1).getUTCHours()", "23"},
        {"new Date(-1).getUTCMinutes()", "59"},
        {"new Date(-1).getUTCSeconds()", "59"},
        {"new Date(-1).getUTCMilliseconds()", "999"},
        {"new Date(-1).getUTCDay()", "3"},
        {"Date.UTC(2004, 1, 29) == 1078012800000", "true"},
        {"new Date(Date.UTC(99, 11, 31)).getUTCFullYear()", "1999"},
        {"new Date(Date.UTC(99.5, 0)).getUTCFullYear()", "1999"},
        {"new Date(Date.UTC(-0.5, 0)).getUTCFullYear()", "1899"},
        {"new Date(Date.UTC(-1, 0)).getUTCFullYear()", "-1"},
        {"new Date(Date.UTC(100, 0, 1)).getUTCFullYear()", "100"},
        {"new Date(Date.UTC(2004, 12, 1)).getUTCMonth()", "0"},
        {"new Date(Date.UTC(2004, 12, 1)).getUTCFullYear()", "2005"},
        {"new Date(Date.UTC(2004, -1, 1)).getUTCMonth()", "11"},
        {"new Date(Date.UTC(2004, -1, 1)).getUTCFullYear()", "2003"},
        {"new Date(2004, 1, 29, 13, 14, 15, 678).getMilliseconds()", "678"},
        {"new Date(2004, 1, 29, 13, 14, 15, 678).getDay()", "0"},
        {"Date.UTC(1e20, 0)", "NaN"},
        {"Date.UTC(2004, 0, 0/0)", "NaN"},
        {"new Date(8.64e15 + 1).getTime()", "NaN"},
        {"new Date(8.64e15).getTime()", "8.64e+015"},
        {"new Date(0/0).toString()", "Invalid Date"},
        {"new Date(0/0).getDate()", "NaN"},
        {"Date.parse()", "0"},
        {"Date.parse(\"Thu Jan 1  1970 00:00:05 +0:00\")", "5000"},
        {"new Date(\"Thu Jan 1  1970 00:00:05 +0:00\").getTime()", "5000"},
        {"Date.UTC(\"Thu Jan 1  1970 00:00:07\")", "7000"},
        {"new Date(1234567).valueOf()", "1.23457e+006"},
        {"new Date(new Date(1234567).toUTCString()).getTime()", "1.234e+006"},
        // A date object given to the constructor becomes its text: the
        // milliseconds go.
        {"new Date(new Date(1234567)).getTime()", "1.234e+006"},
        {"typeof (new Date(0) + 1)", "string"},
        {"new Date(5) - 1", "4"},
        {"new Date(0).getTimezoneOffset()", "0"},
        {"Date.prototype.getTime()", "NaN"},
        {"Date.prototype.setTime(5.7)", "5"},
        {"(Date.prototype.setTime(5), Date.prototype.getTime())", "NaN"},
        {"Date.length", "1"},
        {"Date.prototype.constructor == Date", "true"},
    };
    for (const DateObjectCase& c : cases)
        EXPECT_EQ(Eval(c.expression), c.text) << c.expression;
}

TEST_F(DateObjectTest, Setters)
{
    ScriptTimeZone zone("UTC");
    const DateObjectCase cases[] = {
        {"d.setUTCMinutes(1, 2, 3)", "62003"},
        {"d.setMinutes(1, 2, 3)", "62003"},
        {"(d.setMinutes(1, 2, 3), d.getTime())", "62003"},
        {"d.setSeconds(2)", "2000"},
        {"d.setMilliseconds(7)", "7"},
        {"d.setHours(1, 2)", "3.72e+006"},
        {"d.setUTCHours(1)", "3.6e+006"},
        {"(d.setDate(3), d.getDate())", "3"},
        {"(d.setUTCDate(0), d.getUTCMonth())", "11"},
        {"(d.setMonth(13), d.getFullYear())", "1971"},
        {"(d.setUTCMonth(1, 29), d.getUTCDate())", "1"},
        {"(d.setFullYear(2000, 1, 29), d.getMonth())", "1"},
        {"(d.setUTCFullYear(2001), d.getUTCFullYear())", "2001"},
        {"d.setHours()", "NaN"},
        {"d.setTime()", "NaN"},
        {"(d.setTime(0/0), d.setFullYear(2000))", "NaN"},
        {"(d.setTime(0/0), d.setTime(12))", "12"},
        {"d.setTime(\"12\")", "12"},
    };
    for (const DateObjectCase& c : cases)
        EXPECT_EQ(Eval(c.expression, "var d = new Date(0);"), c.text) << c.expression;
}

TEST_F(DateObjectTest, LocalTimeInTheZones)
{
    {
        ScriptTimeZone zone("America/New_York");
        const DateObjectCase cases[] = {
            {"new Date(2004, 0).getTime() == Date.UTC(2004, 0, 1, 5)", "true"},
            {"new Date(2004, 0).getHours()", "0"},
            {"new Date(2004, 6, 1, 12).getUTCHours()", "16"},
            {"new Date(2004, 6, 1, 12).getTimezoneOffset()", "240"},
            {"new Date(2004, 0, 1, 12).getTimezoneOffset()", "300"},
            {"new Date(99, 11, 31).getFullYear()", "1999"},
            {"new Date(99, 11, 31).getDate()", "31"},
            {"new Date(100, 0, 1).getFullYear()", "100"},
            {"(d.setHours(13), d.getUTCHours())", "17"},
            {"Date.parse(new Date(2004, 6, 1, 12, 30, 15).toString()) == new Date(2004, 6, 1, 12, 30, 15).getTime()",
             "true"},
            {"Date.parse(\"Jan 1 2004 GMT\") == new Date(2004, 0, 1).getTime()", "true"},
            {"Date.parse(\"Jan 1 2004 +00:00\") == Date.UTC(2004, 0, 1)", "true"},
            {"Date.parse(\"\") == new Date(1899, 11, 31).getTime()", "true"},
        };
        for (const DateObjectCase& c : cases)
            EXPECT_EQ(Eval(c.expression, "var d = new Date(2004, 6, 1, 12);"), c.text) << c.expression;
    }
    {
        ScriptTimeZone zone("Australia/Sydney");
        EXPECT_EQ(Eval("new Date(2004, 0, 15).getTimezoneOffset()"), "-660");
        EXPECT_EQ(Eval("new Date(2004, 6, 15).getTimezoneOffset()"), "-600");
        EXPECT_EQ(Eval("new Date(2004, 0, 15, 10).getUTCHours()"), "23");
    }
    {
        ScriptTimeZone zone("Africa/Lagos");
        EXPECT_EQ(Eval("new Date(2004, 6, 15).getTimezoneOffset()"), "-60");
    }
}

TEST_F(DateObjectTest, CurrentTime)
{
    ScriptTimeZone zone("UTC");
    EXPECT_EQ(Eval("typeof Date()"), "string");
    // Date() is the current second as text; new Date() the current millisecond.
    const double before = RKScriptDateTime::CurrentTime(false);
    const std::string text = Eval("Date()");
    RKScriptDateParser parser;
    const double parsed = parser.Parse(text.c_str());
    EXPECT_GE(parsed, before);
    EXPECT_LE(parsed - before, 2000);
    char script[64];
    std::snprintf(script, sizeof script, "new Date().getTime() - %.0f", RKScriptDateTime::CurrentTime(true));
    EXPECT_LT(std::fabs(std::atof(Eval(script).c_str())), 3000);
    EXPECT_EQ(Eval("ms >= 0 && ms < 1000 && ms == Math.floor(ms)", "var ms = new Date().getMilliseconds();"), "true");
}

TEST_F(DateObjectTest, CurrentTimeFollowsTheVirtualClock)
{
    // Headless runs move time by hand: scripts see exactly that much pass.
    ScriptTimeZone zone("UTC");
    RKSysUseVirtualClock(true, 500);
    char script[64];
    std::snprintf(script, sizeof script, "new Date().getTime() - %.0f", RKScriptDateTime::CurrentTime(true));
    const std::string firstText = Eval("Date()");
    RKSysAdvanceVirtualClock(5250u);
    const std::string passed = Eval(script);
    RKSysAdvanceVirtualClock(86400000u);
    const std::string secondText = Eval("Date()");
    RKSysUseVirtualClock(false);
    EXPECT_EQ(passed, "5250");
    RKScriptDateParser parser;
    const double a = parser.Parse(firstText.c_str());
    const double b = parser.Parse(secondText.c_str());
    EXPECT_GE(b - a, 86404000.0);
    EXPECT_LE(b - a, 86407000.0);
}

TEST_F(DateObjectTest, FamilyChecks)
{
    EXPECT_EQ(ErrorOf("var o = new Object(); o.f = Date.prototype.getTime; o.f();"), 1027);
    EXPECT_EQ(ErrorOf("var n = new Number(0); n.f = Date.prototype.setTime; n.f(1);"), 1027);
    EXPECT_EQ(ErrorOf("(0, Date.prototype.getDay)();"), 1030);
}

}
