// Sessions: running to the end, suspension and resumption at the same
// instruction, waits, the break check and error reports.
#include "script/tests/ScriptRunFixture.h"

#include "platform/RKSysClock.h"
#include "platform/RKSysKeyState.h"
#include "script/RKScriptExecutionContext.h"
#include "script/RKScriptStandardObjectInstance.h"

namespace {

int g_pauseCalls = 0;

// A native method that waits once: status 5 on its first call, a result on
// the call that resumes it.
RKScriptStatus& Pause(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue*, int32_t,
                      const RKScriptValue&)
{
    ++g_pauseCalls;
    RKScriptExecutionContext::IntegerStatementPosition* record = context->GetIntegerPosition(nullptr);
    if (record->index == -1) {
        record->index = 1;
        status.Set(RKScriptStatusSuspended);
        return status;
    }
    context->PopStatementPosition(nullptr);
    context->SetReturnValue(RKScriptValue("done"));
    status.Set(RKScriptStatusReturn);
    return status;
}

class SessionTest : public ScriptFixture {
protected:
    void TearDown() override
    {
        RKSysUseVirtualClock(false);
        RKSysClearKeyState();
        ScriptFixture::TearDown();
    }
};

TEST_F(SessionTest, NativeSuspensionResumesTheSameInstruction)
{
    g_pauseCalls = 0;
    ScriptRun run("before = 1;\nr = pause();\nafter = 2;\n");
    ASSERT_TRUE(run.Parsed());
    run.Global().GetMethodTable().FindOrAdd("pause") = Pause;
    EXPECT_FALSE(run.Step());
    EXPECT_EQ(run.Global("before"), "1");
    EXPECT_EQ(run.Global("after"), "<none>");
    EXPECT_EQ(g_pauseCalls, 1);
    EXPECT_TRUE(run.Step());
    EXPECT_EQ(g_pauseCalls, 2);
    EXPECT_EQ(run.Global("r"), "done");
    EXPECT_EQ(run.Global("after"), "2");
    EXPECT_EQ(run.output.errors, "");
}

TEST_F(SessionTest, WaitKeepsExecuteFalseUntilItsTimeHasPassed)
{
    RKSysUseVirtualClock(true, 5000);
    ScriptRun run("a = 1;\nwait(2);\nb = 2;\nwait(0.5);\nc = 3;\n");
    ASSERT_TRUE(run.Parsed());
    EXPECT_FALSE(run.Step());
    EXPECT_EQ(run.Global("a"), "1");
    EXPECT_EQ(run.Session().GetRemainingWait(), 2000u);
    RKSysAdvanceVirtualClock(1999);
    EXPECT_FALSE(run.Step());
    EXPECT_EQ(run.Global("b"), "<none>");
    RKSysAdvanceVirtualClock(1);
    EXPECT_FALSE(run.Step());  // resumed, then the second wait
    EXPECT_EQ(run.Global("b"), "2");
    RKSysAdvanceVirtualClock(499);
    EXPECT_FALSE(run.Step());
    RKSysAdvanceVirtualClock(1);
    EXPECT_TRUE(run.Step());
    EXPECT_EQ(run.Global("c"), "3");
}

TEST_F(SessionTest, WaitZeroResumesAtTheNextExecute)
{
    RKSysUseVirtualClock(true, 100);
    ScriptRun run("var a = 1;\nvar w = wait();\nvar b = typeof w;\n");
    ASSERT_TRUE(run.Parsed());
    EXPECT_FALSE(run.Step());
    EXPECT_TRUE(run.Step());
    EXPECT_EQ(run.Global("b"), "undefined");
}

TEST_F(SessionTest, WaitInsideAFunctionSuspendsItsCaller)
{
    RKSysUseVirtualClock(true, 100);
    ScriptRun run("var calls = 0;\n"
                  "function f() { calls++; a = 1; wait(0); b = 2; return 3; }\n"
                  "var r = f();\n"
                  "var x = 1;\n"
                  "function g() { wait(0); return 10; }\n"
                  "x += g();\n");
    ASSERT_TRUE(run.Parsed());
    EXPECT_FALSE(run.Step());
    EXPECT_EQ(run.Global("a"), "1");
    EXPECT_EQ(run.Global("b"), "<none>");
    EXPECT_FALSE(run.Step());
    EXPECT_EQ(run.Global("calls"), "1");
    EXPECT_EQ(run.Global("b"), "2");
    EXPECT_EQ(run.Global("r"), "3");
    // x is not changed until g has returned.
    EXPECT_EQ(run.Global("x"), "1");
    EXPECT_TRUE(run.Step());
    EXPECT_EQ(run.Global("x"), "11");
    EXPECT_EQ(run.output.errors, "");
}

TEST_F(SessionTest, BreakCheckLooksAtTheKeyboardEvery101stTime)
{
    RKScriptSession session;
    RKScriptSession::ResetBreakCounter();
    RKSysSetKeyState(RKSYS_VK_ESCAPE, true);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(session.CheckBreak(), 0) << i;
    EXPECT_EQ(session.CheckBreak(), 2);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(session.CheckBreak(), 0) << i;
    RKSysSetKeyState(RKSYS_VK_ESCAPE, false);
    EXPECT_EQ(session.CheckBreak(), 0);
}

TEST_F(SessionTest, EscapeHeldTimeSlicesALoop)
{
    RKSysSetKeyState(RKSYS_VK_ESCAPE, true);
    ScriptRun run("var n = 0;\nfor (var i = 0; i < 1000; i++) n++;\n");
    ASSERT_TRUE(run.Parsed());
    int executes = run.RunToEnd(100000);
    RKSysSetKeyState(RKSYS_VK_ESCAPE, false);
    EXPECT_GT(executes, 5);
    EXPECT_EQ(run.Global("n"), "1000");
    EXPECT_EQ(run.output.errors, "");
}

// A host whose break check aborts: error 1002 ends the script without a report.
class AbortingSession : public RKScriptJITSession {
public:
    using RKScriptJITSession::RKScriptJITSession;
    int32_t CheckBreak() override { return 1; }
    void ReportError(const RKScriptRuntimeException& error) override
    {
        numbers.push_back(error.GetNumber());
        RKScriptJITSession::ReportError(error);
    }
    std::vector<int32_t> numbers;
};

TEST_F(SessionTest, AbortedScriptsAreNotReported)
{
    RKScriptParser parser("abort");
    RKString report;
    ASSERT_TRUE(parser.Parse("var n = 0;\nwhile (true) n++;\n", report, -1));
    RKScriptJITCompiler compiler("");
    RKScriptJITCodePtr code;
    compiler.Compile(parser.GetStatementList(), code);
    RKScriptGlobalObject global;
    CapturingOutput output;
    {
        AbortingSession session(code.Get(), &global, nullptr, &output);
        EXPECT_TRUE(session.Execute());
        EXPECT_EQ(session.numbers, std::vector<int32_t>{RKScriptErrorStopped});
    }
    EXPECT_EQ(output.errors, "");
    global.ClearProperties();
}

TEST_F(SessionTest, SessionWithoutCodeFinishesAtOnce)
{
    RKScriptGlobalObject global;
    RKScriptJITSession session(nullptr, &global, nullptr, nullptr);
    EXPECT_TRUE(session.Execute());
    EXPECT_EQ(session.GetState(), 2);
}

TEST_F(SessionTest, ErrorReportsGoToTheErrorsPane)
{
    ScriptRun run("var a = 1;\nvar b = nothingHere;\n", "main");
    ASSERT_TRUE(run.Parsed());
    EXPECT_TRUE(run.Step());
    ASSERT_FALSE(run.output.errors.empty());
    EXPECT_EQ(run.output.errors.rfind("main [2] : ", 0), 0u) << run.output.errors;
    EXPECT_EQ(run.output.errors.back(), '\n');
    EXPECT_EQ(run.output.out, "");
}

TEST_F(SessionTest, InvokeFunctionCallsANativeFunction)
{
    const RKScriptValue* toString = Objects().GetObjectPrototype()->Get("toString");
    ASSERT_NE(toString->GetObject(), nullptr);
    auto* plain = new RKScriptStandardObjectInstance();
    RKScriptValue held(plain);
    RKScriptValue result;
    RKScriptSession::InvokeFunction(toString->GetObject(), nullptr, 0, plain, nullptr, &result);
    RKString text;
    EXPECT_STREQ(result.ToString(text).GetText(), "[object Object]");
    RKScriptGlobalObject global;
    RKScriptSession::InvokeFunction(toString->GetObject(), nullptr, 0, &global, nullptr, &result);
    EXPECT_STREQ(result.ToString(text).GetText(), "[object Global]");
}

TEST_F(SessionTest, ScriptMethodsRunFromNativeCodeSeeOnlyTheGlobalFunctions)
{
    // A script toString reached through a conversion runs against a fresh
    // global object: the eight functions, none of the caller's variables and
    // none of the standard objects.
    ScriptRun run("var g = 1;\n"
                  "var o = new Object();\n"
                  "o.toString = function () { return typeof g + typeof parseInt + typeof Math; };\n"
                  "seen = \"\" + o;\n"
                  "o.toString = function () { wait(1); return \"late\"; };\n"
                  "waited = \"\" + o;\n"
                  "o.toString = function () { return g; };\n"
                  "failed = \"\" + o;\n"
                  "after = 1;\n");
    ASSERT_TRUE(run.Parsed());
    EXPECT_TRUE(run.Step());
    EXPECT_EQ(run.Global("seen"), "undefinedfunctionundefined");
    // A wait abandons the call, whose value is then undefined.
    EXPECT_EQ(run.Global("waited"), "undefined");
    // The error inside goes to a session without output; the caller stops
    // with error 1000, which is not reported again.
    EXPECT_EQ(run.Global("failed"), "<none>");
    EXPECT_EQ(run.Global("after"), "<none>");
    EXPECT_EQ(run.Session().numbers, std::vector<int32_t>{RKScriptErrorAlreadyReported});
    EXPECT_EQ(run.output.errors, "");
}

}
