// The String and Array families: byte-string methods, the String wrapper,
// array length rules, join, reverse and sort.
#include <gtest/gtest.h>

#include "rklib2/RKUtil2/RKException.h"
#include "script/RKScriptStandardArrayInstance.h"
#include "script/RKScriptStandardStringInstance.h"
#include "script/tests/ScriptLibFixture.h"

namespace {

class StringArrayTest : public ScriptLibTest {
protected:
    // The array's "length" property as text.
    static std::string LengthText(RKScriptObject& array)
    {
        RKString text;
        array.Get("length")->ToString(text);
        return text.GetText();
    }
};

struct Case {
    const char* expression;
    const char* text;
};

TEST_F(StringArrayTest, StringMethods)
{
    const Case cases[] = {
        {"\"abc\".charAt()", "a"},
        {"\"abc\".charAt(2)", "c"},
        {"\"abc\".charAt(-1)", ""},
        {"\"abc\".charAt(3)", ""},
        {"\"abc\".charAt(1.9)", "b"},
        {"\"abc\".charAt(\"x\")", "a"},
        {"\"abc\".charCodeAt(3)", "NaN"},
        {"\"abc\".charCodeAt()", "97"},
        {"\"\\xe9\".charCodeAt(0)", "233"},
        {"\"xundefinedx\".indexOf()", "1"},
        {"\"abcabc\".indexOf(\"c\", 3)", "5"},
        {"\"abcabc\".indexOf(\"c\", -5)", "2"},
        {"\"abc\".indexOf(\"\", 99)", "3"},
        {"\"abc\".indexOf(\"\")", "0"},
        {"\"abc\".indexOf(\"d\")", "-1"},
        {"\"abc\".indexOf(\"abcd\")", "-1"},
        {"\"aaab\".indexOf(\"ab\")", "2"},
        {"\"abab\".indexOf(\"ab\", 1)", "2"},
        {"\"xay\".indexOf(\"a\", 2)", "-1"},
        {"\"abcab\".indexOf(\"abx\")", "-1"},
        {"\"ab\".indexOf(\"b\", 1)", "1"},
        {"\"abcabc\".lastIndexOf(\"b\")", "4"},
        {"\"abcabc\".lastIndexOf(\"b\", 3)", "1"},
        {"\"abcabc\".lastIndexOf(\"a\", 0)", "0"},
        {"\"abcabc\".lastIndexOf(\"b\", 0)", "-1"},
        {"\"abcabc\".lastIndexOf(\"bc\", 99)", "4"},
        {"\"abc\".lastIndexOf(\"\", 1)", "1"},
        {"\"abcdef\".substring(4, 1)", "bcd"},
        {"\"abcdef\".substring(2, 2)", ""},
        {"\"abcdef\".substring(9)", ""},
        {"\"abcdef\".substring(2)", "cdef"},
        {"\"abcdef\".substring(-3, 2)", "ab"},
        {"\"abcdef\".substring()", "abcdef"},
        {"\"AbC\\xc9\".toLowerCase()", "abc\xc9"},
        {"\"aBc\\xe9\".toUpperCase()", "ABC\xe9"},
        {"\"AbC\".tolower()", "abc"},
        {"\"AbC\".toupper()", "ABC"},
        {"\"abc\".length", "3"},
        {"String.fromCharCode(72, 105)", "Hi"},
        {"String.fromCharCode(321)", "A"},
        {"String.fromCharCode(65, 0, 66)", "A"},
        {"String.fromCharCode(65, 256, 66)", "A"},
        {"String.fromCharCode(0/0, 66)", ""},
        {"String.fromCharCode()", ""},
        {"String(12)", "12"},
        {"String()", ""},
        {"typeof String(1)", "string"},
        {"typeof new String(1)", "object"},
        {"new String(\"abcd\").length", "4"},
        {"new String(\"abcd\").toString()", "abcd"},
        {"new String().valueOf()", ""},
        {"String.prototype.toString()", ""},
        {"String.length", "1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Eval(c.expression), c.text) << c.expression;
}

TEST_F(StringArrayTest, Split)
{
    const Case cases[] = {
        {"\"a,b,,c\".split(\",\").join(\"|\")", "a|b||c"},
        {"\"a,b,\".split(\",\").length", "3"},
        {"\"a,b,\".split(\",\")[2]", ""},
        {"\"abc\".split().length", "1"},
        {"\"abc\".split()[0]", "abc"},
        {"\"abc\".split(\"\").join(\"-\")", "a-b-c"},
        {"\"\".split(\"\").length", "0"},
        {"\"\".split(\",\").length", "1"},
        {"\"abc\".split(\"x\")[0]", "abc"},
        {"\"aaaa\".split(\"aa\").length", "3"},
        {"\"a1b1c\".split(1).join()", "a,b,c"},
        {"typeof \"a\".split(\",\")", "object"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Eval(c.expression), c.text) << c.expression;
}

TEST_F(StringArrayTest, StringInstance)
{
    auto* text = new RKScriptStandardStringInstance("abcd");
    RKScriptValue hold(text);
    EXPECT_EQ(text->GetObjectType(), 67);
    EXPECT_EQ(text->Get("length")->GetNumber(), 4);
    EXPECT_FALSE(text->Put("length", RKScriptValue(9)));
    EXPECT_FALSE(text->Delete("length"));
    EXPECT_EQ(text->Get("length")->GetNumber(), 4);
    EXPECT_STREQ(text->GetPrimitiveValue()->GetStringBuffer(), "abcd");
    EXPECT_FALSE(text->HasProperty("0"));
}

TEST_F(StringArrayTest, StringToStringChecksTheFamily)
{
    EXPECT_EQ(ErrorOf("var n = new Number(1); n.f = String.prototype.toString; n.f();"), 1024);
    EXPECT_EQ(ErrorOf("var o = new Object(); o.f = String.prototype.valueOf; o.f();"), 1024);
    EXPECT_EQ(ErrorOf("(0, String.prototype.toString)();"), 1030);
    // The other methods take any this value.
    EXPECT_EQ(Eval("o.f()", "var o = new Object(); o.f = String.prototype.charAt;"), "[");
    EXPECT_EQ(Eval("n.f(1)", "var n = new Number(12); n.f = String.prototype.charAt;"), "2");
    EXPECT_EQ(Eval("b.f(1, 3)", "var b = new Boolean(1); b.f = String.prototype.substring;"), "ru");
}

TEST_F(StringArrayTest, ArrayLengthFollowsIndexNames)
{
    auto* array = new RKScriptStandardArrayInstance();
    RKScriptValue hold(array);
    EXPECT_EQ(LengthText(*array), "0");
    array->Put("5", RKScriptValue(1));
    EXPECT_EQ(array->GetLength(), 6u);
    EXPECT_EQ(LengthText(*array), "6");
    for (const char* name : {"05", "5.0", "-0", "-2", "NaN", "0x5", " 7", "1000000", "4294967295", "1e3"})
        array->Put(name, RKScriptValue(1));
    EXPECT_EQ(array->GetLength(), 6u);
    array->Put("999999", RKScriptValue(1));
    EXPECT_EQ(array->GetLength(), 1000000u);
    EXPECT_EQ(LengthText(*array), "1000000");
    // The element store of compiled code follows the same rule.
    EXPECT_TRUE(array->PutElement(1000001, RKScriptValue(2)));
    EXPECT_EQ(array->GetLength(), 1000000u);
    EXPECT_EQ(array->Get("1000001")->GetNumber(), 2);
    EXPECT_TRUE(array->PutElement(7, RKScriptValue(3)));
    EXPECT_EQ(array->Get("7")->GetNumber(), 3);
    EXPECT_EQ(array->GetLength(), 1000000u);
    // Six significant digits: "1e+006" is the text of an index, so it moves the length.
    array->Put("1e+006", RKScriptValue(1));
    EXPECT_EQ(array->GetLength(), 1000001u);
    // "length" is not enumerated and not deletable, but writable.
    EXPECT_EQ(array->Get("length")->GetAttributes(), 0x60);
    EXPECT_FALSE(array->Delete("length"));
    EXPECT_EQ(array->GetObjectType(), 51);
    EXPECT_TRUE(array->GetPrimitiveValue()->IsNull());
}

TEST_F(StringArrayTest, AssigningTheLength)
{
    auto* array = new RKScriptStandardArrayInstance();
    RKScriptValue hold(array);
    for (const char* name : {"0", "1", "2", "3", "4"})
        array->Put(name, RKScriptValue(name));
    array->Put("length", RKScriptValue(2));
    EXPECT_TRUE(array->HasOwnProperty("1"));
    EXPECT_FALSE(array->HasOwnProperty("2"));
    EXPECT_FALSE(array->HasOwnProperty("4"));
    EXPECT_EQ(array->GetLength(), 2u);
    array->Put("length", RKScriptValue(1.5));
    EXPECT_EQ(array->GetLength(), 1u);
    EXPECT_FALSE(array->HasOwnProperty("1"));
    array->Put("length", RKScriptValue(-0.5));
    EXPECT_EQ(array->GetLength(), 0u);
    EXPECT_FALSE(array->HasOwnProperty("0"));
    // A huge length and back to 0 removes what there is without visiting
    // every absent index.
    array->Put("7", RKScriptValue(7));
    array->Put("length", RKScriptValue(4294967295.0));
    array->Put("999998", RKScriptValue(1));
    // Not an index (its text is not that of a number), so it stays.
    array->Put("4294967294", RKScriptValue(1));
    array->Put("length", RKScriptValue(0));
    EXPECT_FALSE(array->HasOwnProperty("7"));
    EXPECT_FALSE(array->HasOwnProperty("999998"));
    EXPECT_TRUE(array->HasOwnProperty("4294967294"));
    EXPECT_EQ(array->GetPropertyTable().GetCount(), 2);

    for (double bad : {0.0 / 0.0, 1.0 / 0.0, -1.0, 4294967296.0}) {
        RKScriptRuntimeException* error = nullptr;
        try {
            array->Put("length", RKScriptValue(bad));
        } catch (RKScriptRuntimeException* e) {
            error = e;
        }
        ASSERT_NE(error, nullptr) << bad;
        EXPECT_EQ(error->GetNumber(), 1018);
        delete error;
    }
    EXPECT_EQ(array->GetLength(), 0u);
}

TEST_F(StringArrayTest, ArrayConstructor)
{
    const Case cases[] = {
        {"new Array(3).length", "3"},
        {"new Array(3)[0]", "undefined"},
        {"new Array(\"3\").length", "1"},
        {"new Array(\"3\")[0]", "3"},
        {"new Array(1, 2).join()", "1,2"},
        {"new Array().length", "0"},
        {"Array(4).length", "4"},
        {"new Array(0).length", "0"},
        {"new Array(4294967295).length", "4.29497e+009"},
        {"new Array(1.5)", "ERR:1018"},
        {"new Array(-1)", "ERR:1018"},
        {"new Array(0/0)", "ERR:1018"},
        {"Array.length", "1"},
        {"Array.prototype.length", "0"},
        {"typeof Array.prototype.join", "function"},
        {"new Array(1, 2).toString()", "1,2"},
        {"new Array().constructor == Array", "true"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Eval(c.expression), c.text) << c.expression;
}

TEST_F(StringArrayTest, JoinAndReverse)
{
    const Case cases[] = {
        {"a.join()", ",7,"},
        {"a.join(undefined)", "undefined7undefined"},
        {"a.join(\"\")", "7"},
        {"b.join(\"-\")", "x--"},
        {"new Array(new Array(1, 2), 3).join(\";\")", "1,2;3"},
        {"c.reverse() == c", "true"},
        {"(c.reverse(), c.join())", ",,x"},
        {"(c.reverse(), typeof c[0])", "undefined"},
        {"d.reverse().join()", "3,2,1"},
        {"e.reverse().join()", "4,3,2,1"},
    };
    const char* prelude =
        "var a = new Array(3); a[1] = 7;\n"
        "var b = new Array(\"x\", null, undefined);\n"
        "var c = new Array(3); c[0] = \"x\";\n"
        "var d = new Array(1, 2, 3);\n"
        "var e = new Array(1, 2, 3, 4);\n";
    for (const Case& c : cases)
        EXPECT_EQ(Eval(c.expression, prelude), c.text) << c.expression;
    // The reversed array's first element is missing, not undefined (for-in
    // also lists the Array prototype's "constructor", which is enumerated).
    EXPECT_EQ(Eval("s", "var c = new Array(3); c[0] = 1; c.reverse(); var s = \"\";"
                        "for (var p in c) if (p != \"constructor\") s += p;"),
              "2");
}

TEST_F(StringArrayTest, SortOrder)
{
    const Case cases[] = {
        {"new Array(10, 9, 1).sort().join()", "1,10,9"},
        {"new Array(\"b\", undefined, \"a\", null, \"c\").sort().join(\"|\")", "a|b|c||"},
        {"new Array(\"o\", undefined, \"p\", null).sort()[2]", "p"},
        {"new Array(3, 1, 2).sort(function (x, y) { return x - y; }).join()", "1,2,3"},
        {"new Array(3, 1, 2).sort(function (x, y) { return y - x; }).join()", "3,2,1"},
        // Fractions of the comparison are cut: 0.5 counts as equal.
        {"new Array(2, 1).sort(function (x, y) { return 0.5; }).join()", "2,1"},
        {"new Array(\"\\xe9\", \"z\").sort().join()", "z,\xe9"},
        // A non-object argument is ignored.
        {"new Array(10, 9).sort(5).join()", "10,9"},
        // Differences below 1 count as equal, also for the difference function.
        {"new Array(0.5, 0.2, 0.9).sort(function (x, y) { return x - y; }).join()", "0.5,0.2,0.9"},
        {"new Array(1.5, 3, 2).sort(function (x, y) { return x - y; }).join()", "1.5,2,3"},
        {"new Array(3, \"10\", 2).sort(function (x, y) { return x - y; }).join()", "2,3,10"},
        {"new Array(5, 1, 4).sort(function (x, y) { return x < y ? 1 : -1; }).join()", "5,4,1"},
        // Undefined values are never passed to the comparison.
        {"new Array(2, undefined, 1).sort(function (x, y) { return x - y; }).join()", "1,2,"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Eval(c.expression), c.text) << c.expression;
    // Missing elements become real properties holding undefined.
    EXPECT_EQ(Eval("n", "var a = new Array(3); a[1] = 1; a.sort(); var n = 0;"
                        "for (var p in a) if (p != \"constructor\") n++;"),
              "3");
}

TEST_F(StringArrayTest, SortWithAFailingComparisonLeavesTheArray)
{
    ScriptRun run("var a = new Array(3, 1, 2);\n"
                  "function bad(x, y) { return missing; }\n"
                  "a.sort(bad);\n");
    ASSERT_TRUE(run.Parsed());
    run.RunToEnd();
    // The comparison's error is reported once; the sort's own 1000 is silent.
    EXPECT_EQ(run.Session().numbers, (std::vector<int32_t>{1029, 1000}));
    RKScriptObject* array = run.GlobalValue("a").GetObject();
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(array->Get("0")->GetNumber(), 3);
    EXPECT_EQ(array->Get("1")->GetNumber(), 1);
}

TEST_F(StringArrayTest, SortOfAnUnallocatableLengthFailsBeforeReading)
{
    auto* array = new RKScriptStandardArrayInstance();
    RKScriptValue hold(array);
    array->Put("length", RKScriptValue(4294967295.0));
    bool failed = false;
    try {
        CallMethod(array, "sort", nullptr, 0);
    } catch (const RKNewFailException&) {
        failed = true;
    }
    EXPECT_TRUE(failed);
    EXPECT_EQ(array->GetPropertyTable().GetCount(), 1);
}

TEST_F(StringArrayTest, TheArrayPrototypeIsAnArray)
{
    const Case cases[] = {
        {"(Array.prototype[3] = 1, Array.prototype.length)", "4"},
        {"(Array.prototype[3] = 1, Array.prototype.length = 0, typeof Array.prototype[3])", "undefined"},
        {"Array.prototype.length = 0/0", "ERR:1018"},
        // Its elements show through every array.
        {"(Array.prototype[1] = \"p\", new Array(3).join())", ",p,"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Eval(c.expression), c.text) << c.expression;
        Eval("Array.prototype.length = 0");
    }
    RKScriptObject* prototype = Objects().GetArrayPrototype();
    EXPECT_EQ(prototype->GetObjectType(), 19);
    EXPECT_TRUE(prototype->GetPrimitiveValue()->IsUndefined());
    EXPECT_EQ(prototype->Get("length")->GetAttributes(), 0x60);
}

TEST_F(StringArrayTest, ArrayMethodsOnOtherObjects)
{
    EXPECT_EQ(Eval("o.join()", "var o = new Object(); o.length = 2; o[0] = \"a\"; o[1] = \"b\";"
                               "o.join = Array.prototype.join;"),
              "a,b");
    EXPECT_EQ(Eval("o.join()", "var o = new Object(); o.join = Array.prototype.join;"), "");
    EXPECT_EQ(ErrorOf("(0, Array.prototype.join)();"), 1030);
}

}
