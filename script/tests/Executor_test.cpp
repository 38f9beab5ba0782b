// Compiled scripts as the player runs them: operators, assignments, control
// flow, calls, enumeration and the operand stack.
#include "script/tests/ScriptRunFixture.h"

#include "script/RKScriptRuntimeException.h"

namespace {

class ExecutorTest : public ScriptFixture {};

struct Case {
    const char* expression;
    const char* expected;
};

TEST_F(ExecutorTest, OperatorTable)
{
    const Case cases[] = {
        {"1 + \"2\"", "12"},
        {"\"3\" - 1", "2"},
        {"1234567 + \"\"", "1.23457e+006"},
        {"1 + 2 + \"x\"", "3x"},
        {"\"x\" + 1 + 2", "x12"},
        {"5 % 3", "2"},
        {"-5 % 3", "-2"},
        {"isNan(5 % 0)", "true"},
        {"7 / 2", "3.5"},
        {"-1 >>> 28", "15"},
        {"1 << 33", "2"},
        {"-8 >> 1", "-4"},
        {"~0", "-1"},
        {"~5", "-6"},
        {"6 & 3", "2"},
        {"6 | 3", "7"},
        {"6 ^ 3", "5"},
        {"null || \"x\"", "x"},
        {"0 && 1", "0"},
        {"2 && 3", "3"},
        {"!\"\"", "true"},
        {"!\"a\"", "false"},
        {"(1, 2)", "2"},
        {"true ? 1 : 2", "1"},
        {"0 ? 1 : 2", "2"},
        {"-\"5\"", "-5"},
        {"typeof +\"5\"", "string"},  // unary plus converts nothing in compiled code
        {"typeof void 1", "undefined"},
        {"1 == \"1\"", "true"},
        {"null == undefined", "true"},
        {"null == 0", "false"},
        {"true == 1", "true"},
        {"1 === \"1\"", "false"},
        {"1 !== 1", "false"},
        {"undefined === null", "false"},
        {"\"abc\" < \"abd\"", "true"},
        {"\"a\" <= \"a\"", "true"},
        {"\"b\" <= \"a\"", "false"},
        {"\"a\" >= \"b\"", "false"},
        {"2 < \"10\"", "true"},
        {"\"2\" < \"10\"", "false"},
        {"3 > 2", "true"},
        {"2 >= 2", "true"},
        // <= and >= are a negated < in compiled code, so NaN makes them true.
        {"0/0 <= 1", "true"},
        {"0/0 >= 1", "true"},
        {"0/0 < 1", "false"},
        {"0/0 > 1", "false"},
        {"typeof null", "object"},
        {"typeof 1", "number"},
        {"typeof \"s\"", "string"},
        {"typeof true", "boolean"},
        {"typeof undefined", "undefined"},
        {"typeof Debug.trace", "function"},
        {"typeof Object", "object"},
        {"typeof new Object()", "object"},
        {"typeof function () {}", "function"},
        {"typeof notDeclaredAnywhere", "undefined"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Eval(c.expression), c.expected) << c.expression;
}

TEST_F(ExecutorTest, Assignments)
{
    ScriptRun run("a = b = 3;\n"
                  "y = 1;\n"
                  "x = y += 1;\n"
                  "var i = \"5\";\n"
                  "var old = i++;\n"
                  "var j = 1;\n"
                  "var pre = ++j;\n"
                  "var k = 1;\n"
                  "var inner = 1 + (k += 2);\n"
                  "var o = new Object();\n"
                  "o.p = 1;\n"
                  "o.p += 4;\n"
                  "o[\"q\"] = o.p * 2;\n"
                  "var m = (o.z = 7) + 1;\n");
    ASSERT_TRUE(RunToGlobals(run, {
        {"a", "3"},
        {"b", "3"},
        {"y", "2"},
        // The compound assignment on the right leaves nothing to assign.
        {"x", "<none>"},
        {"old", "5"},
        {"i", "6"},
        {"pre", "2"},
        {"j", "2"},
        // Inside an expression a compound assignment gives its value.
        {"inner", "4"},
        {"k", "3"},
        {"m", "8"},
    }));
    RKScriptObject* o = run.GlobalValue("o").GetObject();
    ASSERT_NE(o, nullptr);
    RKString text;
    EXPECT_STREQ(o->Get("p")->ToString(text).GetText(), "5");
    EXPECT_STREQ(o->Get("q")->ToString(text).GetText(), "10");
    EXPECT_STREQ(o->Get("z")->ToString(text).GetText(), "7");
}

TEST_F(ExecutorTest, SwitchFallsThroughAndComparesStrictly)
{
    ScriptRun run("var s = \"\";\n"
                  "switch (2) { case 1: s += \"a\"; case 2: s += \"b\"; case 3: s += \"c\"; }\n"
                  "var t = \"\";\n"
                  "switch (5) { case 1: t += \"a\"; default: t += \"d\"; }\n"
                  "var u = \"\";\n"
                  "switch (\"1\") { case 1: u = \"number\"; break; default: u = \"default\"; }\n"
                  "var v = \"\";\n"
                  "switch (1) { case 1: v += \"1\"; break; case 2: v += \"2\"; }\n");
    ASSERT_TRUE(RunToGlobals(run, {
        {"s", "bc"},
        {"t", "d"},
        {"u", "default"},
        {"v", "1"},
    }));
}

TEST_F(ExecutorTest, LoopsBreakAndContinue)
{
    ScriptRun run("var n = 0;\n"
                  "for (var i = 0; i < 10; i++) { if (i == 3) continue; if (i == 6) break; n += i; }\n"
                  "var w = 0;\n"
                  "while (true) { w++; if (w > 4) break; }\n"
                  "break;\n"
                  "continue;\n"
                  "var after = 1;\n");
    ASSERT_TRUE(RunToGlobals(run, {
        {"n", "12"},  // 0+1+2+4+5
        {"w", "5"},
        {"after", "1"},
    }));
}

// A continue inside a switch must not leave the switch's value on the stack
// each time round.
TEST_F(ExecutorTest, ContinueInSwitchKeepsTheStackBounded)
{
    ScriptRun run("var n = 0;\n"
                  "for (var i = 0; i < 1000000; i++) {\n"
                  "  switch (i % 2) { case 0: continue; default: n++; }\n"
                  "}\n");
    ASSERT_TRUE(RunToGlobals(run, {
        {"n", "500000"},
    }));
    const int32_t size = StackSizeOf(run.Session());
    EXPECT_GE(size, 0);
    EXPECT_LT(size, 64);
}

// break and continue out of a with leave its scope.
TEST_F(ExecutorTest, JumpsOutOfWithLeaveItsScope)
{
    ScriptRun run("var o = new Object();\n"
                  "o.v = 1;\n"
                  "var v = 2;\n"
                  "while (true) { with (o) { break; } }\n"
                  "var afterBreak = v;\n"
                  "for (var i = 0; i < 3; i++) { with (o) { continue; } }\n"
                  "var afterContinue = v;\n"
                  "var s = 0;\n"
                  "switch (1) { case 1: with (o) { s = v; break; } }\n"
                  "var afterSwitch = v;\n");
    ASSERT_TRUE(RunToGlobals(run, {
        {"afterBreak", "2"},
        {"afterContinue", "2"},
        {"s", "1"},
        {"afterSwitch", "2"},
    }));
}

TEST_F(ExecutorTest, ForInEnumeratesEnumerableNames)
{
    ScriptRun run("var o = new Object();\n"
                  "o.a = 1; o.b = 2; o.c = 3;\n"
                  "var n = 0; var names = \"\";\n"
                  "for (var p in o) { n++; names += p; }\n"
                  "var e = new Object();\n"
                  "var none = 0;\n"
                  "for (var q in e) none++;\n"
                  "var d = 0;\n"
                  "for (var r in Debug) d++;\n"
                  "var g = 0;\n"
                  "for (var x in o) { g++; if (x == \"b\") break; }\n"
                  "var target = new Object();\n"
                  "for (target.last in o) ;\n"
                  "var k = \"\";\n"
                  "for (var z = \"start\" in o) k = k + z;\n");
    ASSERT_TRUE(RunToGlobals(run, {
        {"n", "3"},
    }));
    EXPECT_EQ(run.Global("names").size(), 3u);
    EXPECT_EQ(run.Global("none"), "0");
    EXPECT_EQ(run.Global("d"), "0");
    EXPECT_GE(run.Global("g"), "1");
    RKScriptObject* target = run.GlobalValue("target").GetObject();
    ASSERT_NE(target, nullptr);
    EXPECT_TRUE(target->HasOwnProperty("last"));
    EXPECT_EQ(run.Global("k").size(), 3u);
    EXPECT_EQ(StackDepthOf(run.Session()), 0);
}

// A property named by the empty string neither ends the loop nor leaves
// names on the stack.
TEST_F(ExecutorTest, ForInOverAnEmptyName)
{
    ScriptRun run("var o = new Object();\n"
                  "o.a = 1; o[\"\"] = 2; o.b = 3;\n"
                  "var n = 0;\n"
                  "for (var p in o) n++;\n"
                  "var m = 0;\n"
                  "for (var q in o) { m++; if (m == 1) break; }\n");
    ASSERT_TRUE(RunToGlobals(run, {
        {"n", "3"},
        {"m", "1"},
    }));
    EXPECT_EQ(StackDepthOf(run.Session()), 0);
}

TEST_F(ExecutorTest, CallsAndThis)
{
    ScriptRun run("function f() { return this; }\n"
                  "var viaName = f() == this;\n"
                  "var viaValue = typeof ((0, f)());\n"
                  "var o = new Object();\n"
                  "o.m = function () { return this; };\n"
                  "var viaMember = o.m() == o;\n"
                  "function g(a, b) { return a + b; }\n"
                  "var sum = g(2, 3);\n"
                  "function none() { }\n"
                  "var nothing = typeof none();\n"
                  "undeclaredTarget = 5;\n");
    ASSERT_TRUE(RunToGlobals(run, {
        {"viaName", "true"},
        {"viaValue", "undefined"},
        {"viaMember", "true"},
        {"sum", "5"},
        {"nothing", "undefined"},
        {"undeclaredTarget", "5"},
    }));
}

TEST_F(ExecutorTest, RunTimeErrors)
{
    const ScriptErrorCase cases[] = {
        {"var a = 1;\nvar b = missing;\n", RKScriptErrorUndefinedName, 2},
        {"missingFunction();\n", RKScriptErrorUndefinedName, 1},
        {"var x = 1;\n\nx();\n", RKScriptErrorNotAFunction, 3},
        {"var o = new Object();\no.nope();\n", RKScriptErrorNotAFunction, 2},
        {"var u;\nu.p = 1;\n", RKScriptErrorToObject, 2},
        {"function f() {\n  return missing;\n}\nf();\n", RKScriptErrorUndefinedName, 2},
        {"function f(n) { return f(n + 1); }\nf(0);\n", RKScriptErrorInternal, 1},
    };
    for (const ScriptErrorCase& c : cases) {
        ScriptRun run(c.text);
        ASSERT_NO_FATAL_FAILURE(ExpectFirstErrorAt(run, c));
        // One report line, whatever the depth of calls it passed.
        size_t lines = 0;
        for (char ch : run.output.errors)
            lines += ch == '\n';
        EXPECT_EQ(lines, 1u) << c.text << run.output.errors;
        std::string prefix = "test [" + std::to_string(c.line) + "] : ";
        EXPECT_EQ(run.output.errors.compare(0, prefix.size(), prefix), 0) << run.output.errors;
        EXPECT_TRUE(run.Session().GetState() == 2);
    }
}

// A native method that keeps a record of its own on the calling context (as
// one that waits does) and then calls its first argument with that context.
RKScriptStatus& HoldAndCall(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* arguments,
                            int32_t count, const RKScriptValue& thisValue)
{
    context->GetIntegerPosition(nullptr);
    return arguments[0].GetObjectChecked()->Call(status, context, arguments + 1, count - 1, thisValue);
}

TEST_F(ExecutorTest, CallRecordsOfAnotherKindAreErrors)
{
    // A script function, and eval, find the record of another kind where
    // their own call record would be.
    const ScriptErrorCase cases[] = {
        {"var a = 1;\nholdAndCall(function () { return 1; });\n", RKScriptErrorFunctionRecord, 2},
        {"holdAndCall(eval, \"1 + 2\");\n", RKScriptErrorEvalRecord, 1},
    };
    for (const ScriptErrorCase& c : cases) {
        ScriptRun run(c.text);
        run.Global().GetMethodTable().FindOrAdd("holdAndCall") = HoldAndCall;
        ASSERT_NO_FATAL_FAILURE(ExpectFirstErrorAt(run, c));
    }
}

TEST_F(ExecutorTest, FunctionLocalsAndArguments)
{
    ScriptRun run("function f(a, b) {\n"
                  "  arguments[0] = 9;\n"
                  "  var first = a;\n"
                  "  a = 7;\n"
                  "  return arguments[0] + \",\" + first + \",\" + arguments.length + \",\" + arguments[2] + \",\" +\n"
                  "         (arguments.callee == f) + \",\" + arguments[\"01\"];\n"
                  "}\n"
                  "var r = f(1, 2, 3);\n"
                  "function one(a, b) { return typeof b + \",\" + typeof arguments[1] + \",\" + arguments.length; }\n"
                  "var s = one(1);\n"
                  "function shadow(a) { var a; return typeof a; }\n"
                  "var t = shadow(5);\n"
                  "function inner() { return typeof callerLocal; }\n"
                  "function outer() { var callerLocal = 1; return inner(); }\n"
                  "var u = outer();\n"
                  "function kept() { return arguments; }\n"
                  "var args = kept(4, 5);\n"
                  "var v = args[0] + args[1] + args.length;\n"
                  "function kept2(a) { a = 8; return arguments; }\n"
                  "var w = kept2(1)[0];\n");
    ASSERT_TRUE(RunToGlobals(run, {
        {"r", "7,9,3,3,true,2"},
        {"s", "undefined,undefined,1"},
        // A var named like a parameter starts undefined.
        {"t", "undefined"},
        {"u", "undefined"},
        // An arguments object kept after its call still reads its values.
        {"v", "11"},
        {"w", "8"},
    }));
}

TEST_F(ExecutorTest, Construction)
{
    ScriptRun run("function F() { this.a = 1; }\n"
                  "F.prototype.b = 2;\n"
                  "var o = new F();\n"
                  "var r = o.a + o.b;\n"
                  "function G() { var x = new Object(); x.c = 3; return x; }\n"
                  "var g = new G();\n"
                  "var s = g.c;\n"
                  "function H() { this.d = 4; return 5; }\n"
                  "var h = new H();\n"
                  "var t = h.d;\n"
                  "var sameProto = F.prototype == F.prototype;\n"
                  "var ctor = F.prototype.constructor == F;\n");
    ASSERT_TRUE(RunToGlobals(run, {
        {"r", "3"},
        {"s", "3"},
        {"t", "4"},
        {"sameProto", "true"},
        {"ctor", "true"},
    }));
}

TEST_F(ExecutorTest, FunctionExpressionsAreMadeOnce)
{
    ScriptRun run("var a = new Object();\n"
                  "for (var i = 0; i < 2; i++) a[i] = function () { return i; };\n"
                  "var same = a[0] == a[1];\n"
                  "var value = a[0]();\n");
    ASSERT_TRUE(RunToGlobals(run, {
        {"same", "true"},
        {"value", "2"},
    }));
}

TEST_F(ExecutorTest, LastExpressionIsTheCompletionValue)
{
    ScriptRun run("var x = 4;\nx * 2;\n");
    ASSERT_TRUE(run.Parsed());
    run.RunToEnd();
    RKString text;
    EXPECT_STREQ(run.Session().GetContext()->GetReturnValue().ToString(text).GetText(), "8");
}

}

namespace {

// A function and the prototype object made for it hold each other; once
// nothing else holds them, both end.
TEST_F(ExecutorTest, FunctionAndPrototypeEndTogether)
{
    const char* texts[] = {
        "function F() { this.a = 1; }\n"
        "var o = new F();\n"
        "var p = F.prototype;\n"
        "var g = function () {};\n"
        "var q = g.prototype;\n",
        // Constructions in a loop (each ends the callee's reference), the
        // prototype replaced by one without "constructor", then given one.
        "function F() { this.a = 1; }\n"
        "for (var i = 0; i < 3; i++) new F();\n"
        "F.prototype = new Object();\n"
        "for (var i = 0; i < 3; i++) new F();\n"
        "F.prototype.constructor = F;\n"
        "var o = new F();\n"
        "o = null;\n",
    };
    for (const char* text : texts) {
        int32_t before = Objects().GetObjectTable()->GetCount();
        {
            ScriptRun run(text);
            ASSERT_TRUE(run.Parsed());
            run.RunToEnd();
            EXPECT_EQ(run.output.errors, "");
        }
        EXPECT_EQ(Objects().GetObjectTable()->GetCount(), before) << text;
    }
}

}

namespace {

// One instruction of hand-built code: the opcode with its value (Push) or
// its offset or register.
struct Op {
    int32_t opcode;
    RKScriptValue value = RKScriptValue();
    int32_t operand = 0;
};

class HandBuiltCodeTest : public ScriptFixture {
protected:
    // Runs the code (with the given maximum depth) in an instruction
    // session; answers the global "r" as text, or "ERR <number>".
    std::string RunCode(const std::vector<Op>& ops, int32_t maxDepth)
    {
        RKScriptJITCode code;
        for (const Op& op : ops) {
            RKScriptJITInstruction instruction(op.opcode, 1);
            instruction.SetOperand(op.operand);
            int32_t index = code.Append(std::move(instruction));
            code.EditInstruction(index).GetValue().Assign(op.value);
        }
        code.SetMaxStackDepth(maxDepth);
        RKScriptGlobalObject global;
        CapturingOutput output;
        std::string result;
        {
            RecordingSession session(&code, &global, nullptr, &output);
            EXPECT_TRUE(session.Execute());
            if (!session.numbers.empty()) {
                result = "ERR " + std::to_string(session.numbers.front());
            } else if (global.HasProperty("r")) {
                RKString text;
                result = global.Get("r")->ToString(text).GetText();
            } else {
                result = "<none>";
            }
        }
        global.ClearProperties();
        return result;
    }
};

// Instructions the compiler never emits, or emits only in fixed patterns,
// run as the instruction set describes them.
TEST_F(HandBuiltCodeTest, InstructionsOutsideTheCompilersPatterns)
{
    // -"7" through the fourth register, with a Nop on the way.
    EXPECT_EQ(RunCode({{RKJIT_Push, RKScriptValue("r")},
                       {RKJIT_Push, RKScriptValue("7")},
                       {RKJIT_Negate},
                       {RKJIT_Nop},
                       {RKJIT_SetRegister, RKScriptValue(), 3},
                       {RKJIT_Pop},
                       {RKJIT_GetRegister, RKScriptValue(), 3},
                       {RKJIT_Set},
                       {RKJIT_End}},
                      3),
              "-7");
    // 1 2, DuplicateStack2 gives 1 2 1 2; Add, SwapStack, Pop, Subtract: 1 - 3.
    EXPECT_EQ(RunCode({{RKJIT_Push, RKScriptValue("r")},
                       {RKJIT_Push, RKScriptValue(1)},
                       {RKJIT_Push, RKScriptValue(2)},
                       {RKJIT_DuplicateStack2},
                       {RKJIT_Add},
                       {RKJIT_SwapStack},
                       {RKJIT_Pop},
                       {RKJIT_Subtract},
                       {RKJIT_Set},
                       {RKJIT_End}},
                      5),
              "-2");
    // Return ends the code at once; the value popped is the return value.
    EXPECT_EQ(RunCode({{RKJIT_Push, RKScriptValue("r")},
                       {RKJIT_Push, RKScriptValue(1)},
                       {RKJIT_Set},
                       {RKJIT_Push, RKScriptValue(5)},
                       {RKJIT_Return},
                       {RKJIT_Push, RKScriptValue("r")},
                       {RKJIT_Push, RKScriptValue(2)},
                       {RKJIT_Set},
                       {RKJIT_End}},
                      2),
              "1");
}

// The operand stack is checked: code that takes more than the stack holds
// ends with an error, code that pushes past its stated depth grows the
// stack, and a branch out of the code ends it.
TEST_F(HandBuiltCodeTest, TheOperandStackIsCheckedNotTrusted)
{
    EXPECT_EQ(RunCode({{RKJIT_Pop}, {RKJIT_End}}, 0), "ERR 1001");
    EXPECT_EQ(RunCode({{RKJIT_Push, RKScriptValue(1)}, {RKJIT_Add}, {RKJIT_End}}, 1), "ERR 1001");
    EXPECT_EQ(RunCode({{RKJIT_Push, RKScriptValue("r")}, {RKJIT_Push, RKScriptValue(1)}, {RKJIT_SetMember},
                       {RKJIT_End}},
                      2),
              "ERR 1001");
    EXPECT_EQ(RunCode({{RKJIT_Push, RKScriptValue(2)}, {RKJIT_Call}, {RKJIT_End}}, 1), "ERR 1001");
    EXPECT_EQ(RunCode({{RKJIT_SwapStack}, {RKJIT_End}}, 0), "ERR 1001");

    // Two hundred pushes with a stated depth of 1.
    std::vector<Op> ops;
    ops.push_back({RKJIT_Push, RKScriptValue("r")});
    for (int i = 0; i < 200; ++i)
        ops.push_back({RKJIT_Push, RKScriptValue(i)});
    for (int i = 0; i < 199; ++i)
        ops.push_back({RKJIT_Add});
    ops.push_back({RKJIT_Set});
    ops.push_back({RKJIT_End});
    EXPECT_EQ(RunCode(ops, 1), "19900");

    EXPECT_EQ(RunCode({{RKJIT_Push, RKScriptValue("r")}, {RKJIT_Push, RKScriptValue(1)}, {RKJIT_Set},
                       {RKJIT_Jump, RKScriptValue(), 1000}, {RKJIT_Push, RKScriptValue("r")},
                       {RKJIT_Push, RKScriptValue(2)}, {RKJIT_Set}, {RKJIT_End}},
                      2),
              "1");
    EXPECT_EQ(RunCode({{RKJIT_Push, RKScriptValue(1)}, {RKJIT_BranchIf, RKScriptValue(), -1000},
                       {RKJIT_Push, RKScriptValue("r")}, {RKJIT_Push, RKScriptValue(2)}, {RKJIT_Set},
                       {RKJIT_End}},
                      2),
              "<none>");
}

}
