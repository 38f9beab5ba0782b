// The perspective, bounce, turtle and path animation kinds on a controller
// stepped at chosen times: worked values computed by hand, the stop rules
// of their kind bits and what they tell the object and the callback.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PLXCommon/Animation/PLXAnimationPerspectiveHStruct.h"
#include "PLXCommon/Animation/PLXAnimationPerspectiveStruct.h"
#include "PLXCommon/Animation/PLXAnimationPerspectiveVStruct.h"
#include "PLXCommon/tests/PLXTestAnimationHost.h"

namespace AnimationKindsTest {

using Kinds = PLXTestAnimationHost;

PLXAnimationTiming KindTiming(uint32_t ms, int16_t passes = 1, int16_t endMode = 0, int16_t absolute = 0)
{
    PLXAnimationTiming t;
    t.duration = ms;
    t.passCount = passes;
    t.endMode = endMode;
    t.absolute = absolute;
    return t;
}

std::vector<std::string> HookLog(PLXActiveGraphicalObject* o)
{
    std::vector<std::string> out;
    if (PLXTestObjectSession* s = PLXTestSessionScope::Of(o))
        for (const std::string& line : s->log)
            if (line.rfind("animation", 0) == 0)
                out.push_back(line);
    return out;
}

} // namespace AnimationKindsTest

using AnimationKindsTest::HookLog;
using AnimationKindsTest::KindTiming;
using AnimationKindsTest::Kinds;

TEST_F(Kinds, PerspectiveStaysWithinItsRangeAndEasesInFineSteps)
{
    using D = PLXDisplayData;
    struct Case {
        const char* name;
        int16_t start;
        int32_t given;
        int16_t absolute;
        int32_t atHalf, atEnd;
    } cases[] = {
        {"+800 on +500 stops at +1000", 500, 800, 0, 750, 1000},
        {"-3000 stops at -1000", 0, -3000, 0, -500, -1000},
        {"a target beyond the range", 200, 1500, 1, 600, 1000},
        {"a target below the start", 200, -100, 1, 50, -100},
        // 3 x 256 x 0.5 = 384, shifted back by 8: 1, not the 2 of 1.5 rounded.
        {"sub-unit easing", 10, 3, 0, 11, 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        D d;
        d.PerspectiveH() = c.start;
        d.Flags() |= D::kPerspectiveH;
        object->SetDisplayData(d);
        At(1000);
        Run(new PLXAnimationPerspectiveHStruct(object, c.given, KindTiming(1000, 1, 0, c.absolute)));
        Tick(1500);
        EXPECT_EQ(Data().GetPerspectiveH(), c.atHalf);
        Tick(2000);
        EXPECT_EQ(Data().GetPerspectiveH(), c.atEnd);
        EXPECT_EQ(controller->GetCount(), 0);
    }
}

TEST_F(Kinds, PerspectiveNeverStartsReversedAndAZeroAxisDrivesNothing)
{
    using D = PLXDisplayData;
    PLXAnimationTiming t = KindTiming(100, 1, 1);
    t.startReversed = true;
    auto* v = new PLXAnimationPerspectiveVStruct(object, 400, t);
    EXPECT_EQ(v->GetKindBits(), 0x400u);
    Run(v);
    Tick(1050);
    EXPECT_EQ(Data().GetPerspectiveV(), 200); // forward first
    Tick(1100);
    EXPECT_EQ(Data().GetPerspectiveV(), 400);
    Tick(1200);
    EXPECT_EQ(Data().GetPerspectiveV(), 0); // and back
    const std::vector<std::string> hooks = HookLog(object);
    ASSERT_GE(hooks.size(), 2u);
    EXPECT_EQ(hooks.front(), "animation start");
    EXPECT_EQ(hooks.back(), "animation stop");

    object->SetDisplayData(D());
    auto* none = new PLXAnimationPerspectiveHStruct(object, 0, KindTiming(100));
    EXPECT_EQ(none->GetKindBits(), 0x200u);
    Run(none);
    Tick(1300);
    EXPECT_FALSE(Data().Has(D::kPerspectiveH));
    EXPECT_EQ(controller->GetCount(), 0);
}

TEST_F(Kinds, TwoAxisPerspectiveEndsOnlyWhenBothBitsAreStopped)
{
    using D = PLXDisplayData;
    PLXTestCallback* cb = Callback();
    PLXAnimationTiming t = KindTiming(1000, -1);
    t.notify = cb;
    auto* both = new PLXAnimationPerspectiveStruct(object, RKPoint(100, -100), t);
    EXPECT_EQ(both->GetKindBits(), 0x600u);
    Run(both);
    Tick(1500);
    EXPECT_EQ(Data().GetPerspectiveH(), 50);
    EXPECT_EQ(Data().GetPerspectiveV(), -50);
    controller->StopAnimations(0x200, 0);
    EXPECT_EQ(controller->GetCount(), 1);
    // Neither axis is driven any more.
    D moved;
    moved.PerspectiveH() = 7;
    moved.PerspectiveV() = 8;
    moved.Flags() |= D::kPerspectiveH | D::kPerspectiveV;
    object->SetDisplayData(moved);
    Tick(1700);
    EXPECT_EQ(Data().GetPerspectiveH(), 7);
    EXPECT_EQ(Data().GetPerspectiveV(), 8);
    EXPECT_TRUE(cb->results.empty() || cb->results.back() != 1);
    controller->StopAnimations(0x400, 0);
    EXPECT_EQ(controller->GetCount(), 0);
    EXPECT_EQ(cb->results.back(), 1);
    // The two-axis form leaves the object's transform hooks alone.
    EXPECT_TRUE(HookLog(object).empty());
}
