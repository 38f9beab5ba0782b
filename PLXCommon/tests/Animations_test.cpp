// The animation timing model and the kinds scripts start: passes, end
// modes, pass counts, pausing, partial stops and the synchronisation
// events, on a controller stepped at chosen times of the application's
// clock; values checked against the changes computed by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "PLXCommon/Animation/PLXAnimationController.h"
#include "PLXCommon/Animation/PLXAnimationMotionStructX.h"
#include "PLXCommon/Animation/PLXAnimationResetStruct.h"
#include "PLXCommon/Animation/PLXAnimationRotationZStruct.h"
#include "PLXCommon/Animation/PLXAnimationScaleStruct.h"
#include "PLXCommon/Animation/PLXAnimationScaleXStruct.h"
#include "PLXCommon/Animation/PLXAnimationShearStruct.h"
#include "PLXCommon/Animation/PLXAnimationTransparencyStruct.h"
#include "PLXCommon/Appearance/PLXGraphicalAppearance.h"
#include "PLXCommon/Appearance/PLXStretchAppearance.h"
#include "PLXCommon/Appearance/PLXTransparencyElement.h"
#include "PLXCommon/tests/PLXTestActions.h"
#include "PLXCommon/tests/PLXTestAnimationHost.h"
#include "PLXCommon/tests/PLXTestObjects.h"

namespace AnimationsTest {

using Animations = PLXTestAnimationHost;

} // namespace AnimationsTest

using AnimationsTest::Animations;
using D = PLXDisplayData;

TEST_F(Animations, PassesOfARelativeScaleCarryOnAndAnAbsoluteOneHoldsItsTarget)
{
    struct Case {
        int16_t absolute;
        int32_t given; // 1/10000
        float after[3];
    } cases[] = {{0, 5000, {1.5f, 2.0f, 2.5f}}, {1, 20000, {2.0f, 2.0f, 2.0f}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.absolute);
        object->SetDisplayData([] { D d; d.SetScaleX(1.0f); return d; }());
        At(1000);
        Run(new PLXAnimationScaleXStruct(object, c.given, Timing(100, 3, 0, c.absolute)));
        Tick(1050);
        EXPECT_NEAR(Data().GetScaleX(), (1.0f + c.after[0]) / 2, 1e-4);
        for (int pass = 0; pass < 3; ++pass) {
            Tick(1100 + 100 * uint32_t(pass));
            EXPECT_NEAR(Data().GetScaleX(), c.after[pass], 1e-4) << pass;
        }
        EXPECT_EQ(controller->GetCount(), 0);
    }
}

TEST_F(Animations, EndModesTellTheCallbackAfterEachPassAndOnceAtTheEnd)
{
    // Return with one pass: forward, back, end; start reversed: back (from
    // the far end), forward, back, end. Offsets of a relative move of 100
    // from 0.
    struct Case {
        bool reversed;
        std::vector<int32_t> atEnds; // the offset after each pass
        std::vector<int32_t> told;
    } cases[] = {{false, {100, 0}, {0, 1}}, {true, {0, 100, 0}, {0, 0, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reversed);
        object->SetDisplayData([] { D d; d.SetX(0); return d; }());
        PLXTestCallback* cb = Callback();
        PLXAnimationTiming t = Timing(200, 1, 1);
        t.startReversed = c.reversed;
        t.notify = cb;
        At(1000);
        Run(new PLXAnimationMotionStructX(object, 100, t));
        uint32_t now = 1000;
        for (size_t i = 0; i < c.atEnds.size(); ++i) {
            now += 200;
            Tick(now);
            EXPECT_EQ(int32_t(Data().GetX()), c.atEnds[i]) << i;
        }
        EXPECT_EQ(cb->results, c.told);
        Tick(now + 1);
        EXPECT_EQ(controller->GetCount(), 0);
    }
}

TEST_F(Animations, EventsOfStartRepeatAndStop)
{
    // Three passes continuing: 702, then 704 before the second and third.
    Run(new PLXAnimationMotionStructX(object, 30, Timing(10, 3)));
    for (uint32_t t = 1010; t <= 1030; t += 10)
        Tick(t);
    EXPECT_EQ(app.broadcast, (std::vector<int32_t>{702, 704, 704, 703}));
    // An endless one never repeats its event and never ends by itself; a
    // silent stop posts no 703, a plain one does.
    for (int32_t mode : {1, 0}) {
        app.broadcast.clear();
        At(2000);
        Run(new PLXAnimationMotionStructX(object, 1, Timing(10, -1)));
        for (uint32_t t = 2010; t <= 2500; t += 10)
            ASSERT_TRUE(Tick(t));
        controller->StopAnimations(1, mode);
        const std::vector<int32_t> events = mode == 1 ? std::vector<int32_t>{702} : std::vector<int32_t>{702, 703};
        EXPECT_EQ(app.broadcast, events) << mode;
        EXPECT_EQ(controller->GetCount(), 0);
    }
}

TEST_F(Animations, ZeroDurationAppliesAtOnceAndLeaves)
{
    PLXTestCallback* cb = Callback();
    PLXAnimationTiming t = Timing(0, 1, 0, 1);
    t.notify = cb;
    // Value 55: to the transparency 255 - 55.
    Run(new PLXAnimationTransparencyStruct(object, 55, t));
    EXPECT_EQ(Data().GetTransparency(), 200);
    EXPECT_EQ(cb->results, std::vector<int32_t>{1});
    EXPECT_EQ(controller->GetCount(), 0);
}

TEST_F(Animations, APauseLeavesTheObjectAndTheTimeOfThePass)
{
    object->SetDisplayData([] { D d; d.SetX(0); return d; }());
    Run(new PLXAnimationMotionStructX(object, 2000, Timing(2000)));
    Tick(2000);
    EXPECT_EQ(int32_t(Data().GetX()), 1000);
    controller->Pause(1);
    for (uint32_t t = 2000; t <= 7000; t += 500)
        Tick(t);
    EXPECT_EQ(int32_t(Data().GetX()), 1000);
    controller->Resume(1);
    Tick(7500);
    EXPECT_EQ(int32_t(Data().GetX()), 1500);
    Tick(8000);
    EXPECT_EQ(int32_t(Data().GetX()), 2000);
    EXPECT_EQ(controller->GetCount(), 0);
}

TEST_F(Animations, StoppingOneAxisOfATwoAxisScaleKeepsTheOther)
{
    PLXTestCallback* cb = Callback();
    PLXAnimationTiming t = Timing(1000);
    t.notify = cb;
    Run(new PLXAnimationScaleStruct(object, RKPoint(10000, 10000), t));
    Tick(1500);
    controller->EndAnimations(0x20);
    EXPECT_TRUE(cb->results.empty());
    // A horizontal scale now runs beside it: their bits are disjoint.
    Run(new PLXAnimationScaleXStruct(object, -5000, Timing(1000)));
    EXPECT_EQ(controller->GetCount(), 2);
    Tick(1750);
    EXPECT_NEAR(Data().GetScaleY(), 1.75f, 1e-4);
    EXPECT_NEAR(Data().GetScaleX(), 1.5f - 0.125f, 1e-4);
    EXPECT_TRUE(cb->results.empty());
    controller->StopAnimations(0x40, 0);
    EXPECT_EQ(cb->results, std::vector<int32_t>{1});
}

TEST_F(Animations, AbsoluteRotationsTurnTheWayAsked)
{
    // From 180 degrees to 90: clockwise through the wrap (270 degrees of
    // turn), counter-clockwise 90 back. Values at the middle and the end.
    struct Case {
        bool clockwise;
        double middle, end; // degrees
    } cases[] = {{true, 315, 90}, {false, 135, 90}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clockwise);
        object->SetDisplayData([] { D d; d.SetAngle(3.1415927f); return d; }());
        At(1000);
        auto* a = new PLXAnimationRotationZStruct(object, 0, Timing(1000, 1, 0, 1));
        a->SetAngle(90, c.clockwise);
        Run(a);
        Tick(1500);
        EXPECT_NEAR(Data().GetAngle() * 180 / 3.14159265, c.middle, 0.1);
        Tick(2000);
        EXPECT_NEAR(Data().GetAngle() * 180 / 3.14159265, c.end, 0.1);
    }
}

TEST_F(Animations, TransparencyReturnsToWhereItStarted)
{
    object->SetDisplayData([] { D d; d.SetTransparency(40); return d; }());
    // Relative by 255 - 155 = 100, then back, the return as long as the way out.
    Run(new PLXAnimationTransparencyStruct(object, 155, Timing(400, 1, 1)));
    Tick(1200);
    EXPECT_EQ(Data().GetTransparency(), 90);
    Tick(1400);
    EXPECT_EQ(Data().GetTransparency(), 140);
    Tick(1600);
    EXPECT_EQ(Data().GetTransparency(), 90);
    Tick(1800);
    EXPECT_EQ(Data().GetTransparency(), 40);
    EXPECT_EQ(controller->GetCount(), 0);
}

TEST_F(Animations, ShearMovesInWholeTenthsAndKeepsTo16Bits)
{
    Run(new PLXAnimationShearStruct(object, RKPoint(12, 70000), Timing(100)));
    Tick(1050);
    EXPECT_EQ(Data().GetSkewX(), 6);
    Tick(1100);
    EXPECT_EQ(Data().GetSkewX(), 12);
    EXPECT_EQ(Data().GetSkewY(), 32767);
}

TEST_F(Animations, AResetEasesBackToTheAuthoredLook)
{
    auto* look = new PLXGraphicalAppearance(1, 0);
    auto* stretch = new PLXStretchAppearance;
    stretch->stretchX = 1500;
    stretch->stretchY = 1000;
    look->AddElement(stretch);
    auto* fade = new PLXTransparencyElement;
    fade->level = 0;
    look->AddElement(fade);
    object->GetActiveProperties()->AddAppearance(look);
    object->ApplyAppearance(1);
    D moved;
    moved.SetScaleX(2.0f);
    moved.SetTransparency(200);
    moved.SetX(30);
    object->SetDisplayData(moved);
    At(1000);
    Run(new PLXAnimationResetStruct(object, 0x20 | 0x800 | 0x1, Timing(1000)));
    Tick(1500);
    EXPECT_NEAR(Data().GetScaleX(), 1.75f, 1e-3);
    EXPECT_NEAR(Data().GetTransparency(), 100, 1);
    EXPECT_NEAR(Data().GetX(), 15.0f, 1e-3);
    Tick(2000);
    EXPECT_NEAR(Data().GetScaleX(), 1.5f, 1e-4);
    EXPECT_EQ(Data().GetTransparency(), 0);
    EXPECT_EQ(Data().GetX(), 0.0f);
    EXPECT_EQ(controller->GetCount(), 0);
}

TEST_F(Animations, PassesSurviveTheWrapOfTheClock)
{
    object->SetDisplayData([] { D d; d.SetX(0); return d; }());
    At(0xFFFFFF00u);
    Run(new PLXAnimationMotionStructX(object, 512, Timing(512)));
    Tick(0xFFFFFF00u + 256);
    EXPECT_EQ(int32_t(Data().GetX()), 256);
    EXPECT_TRUE(Tick(0xFFFFFF00u + 384));
    Tick(0xFFFFFF00u + 512);
    EXPECT_EQ(int32_t(Data().GetX()), 512);
    EXPECT_EQ(controller->GetCount(), 0);
}
