// Scripts that move, fade, turn, skew and copy an active object, run by the
// script engine in a script thread on the page shown in the run view on the
// headless host: the object is a writer-made record of the test kind, its
// animations run on the player's update ticks of the virtual clock, the
// frames and the clipboard show where it is and how it looks, and the
// script goes on only when it should.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "PLXCommon/Actions/PLXProlongedObjectAction.h"
#include "PLXCommon/Actions/PLXAnimationMoveAction.h"
#include "PLXCommon/Actions/PLXAnimationPerspectiveAction.h"
#include "PLXCommon/Actions/PLXScriptAction.h"
#include "PLXCommon/Actions/PLXShuffleAction.h"
#include "rklib2/RKUtil2/RKRand.h"
#include "PLXCommon/tests/PLXTestActions.h"
#include "PLXCommon/Appearance/PLXAppearanceClasses.h"
#include "PLXCommon/Appearance/PLXBackgroundAppearance.h"
#include "PLXCommon/Script/PLXScriptParser.h"
#include "PLXCommon/Script/PLXScriptThread.h"
#include "PLXCommon/View/IPLXPageGraphicsSession.h"
#include "PLXCommon/View/PLXRunView.h"
#include "platform/RKSysClipboard.h"
#include "rklib2/RKGfxUtil/RKPackedDIB.h"
#include "PLXCommon/tests/PLXTestObjects.h"
#include "PLXCommon/tests/PLXTestPlayer.h"
#include "PLXCommon/tests/PLXTestViewRun.h"
#include "PLXCommon/tests/PLXWrittenFolder.h"
#include "rklib2/RKFile2/RKFileException.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"
#include "rklib2/RKGfxObject/RKGfxObjectLibrary.h"
#include "testsupport/RKTestViewHost.h"

namespace ActiveScriptRunsTest {

constexpr uint32_t kRedPixel = 0xFF0000, kWhitePixel = 0xFFFFFF;

class ActiveScriptRuns : public PLXTestViewRun {
protected:
    void SetUp() override
    {
        PLXTestViewRun::SetUp();
        if (HasFatalFailure())
            return;
        FillWindowWithPage();
        // A red square of 40 at (20, 20), centred on (40, 40).
        const std::string lines = "  active 1/99/1\n    properties\n      hotspot\n        graphical\n"
                                  "          rect 20 20 60 60\n        passthrough 0\n"
                                  "      appearance id 1 parent 0\n        background type 1 colours 0x000000FF 0\n";
        PLXWrittenFolder folder(0x05000110, lines);
        object = new PLXTestActive(1);
        page.AddChild(object, nullptr);
        try {
            object->Read(folder.File());
        } catch (const RKFileNonFatalException&) {
            FAIL() << "the object did not read";
        }
        host->ShowPage(&page);
        RKInterfacePtr<IPLXPageGraphicsSession> session = host->GetView().GetGraphicsSession();
        ASSERT_TRUE(session->SetPageAppearance(page.Props()->background.get(), nullptr, nullptr, nullptr, nullptr));
        session->ShowPageObjects(true);
        page.DefineVariable("obj", RKScriptValue(static_cast<RKScriptObject*>(object)));
        host->Run(1);
    }
    PLXScriptThread* Start(const char* text) { return StartScript(text); }
    std::string Var(const char* name) { return PageVariable(name); }
    double Number(const char* name)
    {
        RKScriptValue* v = page.FindVariable(name);
        return v ? v->ToNumber() : NAN;
    }
    const PLXDisplayData& Data() { return *object->GetDisplayData(); }
    bool IsRedAt(int32_t x, int32_t y) { return host->GetPixel(x, y) == kRedPixel; }

    PLXTestActive* object = nullptr;
};

} // namespace ActiveScriptRunsTest

using ActiveScriptRunsTest::ActiveScriptRuns;
using ActiveScriptRunsTest::kWhitePixel;

TEST_F(ActiveScriptRuns, AMoveWithADurationRunsOnTheClockWhileTheScriptWaits)
{
    PLXScriptThread* t = Start("obj.SetPosition(200, 150, 1); x = obj.GetXPosition(); y = obj.GetYPosition();");
    EXPECT_TRUE(t->IsWaitingForAction());
    host->Run(500);
    EXPECT_EQ(Var("x"), "<none>");
    // Half-way on the straight line from (40, 40).
    EXPECT_NEAR(Data().GetX(), 80, 2);
    EXPECT_NEAR(Data().GetY(), 55, 2);
    EXPECT_TRUE(IsRedAt(40 + 80, 40 + 55));
    host->Run(520);
    EXPECT_TRUE(t->IsFinished());
    EXPECT_DOUBLE_EQ(Number("x"), 200);
    EXPECT_DOUBLE_EQ(Number("y"), 150);
    // Drawn where the script put it, gone from where it was.
    EXPECT_TRUE(IsRedAt(200, 150));
    EXPECT_TRUE(IsRedAt(181, 131));
    EXPECT_FALSE(IsRedAt(179, 150));
    EXPECT_EQ(host->GetPixel(40, 40), kWhitePixel);
}

TEST_F(ActiveScriptRuns, WithoutWaitingTheScriptGoesOnAndTheObjectStillMoves)
{
    PLXScriptThread* t = Start("obj.SetPosition(0, 0, 1, 0); a = 1;");
    EXPECT_FALSE(t->IsWaitingForAction());
    EXPECT_EQ(Var("a"), "1");
    host->Run(1010);
    EXPECT_NEAR(Data().GetX(), -40, 0.01);
    EXPECT_NEAR(Data().GetY(), -40, 0.01);
}

TEST_F(ActiveScriptRuns, RelativeMovesAndSkewsAddUp)
{
    struct Case {
        const char* script;
        float x, y;
        int32_t skewX, skewY;
    } cases[] = {
        {"obj.Move(30, -10, 0.5); obj.MoveX(5, 0.25); obj.MoveY(7, 0.25); done = 1;", 35, -3, 0, 0},
        {"obj.Skew(1.25, 0, 0.5); obj.SkewV(2, 0.5); obj.SkewH(-0.5, 0.25); done = 1;", 0, 0, 7, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        object->SetDisplayData([] {
            PLXDisplayData d;
            d.SetX(0), d.SetY(0), d.SetSkewX(0), d.SetSkewY(0);
            return d;
        }());
        PLXScriptThread* t = Start(c.script);
        host->Run(2000);
        EXPECT_TRUE(t->IsFinished());
        EXPECT_EQ(Var("done"), "1");
        EXPECT_NEAR(Data().GetX(), c.x, 0.01);
        EXPECT_NEAR(Data().GetY(), c.y, 0.01);
        EXPECT_EQ(Data().GetSkewX(), c.skewX);
        EXPECT_EQ(Data().GetSkewY(), c.skewY);
    }
}

TEST_F(ActiveScriptRuns, FadesToLevelsAndByAmounts)
{
    // Each from transparency 0 or from the level the row before left.
    struct Case {
        const char* script;
        int32_t middle, end;
    } cases[] = {
        {"obj.Fade(100, 1);", 128, 255},         // to fully transparent
        {"obj.Fade(-100, 1);", 128, 0},          // to fully opaque
        {"obj.Fade(30, 1);", 38, 76},            // by 30 percent
        {"obj.SetTransparency(50, 1);", 102, 127}, // to 50 percent from 76
        {"obj.Fade(-30, 1);", 89, 51},           // back by 30 percent
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        PLXScriptThread* t = Start(c.script);
        host->Run(500);
        EXPECT_NEAR(Data().GetTransparency(), c.middle, 1);
        host->Run(510);
        EXPECT_TRUE(t->IsFinished());
        EXPECT_EQ(Data().GetTransparency(), c.end);
    }
    // Fully transparent shows the page behind.
    Start("obj.SetTransparency(100, 0.5);");
    host->Run(520);
    EXPECT_EQ(host->GetPixel(40, 40), kWhitePixel);
}

TEST_F(ActiveScriptRuns, TurnsRunTheWayAskedAndKeepOtherAxesRunning)
{
    const double kDegree = 3.14159265358979 / 180;
    Start("obj.SetRotation(180);");
    EXPECT_NEAR(Data().GetAngle(), 180 * kDegree, 1e-5);
    // Forward from 180 to 90 turns 270 degrees, backwards 90; a roll runs
    // beside the turn.
    PLXScriptThread* t = Start("obj.SetRotation(90, true, 1, 0); obj.Roll(40, 1); r = 1;");
    host->Run(500);
    EXPECT_EQ(Var("r"), "<none>");
    EXPECT_NEAR(Data().GetAngle(), 315 * kDegree, 2e-3);
    EXPECT_NEAR(Data().GetAngleX(), 20 * kDegree, 2e-3);
    host->Run(510);
    EXPECT_TRUE(t->IsFinished());
    EXPECT_NEAR(Data().GetAngle(), 90 * kDegree, 1e-4);
    EXPECT_NEAR(Data().GetAngleX(), 40 * kDegree, 2e-3);
    Start("obj.SetRotation(180); obj.SetRotation(90, false, 1);");
    host->Run(500);
    EXPECT_NEAR(Data().GetAngle(), 135 * kDegree, 2e-3);
    // Stopping the turn leaves it where it is.
    Start("obj.StopAnimation('rotate');");
    const float stopped = Data().GetAngle();
    host->Run(600);
    EXPECT_FLOAT_EQ(Data().GetAngle(), stopped);
}

TEST_F(ActiveScriptRuns, ScalesAndResets)
{
    // The display data each step left, read by the script itself.
    PLXScriptThread* t = Start("obj.Scale(0.5, 1, 1); obj.Move(20, 0, 1); d = obj.GetDisplayData(); mx = d.x;"
                               "sx = d.scalex; sy = d.scaley; obj.ResetAnimation('move|scale', 1); r = 1;");
    host->Run(1010);
    EXPECT_NEAR(Data().GetScaleX(), 1.5f, 1e-4);
    EXPECT_NEAR(Data().GetScaleY(), 2.0f, 1e-4);
    EXPECT_EQ(Var("mx"), "<none>");
    host->Run(2020);
    EXPECT_TRUE(t->IsFinished());
    EXPECT_EQ(Var("mx"), "20");
    EXPECT_NEAR(Number("sx"), 150, 1e-3);
    EXPECT_NEAR(Number("sy"), 200, 1e-3);
    EXPECT_EQ(Var("r"), "1");
    EXPECT_NEAR(Data().GetScaleX(), 1.0f, 1e-4);
    EXPECT_NEAR(Data().GetScaleY(), 1.0f, 1e-4);
    EXPECT_NEAR(Data().GetX(), 0, 0.01);
}

TEST_F(ActiveScriptRuns, HidingEndsTheAnimationsAndTheScriptGoesOn)
{
    PLXScriptThread* t = Start("obj.MoveX(100, 2); after = obj.IsShowing();");
    host->Run(1000);
    const float x = Data().GetX();
    EXPECT_NEAR(x, 50, 1);
    auto* hide = new PLXProlongedObjectAction;
    hide->SetTarget(object->GetObjectCode());
    hide->SetActionCode(13);
    object->ReceiveAction(hide, nullptr);
    hide->Release();
    host->Run(1500);
    EXPECT_TRUE(t->IsFinished());
    EXPECT_EQ(Var("after"), "false");
    EXPECT_FLOAT_EQ(Data().GetX(), x);
}

TEST_F(ActiveScriptRuns, LeavingThePageEndsTheAnimationsAndTheirWaiters)
{
    PLXScriptThread* t = Start("obj.Spin(720, 5); after = 1;");
    host->Run(1000);
    EXPECT_TRUE(t->IsWaitingForAction());
    ASSERT_NE(object->GetAnimationController(false), nullptr);
    host->HidePage(&page);
    EXPECT_EQ(object->GetAnimationController(false), nullptr);
    host->Run(10);
    EXPECT_TRUE(t->IsFinished());
    EXPECT_EQ(Var("after"), "1");
}

TEST_F(ActiveScriptRuns, ImmediateTransparencyActionsAreFadesOfNoDuration)
{
    for (int32_t value : {0, 100000, 255000, 400000, -5000}) {
        SCOPED_TRACE(value);
        auto* a = new PLXObjectAction;
        a->SetTarget(object->GetObjectCode());
        a->SetActionCode(2503);
        a->SetParameter(value);
        EXPECT_EQ(object->ReceiveAction(a, nullptr), 1);
        a->Release();
        EXPECT_EQ(Data().GetTransparency(), std::clamp(value / 1000, 0, 255));
    }
}

TEST_F(ActiveScriptRuns, ACopyFromAScriptPutsTheObjectsPictureOnTheClipboard)
{
    ASSERT_TRUE(RKSysOpenClipboard(0));
    RKSysEmptyClipboard();
    RKSysCloseClipboard();
    // Moved first: the copy is of the object, wherever it stands.
    PLXScriptThread* t = Start("obj.SetPosition(300, 200); obj.CopyToClipboard(true); done = 1;");
    EXPECT_FALSE(t->IsWaitingForAction());
    EXPECT_EQ(Var("done"), "1");
    ASSERT_TRUE(RKSysOpenClipboard(0));
    RKSysHGLOBAL block = RKSysGetClipboardData(RK_CF_DIB);
    RKPackedDIB dib;
    const bool read = block && dib.CopyPacked(RKSysGlobalLock(block), RKSysGlobalSize(block));
    if (block)
        RKSysGlobalUnlock(block);
    RKSysCloseClipboard();
    ASSERT_TRUE(read);
    ASSERT_EQ(dib.GetWidth(), 40);
    ASSERT_EQ(std::abs(dib.GetHeight()), 40);
    int32_t other = 0;
    for (int32_t y = 0; y < 40; ++y)
        for (int32_t x = 0; x < 40; ++x)
            other += dib.GetPixelColour(x, y) != 0x000000FFu; // 0x00BBGGRR
    EXPECT_EQ(other, 0);
}

TEST_F(ActiveScriptRuns, AScriptActionWaitsWithItsScriptsMove)
{
    PLXScriptAction action;
    action.SetScriptText("obj.SetPosition(200, 150, 1); done = 1;");
    action.Attach(&page);
    PLXTestCallback caller;
    EXPECT_EQ(action.Execute(&caller, 0), 0);
    host->Run(500);
    EXPECT_TRUE(caller.results.empty());
    EXPECT_EQ(Var("done"), "<none>");
    host->Run(520);
    EXPECT_EQ(caller.results, std::vector<int32_t>{1});
    EXPECT_EQ(Var("done"), "1");
    action.Detach(&page);
}

TEST_F(ActiveScriptRuns, AnimationActionsMoveOnTheirCurveAndTellTheirWaiter)
{
    // A move of (100, 60) over 1000 ms on curve 2 (x squared), made by the
    // standard creator as the object's receiver asks for it.
    PLXAnimationMoveAction move;
    move.SetTarget(object->GetObjectCode());
    move.SetDistance(100, 60);
    move.SetEasingId(2);
    move.SetPassDuration(1000);
    IPLXAnimation* animation = PLXAnimationFactory::CreateAnimation(object, &move, nullptr);
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(animation->GetKindBits(), 3u);
    PLXTestCallback caller;
    animation->SetNotifyCallback(&caller);
    IPLXAnimationController* controller = object->GetAnimationController(true);
    controller->StopAnimations(3, 0);
    controller->AddAnimation(animation);
    controller->StartAnimations(3);
    host->Run(500);
    EXPECT_TRUE(caller.results.empty());
    // x = 0.5: a quarter of the way.
    EXPECT_NEAR(Data().GetX(), 25, 1);
    EXPECT_NEAR(Data().GetY(), 15, 1);
    EXPECT_TRUE(IsRedAt(40 + 25, 40 + 15));
    host->Run(520);
    EXPECT_EQ(caller.results, std::vector<int32_t>{1});
    EXPECT_EQ(Data().GetX(), 100);
    EXPECT_EQ(Data().GetY(), 60);
    // A code its kind does not know makes nothing.
    PLXAnimationPerspectiveAction tilt;
    tilt.SetTarget(object->GetObjectCode());
    tilt.SetActionCode(99);
    EXPECT_EQ(PLXAnimationFactory::CreateAnimation(object, &tilt, nullptr), nullptr);
}

namespace ActiveScriptRunsTest {

// Four shown objects of 40 by 20 in a row, 100 apart.
class ShuffleRuns : public PLXTestViewRun {
protected:
    void SetUp() override
    {
        PLXTestViewRun::SetUp();
        if (HasFatalFailure())
            return;
        FillWindowWithPage();
        std::string lines;
        for (int i = 0; i < kCount; ++i) {
            const int l = 10 + 90 * i;
            lines += "  active 1/99/" + std::to_string(i + 1) + "\n    properties\n      hotspot\n        graphical\n"
                     "          rect " + std::to_string(l) + " 20 " + std::to_string(l + 40) + " " +
                     std::to_string(40 + 10 * i) + "\n        passthrough 0\n";
        }
        PLXWrittenFolder folder(0x05000110, lines);
        for (int i = 0; i < kCount; ++i) {
            auto* o = new PLXTestActive(uint32_t(i + 1));
            page.AddChild(o, nullptr);
            try {
                o->Read(folder.File());
            } catch (const RKFileNonFatalException&) {
                FAIL() << "object " << i << " did not read";
            }
            objects.push_back(o);
        }
        host->ShowPage(&page);
        host->GetView().GetGraphicsSession()->ShowPageObjects(true);
        host->Run(1);
    }
    RKPoint PlaceOf(PLXTestActive* o)
    {
        RKRect r;
        o->GetDesignRect(r);
        const PLXDisplayData* d = o->GetDisplayData();
        return d ? RKPoint(r.Center().x + int32_t(d->GetX()), r.Center().y + int32_t(d->GetY())) : r.Center();
    }
    static constexpr int kCount = 4;
    std::vector<PLXTestActive*> objects;
};

} // namespace ActiveScriptRunsTest

using ActiveScriptRunsTest::ShuffleRuns;

TEST_F(ShuffleRuns, ObjectsSwapTheirPlacesInTheDrawnOrder)
{
    PLXShuffleAction shuffle(PLXObjectCode(3, 130, 0));
    for (PLXTestActive* o : objects)
        shuffle.AddTargetCode(o->GetObjectCode());
    shuffle.AddTargetCode(PLXObjectCode(1, 99, 77)); // not on the page: ignored
    shuffle.Attach(&page);
    for (int round = 0; round < 2; ++round) {
        std::vector<RKPoint> before;
        for (PLXTestActive* o : objects)
            before.push_back(PlaceOf(o));
        // The draw from this state, computed apart: state * 214013 +
        // 2531011, bits 16 to 30; d = r * n / 32767. The second round starts
        // from the places the first gave.
        RKSRand(uint32_t(7 + round));
        uint32_t state = uint32_t(7 + round);
        std::vector<int32_t> slots(kCount, 0);
        for (int c = 0; c < kCount;) {
            state = state * 214013u + 2531011u;
            const int64_t d = int64_t((state >> 16) & 0x7FFF) * kCount / 32767;
            if (d < kCount && slots[size_t(d)] == 0)
                slots[size_t(d)] = ++c;
        }
        ASSERT_EQ(shuffle.Execute(nullptr, 0), 1);
        for (int i = 0; i < kCount; ++i)
            EXPECT_EQ(PlaceOf(objects[size_t(i)]), before[size_t(slots[size_t(i)] - 1)]) << round << " " << i;
    }
    // One object alone stays where it is.
    PLXShuffleAction one(PLXObjectCode(3, 130, 0));
    one.AddTargetCode(objects[1]->GetObjectCode());
    one.Attach(&page);
    const RKPoint at = PlaceOf(objects[1]);
    one.Execute(nullptr, 0);
    EXPECT_EQ(PlaceOf(objects[1]), at);
    PLXActionListEntry* copy = shuffle.Clone();
    EXPECT_TRUE(shuffle.Equals(copy));
    EXPECT_NE(dynamic_cast<PLXShuffleAction*>(copy), nullptr);
    copy->Release();
    one.Detach(&page);
    shuffle.Detach(&page);
}
