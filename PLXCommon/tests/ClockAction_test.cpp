#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "PLXCommon/Actions/PLXClockAction.h"
#include "PLXCommon/Actions/PLXScoreAction.h"
#include "PLXCommon/Player/PLXClockManager.h"
#include "PLXCommon/tests/PLXTestPlayer.h"
#include "PLXCommon/tests/PLXTestWrittenFile.h"
#include "rklib2/RKFile2/RKFileException.h"
#include "script/RKScriptValue.h"

namespace ClockActionTest {

class ClockPlayer : public PLXTestPlayer {
public:
    PLXClockManager* GetClockManager() override { return &clocks; }
    PLXClockManager clocks;
};

std::string VarText(PLXScriptGlobalObject& scope, const char* name)
{
    RKScriptValue v;
    scope.GetVariable(name, v);
    RKString t;
    v.ToString(t);
    return t.GetText();
}

} // namespace ClockActionTest

using namespace ClockActionTest;

TEST(ClockAction, ReadsTheWritersRecordAndComparesEqualToAnyClockAction)
{
    PLXTestWrittenFile made(R"(container plain version 0x5000110
folder 0
  clock 3/114/9 operation 2002 name "lap" variable "T" format "[m]:[ss]"
)");
    ASSERT_TRUE(made.IsReady());
    PLXClockAction a(PLXObjectCode(3, 114, 9));
    a.Read(made.File());
    EXPECT_EQ(a.GetOperation(), 2002);
    EXPECT_STREQ(a.GetClockName().GetText(), "lap");
    EXPECT_STREQ(a.GetVariable().GetText(), "T");
    EXPECT_STREQ(a.GetFormat().GetText(), "[m]:[ss]");

    // A record without its strings ends the read.
    PLXTestWrittenFile cut(R"(container plain version 0x5000110
folder 0
  entry kc 3/114/0
    data u32 2000
)");
    ASSERT_TRUE(cut.IsReady());
    PLXClockAction b;
    EXPECT_THROW(b.Read(cut.File()), RKFileNonFatalException);

    std::unique_ptr<PLXActionListEntry> copy(a.Clone());
    auto* c = dynamic_cast<PLXClockAction*>(copy.get());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetOperation(), 2002);
    EXPECT_STREQ(c->GetFormat().GetText(), "[m]:[ss]");
    PLXClockAction other;
    other.SetOperation(2000);
    other.SetClockName("different");
    EXPECT_TRUE(a.Equals(&other));
    PLXScoreAction score;
    EXPECT_FALSE(a.Equals(&score));
    EXPECT_EQ(a.Execute(nullptr, 0), 1) << "without a host it does nothing, and is done";
    copy.release()->Release();
}

TEST(ClockAction, DrivesThePlayersClocksInTheHostPagesScope)
{
    ClockPlayer player;
    PLXTestPage page(1);
    page.DefineVariable("T", RKScriptValue(""));
    auto run = [&](int32_t operation, const char* format) {
        PLXClockAction a;
        a.SetOperation(operation);
        a.SetClockName("lap");
        a.SetVariable("T");
        a.SetFormat(format);
        a.Attach(&page);
        EXPECT_EQ(a.Execute(nullptr, 0), 1);
        a.Detach(&page);
    };
    auto tick = [&](uint32_t time) {
        player.SetCurrentTime(time);
        uint32_t next = 0;
        player.clocks.UpdateScheduled(time, next);
    };
    tick(1000);
    run(PLXClockAction::kStart, "[m]:[ss]");
    ASSERT_NE(player.clocks.FindClock("lap"), nullptr);
    tick(1000);
    tick(66500);
    EXPECT_EQ(VarText(page, "T"), "1:05");
    run(PLXClockAction::kPause, "");
    tick(66500);
    tick(96500);
    EXPECT_EQ(VarText(page, "T"), "1:05") << "paused time is not counted";
    run(PLXClockAction::kResume, "");
    tick(96500);
    tick(106500);
    EXPECT_EQ(VarText(page, "T"), "1:15");
    run(PLXClockAction::kStart, "[s].[f]"); // restarts from zero with the new format
    tick(106500);
    tick(108500);
    EXPECT_EQ(VarText(page, "T"), "2.0");
    run(7, "");
    EXPECT_EQ(player.clocks.GetClockCount(), 1u) << "other codes do nothing";
    run(PLXClockAction::kRemove, "");
    run(PLXClockAction::kRemove, ""); // removing a missing clock does nothing
    EXPECT_EQ(player.clocks.GetClockCount(), 0u);
}
