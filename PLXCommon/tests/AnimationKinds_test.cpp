// The perspective, bounce, turtle and path animation kinds on a controller
// stepped at chosen times: worked values computed by hand, the stop rules
// of their kind bits and what they tell the object and the callback.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "PLXCommon/Actions/PLXAnimationBounceAction.h"
#include "PLXCommon/Actions/PLXAnimationPathAction.h"
#include "PLXCommon/Actions/PLXActionHost.h"
#include "PLXCommon/Actions/PLXAnimationPerspectiveAction.h"
#include "PLXCommon/Actions/PLXAnimationTurtleAction.h"
#include "PLXCommon/Animation/IPLXAnimationPath.h"
#include "PLXCommon/Animation/PLXAnimationActionCreator.h"
#include "PLXCommon/Animation/PLXAnimationBounceStruct.h"
#include "PLXCommon/Animation/PLXAnimationPathStruct.h"
#include "PLXCommon/Animation/PLXAnimationPerspectiveHStruct.h"
#include "PLXCommon/Animation/PLXAnimationPerspectiveStruct.h"
#include "PLXCommon/Animation/PLXAnimationPerspectiveVStruct.h"
#include "PLXCommon/Animation/PLXAnimationStandardCreators.h"
#include "PLXCommon/Animation/PLXAnimationTurtleStruct.h"
#include "PLXCommon/Objects/PLXPathTable.h"
#include "PLXCommon/Objects/PLXPlayerPath.h"
#include "PLXCommon/Objects/PLXPlayerSubVectorPolygon.h"
#include "PLXCommon/tests/PLXTestAnimationHost.h"
#include "PLXCommon/tests/PLXWrittenFolder.h"
#include "rklib2/RKVector/RKPolygon.h"
#include "rklib2/RKVector/RKVectorLibrary.h"
#include "rklib2/RKUtil2/RKRand.h"

namespace AnimationKindsTest {

using Kinds = PLXTestAnimationHost;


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
        Run(new PLXAnimationPerspectiveHStruct(object, c.given, PLXTestAnimationHost::Timing(1000, 1, 0, c.absolute)));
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
    PLXAnimationTiming t = PLXTestAnimationHost::Timing(100, 1, 1);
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
    auto* none = new PLXAnimationPerspectiveHStruct(object, 0, PLXTestAnimationHost::Timing(100));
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
    PLXAnimationTiming t = PLXTestAnimationHost::Timing(1000, -1);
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
    PLXAnimationTiming t = PLXTestAnimationHost::Timing(0, 2, 0);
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
    auto* b = new PLXAnimationBounceStruct(object, 140, 90, PLXTestAnimationHost::Timing(0, -1));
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
        Run(new PLXAnimationBounceStruct(object, 10, c.degrees, PLXTestAnimationHost::Timing(0, -1)));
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
    auto* b = new PLXAnimationBounceStruct(object, 1000, -1, PLXTestAnimationHost::Timing(0, -1));
    At(1000);
    Run(b);
    EXPECT_DOUBLE_EQ(b->GetVelocityX(), std::sin(r) * 1000);
    EXPECT_DOUBLE_EQ(b->GetVelocityY(), std::cos(r) * 1000);
}

TEST_F(Contained, BounceWithEndModeOneTravelsItsFirstLegBack)
{
    Run(new PLXAnimationBounceStruct(object, 10, 90, PLXTestAnimationHost::Timing(0, 2, 1)));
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

namespace AnimationKindsTest {

using Turtle = PLXAnimationTurtleStruct;

Turtle::Command Cmd(int32_t code, int32_t angle = 0, int32_t first = 0, int32_t second = 0, int32_t duration = 0)
{
    Turtle::Command c;
    c.code = code, c.angle = angle, c.first = first, c.second = second, c.duration = duration;
    return c;
}

} // namespace AnimationKindsTest

using AnimationKindsTest::Cmd;
using AnimationKindsTest::Turtle;

TEST_F(Contained, TurtleGoesForwardAlongItsHeadingAndRepeatsItsLoops)
{
    // Forward 100 up over 1 s; heading 90; forward 100 right; a label, a
    // forward 10 and a repeat of 3; a go-to without its label; a code above
    // the last.
    PLXTestCallback* cb = Callback();
    Run(new Turtle(object,
                   {Cmd(3, 0, 100, 0, 1000), Cmd(9, 90), Cmd(3, 0, 100, 0, 1000), Cmd(26, 0, 7), Cmd(3, 0, 10),
                    Cmd(27, 0, 7, 3), Cmd(28, 0, 99), Cmd(77)},
                   cb));
    Tick(1500);
    EXPECT_EQ(X(), 0);
    EXPECT_EQ(Y(), -50);
    Tick(2000); // done; heading 90 taken at once
    EXPECT_EQ(Y(), -100);
    Tick(2001); // the forward starts
    Tick(2501);
    EXPECT_EQ(X(), 50);
    Tick(3001);
    EXPECT_EQ(X(), 100);
    // sin and cos of a float quarter turn: -100 less a little, truncated.
    EXPECT_NEAR(Y(), -100, 1);
    // Each instant or zero-time command takes one step.
    uint32_t now = 3001;
    while (controller->GetCount() > 0 && now < 3100)
        Tick(++now);
    EXPECT_EQ(controller->GetCount(), 0);
    EXPECT_NEAR(X(), 130, 1);
    EXPECT_NEAR(Y(), -100, 1);
    EXPECT_EQ(cb->results, std::vector<int32_t>{1});
    // No synchronisation events.
    EXPECT_TRUE(app.broadcast.empty());
}

TEST_F(Contained, TurtleTurnsAcrossZeroAndScalesFromWhereItIs)
{
    // From 350 degrees to 10, increasing, over 1 s; then scale to 50 %, then
    // by 25 %.
    Run(new Turtle(object, {Cmd(9, 350), Cmd(5, 10, 0, 0, 1000), Cmd(36, 0, 50, 50, 100), Cmd(39, 0, 25, 25, 100)},
                   nullptr));
    Tick(1001); // heading 350, the turn begins
    const float to = 10.0f * 3.1415927f / 180.0f;
    // The short way across 0: never between 10 and 350 degrees.
    const float lo = to + 1e-5f, hi = 350.0f * 3.1415927f / 180.0f - 1e-5f;
    bool wrap = false, longWay = false;
    for (uint32_t now = 1101; now <= 2001; now += 100) {
        Tick(now);
        const float a = Data().GetAngle();
        longWay = longWay || (a > lo && a < hi);
        wrap = wrap || a < lo;
    }
    EXPECT_FALSE(longWay);
    EXPECT_TRUE(wrap);
    EXPECT_NEAR(Data().GetAngle(), to, 1e-5);
    uint32_t now = 2001;
    while (controller->GetCount() > 0 && now < 3000)
        Tick(now += 10);
    EXPECT_EQ(controller->GetCount(), 0);
    EXPECT_NEAR(Data().GetScaleX(), 0.75f, 1e-5);
    EXPECT_NEAR(Data().GetScaleY(), 0.75f, 1e-5);

    // Halfway through a scale to 50 %: 75 %.
    PLXDisplayData authored;
    authored.SetScaleX(1.0f);
    authored.SetScaleY(1.0f);
    object->SetDisplayData(authored);
    At(5000);
    Run(new Turtle(object, {Cmd(37, 0, 50, 0, 100)}, nullptr));
    Tick(5050);
    EXPECT_NEAR(Data().GetScaleX(), 0.75f, 1e-5);
    EXPECT_NEAR(Data().GetScaleY(), 1.0f, 1e-5);
}

TEST_F(Contained, TurtlePlacesAndRandomWaitsKeepToTheirRanges)
{
    // Named places: the centre of the 400 x 300 container is (200, 150);
    // the object's centre starts at (150, 150).
    Run(new Turtle(object, {Cmd(14, 0, 0, 0, 0), Cmd(18, 0, -10, 0, 0)}, nullptr));
    Tick(1001);
    EXPECT_EQ(X(), 50);
    EXPECT_EQ(Y(), 0);
    Tick(1002);
    EXPECT_EQ(X(), 400 - 50 - 10 - 150);
    EXPECT_EQ(Y(), 300 - 50 - 150);

    // A wait of 1 to 3 s, then a jump to make its end seen.
    for (uint32_t seed : {1u, 2u, 3u}) {
        RKSRand(seed);
        At(5000);
        Run(new Turtle(object, {Cmd(31, 0, 1, 3), Cmd(2, 0, 150, 150)}, nullptr));
        uint32_t now = 5000;
        while (controller->GetCount() > 0 && now < 9000) {
            now += 10;
            Tick(now);
        }
        EXPECT_GE(now, 6000u) << seed;
        EXPECT_LE(now, 8020u) << seed;
    }
    // Stored commands: the code, then angle, first, second, duration, pen
    // colour, flag and one unused value.
    const int32_t stored[7] = {45, 1, 2, 300, 0xFF, 1, 9};
    const Turtle::Command c = Turtle::Command::FromStored(3, stored);
    EXPECT_EQ(c.angle, 45);
    EXPECT_EQ(c.first, 1);
    EXPECT_EQ(c.second, 2);
    EXPECT_EQ(c.duration, 300);
    EXPECT_EQ(c.penColour, 0xFF);
    EXPECT_EQ(c.flag, 1);
}

namespace AnimationKindsTest {

// A straight path from (10, 20) to the right, 100 long, whose direction
// the test sets; it notes the distances asked.
class RecordingPath : public IPLXAnimationPath {
public:
    float GetLength() override { return length; }
    void PointAtDistance(float distance, RKFloatPoint& point, float& angle) override
    {
        asked.push_back(distance);
        point = RKFloatPoint(10.0f + distance, 20.0f);
        angle = direction;
    }
    RKFloatPoint GetOrigin() override { return RKFloatPoint(300.0f, 400.0f); }
    float length = 100.0f;
    float direction = 0.5f;
    std::vector<float> asked;
};

} // namespace AnimationKindsTest

using AnimationKindsTest::RecordingPath;

TEST_F(Kinds, PathPlacesTheObjectAlongItsPathAndWraps)
{
    struct Case {
        const char* name;
        int32_t from, to;
        int16_t absolute;
        float distanceAtHalf;
        int32_t x, y;       // offsets at half
        int32_t endX, endY; // and where the pass left the object
    } cases[] = {
        // From where the object is: the path's start at the object; a pass
        // over the whole path rests at its end.
        {"relative", 0, 100000, 0, 50.0f, 50, 0, 100, 0},
        {"past the end", 80000, 140000, 0, 10.0f, 10, 0, 40, 0},
        {"before the start", 20000, -20000, 0, 0.0f, 0, 0, 80, 0},
        // The object's centre (50, 50) onto the path's origin (300, 400).
        {"on the path", 0, 20000, 1, 10.0f, 300 - 50 + 20, 400 - 50 + 20, 300 - 50 + 30, 400 - 50 + 20},
        {"the path's own place", 0, 40000, 2, 20.0f, 30, 20, 50, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PLXDisplayData d;
        d.SetX(0.0f);
        d.SetY(0.0f);
        object->SetDisplayData(d);
        RecordingPath path;
        At(1000);
        Run(new PLXAnimationPathStruct(object, &path, c.from, c.to, false, PLXTestAnimationHost::Timing(1000, 1, 0, c.absolute)));
        Tick(1500);
        ASSERT_FALSE(path.asked.empty());
        EXPECT_FLOAT_EQ(path.asked.back(), c.distanceAtHalf);
        EXPECT_EQ(int32_t(Data().GetX()), c.x);
        EXPECT_EQ(int32_t(Data().GetY()), c.y);
        Tick(2000);
        EXPECT_EQ(controller->GetCount(), 0);
        EXPECT_EQ(int32_t(Data().GetX()), c.endX);
        EXPECT_EQ(int32_t(Data().GetY()), c.endY);
    }
}

TEST_F(Kinds, ATurningPathAddsItsDirectionAndStopsTurningAlone)
{
    RecordingPath path;
    path.direction = 7.0f;
    auto* a = new PLXAnimationPathStruct(object, &path, 0, 100000, true, PLXTestAnimationHost::Timing(1000, -1));
    EXPECT_EQ(a->GetKindBits(), 0x13u);
    Run(a);
    Tick(1250);
    EXPECT_NEAR(Data().GetAngle(), 7.0f - 6.283185f, 1e-5);
    controller->StopAnimations(0x10, 0);
    EXPECT_EQ(controller->GetCount(), 1);
    PLXDisplayData turned;
    turned.SetAngle(0.25f);
    object->SetDisplayData(turned);
    Tick(1500);
    EXPECT_EQ(Data().GetAngle(), 0.25f); // no longer turned
    EXPECT_EQ(int32_t(Data().GetX()), 50);
    controller->StopAnimations(0x3, 0);
    EXPECT_EQ(controller->GetCount(), 0);
}

namespace AnimationKindsTest {

// One object of the model's size and place in a container of its size.
struct OracleScene {
    OracleScene(int32_t w, int32_t h, const RKRect& r)
    {
        parent = new PLXTestActive(2);
        parent->DesignRect() = RKRect(0, 0, w, h);
        object = new PLXTestActive(1);
        object->DesignRect() = r;
        parent->AddChild(object, nullptr);
        instance->AddChild(parent, nullptr);
        PLXTestShowActiveChildren(instance);
        controller = std::make_unique<PLXAnimationController>(object);
        app.SetCurrentTime(kStart);
    }
    ~OracleScene()
    {
        controller.reset();
        PLXTestHideChildren(instance);
        delete instance;
        app.ReleaseQueued();
    }
    void Run(PLXAnimationBase* a)
    {
        controller->AddAnimation(a);
        controller->StartAnimations(a->GetKindBits());
    }
    void Tick(uint32_t t)
    {
        app.SetCurrentTime(kStart + t);
        uint32_t next = 0;
        controller->UpdateScheduled(kStart + t, next);
    }
    const PLXDisplayData* Data() { return object->GetDisplayData(); }

    static constexpr uint32_t kStart = 1000;
    PLXTestTimedApp app;
    PLXTestSessionScope sessions;
    PLXTestRunView view;
    PLXTestInstance* instance = new PLXTestInstance(&view);
    PLXTestActive* parent = nullptr;
    PLXTestActive* object = nullptr;
    std::unique_ptr<PLXAnimationController> controller;
};

// An open polyline measured by the path table the path objects use.
class TablePath : public IPLXAnimationPath {
public:
    explicit TablePath(const std::vector<RKFloatPoint>& points)
    {
        std::vector<float> xs, ys;
        for (const RKFloatPoint& p : points)
            xs.push_back(p.x), ys.push_back(p.y);
        const std::vector<uint8_t> types(points.size(), 0);
        table.AddContour(xs.data(), ys.data(), types.data(), int32_t(points.size()), RKFloatPoint(0, 0), nullptr);
    }
    float GetLength() override { return table.GetTotal(); }
    void PointAtDistance(float distance, RKFloatPoint& point, float& angle) override
    {
        point = RKFloatPoint(0, 0);
        angle = float(table.GetPositionAtLength(distance, true, point));
    }
    RKFloatPoint GetOrigin() override { return RKFloatPoint(0, 0); }
    PLXPathTable table;
};

// A turning path animation from where the object is, stepped as the model
// steps it: offsets within 1, directions within a thousandth of a radian.
void ReplayPathCase(std::ifstream& in)
{
    int32_t start, end, curve, duration, passes, endMode, reversed, interval, steps, count;
    in >> start >> end >> curve >> duration >> passes >> endMode >> reversed >> interval >> steps;
    std::string rest;
    std::getline(in, rest);
    std::istringstream corners(rest);
    std::vector<RKFloatPoint> points;
    for (float x, y; corners >> x >> y;)
        points.push_back(RKFloatPoint(x, y));
    count = int32_t(points.size());
    ASSERT_GE(count, 2);
    TablePath way(points);
    OracleScene scene(400, 400, RKRect(100, 100, 140, 140));
    PLXAnimationTiming timing = PLXTestAnimationHost::Timing(uint32_t(duration), int16_t(passes), int16_t(endMode));
    timing.easingId = curve;
    timing.startReversed = reversed != 0;
    scene.Run(new PLXAnimationPathStruct(scene.object, &way, start, end, true, timing));
    int32_t at = 0;
    for (int32_t k = 0; k < steps; ++k) {
        int32_t x, y;
        double angle;
        in >> at >> x >> y >> angle;
        if (k > 0)
            scene.Tick(uint32_t(at));
        ASSERT_TRUE(scene.Data());
        EXPECT_NEAR(scene.Data()->GetX(), x, 1) << "at " << at;
        EXPECT_NEAR(scene.Data()->GetY(), y, 1) << "at " << at;
        const double off = std::fabs(double(scene.Data()->GetAngle()) - angle);
        EXPECT_LT(std::min(off, 6.283185 - off), 1e-3) << "at " << at;
    }
    // The model stopped before its last step: so did the animation, which
    // the controller drops at its next update.
    if (steps < 301) {
        scene.Tick(uint32_t(at + interval));
        EXPECT_EQ(scene.controller->GetCount(), 0);
    }
}

} // namespace AnimationKindsTest

TEST(AnimationOracle, BounceTurtleAndPathFollowTheModelStepByStep)
{
    const char* path = std::getenv("RK_ANIMATION_ORACLE");
    if (!path)
        GTEST_SKIP() << "RK_ANIMATION_ORACLE is not set";
    std::ifstream in(path);
    ASSERT_TRUE(in.good()) << path;
    std::string kind;
    int cases = 0;
    while (in >> kind) {
        ++cases;
        SCOPED_TRACE(kind + " case " + std::to_string(cases));
        if (kind == "path") {
            AnimationKindsTest::ReplayPathCase(in);
            continue;
        }
        int32_t w, h, l, t, r, b;
        in >> w >> h >> l >> t >> r >> b;
        AnimationKindsTest::OracleScene scene(w, h, RKRect(l, t, r, b));
        if (kind == "bounce") {
            int32_t speed, angle, passes, endMode, interval, steps;
            in >> speed >> angle >> passes >> endMode >> interval >> steps;
            PLXAnimationTiming timing = PLXTestAnimationHost::Timing(0, int16_t(passes), int16_t(endMode));
            scene.Run(new PLXAnimationBounceStruct(scene.object, speed, angle, timing));
            for (int32_t k = 0; k < steps; ++k) {
                int32_t at, x, y;
                in >> at >> x >> y;
                scene.Tick(uint32_t(at));
                ASSERT_TRUE(scene.Data());
                EXPECT_NEAR(scene.Data()->GetX(), x, 1) << "at " << at;
                EXPECT_NEAR(scene.Data()->GetY(), y, 1) << "at " << at;
            }
            // The model's last step is the bounce's last.
            if (steps < 400)
                EXPECT_EQ(scene.controller->GetCount(), 0);
        } else {
            int32_t interval, count, steps;
            in >> interval >> count >> steps;
            std::vector<Turtle::Command> program;
            for (int32_t i = 0; i < count; ++i) {
                Turtle::Command c;
                in >> c.code >> c.angle >> c.first >> c.second >> c.duration;
                program.push_back(c);
            }
            scene.Run(new Turtle(scene.object, program, nullptr));
            for (int32_t k = 0; k < steps; ++k) {
                int32_t at;
                std::string x, y, angle;
                in >> at >> x >> y >> angle;
                scene.Tick(uint32_t(at));
                if (x != "-") {
                    ASSERT_TRUE(scene.Data());
                    EXPECT_NEAR(scene.Data()->GetX(), std::stoi(x), 1) << "at " << at;
                    EXPECT_NEAR(scene.Data()->GetY(), std::stoi(y), 1) << "at " << at;
                }
                if (angle != "-") {
                    ASSERT_TRUE(scene.Data());
                    EXPECT_NEAR(scene.Data()->GetAngle(), std::stof(angle), 1e-3) << "at " << at;
                }
            }
        }
    }
    EXPECT_GT(cases, 0);
}

namespace AnimationKindsTest {

class PathObject : public PLXTestActive, public RecordingPath {
public:
    PathObject() : PLXTestActive(9u) {}
};

} // namespace AnimationKindsTest

TEST_F(Kinds, TheStandardCreatorMakesAPathAnimationForAPathObject)
{
    AnimationKindsTest::PathObject path;
    PLXTestActive plain(8u);
    PLXAnimationRequest r;
    r.kind = PLXAnimationRequest::kPath;
    r.durationMs = 1000;
    r.pathStart = 0;
    r.pathEnd = 50000;
    r.orient = true;
    r.path = &plain;
    EXPECT_EQ(PLXAnimationStandardCreators::CreateAnimation(object, r), nullptr);
    r.path = &path;
    IPLXAnimation* a = PLXAnimationStandardCreators::CreateAnimation(object, r);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetKindBits(), 0x13u);
    Run(static_cast<PLXAnimationBase*>(a));
    Tick(2000);
    EXPECT_FLOAT_EQ(path.asked.back(), 50.0f);
}

// The standard action creator makes these kinds from their action records,
// with the action's timing, instead of abandoning them.
TEST_F(Kinds, PerspectiveAndBounceActionsMakeTheirKinds)
{
    struct Case {
        int32_t code;
        int32_t wantH, wantV; // changes over one pass
    } cases[] = {{37, 300, -200}, {38, 300, 0}, {39, 0, -200}};
    uint32_t now = 1000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        At(now);
        const int32_t startH = Data().GetPerspectiveH(), startV = Data().GetPerspectiveV();
        PLXAnimationPerspectiveAction action;
        action.SetActionCode(c.code);
        action.SetField(0, 300);
        action.SetField(1, -200);
        action.SetPassDuration(1000);
        IPLXAnimation* made = PLXAnimationActionCreator::Create(object, &action, nullptr);
        auto* kind = dynamic_cast<PLXAnimationBase*>(made);
        ASSERT_NE(kind, nullptr);
        EXPECT_EQ(dynamic_cast<PLXAnimationPerspectiveHStruct*>(made) != nullptr, c.code == 38);
        EXPECT_EQ(dynamic_cast<PLXAnimationPerspectiveVStruct*>(made) != nullptr, c.code == 39);
        Run(kind);
        Tick(now + 500);
        Tick(now + 1000);
        EXPECT_EQ(Data().GetPerspectiveH() - startH, c.wantH);
        EXPECT_EQ(Data().GetPerspectiveV() - startV, c.wantV);
        EXPECT_EQ(controller->GetCount(), 0);
        now += 2000;
    }
    PLXAnimationBounceAction bounce;
    bounce.SetActionCode(44);
    bounce.SetField(0, 10);
    bounce.SetField(1, 90);
    IPLXAnimation* made = PLXAnimationActionCreator::Create(object, &bounce, nullptr);
    auto* kind = dynamic_cast<PLXAnimationBounceStruct*>(made);
    ASSERT_NE(kind, nullptr);
    Run(kind); // the controller owns it from here
}

// A path action makes a path animation along the path the object action
// found; without a path it makes nothing.
TEST_F(Kinds, PathActionsFollowTheFoundPath)
{
    IRKLibraryEntryPoint* vectors = RKGetVectorLibraryEntryPoint();
    app.RegisterLibrary(vectors);
    vectors->Release();
    PLXPlayerPath path(PLXObjectCode(1, 11, 40));
    auto* shape = new PLXPlayerSubVectorPolygon(PLXObjectCode(6, 2, 41));
    RKInterfacePtr<IRKPolygon> line;
    ASSERT_TRUE(app.CreateInstance(CLSID_RKPolygon, IID_IRKPolygon, line));
    RKInterfacePtr<IRKContour> contour;
    line->AddNewContour(contour, false);
    contour->AddPoint(0.0f, 0.0f, RK_POINT_OPEN_START);
    contour->AddPoint(200.0f, 0.0f, RK_POINT_LINE);
    shape->SetFrameData(line, nullptr, nullptr, RKFloatPoint());
    path.AddChild(shape, nullptr);
    path.BuildLengthTable();
    ASSERT_EQ(path.GetTotalLength(), 200);

    PLXDisplayData d;
    d.SetX(0.0f);
    d.SetY(0.0f);
    object->SetDisplayData(d);
    PLXAnimationPathAction action;
    action.SetPathCode(path.GetObjectCode());
    action.SetPositions(0, 50000);
    action.SetPassDuration(1000);
    action.SetAbsolute(0);
    At(1000);
    EXPECT_EQ(PLXAnimationActionCreator::Create(object, &action, nullptr), nullptr);
    IPLXAnimation* made = PLXAnimationActionCreator::Create(object, &action, &path);
    auto* kind = dynamic_cast<PLXAnimationPathStruct*>(made);
    ASSERT_NE(kind, nullptr);
    Run(kind);
    Tick(1500);
    EXPECT_EQ(int32_t(Data().GetX()), 50);
    Tick(2000);
    EXPECT_EQ(int32_t(Data().GetX()), 100);
    EXPECT_EQ(int32_t(Data().GetY()), 0);
}

namespace AnimationKindsTest {

// A host that is no graphical object.
class PlainHost : public PLXActionHost {
public:
    PLXRecursiveObjectContainer* GetPageInstance() override { return nullptr; }
    PLXObjectCode GetHostObjectCode() override { return PLXObjectCode(0, 4, 9); }
    void FireTrigger(PLXTrigger*) override {}
};

} // namespace AnimationKindsTest

// A turtle action read from its record: its program in stored order, a
// count that runs past the record keeping what is there; attached only to a
// graphical object, which it then always aims at; the standard creator
// makes the turtle that runs the program.
TEST_F(Contained, TurtleActionsReadAttachAndRunTheirProgram)
{
    PLXWrittenFolder folder(0x05000110, "  animation 3/81/0 count 4\n    common target 1/3/4 action 48\n"
                                        "    step 3 0 100 0 1000 0xFF 7 9\n    step 9 90\n"
                                        "    step 3 0 50 0 500\n"
                                        "  animation 3/81/1 end count\n    common action 48\n");
    PLXAnimationTurtleAction action;
    EXPECT_EQ(action.GetActionCode(), 48);
    action.Read(folder.File());
    ASSERT_EQ(action.GetCommands().size(), 3u);
    const PLXAnimationTurtleAction::Command& first = action.GetCommands()[0];
    EXPECT_EQ(first.code, 3);
    EXPECT_EQ(first.values, (std::array<int32_t, 7>{0, 100, 0, 1000, 0xFF, 1, 9}));
    EXPECT_EQ(action.GetCommands()[1].values[0], 90);
    EXPECT_EQ(action.GetTarget(), PLXObjectCode(1, 3, 4));
    PLXAnimationTurtleAction empty;
    empty.Read(folder.File());
    EXPECT_TRUE(empty.GetCommands().empty());

    // Equal with the same commands; one value apart is not; the flag
    // compares as a flag.
    PLXActionListEntry* copy = action.Clone();
    EXPECT_TRUE(action.Equals(copy));
    EXPECT_FALSE(action.Equals(&empty));
    PLXAnimationTurtleAction a, b;
    a.AddCommand(3, {0, 1, 0, 0, 0, 5, 0});
    b.AddCommand(3, {0, 1, 0, 0, 0, 1, 0});
    EXPECT_TRUE(a.Equals(&b));
    b.AddCommand(3, {0, 1, 0, 0, 0, 1, 0});
    EXPECT_FALSE(a.Equals(&b));
    copy->Release();

    AnimationKindsTest::PlainHost plain;
    EXPECT_EQ(action.Attach(&plain), 0);
    EXPECT_EQ(action.GetTarget(), PLXObjectCode(1, 3, 4));
    EXPECT_EQ(action.Attach(object), 1);
    EXPECT_EQ(action.GetTarget(), object->GetObjectCode());

    // Up 100 over 1 s, a quarter turn at once, then right 50 over 0.5 s.
    IPLXAnimation* made = PLXAnimationActionCreator::Create(object, &action, nullptr);
    auto* turtle = dynamic_cast<PLXAnimationTurtleStruct*>(made);
    ASSERT_NE(turtle, nullptr);
    EXPECT_EQ(made->GetKindBits(), 0x2013u);
    Run(turtle);
    Tick(1500);
    EXPECT_EQ(Y(), -50);
    Tick(2000);
    EXPECT_EQ(Y(), -100);
    Tick(2001);
    Tick(2251);
    EXPECT_EQ(X(), 25);
    uint32_t now = 2251;
    while (controller->GetCount() > 0 && now < 3000)
        Tick(now += 10);
    EXPECT_EQ(controller->GetCount(), 0);
    EXPECT_EQ(X(), 50);

    // A turtle action of another code makes nothing.
    action.SetActionCode(47);
    EXPECT_EQ(PLXAnimationActionCreator::Create(object, &action, nullptr), nullptr);
}
