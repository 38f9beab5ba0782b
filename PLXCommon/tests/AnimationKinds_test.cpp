// The perspective, bounce, turtle and path animation kinds on a controller
// stepped at chosen times: worked values computed by hand, the stop rules
// of their kind bits and what they tell the object and the callback.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "PLXCommon/Animation/PLXAnimationBounceStruct.h"
#include "PLXCommon/Animation/PLXAnimationPerspectiveHStruct.h"
#include "PLXCommon/Animation/PLXAnimationPerspectiveStruct.h"
#include "PLXCommon/Animation/PLXAnimationPerspectiveVStruct.h"
#include "PLXCommon/tests/PLXTestAnimationHost.h"
#include "rklib2/RKUtil2/RKRand.h"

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

// The object (100 x 100 at 100, 100) inside a parent of 400 x 300, its
// container.
class Contained : public PLXTestAnimationHost {
protected:
    void SetUp() override
    {
        parent = new PLXTestActive(2);
        parent->DesignRect() = RKRect(0, 0, 400, 300);
        object = new PLXTestActive(1);
        object->DesignRect() = RKRect(100, 100, 200, 200);
        parent->AddChild(object, nullptr);
        instance->AddChild(parent, nullptr);
        PLXTestShowActiveChildren(instance);
        controller = std::make_unique<PLXAnimationController>(object);
        At(1000);
        app.broadcast.clear();
    }
    int32_t X() { return object->GetDisplayData() ? int32_t(Data().GetX()) : 0; }
    int32_t Y() { return object->GetDisplayData() ? int32_t(Data().GetY()) : 0; }
    PLXTestActive* parent = nullptr;
};

} // namespace AnimationKindsTest

using AnimationKindsTest::HookLog;
using AnimationKindsTest::KindTiming;
using AnimationKindsTest::Contained;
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

TEST_F(Contained, BounceCountsItsWallHitsAndStopsAtTheLast)
{
    PLXTestCallback* cb = Callback();
    PLXAnimationTiming t = KindTiming(0, 2, 0);
    t.notify = cb;
    Run(new PLXAnimationBounceStruct(object, 10, 90, t));
    // 10 units per 50 ms to the right: the right wall after 200, the left
    // one 300 further back. Offsets are written as x + 0.5 truncated, so
    // -50 shows as -49.
    const int32_t expected[] = {50, 100, 150, 200, 150, 100, 50, 0, -49, -99};
    uint32_t now = 1000;
    for (int32_t x : expected) {
        now += 250;
        Tick(now);
        EXPECT_EQ(X(), x) << now;
        EXPECT_EQ(Y(), 0) << now;
    }
    EXPECT_EQ(controller->GetCount(), 0);
    ASSERT_FALSE(cb->results.empty());
    EXPECT_EQ(cb->results.back(), 1);
    EXPECT_EQ(std::count(cb->results.begin(), cb->results.end(), 1), 1);
    EXPECT_EQ(cb->results.size(), 10u);
    EXPECT_EQ(app.broadcast, (std::vector<int32_t>{702, 703}));
}

TEST_F(Contained, AFastBounceIsReflectedTwiceInOneStepAndAPauseMakesNoJump)
{
    auto* b = new PLXAnimationBounceStruct(object, 140, 90, KindTiming(0, -1));
    Run(b);
    // 700 in one step: 200 to the right wall, 300 back to the left one, 200 on.
    Tick(1250);
    EXPECT_EQ(X(), 100);
    EXPECT_GT(b->GetVelocityX(), 0.0);
    controller->Pause(3);
    Tick(1260);
    At(9000);
    controller->Resume(3);
    Tick(9010); // 10 ms: 28 units on
    EXPECT_EQ(X(), 128);
    EXPECT_EQ(controller->GetCount(), 1);
}

TEST_F(Contained, BounceAnglesAndTheRandomDirection)
{
    // 0 degrees goes up, 180 down; a negative angle takes a direction from
    // the shared generator, 15 bits over a turn.
    struct Case {
        int32_t degrees;
        int32_t x, y; // after 50 ms
    } cases[] = {{0, 0, -9}, {180, 0, 10}, {270, -9, 0}}; // -10 + 0.5 truncates to -9
    for (const Case& c : cases) {
        object->SetDisplayData(PLXDisplayData());
        At(1000);
        Run(new PLXAnimationBounceStruct(object, 10, c.degrees, KindTiming(0, -1)));
        Tick(1050);
        EXPECT_EQ(X(), c.x) << c.degrees;
        EXPECT_EQ(Y(), c.y) << c.degrees;
        controller->StopAnimations(3, 0);
        PLXDisplayData zero;
        zero.SetX(0);
        zero.SetY(0);
        object->SetDisplayData(zero);
    }
    RKSRand(7);
    const double r = double(RKRand()) / 32767.0 * 6.283185307;
    RKSRand(7);
    auto* b = new PLXAnimationBounceStruct(object, 1000, -1, KindTiming(0, -1));
    At(1000);
    Run(b);
    EXPECT_DOUBLE_EQ(b->GetVelocityX(), std::sin(r) * 1000);
    EXPECT_DOUBLE_EQ(b->GetVelocityY(), std::cos(r) * 1000);
}

TEST_F(Contained, BounceWithEndModeOneTravelsItsFirstLegBack)
{
    Run(new PLXAnimationBounceStruct(object, 10, 90, KindTiming(0, 2, 1)));
    // The hits at 2000 and 3500 ms as above; then the first leg (200) back.
    const int32_t expected[] = {50, 100, 150, 200, 150, 100, 50, 0, -49, -99, -49, 0, 50, 100};
    uint32_t now = 1000;
    for (int32_t x : expected) {
        now += 250;
        Tick(now);
        EXPECT_EQ(X(), x) << now;
    }
    EXPECT_EQ(controller->GetCount(), 0);
}
