#include <gtest/gtest.h>

#include "PLXCommon/Actions/PLXCustomAction.h"
#include "PLXCommon/Actions/PLXCustomTrigger.h"
#include "PLXCommon/Actions/PLXEvent.h"
#include "PLXCommon/Actions/PLXObjectCodeRemap.h"
#include "PLXCommon/Actions/PLXSynchronizationObjectAction.h"
#include "PLXCommon/Actions/PLXSynchronizationTrigger.h"
#include "PLXCommon/Actions/PLXTriggerList.h"
#include "PLXCommon/Objects/PLXObject.h"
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
