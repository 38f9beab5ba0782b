// Object actions delivered to active objects: show, hide, enable and
// disable with their waiters, the layer, durations of shows and hides, and
// the codes that stop, pause, resume and fade through the animations.
#include <gtest/gtest.h>

#include "PLXCommon/Actions/PLXAnimationStopAction.h"
#include "PLXCommon/Actions/PLXProlongedObjectAction.h"
#include "PLXCommon/Appearance/PLXTransition.h"
#include "PLXCommon/Publication/PLXPageInstance.h"
#include "PLXCommon/Appearance/PLXTransitionsInfo.h"
#include "PLXCommon/tests/PLXRecordingAnimations.h"
#include "PLXCommon/tests/PLXTestActions.h"
#include "PLXCommon/tests/PLXTestObjects.h"

namespace ObjectActionsTest {

struct Fixture {
    PLXTestTimedApp app;
    PLXTestSessionScope sessions;
    PLXTestRunView view;
    PLXTestInstance* instance = new PLXTestInstance(&view);
    std::vector<PLXTestCallback*> callbacks;

    ~Fixture()
    {
        PLXTestHideChildren(instance);
        delete instance;
        app.ReleaseQueued();
        for (PLXTestCallback* cb : callbacks)
            cb->Release();
    }
    PLXTestActive* Add(uint32_t unique, PLXRecursiveObjectContainer* parent = nullptr)
    {
        auto* o = new PLXTestActive(unique);
        o->DesignRect() = RKRect(0, 0, 100, 100);
        (parent ? parent : instance)->AddChild(o, nullptr);
        return o;
    }
    void Show() { PLXTestShowActiveChildren(instance); }
    // Delivers a prolonged action with a waiter; answers the result.
    int32_t Deliver(PLXActiveGraphicalObject* target, int32_t code, PLXTestCallback*& cb, int32_t value = 0)
    {
        cb = new PLXTestCallback;
        callbacks.push_back(cb);
        PLXProlongedObjectAction action;
        action.SetTarget(target->GetObjectCode());
        action.SetActionCode(code);
        action.SetParameter(value);
        action.Execute(cb, 0);
        return target->ReceiveAction(app.queued.back(), nullptr);
    }
};

PLXTransition* Transition(int32_t ms)
{
    auto* t = new PLXTransition;
    t->durationMs = ms;
    return t;
}

} // namespace ObjectActionsTest

TEST(ObjectActions, ShowHideEnableDisableTellTheirWaitersOnce)
{
    PLXNoAnimationScope none;
    ObjectActionsTest::Fixture f;
    auto* a = f.Add(1);
    f.Show();
    auto* s = PLXTestSessionScope::Of(a);
    struct Case {
        int32_t code;
        int32_t state;
        bool enabled;
    };
    for (const Case& c : {Case{13, 0, true}, Case{13, 0, true}, Case{12, 2, true}, Case{12, 2, true},
                          Case{14, 2, false}, Case{15, 2, true}}) {
        PLXTestCallback* cb = nullptr;
        EXPECT_EQ(f.Deliver(a, c.code, cb), 1);
        EXPECT_EQ(cb->results, std::vector<int32_t>{1}) << c.code;
        EXPECT_EQ(a->GetDisplayState(), c.state) << c.code;
        EXPECT_EQ(s->shown, c.state == 2);
        EXPECT_EQ(a->IsEnabled(), c.enabled);
    }
    PLXTestCallback* cb = nullptr;
    EXPECT_EQ(f.Deliver(a, 50, cb, 30), 1);
    EXPECT_EQ(s->layer, 70);
    s->data.SetTransparency(40);
    const PLXDisplayData before = s->data;
    // Animation codes are taken and change nothing while there are no
    // animations; a code of no one's reaches nobody.
    for (int32_t code : {23, 27, 31, 43, 45, 48, 49, 53, 54, 2503})
        EXPECT_EQ(f.Deliver(a, code, cb), 1) << code;
    EXPECT_EQ(s->data.GetFlags(), before.GetFlags());
    EXPECT_EQ(s->data.GetTransparency(), 40);
    EXPECT_EQ(f.Deliver(a, 777, cb), 0);
}

TEST(ObjectActions, DurationsOfShowAndHide)
{
    ObjectActionsTest::Fixture f;
    auto* a = f.Add(1);
    auto* slow = f.Add(2, a);
    auto* fast = f.Add(3, a);
    auto* unseen = f.Add(4, a);
    unseen->GetActiveProperties()->visibleAtStart = 0;
    auto put = [](PLXActiveGraphicalObject* o, int32_t show, int32_t hide) {
        auto* info = new PLXTransitionsInfo;
        info->Add(0, ObjectActionsTest::Transition(show));
        if (hide)
            info->Add(1, ObjectActionsTest::Transition(hide));
        o->GetActiveProperties()->SetTransitions(info);
    };
    put(a, 300, 0);
    put(slow, 500, 0);
    put(fast, 100, 0);
    put(unseen, 5000, 0);
    PLXObjectAction show, hide, other;
    show.SetActionCode(12);
    hide.SetActionCode(13);
    other.SetActionCode(14);
    int32_t blocking = 0;
    EXPECT_EQ(a->GetActionDuration(&show, blocking), 800);
    EXPECT_EQ(blocking, 1);
    EXPECT_EQ(a->GetActionDuration(&hide, blocking), 0);
    put(a, 300, 250);
    EXPECT_EQ(a->GetActionDuration(&hide, blocking), 250);
    blocking = 0;
    EXPECT_EQ(a->GetActionDuration(&other, blocking), 0);
    EXPECT_EQ(blocking, 1);
}

TEST(ObjectActions, StopPauseAndResumeActOnAnExistingController)
{
    ObjectActionsTest::Fixture f;
    auto* a = f.Add(1);
    f.Show();
    auto deliver = [&](int32_t code, uint32_t mask, int32_t notify) {
        PLXAnimationStopAction stop;
        stop.SetTarget(a->GetObjectCode());
        stop.SetActionCode(code);
        stop.SetMask(mask);
        stop.SetNotifyValue(notify);
        stop.Execute(nullptr, 0);
        return a->ReceiveAction(f.app.queued.back(), nullptr);
    };
    PLXRecordingAnimationScope animations;
    // Without a controller nothing is made, stopped or reported.
    for (int32_t code : {49, 53, 54})
        EXPECT_EQ(deliver(code, 16, 1), 1) << code;
    EXPECT_EQ(a->GetAnimationController(false), nullptr);
    EXPECT_TRUE(f.app.broadcast.empty());

    ASSERT_NE(a->GetAnimationController(true), nullptr);
    struct Case {
        int32_t code;
        uint32_t mask;
        int32_t notify;
        const char* logged;
        bool ends;
    };
    for (const Case& c : {Case{49, 16, 1, "stop 16 1", true}, Case{49, 3, 0, "stop 3 1", false},
                          Case{49, 2048, 2, "stop 2048 1", false}, Case{53, 0xFFFFFFFFu, 1, "pause 4294967295", false},
                          Case{54, 384, 1, "resume 384", false}}) {
        animations.log.clear();
        f.app.broadcast.clear();
        EXPECT_EQ(deliver(c.code, c.mask, c.notify), 1) << c.logged;
        EXPECT_EQ(animations.log, std::vector<std::string>{c.logged});
        EXPECT_EQ(f.app.broadcast, c.ends ? std::vector<int32_t>{703} : std::vector<int32_t>{}) << c.logged;
    }
    // The codes carried by an action of another class touch nothing.
    animations.log.clear();
    PLXTestCallback* cb = nullptr;
    for (int32_t code : {49, 53, 54})
        EXPECT_EQ(f.Deliver(a, code, cb), 1);
    EXPECT_TRUE(animations.log.empty());
    EXPECT_TRUE(f.app.broadcast.empty());
}

TEST(ObjectActions, ImmediateTransparencyIsAFadeOfNoDuration)
{
    ObjectActionsTest::Fixture f;
    auto* a = f.Add(1);
    f.Show();
    PLXRecordingAnimationScope animations;
    // The value is the level in thousandths; the fade's value is 255 less
    // the level, the target being 255 less that.
    struct Case {
        int32_t value;
        int32_t fadeValue;
    };
    for (const Case& c : {Case{0, 255}, Case{127000, 128}, Case{127999, 127}, Case{255000, 0}, Case{400000, 0},
                          Case{-5000, 255}, Case{INT32_MIN, 255}, Case{INT32_MAX, 0}}) {
        animations.log.clear();
        animations.made.clear();
        PLXTestCallback* cb = nullptr;
        EXPECT_EQ(f.Deliver(a, 2503, cb, c.value), 1);
        ASSERT_EQ(animations.made.size(), 1u) << c.value;
        const PLXAnimationRequest& r = animations.made.back()->request;
        EXPECT_EQ(r.kind, PLXAnimationRequest::kTransparency);
        EXPECT_EQ(r.value, c.fadeValue) << c.value;
        EXPECT_EQ(r.durationMs, 0);
        EXPECT_TRUE(r.absolute);
        EXPECT_EQ(animations.log, (std::vector<std::string>{"stop 2048 0", "add", "start 2048"})) << c.value;
    }
}

namespace ObjectActionsTest {

// A path action as the path animation class will be: it names its path.
class PathAction : public PLXProlongedObjectAction, public IPLXAnimationPathAction {
public:
    PathAction() : PLXProlongedObjectAction(PLXObjectCode(3, 55, 0)) {}
    PLXObjectCode GetPathCode() const override { return path; }
    PLXObjectCode path;
};

// A page instance that only keeps paths.
class PathPage : public PLXPageInstance {
public:
    explicit PathPage(uint32_t number) : PLXPageInstance(PLXObjectCode(0, 4, number), nullptr) {}
    PLXObjectProperties* CreateProperties() override { return new PLXRecursiveObjectContainerProperties; }
    void RegisterEvents() override {}
    void UnregisterEvents() override {}
    void FireTrigger(PLXTrigger*) override {}
};

} // namespace ObjectActionsTest

TEST(ObjectActions, AnimationActionsStartOnTheirChannels)
{
    ObjectActionsTest::Fixture f;
    auto* a = f.Add(1);
    f.Show();
    PLXRecordingAnimationScope animations;
    auto deliver = [&](int16_t classId, int32_t code) {
        PLXProlongedObjectAction action{PLXObjectCode(3, classId, 0)};
        action.SetTarget(a->GetObjectCode());
        action.SetActionCode(code);
        animations.log.clear();
        return a->ReceiveAction(&action, nullptr);
    };
    struct Case {
        int16_t classId;
        int32_t code;
        uint32_t mask;
    };
    for (const Case& c : {Case{56, 24, 28}, Case{56, 25, 4}, Case{56, 26, 8}, Case{56, 27, 16}, Case{57, 31, 3},
                          Case{57, 32, 1}, Case{57, 33, 2}, Case{58, 34, 384}, Case{58, 35, 128}, Case{58, 36, 256},
                          Case{59, 37, 1536}, Case{59, 38, 512}, Case{59, 39, 1024}, Case{60, 40, 96},
                          Case{60, 41, 32}, Case{60, 42, 64}, Case{61, 43, 2048}, Case{62, 44, 3},
                          Case{81, 48, 8192}}) {
        const std::string m = std::to_string(c.mask);
        EXPECT_EQ(deliver(c.classId, c.code), 1) << c.code;
        EXPECT_EQ(animations.log, (std::vector<std::string>{"stop " + m + " 0", "add", "start " + m})) << c.code;
        EXPECT_EQ(animations.made.back()->actionCode, c.code);
    }
    // A rotation in the plane leaves the one about x (their channels differ);
    // the combined rotation stops both.
    deliver(56, 25);
    EXPECT_EQ(animations.log.front(), "stop 4 0");
    deliver(56, 27);
    EXPECT_EQ(animations.log.front(), "stop 16 0");
    deliver(56, 24);
    EXPECT_EQ(animations.log.front(), "stop 28 0");
    // The reset takes its animation's own channels and cancels their repeats.
    animations.actionKindBits = 0x60;
    EXPECT_EQ(deliver(63, 45), 1);
    EXPECT_EQ(animations.log, (std::vector<std::string>{"stop 96 1", "add", "start 96"}));
    // An action of another class, or a code with no animation, starts nothing.
    const size_t made = animations.made.size();
    for (const Case& c : {Case{57, 24, 0}, Case{54, 43, 0}, Case{56, 28, 0}, Case{55, 31, 0}}) {
        EXPECT_EQ(deliver(c.classId, c.code), 1) << c.code;
        EXPECT_TRUE(animations.log.empty()) << c.code;
    }
    EXPECT_EQ(animations.made.size(), made);
}

TEST(ObjectActions, APathActionFollowsThePathOfItsPageChain)
{
    ObjectActionsTest::Fixture f;
    auto* a = f.Add(1);
    f.Show();
    PLXRecordingAnimationScope animations;
    animations.actionKindBits = 0x13;
    ObjectActionsTest::PathPage top(8), below(9);
    top.SetNextInstance(&below);
    PLXTestActive path(PLXObjectCode(1, 11, 5)), other(PLXObjectCode(1, 11, 6));
    below.AddPath(&path);
    top.AddPath(&other);
    f.view.pageInstance = &top;
    ObjectActionsTest::PathAction action;
    action.SetTarget(a->GetObjectCode());
    action.SetActionCode(23);
    action.path = path.GetObjectCode();
    EXPECT_EQ(a->ReceiveAction(&action, nullptr), 1);
    ASSERT_EQ(animations.made.size(), 1u);
    EXPECT_EQ(animations.made.back()->path, &path);
    EXPECT_EQ(animations.log, (std::vector<std::string>{"stop 19 0", "add", "start 19"}));
    // No such path on any page of the chain: 0, nothing started.
    action.path = PLXObjectCode(1, 11, 7);
    EXPECT_EQ(a->ReceiveAction(&action, nullptr), 0);
    EXPECT_EQ(animations.made.size(), 1u);
    top.RemoveAllPaths();
    below.RemoveAllPaths();
    top.SetNextInstance(nullptr);
    f.view.pageInstance = nullptr;
}
