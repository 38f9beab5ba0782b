// Frame sets over recording graphics sessions: the numbering (the first
// frame is the last child, non-frame children keep their places), the
// requests, wrapping and loop modes, the first random pick, and a switch
// asked for while a stepped hide runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "PLXCommon/Actions/PLXActionNotifyCallback.h"
#include "PLXCommon/Actions/PLXObjectAction.h"
#include "PLXCommon/Appearance/PLXTransition.h"
#include "PLXCommon/Appearance/PLXTransitionsInfo.h"
#include "PLXCommon/Objects/PLXPlayerFrame.h"
#include "PLXCommon/Objects/PLXPlayerFrameSet.h"
#include "PLXCommon/tests/PLXTestActions.h"
#include "PLXCommon/tests/PLXTestObjects.h"

namespace FrameSetTest {

struct Fixture {
    PLXTestTimedApp app;
    PLXTestSessionScope sessions;
    PLXTestRunView view;
    PLXTestInstance* instance = new PLXTestInstance(&view);
    PLXPlayerFrameSet* set = new PLXPlayerFrameSet(PLXObjectCode(1, 18, 7));
    std::vector<PLXRecursiveObjectContainer*> children;

    // Children in order; kind 1/3 makes a child that is not a frame.
    explicit Fixture(const std::vector<PLXObjectCode>& codes)
    {
        set->DesignRect() = RKRect(0, 0, 100, 100);
        instance->AddChild(set, nullptr);
        PLXRecursiveObjectContainer* after = nullptr;
        for (const PLXObjectCode& code : codes) {
            PLXRecursiveObjectContainer* child;
            if (code.HasClass(1, 1))
                child = new PLXPlayerFrame(code);
            else
                child = new PLXTestActive(code.uniqueNumber);
            static_cast<PLXGraphicalObject*>(static_cast<PLXObject*>(child))->DesignRect() = RKRect(0, 0, 100, 100);
            set->AddChild(child, after);
            after = child;
            children.push_back(child);
        }
    }
    ~Fixture()
    {
        PLXTestHideChildren(instance);
        delete instance;
    }
    void Show() { PLXTestShowActiveChildren(instance); }
    int32_t Current()
    {
        PLXFrame* f = set->GetCurrentFrame();
        return f ? int32_t(f->GetObjectCode().uniqueNumber) : -1;
    }
    void Request(int32_t code, int32_t value = 0)
    {
        PLXObjectAction a;
        a.SetActionCode(code);
        a.SetParameter(value);
        EXPECT_EQ(set->ReceiveAction(&a, nullptr), 1);
    }
};

PLXObjectCode F(int32_t n)
{
    return PLXObjectCode(1, 1, n);
}

} // namespace FrameSetTest

using FrameSetTest::F;
using FrameSetTest::Fixture;

TEST(FrameSet, NumberingAndRequests)
{
    Fixture f({F(1), F(2), F(3)});
    f.Show();
    EXPECT_EQ(f.Current(), 3); // the first frame is the last child
    // Only the current frame is shown.
    for (auto* c : f.children) {
        auto* frame = dynamic_cast<PLXFrame*>(c);
        EXPECT_EQ(PLXTestSessionScope::Of(frame)->shown, frame == f.set->GetCurrentFrame());
    }
    const struct {
        int32_t code, value, expected;
    } steps[] = {
        {2302, 0, 1}, {2303, 0, 3}, {2304, 2, 2}, {2304, 1, 3}, {2304, 0, 3}, {2304, 4, 3},
        {2300, 0, 2}, {2300, 0, 1}, {2300, 0, 3}, // forward wraps: repeats are unlimited after a show
        {2301, 0, 1}, {2301, 0, 2},
    };
    for (const auto& s : steps) {
        f.Request(s.code, s.value);
        EXPECT_EQ(f.Current(), s.expected) << s.code << "/" << s.value;
    }
    EXPECT_TRUE(f.set->IsCurrentFrame(f.set->GetCurrentFrame()));
    EXPECT_FALSE(f.set->IsCurrentFrame(nullptr));
}

TEST(FrameSet, ChildrenThatAreNotFramesKeepTheirPlaces)
{
    Fixture f({F(1), PLXObjectCode(1, 3, 2), F(3)});
    f.Show();
    EXPECT_EQ(f.Current(), 3);
    f.Request(2304, 2); // position 1: not a frame
    EXPECT_EQ(f.Current(), 3);
    f.Request(2300); // the child before is no frame either
    EXPECT_EQ(f.Current(), 3);
    f.Request(2304, 3);
    EXPECT_EQ(f.Current(), 1);
}

TEST(FrameSet, LoopModesAndTimedPlay)
{
    const struct {
        uint32_t mode;
        int32_t repeat;
        std::vector<int32_t> visits;
    } cases[] = {
        {0, -1, {3, 2, 1, 1, 1, 1, 1}},
        {1, 1, {3, 2, 1, 3, 2, 1, 1}},
        {2, 5, {3, 2, 1, 3, 2, 1, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        Fixture f({F(1), F(2), F(3)});
        auto* p = f.set->GetKindProperties();
        p->loopMode = c.mode;
        p->repeatCount = c.repeat;
        p->interval = 100;
        f.Show();
        f.app.Pass(1000);
        f.set->Play();
        std::vector<int32_t> visits;
        for (uint32_t t = 1000; t <= 1600; t += 100) {
            f.app.Pass(t);
            f.app.Pass(t + 1);
            visits.push_back(f.Current());
        }
        EXPECT_EQ(visits, c.visits);
        f.set->Stop();
        f.app.Pass(1800);
        f.app.Pass(1900);
        EXPECT_EQ(f.Current(), c.visits.back());
    }
}

TEST(FrameSet, TheFirstRandomPickKeepsTheCurrentFrame)
{
    for (int run = 0; run < 10; ++run) {
        Fixture f({F(1), F(2), F(3), F(4)});
        f.Show();
        f.Request(2304, 2);
        const int32_t before = f.Current();
        f.Request(2305);
        EXPECT_EQ(f.Current(), before);
        // Three more picks visit the other three.
        std::vector<int32_t> seen;
        for (int i = 0; i < 3; ++i) {
            f.Request(2305);
            seen.push_back(f.Current());
        }
        std::sort(seen.begin(), seen.end());
        EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end());
        EXPECT_EQ(std::count(seen.begin(), seen.end(), before), 0);
    }
}

TEST(FrameSet, ASwitchDuringASteppedHideFinishesItFirst)
{
    Fixture f({F(1), F(2), F(3)});
    // The first frame hides over steps.
    auto* info = new PLXTransitionsInfo();
    auto* hide = new PLXTransition();
    hide->blocking = 0;
    info->Add(1, hide);
    dynamic_cast<PLXFrame*>(f.children[2])->GetActiveProperties()->SetTransitions(info);
    f.Show();
    PLXTestCallback first, second;
    f.set->SwitchTo(dynamic_cast<PLXFrame*>(f.children[1]), &first, nullptr);
    EXPECT_EQ(f.set->GetTransitionState(), PLXFrameSet::kHideRunning);
    EXPECT_EQ(f.Current(), 3);
    EXPECT_TRUE(first.results.empty());
    // Another switch: the hide stops, its waiter is told, the change starts from frame 3 again.
    f.set->SwitchTo(dynamic_cast<PLXFrame*>(f.children[0]), &second, nullptr);
    EXPECT_EQ(first.results, std::vector<int32_t>{1});
    EXPECT_EQ(f.set->GetTransitionState(), PLXFrameSet::kHideRunning);
    for (uint32_t t = 2000; t < 2010 && f.set->GetTransitionState() != 0; ++t)
        f.app.Pass(t);
    EXPECT_EQ(f.set->GetTransitionState(), 0);
    EXPECT_EQ(f.Current(), 1);
    EXPECT_EQ(second.results, std::vector<int32_t>{1});
    // Switching to the current frame only tells the waiter.
    PLXTestCallback third;
    f.set->SwitchTo(dynamic_cast<PLXFrame*>(f.children[0]), &third, nullptr);
    EXPECT_EQ(third.results, std::vector<int32_t>{1});
}

TEST(FrameSet, AResizeScalesTheFramesAndAMoveCarriesThem)
{
    const struct {
        RKRect design, to;
        RKRect child; // the first frame's rectangle after the change
    } cases[] = {
        {RKRect(0, 0, 100, 100), RKRect(0, 0, 200, 50), RKRect(20, 10, 100, 30)},      // scaled
        {RKRect(0, 0, 100, 100), RKRect(5, 5, 105, 105), RKRect(15, 25, 55, 65)},      // moved: carried along
        {RKRect(0, 0, 0, 0), RKRect(0, 0, 200, 50), RKRect(10, 20, 50, 60)},           // no design size: not scaled
        {RKRect(0, 0, 100, 100), RKRect(0, 0, 2000000000, 100), RKRect(200000000, 20, 1000000000, 60)}, // 64-bit products
    };
    for (const auto& c : cases) {
        Fixture f({F(1), F(2)});
        f.set->DesignRect() = c.design;
        for (auto* child : f.children)
            static_cast<PLXGraphicalObject*>(static_cast<PLXObject*>(child))->DesignRect() = RKRect(10, 20, 50, 60);
        f.Show();
        f.set->SetRect(c.to, false);
        auto* frame = static_cast<PLXGraphicalObject*>(static_cast<PLXObject*>(f.children[0]));
        const RKRect r = frame->Rect();
        EXPECT_EQ(r.left, c.child.left) << c.to.right;
        EXPECT_EQ(r.top, c.child.top) << c.to.right;
        EXPECT_EQ(r.right, c.child.right) << c.to.right;
        EXPECT_EQ(r.bottom, c.child.bottom) << c.to.right;
    }
}
