// The Function family: functions built from text, toString, and the kind of
// function object each path makes.
#include <gtest/gtest.h>

#include "script/RKScriptJITStandardFunctionInstance.h"
#include "script/RKScriptStandardFunctionConstructor.h"
#include "script/RKScriptStandardFunctionInstance.h"
#include "script/tests/ScriptLibFixture.h"

namespace {

class FunctionTest : public ScriptLibTest {};

TEST_F(FunctionTest, SourceText)
{
    RKScriptValue arguments[3] = {RKScriptValue("a"), RKScriptValue("b"), RKScriptValue("return a + b;")};
    EXPECT_STREQ(RKScriptStandardFunctionConstructor::BuildSource(arguments, 3).GetText(),
                 "function anonymous (a,b)\n{\nreturn a + b;\n}\n");
    EXPECT_STREQ(RKScriptStandardFunctionConstructor::BuildSource(nullptr, 0).GetText(),
                 "function anonymous ()\n{\n\n}\n");
    RKScriptValue numbers[2] = {RKScriptValue(1), RKScriptValue(2)};
    EXPECT_STREQ(RKScriptStandardFunctionConstructor::BuildSource(numbers, 2).GetText(),
                 "function anonymous (1)\n{\n2\n}\n");
    // The arguments are converted in place.
    EXPECT_TRUE(numbers[0].IsString());
}

TEST_F(FunctionTest, BuiltFromText)
{
    const struct {
        const char* expression;
        const char* text;
    } cases[] = {
        {"new Function(\"a\", \"b\", \"return a + b;\")(2, 3)", "5"},
        {"Function(\"return 7;\")()", "7"},
        {"typeof new Function()()", "undefined"},
        {"new Function().length", "0"},
        {"new Function(\"a\", \"b\", \"\").length", "2"},
        {"typeof new Function()", "function"},
        {"new Function(\"a\", \"b\", \"return a + b;\").toString()",
         "function anonymous(a, b) {\n\treturn a+(b);\n}\n"},
        {"new Function().toString()", "function anonymous() {\n}\n"},
        // A body that closes the function early: the first definition is the result.
        {"typeof new Function(\"} function g() { return 1;\")()", "undefined"},
        {"typeof g", "undefined"},
        {"new Function(\"{\")", "ERR:1017"},
        {"new Function(\"a b\", \"return 1;\")", "ERR:1017"},
        {"Array.toString()", "[Function constructor]"},
        {"Date.toString()", "[Function constructor]"},
        {"Function.toString()", "[Function constructor]"},
        {"typeof Function.prototype.toString()", "undefined"},
        {"Function.prototype()", "undefined"},
        {"Function.length", "1"},
        {"Function.prototype.constructor == Function", "true"},
        {"(function (x) { return x * 2; }).toString()", "function (x) {\n\treturn x*(2);\n}\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Eval(c.expression), c.text) << c.expression;
}

TEST_F(FunctionTest, ToStringChecksItsThis)
{
    EXPECT_EQ(ErrorOf("var o = new Object(); o.f = Function.prototype.toString; o.f();"), 1028);
    EXPECT_EQ(ErrorOf("var m = Math.abs; m.t = Function.prototype.toString; m.t();"), 1028);
    EXPECT_EQ(ErrorOf("(0, Function.prototype.toString)();"), 1030);
}

TEST_F(FunctionTest, TheCallingPathChoosesTheKind)
{
    ScriptRun run("var f = new Function(\"return 1;\");\n");
    ASSERT_TRUE(run.Parsed());
    run.RunToEnd();
    RKScriptObject* object = run.GlobalValue("f").GetObject();
    ASSERT_NE(object, nullptr);
    auto* function = dynamic_cast<RKScriptJITStandardFunctionInstance*>(object);
    ASSERT_NE(function, nullptr);
    EXPECT_STREQ(function->GetName().GetText(), "anonymous");

    // Called from a plain context, the constructor makes the tree form.
    RKScriptExecutionContext context(static_cast<RKScriptSession*>(nullptr), nullptr, GlobalCode);
    RKScriptValue body("return 2;");
    RKScriptStatus status;
    Objects().GetFunctionConstructor()->Construct(status, &context, &body, 1, RKScriptValue());
    ASSERT_TRUE(status.Is(RKScriptStatusReturn));
    RKScriptValue made(context.GetReturnValue());
    RKScriptObject* tree = made.GetObject();
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(dynamic_cast<RKScriptJITStandardFunctionInstance*>(tree), nullptr);
    ASSERT_NE(dynamic_cast<RKScriptStandardFunctionInstance*>(tree), nullptr);
    EXPECT_STREQ(static_cast<RKScriptStandardFunctionInstance*>(tree)->GetName().GetText(), "anonymous");
    // It holds the only reference.
    EXPECT_EQ(tree->GetReferenceCount(), 2); // the context's return value and made
}

}
