#include <gtest/gtest.h>

#include <string>

#include "PLXCommon/Player/PLXClockManager.h"
#include "PLXCommon/Script/PLXScriptGlobalObject.h"
#include "PLXTestSupport.h"
#include "rklib2/RKUtil2/RKUpdateTargetRegistry.h"
#include "script/RKScriptValue.h"

namespace ClocksTest {

std::string Var(PLXScriptGlobalObject& scope, const char* name)
{
    RKScriptValue v;
    scope.GetVariable(name, v);
    RKString t;
    v.ToString(t);
    return t.GetText();
}

PLXClockManager::ClockAction Clock(int32_t code, const char* name, const char* variable = "",
                                   const char* format = "")
{
    PLXClockManager::ClockAction a;
    a.code = code;
    a.name = name;
    a.variable = variable;
    a.format = format;
    return a;
}

// Runs the update dispatch every 10 ms of application time up to the end.
void RunTo(PLXTestApp& app, uint32_t& now, uint32_t end)
{
    for (; now != end; now += 10)
        app.Pass(now);
    app.Pass(now);
}

} // namespace ClocksTest

using namespace ClocksTest;

TEST(Clocks, FormatTokens)
{
    struct Case {
        const char* format;
        uint32_t ms;
        const char* text;
    } cases[] = {
        {"[hh]:[mm]:[ss]", 65000, "00:01:05"},
        {"[m]:[ss].[f]", 65000, "1:05.0"},
        {"[hh]", 25u * 3600000u, "25"},
        {"[hh]", 125u * 3600000u, "125"},
        {"[h]h [s]s [ff]", 3600000u + 7000 + 1234 % 1000, "1h 7s 23"},
        {"[ss].[ff] [ss]", 59990, "59.99 59"},
        {"100% [x] %d", 5000, "100% [x] %d"},
        {"[f][f][hh][h]", 900, "99000"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(PLXClockManager::FormatTime(c.format, c.ms).GetText(), c.text) << c.format;
}

TEST(Clocks, RunPauseAndRemove)
{
    PLXTestApp app;
    PLXScriptGlobalObject scope;
    scope.DefineVariable("t1", RKScriptValue(""));
    scope.DefineVariable("t2", RKScriptValue(""));
    PLXClockManager clocks;
    RKUpdateTargetRegistry* registry = clocks.GetRegistry();
    ASSERT_NE(registry, nullptr);
    uint32_t now = 1000;
    app.Pass(now);
    clocks.OnClockAction(Clock(2000, "a", "t1", "[hh]:[mm]:[ss]"), &scope);
    clocks.OnClockAction(Clock(2000, "b", "t2", "[m]:[ss]"), &scope);
    EXPECT_EQ(registry->GetRegisteredCount(), 1);
    RunTo(app, now, 11000);
    clocks.OnClockAction(Clock(2002, "b"), nullptr);
    clocks.OnClockAction(Clock(2002, "b"), nullptr); // paused twice counts once
    EXPECT_EQ(clocks.GetPausedCount(), 1);
    RunTo(app, now, 21000);
    clocks.OnClockAction(Clock(2003, "b"), nullptr);
    RunTo(app, now, 66100); // the first update, 100 ms in, took the start
    EXPECT_EQ(Var(scope, "t1"), "00:01:05");
    EXPECT_EQ(Var(scope, "t2"), "0:55"); // ten seconds behind
    EXPECT_EQ(clocks.FindClock("a")->elapsed, 65000u);
    EXPECT_NEAR(double(clocks.FindClock("b")->elapsed), 55000.0, 100.0);

    // The update rate follows the templates.
    uint32_t next = 0;
    clocks.UpdateScheduled(now, next);
    EXPECT_EQ(next, now + 100);
    clocks.OnClockAction(Clock(2000, "b", "t2", "[ss].[ff]"), &scope); // restarts from zero
    clocks.UpdateScheduled(now, next);
    EXPECT_EQ(next, now + 10);
    EXPECT_EQ(Var(scope, "t2"), "00.00");

    // Removing the last running clock while another is paused stops updates;
    // resuming starts them again.
    clocks.OnClockAction(Clock(2002, "b"), nullptr);
    clocks.OnClockAction(Clock(2001, "a"), nullptr);
    EXPECT_EQ(registry->GetRegisteredCount(), 0);
    EXPECT_EQ(clocks.GetClockCount(), 1u);
    clocks.OnClockAction(Clock(2003, "b"), nullptr);
    EXPECT_EQ(registry->GetRegisteredCount(), 1);
    clocks.UpdateScheduled(now, next);
    EXPECT_EQ(next, now + 10);
    clocks.OnClockAction(Clock(2001, "b"), nullptr);
    EXPECT_EQ(registry->GetRegisteredCount(), 0);
    EXPECT_EQ(clocks.GetHundredthsCount(), 0);
    clocks.UpdateScheduled(now, next);
    EXPECT_EQ(next, 0xFFFFFFFFu);
    scope.ClearProperties();
}

TEST(Clocks, WaitsForItsVariableAndSurvivesTheWrap)
{
    PLXTestApp app;
    PLXScriptGlobalObject scope;
    PLXClockManager clocks;
    uint32_t next = 0;
    uint32_t now = 0xFFFFF000u;
    clocks.StartClock(Clock(2000, "w", "late", "[s].[f]"), &scope);
    clocks.StartClock(Clock(2000, "", "x", "y"), &scope); // no name: nothing made
    EXPECT_EQ(clocks.GetClockCount(), 1u);
    clocks.UpdateScheduled(now, next);
    clocks.UpdateScheduled(now + 3000, next);
    EXPECT_FALSE(scope.HasVariable("late"));
    scope.DefineVariable("late", RKScriptValue(""));
    now += 3000;
    clocks.UpdateScheduled(now, next); // the count begins now, across the wrap
    clocks.UpdateScheduled(now + 5000, next);
    EXPECT_EQ(Var(scope, "late"), "5.0");
    EXPECT_EQ(clocks.FindClock("w")->elapsed, 5000u);
    // A template without tokens is written as it is.
    clocks.StartClock(Clock(2000, "w", "late", "static 50%"), nullptr);
    clocks.UpdateScheduled(now + 6000, next);
    EXPECT_EQ(Var(scope, "late"), "static 50%");
    scope.ClearProperties();
}
