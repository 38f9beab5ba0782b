// The show and hide state machine of active objects: transitions started,
// stepped and cut short, the triggers of each step, and completion told to
// the waiting action exactly once.
#include <gtest/gtest.h>

#include "PLXCommon/Actions/PLXProlongedObjectAction.h"
#include "PLXCommon/Actions/PLXTransitionMultiObjectAction.h"
#include "PLXCommon/Appearance/PLXTransition.h"
#include "PLXCommon/Appearance/PLXTransitionsInfo.h"
#include "PLXCommon/tests/PLXTestActions.h"
#include "PLXCommon/tests/PLXTestObjects.h"
#include "PLXCommon/Script/PLXScriptGlobalObject.h"
#include "PLXCommon/Script/PLXScriptParser.h"
#include "PLXCommon/Script/PLXScriptPrototypeObject.h"
#include "PLXCommon/Script/PLXScriptThread.h"
#include "script/RKScriptStandardObjects.h"
#include "PLXCommon/tests/PLXScriptSweep.h"
#include "script/tests/ScriptRunFixture.h"

namespace ShowHideTest {

struct Fixture {
    PLXTestTimedApp app;
    PLXTestSessionScope sessions;
    PLXTestRunView view;
    PLXTestInstance* instance = new PLXTestInstance(&view);
    std::vector<std::string> log;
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
        o->log = &log;
        (parent ? parent : instance)->AddChild(o, nullptr);
        return o;
    }
    void Show()
    {
        PLXTestShowActiveChildren(instance);
        log.clear();
    }
    // A show (12) or hide (13) action whose waiter is the callback.
    PLXObjectAction* Waited(PLXActiveGraphicalObject* target, int32_t code, PLXTestCallback*& cb, int32_t keep = 0)
    {
        cb = new PLXTestCallback;
        callbacks.push_back(cb);
        PLXProlongedObjectAction action;
        action.SetTarget(target->GetObjectCode());
        action.SetActionCode(code);
        action.SetParameter(keep);
        action.Execute(cb, 0);
        return app.queued.back();
    }
    void Tick(PLXActiveGraphicalObject* o, int32_t times)
    {
        for (int32_t i = 0; i < times; ++i) {
            bool more = false;
            o->OnUpdate(1000, more);
        }
    }
};

// Show (key 0) and hide (key 1) transitions.
void AddTransitions(PLXActiveGraphicalObject* o, bool showBlocks, bool hideBlocks)
{
    auto* info = new PLXTransitionsInfo;
    auto* show = new PLXTransition;
    show->blocking = showBlocks ? 1 : 0;
    auto* hide = new PLXTransition;
    hide->blocking = hideBlocks ? 1 : 0;
    info->Add(0, show);
    info->Add(1, hide);
    o->GetActiveProperties()->SetTransitions(info);
}

} // namespace ShowHideTest

TEST(ShowHide, ShowOnShownAndBlockingHideCompleteInsideTheCall)
{
    ShowHideTest::Fixture f;
    auto* a = f.Add(1);
    f.Show();
    ShowHideTest::AddTransitions(a, true, true); // after page start: shown at once
    ASSERT_EQ(a->GetDisplayState(), 2);
    PLXTestCallback* cb = nullptr;
    a->ShowWithAction(f.Waited(a, 12, cb));
    EXPECT_EQ(cb->results, std::vector<int32_t>{1});
    EXPECT_TRUE(f.log.empty());
    a->HideWithAction(f.Waited(a, 13, cb));
    EXPECT_EQ(f.log, (std::vector<std::string>{"hide 0x808001", "hide 0x808000"}));
    EXPECT_EQ(cb->results, std::vector<int32_t>{1});
    EXPECT_EQ(a->GetDisplayState(), 0);
    EXPECT_FALSE(PLXTestSessionScope::Of(a)->shown);
    EXPECT_EQ(PLXTestSessionScope::Of(a)->log.back(), "run 2");
    // A hide on a hidden object is done at once, without triggers.
    f.log.clear();
    a->HideWithAction(f.Waited(a, 13, cb));
    EXPECT_EQ(cb->results, std::vector<int32_t>{1});
    EXPECT_TRUE(f.log.empty());
}

TEST(ShowHide, StartedTransitionsAreSteppedAndReportOnce)
{
    ShowHideTest::Fixture f;
    auto* a = f.Add(1);
    ShowHideTest::AddTransitions(a, false, false);
    f.Show();
    auto* s = PLXTestSessionScope::Of(a);
    // The page start showed it with its show transition.
    ASSERT_EQ(a->GetDisplayState(), 1);
    f.Tick(a, 3);
    ASSERT_EQ(a->GetDisplayState(), 2);
    f.log.clear();
    PLXTestCallback* cb = nullptr;
    a->HideWithAction(f.Waited(a, 13, cb));
    EXPECT_EQ(a->GetDisplayState(), 3);
    EXPECT_EQ(s->log.back(), "start 2");
    EXPECT_TRUE(cb->results.empty());
    f.Tick(a, 2);
    EXPECT_EQ(a->GetDisplayState(), 3);
    f.Tick(a, 1);
    EXPECT_EQ(a->GetDisplayState(), 0);
    EXPECT_EQ(cb->results, std::vector<int32_t>{1});
    EXPECT_EQ(f.log, (std::vector<std::string>{"hide 0x808001", "hide 0x808000"}));
    f.Tick(a, 3);
    EXPECT_EQ(cb->results, std::vector<int32_t>{1});
    // Show with its transition: 0x800101 first, 0x800100 when it ends.
    f.log.clear();
    a->ShowWithAction(f.Waited(a, 12, cb));
    EXPECT_EQ(a->GetDisplayState(), 1);
    EXPECT_EQ(f.log, std::vector<std::string>{"auto 0x800101"});
    f.Tick(a, 3);
    EXPECT_EQ(a->GetDisplayState(), 2);
    EXPECT_EQ(f.log, (std::vector<std::string>{"auto 0x800101", "auto 0x800100"}));
    EXPECT_EQ(cb->results, std::vector<int32_t>{1});
}

TEST(ShowHide, OppositeActionsCutTheRunningOneShort)
{
    ShowHideTest::Fixture f;
    auto* a = f.Add(1);
    f.Show();
    ShowHideTest::AddTransitions(a, false, false);
    auto* s = PLXTestSessionScope::Of(a);
    // A show during a hide: shown at once, the hide's waiter is told.
    PLXTestCallback* hiding = nullptr;
    PLXTestCallback* showing = nullptr;
    a->SetDisplayOffset(20, 0);
    a->HideWithAction(f.Waited(a, 13, hiding));
    ASSERT_EQ(a->GetDisplayState(), 3);
    a->ShowWithAction(f.Waited(a, 12, showing));
    EXPECT_EQ(a->GetDisplayState(), 2);
    EXPECT_TRUE(s->shown);
    EXPECT_EQ(s->log.back(), "stop");
    EXPECT_EQ(hiding->results, std::vector<int32_t>{1});
    EXPECT_EQ(showing->results, std::vector<int32_t>{1});
    EXPECT_EQ(s->data.GetX(), 0.0f); // back to its authored place
    // Kept (the keep flag): a hide cut short leaves the place alone.
    a->SetDisplayOffset(20, 0);
    a->HideWithAction(f.Waited(a, 13, hiding));
    a->ShowWithAction(f.Waited(a, 12, showing, 1));
    EXPECT_EQ(s->data.GetX(), 20.0f);
    // A hide during a show: hidden at once, both waiters told once.
    a->HideWithAction(nullptr);
    f.Tick(a, 3);
    ASSERT_EQ(a->GetDisplayState(), 0);
    a->ShowWithAction(f.Waited(a, 12, showing));
    ASSERT_EQ(a->GetDisplayState(), 1);
    a->HideWithAction(f.Waited(a, 13, hiding));
    EXPECT_EQ(a->GetDisplayState(), 0);
    EXPECT_FALSE(s->shown);
    EXPECT_EQ(showing->results, std::vector<int32_t>{1});
    EXPECT_EQ(hiding->results, std::vector<int32_t>{1});
    // Leaving the page during a show tells its waiter.
    a->ShowWithAction(f.Waited(a, 12, showing));
    ASSERT_EQ(a->GetDisplayState(), 1);
    a->Detach(f.instance);
    EXPECT_EQ(showing->results, std::vector<int32_t>{1});
}

TEST(ShowHide, ParentShowsAndHidesChildrenWithoutTheirTransitions)
{
    ShowHideTest::Fixture f;
    auto* parent = f.Add(1);
    auto* visible = f.Add(2, parent);
    auto* invisible = f.Add(3, parent);
    invisible->GetActiveProperties()->visibleAtStart = 0;
    f.Show();
    parent->HideWithAction(nullptr);
    EXPECT_EQ(visible->GetDisplayState(), 0);
    EXPECT_FALSE(PLXTestSessionScope::Of(visible)->shown);
    ShowHideTest::AddTransitions(parent, false, false);
    PLXTestCallback* cb = nullptr;
    parent->ShowWithAction(f.Waited(parent, 12, cb));
    // The children show at once; the parent waits for its transition.
    EXPECT_EQ(visible->GetDisplayState(), 2);
    EXPECT_TRUE(PLXTestSessionScope::Of(visible)->shown);
    EXPECT_EQ(invisible->GetDisplayState(), 0);
    EXPECT_FALSE(PLXTestSessionScope::Of(invisible)->shown);
    EXPECT_EQ(parent->GetDisplayState(), 1);
    f.Tick(parent, 3);
    EXPECT_EQ(parent->GetDisplayState(), 2);
    EXPECT_EQ(cb->results, std::vector<int32_t>{1});
}

TEST(ShowHide, HideWithoutAGraphicsSessionStillTellsItsWaiter)
{
    ShowHideTest::Fixture f;
    auto* a = f.Add(1);
    PLXTestCallback* cb = nullptr;
    a->HideWithAction(f.Waited(a, 13, cb));
    EXPECT_EQ(cb->results, std::vector<int32_t>{1});
}

namespace ShowHideTest {

// The test kind with the real prototype of active objects, made on first
// use (no player here to keep it).
class ScriptedActive : public PLXTestActive {
public:
    explicit ScriptedActive(uint32_t unique) : PLXTestActive(unique) {}
    ~ScriptedActive() override
    {
        if (m_prototype) {
            m_prototype->ClearProperties();
            delete m_prototype;
        }
    }
    RKScriptObject* GetPrototype() override
    {
        if (!m_prototype)
            m_prototype = CreatePrototype();
        return m_prototype;
    }

private:
    PLXScriptPrototypeObject* m_prototype = nullptr;
};

} // namespace ShowHideTest

TEST(ShowHide, AScriptThreadHidingWithATransitionResumesWhenTheTransitionEnds)
{
    ShowHideTest::Fixture f;
    RKScriptStandardObjects objects;
    f.app.standardObjects = &objects;
    objects.CreateObjects();
    objects.InitialiseAll();
    auto* a = new ShowHideTest::ScriptedActive(1);
    a->DesignRect() = RKRect(0, 0, 100, 100);
    a->log = &f.log;
    f.instance->AddChild(a, nullptr);
    ShowHideTest::AddTransitions(a, false, false);
    f.Show();
    f.Tick(a, 3);
    ASSERT_EQ(a->GetDisplayState(), 2);
    auto* scope = new PLXScriptGlobalObject;
    scope->Initialise();
    scope->DefineVariable("obj", RKScriptValue(static_cast<PLXScriptObject*>(a)));
    PLXScriptParser parser("Script");
    RKString report;
    ASSERT_TRUE(parser.Parse("before = obj.IsShowing(); obj.Hide(); after = obj.IsShowing();", report))
        << report.GetText();
    auto* thread = new PLXScriptThread(&parser, scope, nullptr);
    CapturingOutput output;
    thread->SetOutput(&output);
    // The script's hide goes out as a prolonged action that carries the
    // thread; the object takes it and starts its transition.
    ASSERT_FALSE(thread->Execute());
    thread->SetCompletionCallback(nullptr);
    scope->AddThread(thread);
    ASSERT_EQ(f.app.queued.size(), 1u);
    a->ReceiveAction(f.app.queued.back(), nullptr);
    EXPECT_EQ(a->GetDisplayState(), 3);
    auto var = [&](const char* name) {
        RKScriptValue* v = scope->FindVariable(name);
        RKString text;
        if (v)
            v->ToString(text);
        return std::string(v ? text.GetText() : "<none>");
    };
    // Passes of the loop step the transition; the script waits until the
    // object has told its end, and resumes on the next pass.
    uint32_t hiddenAt = 0, resumedAt = 0;
    for (uint32_t t = 1; t <= 20 && !resumedAt; ++t) {
        f.app.Pass(t);
        if (var("after") != "<none>")
            resumedAt = t;
        else if (!hiddenAt && a->GetDisplayState() == 0)
            hiddenAt = t;
    }
    EXPECT_GT(hiddenAt, 1u);
    EXPECT_EQ(resumedAt, hiddenAt + 1);
    EXPECT_EQ(var("before"), "true");
    EXPECT_EQ(var("after"), "false");
    EXPECT_EQ(f.app.queued.size(), 1u);
    EXPECT_EQ(output.errors, "");
    scope->ClearProperties();
    delete scope;
    a->Detach(f.instance);
    f.instance->RemoveChild(a, false);
    a->ClearProperties();
    delete a;
    SweepScriptObjectsKeepingPrototypes(objects);
    objects.Release();
    f.app.standardObjects = nullptr;
}

namespace ShowHideTest {

// A hide that runs a content effect first (two steps of the text movie).
class EffectActive : public PLXTestActive {
public:
    using PLXTestActive::PLXTestActive;
    bool StartContentEffect(bool showing) override
    {
        if (showing || !effectOnHide)
            return false;
        PLXTestSessionScope::Of(this)->movieSteps = 2;
        return true;
    }
    bool effectOnHide = true;
};

// The queued copy a multi-object action with a non-blocking show
// transition sends this object.
PLXObjectAction* MultiCopy(Fixture& f, PLXActiveGraphicalObject* target, int32_t code, PLXTestCallback*& cb)
{
    cb = new PLXTestCallback;
    f.callbacks.push_back(cb);
    auto* multi = new PLXTransitionMultiObjectAction;
    multi->SetActionCode(code);
    multi->AddTargetCode(target->GetObjectCode());
    auto* info = new PLXTransitionsInfo;
    auto* t = new PLXTransition;
    t->blocking = 0;
    t->durationMs = 321;
    info->Add(0, t);
    multi->SetTransitions(info);
    EXPECT_EQ(multi->Execute(cb, 0), 0);
    multi->Release(); // the copy's callback holds it
    return f.app.queued.back();
}

} // namespace ShowHideTest

TEST(ShowHide, AMultiObjectActionsTransitionStandsForTheObjectsOwn)
{
    ShowHideTest::Fixture f;
    auto* a = new ShowHideTest::EffectActive(1u);
    a->DesignRect() = RKRect(0, 0, 100, 100);
    a->log = &f.log;
    a->effectOnHide = false;
    f.instance->AddChild(a, nullptr);
    f.Show();
    ShowHideTest::AddTransitions(a, true, true); // its own ones block: "run"
    auto* s = PLXTestSessionScope::Of(a);
    ASSERT_EQ(a->GetDisplayState(), 2);
    // Without an effect the action's non-blocking transition starts at once.
    PLXTestCallback* cb = nullptr;
    a->HideWithAction(ShowHideTest::MultiCopy(f, a, 13, cb));
    EXPECT_EQ(s->log.back(), "start 2");
    EXPECT_EQ(a->GetDisplayState(), 3);
    EXPECT_EQ(a->GetPendingHideAction(), nullptr);
    f.Tick(a, 3);
    EXPECT_EQ(a->GetDisplayState(), 0);
    EXPECT_EQ(cb->results, std::vector<int32_t>{1});
    // The show takes the action's transition too.
    a->ShowWithAction(ShowHideTest::MultiCopy(f, a, 12, cb));
    EXPECT_EQ(s->log.back(), "start 1");
    EXPECT_EQ(a->GetDisplayState(), 1);
    f.Tick(a, 3);
    EXPECT_EQ(a->GetDisplayState(), 2);
    EXPECT_EQ(cb->results, std::vector<int32_t>{1});
}

TEST(ShowHide, TheHideTransitionOfAMultiObjectActionWaitsForTheContentEffect)
{
    ShowHideTest::Fixture f;
    auto* a = new ShowHideTest::EffectActive(1u);
    a->DesignRect() = RKRect(0, 0, 100, 100);
    a->log = &f.log;
    f.instance->AddChild(a, nullptr);
    f.Show();
    ShowHideTest::AddTransitions(a, true, true);
    auto* s = PLXTestSessionScope::Of(a);
    s->log.clear();
    PLXTestCallback* cb = nullptr;
    PLXObjectAction* copy = ShowHideTest::MultiCopy(f, a, 13, cb);
    a->HideWithAction(copy);
    EXPECT_EQ(a->GetDisplayState(), 3);
    EXPECT_TRUE(s->log.empty()); // the effect runs first
    // The object keeps a copy of its own of the action until it is used.
    PLXTransitionMultiObjectAction* pending = a->GetPendingHideAction();
    ASSERT_NE(pending, nullptr);
    EXPECT_NE(static_cast<PLXObjectAction*>(pending), copy);
    ASSERT_NE(pending->GetTransition(), nullptr);
    EXPECT_EQ(pending->GetTransition()->durationMs, 321);
    f.Tick(a, 2); // the effect's two steps; then the action's transition, not the own blocking one
    EXPECT_EQ(s->log, std::vector<std::string>{"start 2"});
    EXPECT_EQ(a->GetPendingHideAction(), nullptr);
    EXPECT_TRUE(cb->results.empty());
    f.Tick(a, 3);
    EXPECT_EQ(a->GetDisplayState(), 0);
    EXPECT_EQ(cb->results, std::vector<int32_t>{1});

    // A plain hide after it plays the object's own hide transition again.
    a->ShowWithAction(nullptr);
    f.Tick(a, 3);
    s->log.clear();
    a->HideWithAction(f.Waited(a, 13, cb));
    f.Tick(a, 2);
    EXPECT_EQ(s->log, std::vector<std::string>{"run 2"});

    // A show cutting the waiting hide short drops the kept action.
    a->ShowWithAction(nullptr);
    f.Tick(a, 3);
    a->HideWithAction(ShowHideTest::MultiCopy(f, a, 13, cb));
    ASSERT_NE(a->GetPendingHideAction(), nullptr);
    a->ShowWithAction(nullptr);
    EXPECT_EQ(a->GetDisplayState(), 2);
    EXPECT_EQ(a->GetPendingHideAction(), nullptr);
    EXPECT_EQ(cb->results, std::vector<int32_t>{1});
}
