// The Math object, Number and Boolean: methods, constants, radix texts and
// the argument rules.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "rklib2/RKUtil2/RKRand.h"
#include "script/RKScriptStandardNumberPrototype.h"
#include "script/tests/ScriptLibFixture.h"

namespace {

class StandardLibTest : public ScriptLibTest {};

TEST(NumberRadix, DigitsOfTheIntegerPart)
{
    const struct {
        double x;
        int radix;
        const char* text;
    } cases[] = {
        {255, 16, "FF"},
        {-255, 16, "-FF"},
        {5, 2, "101"},
        {243, 3, "100000"},
        {0.75, 2, "0"},
        {-0.25, 2, "-0"},
        {0, 10, "0"},
        {1234567, 16, "12D687"},
        {35, 36, "Z"},
        {36, 36, "10"},
        {255.9, 16, "FF"},
        {4294967295.0, 16, "FFFFFFFF"},
        {9007199254740991.0, 36, "2GOSA7PA2GV"},
        {1, 1, ""},
        {1, 37, ""},
        {1, -2, ""},
        // Without these the digit loop would never end.
        {std::numeric_limits<double>::quiet_NaN(), 16, "NaN"},
        {std::numeric_limits<double>::infinity(), 2, "Infinity"},
        {-std::numeric_limits<double>::infinity(), 36, "-Infinity"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(RKScriptStandardNumberPrototype::FormatRadix(c.x, c.radix).GetText(), c.text)
            << c.x << " radix " << c.radix;
    // A huge number still ends, with a digit per power of the radix.
    EXPECT_EQ(RKScriptStandardNumberPrototype::FormatRadix(1e300, 2).GetLength(), 997);
}

TEST_F(StandardLibTest, MathArgumentRules)
{
    const struct {
        const char* expression;
        const char* text;
    } cases[] = {
        {"Math.max(1)", "NaN"},
        {"Math.abs()", "NaN"},
        {"Math.max(1, 2, 3)", "2"},
        {"Math.min(3, 2, 1)", "2"},
        {"Math.max(Math.log(-1), 1)", "1"},
        {"Math.max(1, Math.log(-1))", "NaN"},
        {"Math.min(Math.log(-1), 1)", "1"},
        {"Math.round(-2.5)", "-2"},
        {"Math.round(2.5)", "3"},
        {"Math.round(-0.4)", "0"},
        {"Math.sqrt(\"4\")", "2"},
        {"Math.atan2(1, 0) == Math.PI / 2", "true"},
        {"Math.pow(2, 10)", "1024"},
        {"Math.pow(2)", "NaN"},
        {"Math.floor(-1.5)", "-2"},
        {"Math.ceil(-1.5)", "-1"},
        {"Math.log10(1000)", "3"},
        {"Math.exp(0)", "1"},
        {"Math.abs(-3)", "3"},
        {"Math.sin(0)", "0"},
        {"Math.cos(0)", "1"},
        {"Math.tan(0)", "0"},
        {"Math.asin(2)", "NaN"},
        {"Math.acos(1)", "0"},
        {"Math.atan(0)", "0"},
        {"Math.PI", "3.14159"},
        {"Math.E", "2.71828"},
        {"Math.SQRT2 * Math.SQRT1_2", "1"},
        {"Math.LN2 * Math.LOG2E", "1"},
        {"Math.LN10 * Math.LOG10E", "1"},
        {"typeof Math.abs", "function"},
        {"Math.toString()", "[object Object]"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Eval(c.expression), c.text) << c.expression;
}

TEST_F(StandardLibTest, MathArgumentsAreConvertedInPlace)
{
    RKScriptObject* math = Objects().GetMathObject();
    RKScriptValue one[1] = {RKScriptValue("4")};
    EXPECT_EQ(CallMethod(math, "sqrt", one, 1).GetNumber(), 2);
    EXPECT_TRUE(one[0].IsNumber());
    EXPECT_EQ(one[0].GetNumber(), 4);
    // Only the arguments a method uses are converted.
    RKScriptValue two[2] = {RKScriptValue("-1"), RKScriptValue("2")};
    EXPECT_EQ(CallMethod(math, "abs", two, 2).GetNumber(), 1);
    EXPECT_TRUE(two[1].IsString());
}

TEST_F(StandardLibTest, MathConstantsAreFixedAndHidden)
{
    EXPECT_EQ(Eval("Math.PI", "Math.PI = 3;"), "3.14159");
    EXPECT_FALSE(Objects().GetMathObject()->Delete("PI"));
    EXPECT_EQ(Eval("Math.PI", "delete Math.PI;"), "3.14159");
    EXPECT_EQ(Eval("n", "var n = 0; for (var p in Math) n++;"), "0");
}

TEST_F(StandardLibTest, MathRandomUsesTheSharedGenerator)
{
    // Seeded as the player seeds it, the sequence is the generator's.
    RKSRand(1);
    EXPECT_EQ(Eval("Math.random() * 32768"), "41");
    EXPECT_EQ(Eval("Math.random() * 32768"), "18467");
    RKSRand(12345);
    const std::string first = Eval("Math.random()");
    RKSRand(12345);
    EXPECT_EQ(Eval("Math.random()"), first);
}

TEST_F(StandardLibTest, MathRandomRange)
{
    EXPECT_EQ(Eval("ok",
                   "var ok = true; for (var i = 0; i < 200; i++) { var r = Math.random();"
                   " if (r < 0 || r >= 1 || r * 32768 != Math.floor(r * 32768)) ok = false; }"),
              "true");
}

TEST_F(StandardLibTest, NumberMethods)
{
    const struct {
        const char* expression;
        const char* text;
    } cases[] = {
        {"(255).toString(16)", "FF"},
        {"(1234567).toString()", "1.23457e+006"},
        {"(1234567).toString(16)", "12D687"},
        {"(2.5).toString(10)", "2.5"},
        {"(2.5).toString(\"10\")", "2"},
        {"(1e21).toString(10)", "1e+021"},
        {"(5).toString(1)", ""},
        {"(5).toString(37)", ""},
        {"(0/0).toString(16)", "NaN"},
        {"(-1/0).toString(2)", "-Infinity"},
        {"Number.prototype.toString()", "0"},
        {"Number.prototype.valueOf()", "0"},
        {"new Number(7).valueOf()", "7"},
        {"typeof new Number(7)", "object"},
        {"Number(\"12\")", "12"},
        {"typeof Number(\"12\")", "number"},
        {"Number()", "0"},
        {"Number(\"0x1A\")", "26"},
        {"Number(\"12abc\")", "NaN"},
        {"new Number()", "0"},
        {"Number.MIN_VALUE == 2.2250738585072014e-308", "true"},
        {"Number.MAX_VALUE == 1.7976931348623157e308", "true"},
        {"Number.NaN == Number.NaN", "false"},
        {"Number.NEGATIVE_INFINITY", "-Infinity"},
        {"Number.POSITIVE_INFINITY", "Infinity"},
        {"Number.length", "1"},
        {"Number.prototype.constructor == Number", "true"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Eval(c.expression), c.text) << c.expression;
}

TEST_F(StandardLibTest, NumberConstantsCannotBeOverwritten)
{
    EXPECT_EQ(Eval("Number.MAX_VALUE == 1.7976931348623157e308", "Number.MAX_VALUE = 1;"), "true");
    EXPECT_EQ(Eval("Number.MIN_VALUE == 2.2250738585072014e-308", "Number.MIN_VALUE = 1;"), "true");
    EXPECT_FALSE(Objects().GetNumberConstructor()->Delete("NaN"));
}

TEST_F(StandardLibTest, NumberAndBooleanMethodsCheckTheirFamily)
{
    EXPECT_EQ(ErrorOf("var o = new Object(); o.f = Number.prototype.toString; o.f();"), 1026);
    EXPECT_EQ(ErrorOf("var s = new String(\"x\"); s.f = Number.prototype.valueOf; s.f();"), 1026);
    EXPECT_EQ(ErrorOf("var o = new Object(); o.f = Boolean.prototype.toString; o.f();"), 1025);
    // Called through a name, the this value is the scope object holding it;
    // called as a plain value, it names no object.
    EXPECT_EQ(ErrorOf("var f = Number.prototype.toString; f();"), 1026);
    EXPECT_EQ(ErrorOf("(0, Number.prototype.toString)();"), 1030);
    EXPECT_EQ(ErrorOf("(0, Boolean.prototype.valueOf)();"), 1030);
}

TEST_F(StandardLibTest, BooleanMethods)
{
    const struct {
        const char* expression;
        const char* text;
    } cases[] = {
        {"new Boolean(\"\").toString()", "false"},
        {"new Boolean(\"false\").toString()", "true"},
        {"new Boolean().valueOf()", "false"},
        {"Boolean()", "false"},
        {"Boolean(1)", "true"},
        {"typeof Boolean(1)", "boolean"},
        {"typeof new Boolean(1)", "object"},
        {"Boolean.prototype.toString()", "false"},
        {"(true).toString()", "true"},
        {"Boolean.length", "1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Eval(c.expression), c.text) << c.expression;
}

}
