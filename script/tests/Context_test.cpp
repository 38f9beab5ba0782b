// Execution contexts: resume records, declarations, scope chains and the
// state a run leaves.
#include "script/tests/ScriptRunFixture.h"

#include "script/RKScriptIdentifier.h"
#include "script/RKScriptJITExecutionContext.h"
#include "script/RKScriptOperator.h"
#include "script/RKScriptConstant.h"
#include "script/RKScriptStandardFunctionInstance.h"
#include "platform/RKSysClock.h"

namespace {

class ContextTest : public ScriptFixture {};

TEST_F(ContextTest, StatementPositions)
{
    RKScriptGlobalObject global;
    RKScriptJITSession session(nullptr, &global, nullptr, nullptr);
    RKScriptJITExecutionContext context(&session, nullptr);
    int key = 0;
    RKScriptExecutionContext::IntegerStatementPosition* record = context.GetIntegerPosition(&key);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->index, -1);
    EXPECT_TRUE(record->value.IsUndefined());
    record->index = 4;
    EXPECT_EQ(context.GetIntegerPosition(&key), record);
    // A record of another class under the key answers none.
    auto makeCall = []() -> RKScriptStatementPosition* {
        return new RKScriptStandardFunctionInstance::FunctionStatementPosition();
    };
    RKScriptStatementPosition* call = context.GetCallPosition(makeCall);
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(context.GetCallPosition(makeCall), call);
    EXPECT_EQ(context.GetIntegerPosition(nullptr), nullptr);
    EXPECT_EQ(context.GetStatementPositionCount(), 2);
    context.PopStatementPosition(nullptr);
    EXPECT_EQ(context.GetStatementPositionCount(), 1);
    context.ClearStatementPositions();
    EXPECT_EQ(context.GetStatementPositionCount(), 0);
    global.ClearProperties();
}

TEST_F(ContextTest, DeclarationsKeepExistingValues)
{
    RKScriptGlobalObject global;
    global.Put("kept", RKScriptValue(7));
    RKScriptJITSession session(nullptr, &global, nullptr, nullptr);
    RKScriptJITExecutionContext context(&session, nullptr);
    context.PushScope(&global);
    RKScriptIdentifier kept("kept");
    RKScriptIdentifier fresh("fresh");
    RKScriptOperator initialised(23, new RKScriptIdentifier("other"), new RKScriptConstant(RKScriptValue(1)));
    context.DeclareVariable(&kept);
    context.DeclareVariable(&fresh);
    context.DeclareVariable(&initialised);
    RKString text;
    EXPECT_STREQ(global.Get("kept")->ToString(text).GetText(), "7");
    EXPECT_TRUE(global.HasProperty("fresh"));
    EXPECT_TRUE(global.Get("fresh")->IsUndefined());
    EXPECT_TRUE(global.HasProperty("other"));
    context.PopAllScopes();
    EXPECT_EQ(context.GetScopeCount(), 0);
    global.ClearProperties();
}

TEST_F(ContextTest, RunsLeaveTheirState)
{
    RKSysUseVirtualClock(true, 10);
    ScriptRun run("var a = 1;\nwith (new Object()) { wait(0); }\nvar b = 2;\n");
    ASSERT_TRUE(run.Parsed());
    EXPECT_FALSE(run.Step());
    RKScriptExecutionContext* context = run.Session().GetContext();
    ASSERT_NE(context, nullptr);
    // Suspended: the with scope is still there and so is wait's record.
    EXPECT_EQ(context->GetState(), 1);
    EXPECT_EQ(context->GetScopeCount(), 2);
    EXPECT_EQ(context->GetStatementPositionCount(), 1);
    EXPECT_TRUE(run.Step());
    EXPECT_EQ(context->GetState(), 2);
    EXPECT_EQ(context->GetScopeCount(), 0);
    EXPECT_EQ(context->GetStatementPositionCount(), 0);
    RKSysUseVirtualClock(false);
}

TEST_F(ContextTest, ThisOfFunctionCode)
{
    ScriptRun run("function f() { return this; }\n"
                  "var byName = f() == this;\n"
                  "var o = new Object();\n"
                  "o.f = f;\n"
                  "var byMember = o.f() == o;\n");
    ASSERT_TRUE(run.Parsed());
    run.RunToEnd();
    EXPECT_EQ(run.Global("byName"), "true");
    EXPECT_EQ(run.Global("byMember"), "true");
}

}
