// Script values: the two conversion families, equality and relational order,
// the integer conversions, literal text and the name rules.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "script/RKScriptNumberText.h"
#include "script/RKScriptRuntimeException.h"
#include "script/RKScriptValue.h"
#include "script/tests/ScriptFrontFixture.h"

namespace {
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

double ConvertedNumber(const RKScriptValue& value)
{
    RKScriptValue copy(value);
    copy.ConvertToNumber();
    EXPECT_TRUE(copy.IsNumber());
    return copy.GetNumber();
}

std::string ConvertedString(const RKScriptValue& value)
{
    RKScriptValue copy(value);
    copy.ConvertToString();
    EXPECT_TRUE(copy.IsString());
    return copy.GetStringBuffer();
}

void ExpectNumber(double expected, double actual, const std::string& what)
{
    if (std::isnan(expected)) {
        EXPECT_TRUE(std::isnan(actual)) << what << " gave " << actual;
    } else {
        EXPECT_EQ(expected, actual) << what;
        EXPECT_EQ(std::signbit(expected), std::signbit(actual)) << what << " (sign)";
    }
}
}

TEST(ScriptValue, StrictNumberConversionOfStrings)
{
    struct Case {
        const char* text;
        double expected;
    } cases[] = {
        {"0x1A", 26},       {"0X1a", 26},   {"0x", 0},       {"0x1G", kNaN},  {"", 0},        {" ", 0},
        {" 12 ", 12},       {"12 x", kNaN}, {"-", -0.0},     {"-+5", 5},      {"+-5", kNaN},  {"1e3", 1000},
        {"Infinity", kNaN}, {"inf", kNaN},  {"nan", kNaN},   {"12abc", kNaN}, {".5", 0.5},    {"5.", 5},
        {".", kNaN},        {"1e999", kInf}, {"1e-999", 0},  {"-1.5e2", -150}, {"- 5", -5},   {"\t\n12\r\n\v\f", 12},
        {"0x-1", kNaN},     {"1,5", kNaN},  {"00012", 12},   {"1e", kNaN},    {"+", 0},
    };
    for (const Case& c : cases)
        ExpectNumber(c.expected, ConvertedNumber(RKScriptValue(c.text)), std::string("'") + c.text + "'");
}

TEST(ScriptValue, StrictNumberConversionOfOtherKinds)
{
    ExpectNumber(kNaN, ConvertedNumber(RKScriptValue()), "undefined");
    ExpectNumber(0, ConvertedNumber(RKScriptValue::Null()), "null");
    ExpectNumber(1, ConvertedNumber(RKScriptValue::MakeBoolean(true)), "true");
    ExpectNumber(0, ConvertedNumber(RKScriptValue(0u, "x")), "reference");
}

TEST(ScriptValue, ReadOnlyNumberConversion)
{
    struct Case {
        const char* text;
        double expected;
    } cases[] = {
        {"12abc", 12}, {"  -3.5e2x", -350}, {"0x10", 0}, {"abc", 0}, {"Infinity", 0}, {"1e", 1}, {"+.5", 0.5},
        {"", 0},       {"-", 0},
    };
    for (const Case& c : cases)
        ExpectNumber(c.expected, RKScriptValue(c.text).ToNumber(), c.text);
    EXPECT_EQ(0.0, RKScriptValue().ToNumber());
    EXPECT_EQ(0.0, RKScriptValue::Null().ToNumber());
    EXPECT_EQ(1.0, RKScriptValue::MakeBoolean(true).ToNumber());
}

TEST(ScriptValue, ReadOnlyIntegerConversion)
{
    EXPECT_EQ(-42, RKScriptValue("  -42abc").ToInteger());
    EXPECT_EQ(2147483647, RKScriptValue("99999999999").ToInteger());
    EXPECT_EQ(-2147483647 - 1, RKScriptValue("-99999999999").ToInteger());
    EXPECT_EQ(0, RKScriptValue("x1").ToInteger());
    EXPECT_EQ(1, RKScriptValue(4294967297.0).ToInteger());
    EXPECT_EQ(-1, RKScriptValue(-1.5).ToInteger());
    EXPECT_EQ(-2147483647 - 1, RKScriptValue(2147483648.0).ToInteger());
    EXPECT_EQ(0, RKScriptValue(kNaN).ToInteger());
    EXPECT_EQ(0, RKScriptValue(kInf).ToInteger());
    EXPECT_EQ(0, RKScriptValue(9223372036854775808.0).ToInteger());
    EXPECT_EQ(1, RKScriptValue::MakeBoolean(true).ToInteger());
    EXPECT_EQ(0, RKScriptValue().ToInteger());
}

TEST(ScriptValue, StringConversionsUseTheirOwnNumberFormats)
{
    struct Case {
        double value;
        const char* converted; // "%g", special cases first
        const char* plain;     // "%.10g"
    } cases[] = {
        {1234567, "1.23457e+006", "1234567"},
        {0.1, "0.1", "0.1"},
        {-0.0, "0", "-0"},
        {kInf, "Infinity", "Infinity"},
        {-kInf, "-Infinity", "-Infinity"},
        {kNaN, "NaN", "NaN"},
        {1e21, "1e+021", "1e+021"},
        {1.5e-7, "1.5e-007", "1.5e-007"},
        {123456, "123456", "123456"},
        {0.0001, "0.0001", "0.0001"},
        {0.00001, "1e-005", "1e-005"},
        {1.0 / 3.0, "0.333333", "0.3333333333"},
        {1e10, "1e+010", "1e+010"},
        {1e9, "1e+009", "1000000000"},
        {1e300, "1e+300", "1e+300"},
        {-2.5, "-2.5", "-2.5"},
        {999999.5, "1e+006", "999999.5"},
        {5e-324, "4.94066e-324", "4.940656458e-324"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.converted, ConvertedString(RKScriptValue(c.value))) << c.plain;
        EXPECT_EQ(c.plain, ToText(RKScriptValue(c.value))) << c.converted;
    }
    EXPECT_EQ("undefined", ConvertedString(RKScriptValue()));
    EXPECT_EQ("null", ConvertedString(RKScriptValue::Null()));
    EXPECT_EQ("true", ConvertedString(RKScriptValue::MakeBoolean(true)));
    EXPECT_EQ("", ConvertedString(RKScriptValue(0u, "x")));
    EXPECT_EQ("", ToText(RKScriptValue()));
    EXPECT_EQ("", ToText(RKScriptValue::Null()));
    EXPECT_EQ("false", ToText(RKScriptValue::MakeBoolean(false)));
}

TEST(ScriptValue, BooleanConversions)
{
    struct Case {
        RKScriptValue value;
        bool expected;
    } cases[] = {
        {RKScriptValue(0), false},          {RKScriptValue(-0.0), false}, {RKScriptValue(kNaN), false},
        {RKScriptValue(0.5), true},         {RKScriptValue(""), false},   {RKScriptValue("0"), true},
        {RKScriptValue(), false},           {RKScriptValue::Null(), false},
        {RKScriptValue(0u, "x"), false},    {RKScriptValue::MakeBoolean(true), true},
    };
    for (Case& c : cases) {
        EXPECT_EQ(c.expected, c.value.ToBoolean()) << ToText(c.value);
        RKScriptValue copy(c.value);
        copy.ConvertToBoolean();
        EXPECT_EQ(RKScriptKindBoolean, copy.GetKind());
        EXPECT_EQ(c.expected, copy.GetBoolean()) << ToText(c.value);
    }
}

TEST(ScriptValue, LooseAndStrictEquality)
{
    RKScriptValue undefinedValue;
    RKScriptValue nullValue(RKScriptKindNull);
    struct Case {
        RKScriptValue a;
        RKScriptValue b;
        bool loose;
        bool strict;
    } cases[] = {
        {nullValue, undefinedValue, true, false},
        {nullValue, RKScriptValue(0), false, false},
        {RKScriptValue("1"), RKScriptValue(1), true, false},
        {RKScriptValue(1), RKScriptValue("1"), true, false},
        {RKScriptValue::MakeBoolean(true), RKScriptValue(1), true, false},
        {RKScriptValue(1), RKScriptValue::MakeBoolean(true), true, false},
        {RKScriptValue("abc"), RKScriptValue("abc"), true, true},
        {RKScriptValue(kNaN), RKScriptValue(kNaN), false, false},
        {RKScriptValue(0.0), RKScriptValue(-0.0), true, true},
        {RKScriptValue(""), RKScriptValue(0), true, false},
        {RKScriptValue::MakeBoolean(false), RKScriptValue("0"), true, false},
        {undefinedValue, RKScriptValue(0), false, false},
        {undefinedValue, RKScriptValue::MakeBoolean(false), false, false},
        {RKScriptValue(0u, "x"), RKScriptValue(0u, "x"), false, false},
        {RKScriptValue("0x10"), RKScriptValue(16), true, false},
    };
    for (Case& c : cases) {
        EXPECT_EQ(c.loose, RKScriptValue::IsEqual(c.a, c.b)) << ToText(c.a) << " == " << ToText(c.b);
        EXPECT_EQ(!c.loose, RKScriptValue::IsNotEqual(c.a, c.b));
        EXPECT_EQ(c.strict, c.a.StrictEquals(c.b)) << ToText(c.a) << " === " << ToText(c.b);
    }
    // LooseEquals converts its operands in place.
    RKScriptValue text("1");
    RKScriptValue one(1);
    EXPECT_TRUE(one.LooseEquals(text));
    EXPECT_TRUE(text.IsNumber());
}

TEST(ScriptValue, RelationalOrder)
{
    RKScriptValue nan(kNaN);
    struct Case {
        RKScriptValue a;
        RKScriptValue b;
        bool less, lessOrEqual, greater, greaterOrEqual;
    } cases[] = {
        {RKScriptValue("abc"), RKScriptValue("abd"), true, true, false, false},
        {RKScriptValue("a"), RKScriptValue("a"), false, true, false, true},
        {RKScriptValue("b"), RKScriptValue("a"), false, false, true, true},
        {RKScriptValue("ab"), RKScriptValue("abc"), true, true, false, false},
        {RKScriptValue(2), RKScriptValue("10"), true, true, false, false},
        {RKScriptValue("2"), RKScriptValue("10"), false, false, true, true},
        {RKScriptValue("\xff"), RKScriptValue("a"), false, false, true, true},
        {nan, RKScriptValue(1), false, false, false, false},
        {RKScriptValue(1), nan, false, false, false, false},
        {RKScriptValue(-0.0), RKScriptValue(0.0), false, true, false, true},
        {RKScriptValue(-kInf), RKScriptValue(-1e308), true, true, false, false},
        {RKScriptValue(), RKScriptValue(0), false, false, false, false},
        {RKScriptValue::Null(), RKScriptValue(0), false, true, false, true},
    };
    for (Case& c : cases) {
        std::string what = ToText(c.a) + " ? " + ToText(c.b);
        EXPECT_EQ(c.less, RKScriptValue::IsLess(c.a, c.b)) << what;
        EXPECT_EQ(c.lessOrEqual, RKScriptValue::IsLessOrEqual(c.a, c.b)) << what;
        EXPECT_EQ(c.greater, RKScriptValue::IsGreater(c.a, c.b)) << what;
        EXPECT_EQ(c.greaterOrEqual, RKScriptValue::IsGreaterOrEqual(c.a, c.b)) << what;
    }
    // The operands stay as they were.
    RKScriptValue text("10");
    RKScriptValue::IsLess(RKScriptValue(2), text);
    EXPECT_TRUE(text.IsString());
}

TEST(ScriptValue, IntegerConversionsInPlace)
{
    EXPECT_EQ(1, RKScriptValue(4294967297.0).ToInt32());
    EXPECT_EQ(-1, RKScriptValue(-1.5).ToInt32());
    EXPECT_EQ(-2147483647 - 1, RKScriptValue(2147483648.0).ToInt32());
    EXPECT_EQ(0, RKScriptValue(kNaN).ToInt32());
    EXPECT_EQ(0, RKScriptValue(-kInf).ToInt32());
    EXPECT_EQ(4294967295u, RKScriptValue(-1).ToUint32());
    EXPECT_EQ(0u, RKScriptValue(4294967296.0).ToUint32());
    EXPECT_EQ(1661992960u, RKScriptValue(1e20).ToUint32());
    EXPECT_EQ(1, RKScriptValue(65537).ToUint16());
    EXPECT_EQ(65535, RKScriptValue(-1).ToUint16());
    RKScriptValue text("12");
    EXPECT_EQ(12, text.ToInt32());
    EXPECT_TRUE(text.IsNumber());
    RKScriptValue undefinedValue;
    EXPECT_EQ(0, undefinedValue.ToInt32());

    RKScriptValue fraction(-2.75);
    fraction.ConvertToInteger();
    EXPECT_EQ(-2.0, fraction.GetNumber());
    RKScriptValue nan(kNaN);
    nan.ConvertToInteger();
    EXPECT_EQ(0.0, nan.GetNumber());
    RKScriptValue infinite(kInf);
    infinite.ConvertToInteger();
    EXPECT_EQ(kInf, infinite.GetNumber());
}

TEST(ScriptValue, LiteralText)
{
    RKString text;
    EXPECT_EQ(std::string("\"\\t\\x01\""), RKScriptValue("\t\x01").ToLiteralText(text).GetText());
    EXPECT_EQ(std::string("\"say \\\"hi\\\" \\'x\\' \\\\\""),
              RKScriptValue("say \"hi\" 'x' \\").ToLiteralText(text).GetText());
    EXPECT_EQ(std::string("\"\\b\\f\\n\\r\\x7f\\x80\\xff\""),
              RKScriptValue("\b\f\n\r\x7f\x80\xff").ToLiteralText(text).GetText());
    EXPECT_EQ(std::string("1.23457e+006"), RKScriptValue(1234567).ToLiteralText(text).GetText());
    EXPECT_EQ(std::string("undefined"), RKScriptValue().ToLiteralText(text).GetText());
    EXPECT_EQ(std::string("null"), RKScriptValue::Null().ToLiteralText(text).GetText());
    EXPECT_EQ(std::string("null"), RKScriptValue(0u, "x").ToLiteralText(text).GetText());
    EXPECT_EQ(std::string("false"), RKScriptValue::MakeBoolean(false).ToLiteralText(text).GetText());
}

TEST(ScriptValue, NamesAndIdentifiers)
{
    struct Case {
        const char* identifier;
        const char* name;
        bool matches;
    } cases[] = {
        {"_1abc", "1abc", true},     {"1abc", "1abc", true},     {"my_name", "my name", true},
        {"my_name", "my_name", true}, {"my_name", "my$name", false}, {"my_name", "myAname", false},
        {"_x", "x", false},          {"ab", "abc", false},       {"a_b", "a\xe9" "b", true},
        {"_2", "2", true},           {"__2", "2", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.matches, RKScriptNameMatches(c.identifier, c.name)) << c.identifier << " / " << c.name;

    struct Made {
        const char* name;
        const char* identifier;
    } made[] = {{"1 a-b", "_1_a_b"}, {"Caf\xe9", "Caf_"}, {"ok$_9", "ok$_9"}, {"", ""}};
    for (const Made& m : made) {
        RKString text(m.name);
        RKScriptMakeIdentifier(text);
        EXPECT_EQ(std::string(m.identifier), text.GetText());
    }
}

TEST(ScriptValue, StringsOwnTheirText)
{
    char buffer[] = "abc";
    RKScriptValue value(buffer, 2);
    buffer[0] = 'x';
    EXPECT_STREQ("ab", value.GetStringBuffer());
    EXPECT_EQ(2, value.GetStringLength());
    RKScriptValue none(static_cast<const char*>(nullptr));
    EXPECT_STREQ("", none.GetStringBuffer());
    // An explicit length stops at an embedded NUL.
    RKScriptValue cut("a\0b", 3);
    EXPECT_EQ(1, cut.GetStringLength());
    RKScriptValue copy(value);
    value.SetNumber(3);
    EXPECT_STREQ("ab", copy.GetStringBuffer());
    copy.SetAttributes(RKScriptAttributeReadOnly);
    copy.SetString("long text");
    EXPECT_EQ(RKScriptAttributeReadOnly, copy.GetAttributes());
}

TEST(ScriptValue, TextsOfOneByteAndAppendsToAnUnsharedText)
{
    // Texts of no byte or one byte are shared by all values: never alone,
    // so never appended to in place.
    RKScriptValue a("q", 1);
    RKScriptValue b("q");
    EXPECT_EQ(a.GetStringBuffer(), b.GetStringBuffer());
    EXPECT_FALSE(a.AppendToOwnText("r", 1));
    RKScriptValue empty("");
    EXPECT_FALSE(empty.AppendToOwnText("r", 1));
    EXPECT_STREQ("q", b.GetStringBuffer());
    EXPECT_STREQ("", empty.GetStringBuffer());
    // A text held by one value grows in place; a shared one stays as it is.
    RKScriptValue text("ab");
    std::string expected = "ab";
    for (int i = 0; i < 300; ++i) {
        const char piece[] = {static_cast<char>('a' + i % 26), 0};
        ASSERT_TRUE(text.AppendToOwnText(piece, 1));
        expected += piece;
    }
    EXPECT_EQ(expected, text.GetStringBuffer());
    EXPECT_EQ(302, text.GetStringLength());
    RKScriptValue copy(text);
    EXPECT_FALSE(text.AppendToOwnText("zz", 2));
    EXPECT_FALSE(copy.AppendToOwnText("zz", 2));
    EXPECT_EQ(expected, copy.GetStringBuffer());
    copy.SetUndefined();
    EXPECT_TRUE(text.AppendToOwnText("", 0));
    EXPECT_FALSE(RKScriptValue(3).AppendToOwnText("x", 1));
    // The longest text still holds.
    const int32_t kept = RKScriptValue::GetMaxStringLength();
    RKScriptValue::SetMaxStringLength(303);
    EXPECT_TRUE(text.AppendToOwnText("!", 1));
    bool raised = false;
    try {
        text.AppendToOwnText("!", 1);
    } catch (RKScriptRuntimeException* e) {
        raised = e->GetNumber() == RKScriptErrorInternal;
        delete e;
    }
    RKScriptValue::SetMaxStringLength(kept);
    EXPECT_TRUE(raised);
    EXPECT_EQ(303, text.GetStringLength());
}

TEST(ScriptNumberText, WholeNumbersAsTheCLibraryWritesThem)
{
    // Whole numbers with no more digits than the precision are written as
    // their digits, the rest in the exponent style with three exponent
    // digits: the same digits as "%.*g" gives.
    const double values[] = {1,     7,           9,          10,          99999,       100000,
                             999999, 1000000,    1234567,    4294967295., 4294967296., 9007199254740992.,
                             9007199254740994., 1e15, 99999999999999984., 1e17, 123456789012345678., 1e21};
    for (double value : values)
        for (double signed_value : {value, -value})
            for (int precision = 1; precision <= 17; ++precision) {
                char ours[48];
                const int length = RKScriptFormatNumber(signed_value, precision, ours);
                char theirs[64];
                std::snprintf(theirs, sizeof theirs, "%.*g", precision, signed_value);
                std::string expected = theirs;
                if (const size_t e = expected.find('e'); e != std::string::npos)
                    while (expected.size() - e < 5)
                        expected.insert(e + 2, "0");
                EXPECT_EQ(expected, ours) << precision;
                EXPECT_EQ(static_cast<int>(expected.size()), length);
            }
}

TEST(ScriptNumberText, LeadingNumbersAndDecimals)
{
    double value = -1;
    EXPECT_EQ(4u, RKScriptReadDecimal(" 1.5x", value));
    EXPECT_EQ(1.5, value);
    EXPECT_EQ(0u, RKScriptReadDecimal("-1", value));
    EXPECT_EQ(1u, RKScriptReadDecimal("0x1", value));
    EXPECT_EQ(0.0, value);
    EXPECT_EQ(0u, RKScriptReadDecimal("inf", value));
    EXPECT_EQ(0u, RKScriptReadDecimal("nan", value));
    EXPECT_EQ(0u, RKScriptReadDecimal(".", value));
    EXPECT_EQ(3u, RKScriptReadDecimal("1e5", value));
    EXPECT_EQ(100000.0, value);
    EXPECT_EQ(1u, RKScriptReadDecimal("1e+", value));
    // Correctly rounded, whatever the length of the digits.
    EXPECT_EQ(0.1, RKScriptDecimalToDouble("0.1000000000000000055511151231257827", 36));
    EXPECT_EQ(9007199254740993.0, RKScriptDecimalToDouble("9007199254740993", 16));
    EXPECT_EQ(2.2250738585072014e-308, RKScriptDecimalToDouble("2.2250738585072014e-308", 23));
}

TEST_F(TableFixture, ObjectValuesCountReferencesThroughHandles)
{
    RKScriptObject* object = new RKScriptObject();
    EXPECT_EQ(0u, object->PeekHandle());
    {
        RKScriptValue value(object);
        EXPECT_NE(0u, object->PeekHandle());
        EXPECT_EQ(1, object->GetReferenceCount());
        RKScriptValue copy(value);
        RKScriptValue reference(value.GetHandle(), "p");
        EXPECT_EQ(3, object->GetReferenceCount());
        EXPECT_EQ(object, value.GetObject());
        EXPECT_EQ(object, reference.GetReferenceObject());
    }
    // The last value that held the object ended it.
    RKScriptValue orphan(RKScriptValue::MakeObjectHandle(1));
    EXPECT_EQ(nullptr, orphan.GetObject());
}

TEST_F(TableFixture, ValuesOfAGoneObject)
{
    RKScriptObject* object = new RKScriptObject();
    RKScriptValue value(object);
    RKScriptValue reference(value.GetHandle(), "name");
    delete object;
    EXPECT_EQ(nullptr, value.GetObject());
    try {
        value.GetObjectChecked();
        ADD_FAILURE() << "no error";
    } catch (RKScriptRuntimeException* error) {
        EXPECT_EQ(RKScriptErrorNoObject, error->GetNumber());
        delete error;
    }
    EXPECT_EQ("[Missing Object]", ToText(value));
    EXPECT_TRUE(value.ToBoolean());
    RKScriptValue primitive(value);
    primitive.ConvertToPrimitive(RKScriptHintNumber);
    EXPECT_STREQ("[Missing Object]", primitive.GetStringBuffer());
    try {
        reference.Dereference();
        ADD_FAILURE() << "no error";
    } catch (RKScriptRuntimeException* error) {
        EXPECT_EQ(RKScriptErrorBaseObjectGone, error->GetNumber());
        EXPECT_STREQ("name", error->GetArgument1().GetText());
        delete error;
    }
    RKScriptValue unresolved(0u, "nowhere");
    try {
        unresolved.Dereference();
        ADD_FAILURE() << "no error";
    } catch (RKScriptRuntimeException* error) {
        EXPECT_EQ(RKScriptErrorUndefinedName, error->GetNumber());
        EXPECT_STREQ("nowhere", error->GetArgument1().GetText());
        delete error;
    }
    try {
        RKScriptValue(1).GetReferenceObject();
        ADD_FAILURE() << "no error";
    } catch (RKScriptRuntimeException* error) {
        EXPECT_EQ(RKScriptErrorReferenceExpected, error->GetNumber());
        delete error;
    }
}

TEST_F(ContextFixture, ReferencesReadAndWriteProperties)
{
    RKScriptObject* object = new RKScriptObject();
    RKScriptValue holder(object);
    object->Put("p", RKScriptValue(7));
    RKScriptValue reference(holder.GetHandle(), "p");
    reference.PutReference(Context(), RKScriptValue("seven"));
    RKScriptValue read(reference);
    read.Dereference();
    EXPECT_STREQ("seven", read.GetStringBuffer());
    EXPECT_EQ(0, read.GetAttributes());

    // With the base gone (or none) the value goes to the session's global object.
    RKScriptValue gone(holder.GetHandle(), "q");
    delete object;
    gone.PutReference(Context(), RKScriptValue(3));
    RKScriptValue undeclared(0u, "r");
    undeclared.PutReference(Context(), RKScriptValue(4));
    EXPECT_EQ(3.0, m_global->Get("q")->GetNumber());
    EXPECT_EQ(4.0, m_global->Get("r")->GetNumber());

    try {
        RKScriptValue(1).PutReference(Context(), RKScriptValue(2));
        ADD_FAILURE() << "no error";
    } catch (RKScriptRuntimeException* error) {
        EXPECT_EQ(RKScriptErrorNotAReference, error->GetNumber());
        delete error;
    }
}

TEST_F(ContextFixture, ObjectsConvertThroughTheirDefaultValue)
{
    auto make = [](RKScriptObject* valueOf, RKScriptObject* toString) {
        RKScriptObject* object = new RKScriptObject();
        if (valueOf)
            object->Put("valueOf", RKScriptValue(valueOf));
        if (toString)
            object->Put("toString", RKScriptValue(toString));
        return object;
    };

    RKScriptValue five(make(new FixedFunction(RKScriptValue(5)), nullptr));
    EXPECT_EQ(5.0, five.ToNumber());
    EXPECT_EQ(5, five.ToInteger());
    RKScriptValue converted(five);
    converted.ConvertToPrimitive(RKScriptHintNumber);
    EXPECT_EQ(5.0, converted.GetNumber());

    // valueOf gives an object, toString a primitive.
    RKScriptObject* other = new RKScriptObject();
    RKScriptValue otherValue(other);
    RKScriptValue mixed(make(new FixedFunction(otherValue), new FixedFunction(RKScriptValue("x"))));
    RKScriptValue mixedPrimitive(mixed);
    mixedPrimitive.ConvertToPrimitive(RKScriptHintNumber);
    EXPECT_STREQ("x", mixedPrimitive.GetStringBuffer());
    EXPECT_EQ("x", ToText(mixed));

    // Neither gives a primitive: 1023.
    RKScriptValue neither(make(nullptr, nullptr));
    try {
        RKScriptValue copy(neither);
        copy.ConvertToPrimitive(RKScriptHintString);
        ADD_FAILURE() << "no error";
    } catch (RKScriptRuntimeException* error) {
        EXPECT_EQ(RKScriptErrorNoDefaultValue, error->GetNumber());
        delete error;
    }

    // An object whose valueOf yields 0 tests false read-only, true in place.
    RKScriptValue zero(make(new FixedFunction(RKScriptValue(0)), nullptr));
    EXPECT_FALSE(zero.ToBoolean());
    RKScriptValue inPlace(zero);
    inPlace.ConvertToBoolean();
    EXPECT_TRUE(inPlace.GetBoolean());

    // Equality with a primitive asks for the default value too.
    EXPECT_TRUE(RKScriptValue::IsEqual(five, RKScriptValue("5")));
    EXPECT_TRUE(RKScriptValue::IsLess(zero, five));
}

TEST_F(TableFixture, ConversionToObjectOfUndefinedAndNull)
{
    for (RKScriptValue value : {RKScriptValue(), RKScriptValue(RKScriptKindNull)}) {
        try {
            value.ConvertToObject();
            ADD_FAILURE() << "no error";
        } catch (RKScriptRuntimeException* error) {
            EXPECT_EQ(RKScriptErrorToObject, error->GetNumber());
            delete error;
        }
    }
    RKScriptObject* object = new RKScriptObject();
    RKScriptValue value(object);
    value.ConvertToObject();
    EXPECT_EQ(object, value.GetObject());
}

TEST(ScriptRuntimeException, MessagesAndReportLines)
{
    RKScriptRuntimeException undefinedName(RKScriptErrorUndefinedName, "foo");
    RKString message;
    undefinedName.FormatMessage(message);
    EXPECT_NE(-1, message.Find("foo"));
    undefinedName.SetPosition(RKScriptSourcePosition("page 1", 12));
    RKString line;
    undefinedName.FormatReport(line);
    EXPECT_EQ(std::string("page 1 [12] : ") + message.GetText() + "\n", line.GetText());
    EXPECT_TRUE(undefinedName.IsReported());
    EXPECT_FALSE(RKScriptRuntimeException(RKScriptErrorAlreadyReported).IsReported());
    EXPECT_FALSE(RKScriptRuntimeException(RKScriptErrorStopped).IsReported());

    // Arguments fill the "%s" conversions in order; argument texts are never formats.
    EXPECT_STREQ("a=1 b=%d%", RKScriptFormatMessageText("a=%s b=%s%%", "1", "%d").GetText());
    EXPECT_STREQ("x   y", RKScriptFormatMessageText("x %s %s y", nullptr, nullptr).GetText());
    for (int32_t number = 1000; number <= 1033; ++number) {
        if (number == 1012 || number == 1015 || number == 1016)
            continue;
        RKScriptRuntimeException error(number);
        error.FormatMessage(message);
        EXPECT_FALSE(message.IsEmpty()) << number;
    }
}
