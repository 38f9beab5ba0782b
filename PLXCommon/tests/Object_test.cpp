#include <gtest/gtest.h>

#include "PLXCommon/Actions/PLXCustomAction.h"
#include "PLXCommon/Actions/PLXCustomTrigger.h"
#include "PLXCommon/Actions/PLXEvent.h"
#include "PLXCommon/Actions/PLXJoystickTrigger.h"
#include "PLXCommon/Actions/PLXProlongedObjectAction.h"
#include "PLXCommon/Actions/PLXObjectCodeRemap.h"
#include "PLXCommon/Actions/PLXSynchronizationObjectAction.h"
#include "PLXCommon/Actions/PLXSynchronizationTrigger.h"
#include "PLXCommon/Actions/PLXTransitionMultiObjectAction.h"
#include "PLXCommon/Actions/PLXTriggerList.h"
#include "PLXCommon/Appearance/PLXTransition.h"
#include "PLXCommon/Appearance/PLXTransitionsInfo.h"
#include "PLXCommon/Objects/PLXObject.h"
#include "PLXCommon/Publication/PLXPageInstanceCopy.h"
#include "PLXCommon/Publication/PLXPlayerPage.h"
#include "PLXTestActions.h"
#include "PLXTestNode.h"
#include "PLXTestSupport.h"
#include "rklib2/RKUtil2/RKException.h"

namespace {

class TestObject : public PLXObject {
public:
    explicit TestObject(int32_t unique) : PLXObject(PLXObjectCode(1, 2, unique)) { GetPropertySets().CreateDefaultSet(); }
    TestObject(const TestObject& other) : PLXObject(other)
    {
        GetPropertySets().CopyFrom(const_cast<TestObject&>(other).GetPropertySets());
    }
    PLXObjectProperties* CreateProperties() override { return new PLXObjectObjectProperties; }
    PLXObject* Clone() const override { return new TestObject(*this); }
    void Detach(PLXRecursiveObjectContainer* instance) override
    {
        ++detached;
        PLXObject::Detach(instance);
        if (throwOnDetach)
            throw new RKAssertException(__FILE__, __LINE__);
    }
    void Start() override
    {
        ++started;
        PLXObject::Start();
    }
    // An event that runs one entry when the probe matches the trigger.
    PLXTestEntry* AddEvent(PLXTrigger* trigger)
    {
        PLXEvent* e = GetEventList()->CreateEvent();
        auto* entry = new PLXTestEntry(int32_t(GetEventList()->GetCount()));
        e->CreateActionList()->AddEntry(entry);
        entry->Release();
        e->CreateTriggerList()->AddTrigger(trigger);
        trigger->Release();
        return entry;
    }
    bool throwOnDetach = false;
    int detached = 0;
    int started = 0;
};

class ObjectTestInstance : public PLXTestNode {
public:
    ObjectTestInstance() : PLXTestNode(PLXObjectCode(0, 4, 7)) {}
    ~ObjectTestInstance() override
    {
        while (auto* c = GetChildAt(0))
            RemoveChild(c, false);
    }
    PLXObjectCode GetViewCode() const override { return PLXObjectCode(0, 3, 5); }
    PLXObjectCode GetPageCode() const override { return PLXObjectCode(0, 4, 6); }
    bool IsPageInstance() const override { return true; }
    bool IsInRunView() override { return runView; }
    bool runView = true;
};

struct Scene {
    PLXTestApp app;
    ObjectTestInstance instance;
    TestObject* object = new TestObject(10);
    TestObject* kids[3] = {new TestObject(11), new TestObject(12), new TestObject(13)};
    Scene()
    {
        instance.AddChild(object, nullptr);
        for (auto* k : kids)
            object->AddChild(k, nullptr);
    }
    ~Scene()
    {
        instance.RemoveChild(object, false);
        delete object;
    }
};

} // namespace

TEST(Object, AttachRegistersAndListensOnlyInTheRunView)
{
    for (bool runView : {true, false}) {
        Scene s;
        s.instance.runView = runView;
        PLXTestEntry* entry = s.object->AddEvent(new PLXCustomTrigger("Go"));
        s.object->Attach(&s.instance, 0);
        PLXActionReceiverTable& table = *s.app.GetActionReceiverTable();
        EXPECT_EQ(table.Find(PLXObjectCode(1, 2, 10), PLXObjectCode(0, 3, 5), PLXObjectCode(0, 4, 6)), s.object);
        EXPECT_EQ(table.Find(PLXObjectCode(1, 2, 12), PLXObjectCode(0, 3, 5), PLXObjectCode(0, 4, 6)), s.kids[1]);
        EXPECT_EQ(s.object->GetPageInstance(), &s.instance);
        EXPECT_EQ(s.object->GetEventList()->GetEventByKey(0)->GetActionList()->GetState(),
                  runView ? PLXActionList::kReady : PLXActionList::kDetached);
        s.object->PostSynchronizationEvent(700);
        EXPECT_EQ(s.app.broadcast.size(), runView ? 1u : 0u);
        PLXCustomAction custom;
        custom.SetMessageName("Go");
        EXPECT_EQ(s.object->ReceiveAction(&custom, nullptr), 0);
        EXPECT_EQ(entry->executed, 1); // received actions fire in either view
        s.object->Detach(&s.instance);
        EXPECT_EQ(table.GetCount(), 0);
        EXPECT_EQ(s.object->GetViewCode(), PLXObjectCode(0, 3, 5)); // codes keep their values
    }
}

TEST(Object, SynchronisationActionsFireTheirTriggers)
{
    Scene s;
    const PLXObjectCode source(1, 9, 9);
    PLXTestEntry* entry = s.object->AddEvent(new PLXSynchronizationTrigger(source, 701, 0));
    s.object->Attach(&s.instance, 0);
    PLXSynchronizationObjectAction sync;
    sync.SetActionCode(700);
    sync.SetSource(source);
    EXPECT_EQ(s.object->ReceiveAction(&sync, nullptr), 1);
    EXPECT_EQ(entry->executed, 0);
    sync.SetActionCode(701);
    EXPECT_EQ(s.object->ReceiveAction(&sync, nullptr), 1);
    EXPECT_EQ(entry->executed, 1);
    PLXObjectAction plain;
    plain.SetActionCode(701);
    EXPECT_EQ(s.object->ReceiveAction(&plain, nullptr), 1); // answered, nothing fired
    EXPECT_EQ(entry->executed, 1);
    plain.SetActionCode(12);
    EXPECT_EQ(s.object->ReceiveAction(&plain, nullptr), 0);
    // What the object broadcasts carries its codes.
    s.app.onBroadcast = [&](PLXObjectAction* a) {
        auto* b = dynamic_cast<PLXSynchronizationObjectAction*>(a);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->GetSource(), s.object->GetObjectCode());
        EXPECT_EQ(b->GetPageCode(), PLXObjectCode(0, 4, 6));
    };
    s.object->PostSynchronizationEndEvent(703);
    EXPECT_EQ(s.app.broadcast, (std::vector<int32_t>{703}));
    s.object->Detach(&s.instance);
}

TEST(Object, DetachGoesOnPastAThrowingChild)
{
    Scene s;
    s.object->Attach(&s.instance, 0);
    s.kids[1]->throwOnDetach = true;
    s.object->Detach(&s.instance);
    for (auto* k : s.kids)
        EXPECT_EQ(k->detached, 1);
    EXPECT_EQ(s.app.GetActionReceiverTable()->GetCount(), 0);
    s.object->Start();
    for (auto* k : s.kids)
        EXPECT_EQ(k->started, 1);
}

TEST(Object, ClonesCopyChildrenCodesAndEventsAndRemap)
{
    Scene s;
    s.object->AddEvent(new PLXSynchronizationTrigger(PLXObjectCode(1, 2, 11), 700, 0));
    s.object->Attach(&s.instance, 0);
    std::unique_ptr<PLXObject> copy(s.object->Clone());
    s.object->Detach(&s.instance);
    ASSERT_EQ(copy->GetNumberChildren(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NE(copy->GetChildAt(i), s.kids[i]);
        EXPECT_EQ(copy->GetChildAt(i)->GetObjectCode(), s.kids[i]->GetObjectCode());
    }
    EXPECT_EQ(copy->GetViewCode(), s.object->GetViewCode());
    EXPECT_EQ(copy->GetPageCode(), s.object->GetPageCode());
    ASSERT_NE(copy->GetEventList(), nullptr);
    ASSERT_EQ(copy->GetEventList()->GetCount(), 1);
    EXPECT_NE(copy->GetEventList()->GetEventByKey(0), s.object->GetEventList()->GetEventByKey(0));
    PLXObjectCodeRemap remap;
    remap.AddPair(PLXObjectCode(1, 2, 11), PLXObjectCode(1, 2, 111));
    copy->RemapObjectCodes(remap);
    auto* trigger = static_cast<PLXSynchronizationTrigger*>(
        copy->GetEventList()->GetEventByKey(0)->GetTriggerList()->GetAt(0));
    EXPECT_EQ(trigger->GetSource(), PLXObjectCode(1, 2, 111));
    EXPECT_EQ(copy->GetObjectCode(), s.object->GetObjectCode()); // its own code is kept
}

TEST(Object, JoystickProbesFireThroughTheSharedHostOperation)
{
    Scene s;
    PLXTestEntry* entry = s.object->AddEvent(new PLXJoystickTrigger(0x840002));
    PLXActionHost* host = s.object;
    host->FireJoystickTrigger(0x840003);
    EXPECT_EQ(entry->executed, 0);
    host->FireJoystickTrigger(0x840002);
    EXPECT_EQ(entry->executed, 1);
}

namespace {

// An object whose actions last as long as it says.
class TimedObject : public TestObject {
public:
    TimedObject(int32_t unique, int32_t ms) : TestObject(unique), m_ms(ms) {}
    int32_t GetActionDuration(PLXObjectAction*, int32_t& value) override { return value = m_ms; }

private:
    int32_t m_ms;
};

} // namespace

// Durations come from the object the page's table names, however deep it
// lies; what the table does not hold has no duration.
TEST(Object, ActionDurationsComeFromThePageTable)
{
    PLXTestApp app;
    PLXPlayerPage page(PLXObjectCode(0, 4, 1));
    auto* outer = new TimedObject(20, 300);
    auto* inner = new TimedObject(21, 800);
    auto* unlisted = new TimedObject(22, 50);
    page.AddChild(outer, nullptr);
    outer->AddChild(inner, nullptr);
    page.AddChild(unlisted, nullptr);
    page.GetObjectIndex().EnterObject(outer);
    page.GetObjectIndex().EnterObject(inner);
    PLXPageInstanceCopy copy(&page);
    struct Case {
        int32_t unique;
        int32_t code;
        int32_t duration;
        int32_t kind;
    } cases[] = {{21, 12, 800, 1}, {20, 102, 300, 4}, {21, 1203, 0, 1}, {22, 12, 0, 1}, {99, 12, 0, 1}};
    for (const Case& c : cases) {
        PLXObjectAction a;
        a.SetTarget(PLXObjectCode(1, 2, c.unique));
        a.SetActionCode(c.code);
        for (PLXRecursiveObjectContainer* shown : {static_cast<PLXRecursiveObjectContainer*>(&page),
                                                   static_cast<PLXRecursiveObjectContainer*>(&copy)}) {
            int32_t kind = 0;
            EXPECT_EQ(a.GetDuration(shown, kind), c.duration) << c.unique << " " << c.code;
            EXPECT_EQ(kind, c.kind) << c.unique << " " << c.code;
        }
    }
    PLXProlongedObjectAction shown;
    shown.SetTarget(PLXObjectCode(1, 2, 21));
    shown.SetActionCode(12);
    int32_t kind = 0;
    EXPECT_EQ(shown.GetDuration(&page, kind), 800);
    EXPECT_EQ(kind, 1);
    EXPECT_EQ(shown.GetDuration(outer, kind), 0); // not a page

    // A multi-object action takes the longest of its targets; its
    // transition kind takes its show transition's duration when it has one.
    PLXMultiObjectAction multi;
    PLXTransitionMultiObjectAction withTransition;
    for (PLXMultiObjectAction* m : {&multi, static_cast<PLXMultiObjectAction*>(&withTransition)}) {
        m->SetActionCode(12);
        for (int32_t unique : {20, 21, 22, 99})
            m->AddTargetCode(PLXObjectCode(1, 2, unique));
        kind = 0;
        EXPECT_EQ(m->GetDuration(&copy, kind), 800);
        EXPECT_EQ(kind, 1);
    }
    auto* info = new PLXTransitionsInfo;
    auto* t = new PLXTransition;
    t->durationMs = 450;
    info->Add(0, t);
    withTransition.SetTransitions(info);
    kind = 0;
    EXPECT_EQ(withTransition.GetDuration(&copy, kind), 450);
    EXPECT_EQ(kind, 1);
    PLXMultiObjectAction none;
    EXPECT_EQ(none.GetDuration(&page, kind), 0);
}

TEST(Object, ScriptScopeIsThatOfTheHoldingPageInstance)
{
    PLXTestApp app;
    PLXPlayerPage page(PLXObjectCode(0, 4, 1));
    auto* object = new TestObject(30);
    auto* child = new TestObject(31);
    page.AddChild(object, nullptr);
    object->AddChild(child, nullptr);
    PLXResourceUser* user = child;
    EXPECT_EQ(user->GetScriptScope(), static_cast<PLXScriptGlobalObject*>(&page));
    TestObject loose(32);
    EXPECT_EQ(static_cast<PLXResourceUser&>(loose).GetScriptScope(), nullptr);
    user->ResourceStateChanged(1); // nothing happens in the base
}
