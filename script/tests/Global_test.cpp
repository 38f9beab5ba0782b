// The global object's functions: eval, parseInt, parseFloat, escape,
// unescape, isNan, isFinite.
#include "script/tests/ScriptRunFixture.h"

namespace {

class GlobalTest : public ScriptFixture {};

struct GlobalCase {
    const char* expression;
    const char* expected;
};

TEST_F(GlobalTest, Functions)
{
    const GlobalCase cases[] = {
        {"parseInt(\"0x1A\")", "26"},
        {"parseInt(\"017\")", "15"},
        {"parseInt(\"  -42abc\")", "-42"},
        {"parseInt(\"z\", 36)", "35"},
        {"isNan(parseInt(\"12\", 1))", "true"},
        {"parseInt(\"abc\")", "0"},
        {"parseInt(\"ff\", 16)", "255"},
        {"parseInt(\"0xff\", 16)", "255"},
        {"parseInt(\"12\", 0)", "12"},
        {"parseInt()", "0"},
        {"parseFloat(\"3.5kg\")", "3.5"},
        {"isNan(parseFloat(\"-3\"))", "true"},
        {"parseFloat(\"  1e3\")", "1000"},
        {"isNan(parseFloat(\"abc\"))", "true"},
        {"escape(\"a b\")", "a%20b"},
        {"escape(\"@*_+-/.\")", "@*_+-/%2e"},
        {"unescape(\"%u0041B\")", "AB"},
        {"unescape(\"%u2022\")", "#"},
        {"unescape(\"a%20b%zz\")", "a b%zz"},
        {"isNan()", "false"},
        {"isNan(0/0)", "true"},
        {"isNan(\"x\")", "true"},
        {"isNan(1)", "false"},
        {"isFinite()", "false"},
        {"isFinite(1)", "true"},
        {"isFinite(1/0)", "false"},
        {"eval(\"1+2\")", "3"},
        {"eval(5)", "5"},
        {"typeof eval()", "undefined"},
    };
    for (const GlobalCase& c : cases)
        EXPECT_EQ(Eval(c.expression), c.expected) << c.expression;
}

TEST_F(GlobalTest, EscapeWritesHighBytesInLowerCaseHex)
{
    EXPECT_EQ(Eval("escape(\"\\xE9\")"), "%e9");
}

TEST_F(GlobalTest, EvalRunsInTheCallersScope)
{
    ScriptRun run("function f() { eval(\"var local = 5\"); return local; }\n"
                  "var r = f();\n"
                  "var leaked = typeof local;\n"
                  "var x = 1;\n"
                  "eval(\"x = x + 1\");\n"
                  "function g() { return 7; }\n"
                  "var y = eval(\"g()\") + g();\n");
    ASSERT_TRUE(RunToGlobals(run, {
        {"r", "5"},
        {"leaked", "undefined"},
        {"x", "2"},
        {"y", "14"},
    }));
}

TEST_F(GlobalTest, EvalErrors)
{
    {
        ScriptRun run("var r = eval(\"1 +\");\n");
        ASSERT_TRUE(run.Parsed());
        run.RunToEnd();
        EXPECT_EQ(run.FirstError(), RKScriptErrorEvalParse);
    }
    {
        // The error inside is reported once, by the eval code.
        ScriptRun run("var r = eval(\"missing\");\n");
        ASSERT_TRUE(run.Parsed());
        run.RunToEnd();
        EXPECT_EQ(run.FirstError(), RKScriptErrorUndefinedName);
        size_t lines = 0;
        for (char ch : run.output.errors)
            lines += ch == '\n';
        EXPECT_EQ(lines, 1u) << run.output.errors;
    }
}

TEST_F(GlobalTest, StandardPropertiesAreNotEnumerated)
{
    ScriptRun run("var n = 0;\nfor (var p in this) if (p != \"n\" && p != \"p\" && p != \"o\") n++;\n"
                  "var o = typeof Object + typeof Math + typeof Debug;\n");
    ASSERT_TRUE(RunToGlobals(run, {
        {"n", "0"},
        {"o", "objectobjectobject"},
    }));
}

}

namespace {

// Eval text that evals itself ends in a reported error, not a stack overflow.
TEST_F(GlobalTest, SelfEvaluatingTextIsAnError)
{
    ScriptRun run("var n = 0;\nvar s = \"n++; eval(s)\";\neval(s);\nvar after = 1;\n");
    ASSERT_TRUE(run.Parsed());
    run.RunToEnd();
    EXPECT_EQ(run.FirstError(), RKScriptErrorInternal);
    EXPECT_EQ(run.output.errors.rfind("Eval Code [1] : ", 0), 0u) << run.output.errors;
    EXPECT_EQ(run.Global("after"), "");
}

}

namespace {

// A function made by eval code outlives the eval's parser.
TEST_F(GlobalTest, FunctionFromEvalOutlivesTheEval)
{
    ScriptRun run("var g = eval(\"function (x) { return x * 7; }\");\n"
                  "var h = eval(\"var k = function () { return 2; }; k\");\n"
                  "var r = g(3) + h();\n");
    ASSERT_TRUE(RunToGlobals(run, {
        {"r", "23"},
    }));
}

}
