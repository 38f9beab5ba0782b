#include <gtest/gtest.h>

#include "PLXCommon/Actions/PLXActionHost.h"
#include "PLXCommon/Actions/PLXCBTOwnerOptions.h"
#include "PLXCommon/Actions/PLXCustomAction.h"
#include "PLXCommon/Actions/PLXCustomTrigger.h"
#include "PLXCommon/Actions/PLXDelayedActionQueue.h"
#include "PLXCommon/Actions/PLXEvent.h"
#include "PLXCommon/Actions/PLXEventCase.h"
#include "PLXCommon/Actions/PLXEventList.h"
#include "PLXCommon/Actions/PLXPlayerGotoPageAction.h"
#include "PLXCommon/Actions/PLXSynchronizationObjectAction.h"
#include "PLXCommon/Actions/PLXSynchronizationTrigger.h"
#include "PLXCommon/Actions/PLXTriggerList.h"
#include "PLXCommon/Objects/PLXClassRegistry.h"
#include "PLXTestActions.h"
#include "PLXTestNode.h"
#include "PLXTestSupport.h"
#include "rklib2/RKFile2/RKFileException.h"
#include "rklib2/RKUtil2/RKException.h"

using namespace PLXTestBytes;

namespace {

template <class T>
PLXCodedObject* MakeData(uint32_t, uint32_t)
{
    return new T;
}
PLXClassRegistration regEvent(3, 0, &MakeData<PLXEvent>);
PLXClassRegistration regAction(3, 1, &MakeData<PLXObjectAction>);
PLXClassRegistration regGoto(3, 3, &MakeData<PLXPlayerGotoPageAction>);
PLXClassRegistration regSync(3, 17, &MakeData<PLXSynchronizationTrigger>);
PLXClassRegistration regCustomAction(3, 104, &MakeData<PLXCustomAction>);
PLXClassRegistration regCustom(3, 105, &MakeData<PLXCustomTrigger>);

void OpenData(RKCompiledFile& c, int16_t kind, int16_t classId)
{
    uint8_t key[8];
    PLXObjectCode(kind, classId, 0).ToBytes(key);
    c.OpenFolder(key, 4, true, false, false);
}

void WriteAction(RKCompiledFile& c, const PLXObjectCode& target, int32_t code, bool withParameter, int32_t parameter)
{
    OpenData(c, 3, 1);
    target.Write(c);
    W32(c, uint32_t(code));
    PLXObjectCode(0, 3, 1).Write(c);
    PLXObjectCode(0, 4, 2).Write(c);
    if (withParameter)
        W32(c, uint32_t(parameter));
    c.CloseFolder();
}

void WriteSyncTrigger(RKCompiledFile& c, int32_t code, const PLXObjectCode& source)
{
    OpenData(c, 3, 17);
    W32(c, uint32_t(code));
    source.Write(c);
    c.CloseFolder();
}

void WriteEvent(RKCompiledFile& c, const char* name, const std::function<void()>& body)
{
    OpenData(c, 3, 0);
    c.WriteString(RKString(name));
    body();
    c.CloseFolder();
}

// A test host: an object whose page instance the test supplies.
class TestHost : public PLXActionHost {
public:
    PLXRecursiveObjectContainer* instance = nullptr;
    PLXObjectCode code = PLXObjectCode(1, 2, 99);
    std::vector<PLXTrigger*> fired;
    PLXRecursiveObjectContainer* GetPageInstance() override { return instance; }
    PLXObjectCode GetHostObjectCode() override { return code; }
    void FireTrigger(PLXTrigger* probe) override { fired.push_back(probe); }
};

class TestInstance : public PLXTestNode {
public:
    TestInstance() : PLXTestNode(PLXObjectCode(0, 4, 7)) {}
    PLXObjectCode GetViewCode() const override { return PLXObjectCode(0, 3, 5); }
    PLXObjectCode GetPageCode() const override { return PLXObjectCode(0, 4, 6); }
    bool IsPageInstance() const override { return true; }
    bool IsInRunView() override { return runView; }
    bool runView = true;
};

} // namespace

TEST(ObjectAction, ParameterGateSelfCodeAndEquality)
{
    auto write = [](RKCompiledFile& c) {
        WriteAction(c, PLXObjectAction::kSelf, 12, true, 44);
        WriteAction(c, PLXObjectCode(1, 2, 3), 13, true, 45);
    };
    for (uint32_t version : {0x04000000u, 0x04000001u}) {
        PLXTestContainer box(version, write);
        ASSERT_TRUE(box.IsReady());
        PLXObjectAction a, b;
        a.Read(box.File());
        b.Read(box.File());
        EXPECT_EQ(a.GetActionCode(), 12);
        EXPECT_EQ(b.GetTarget(), PLXObjectCode(1, 2, 3));
        // At exactly 0x04000000 the parameter is not read, so its bytes are
        // taken as nothing and the next record still reads whole.
        EXPECT_EQ(a.GetParameter(), version > 0x04000000u ? 44 : 0) << std::hex << version;
        EXPECT_EQ(b.GetParameter(), version > 0x04000000u ? 45 : 0);
    }
    PLXObjectAction a;
    a.SetTarget(PLXObjectAction::kSelf);
    TestInstance instance;
    TestHost host, other;
    host.instance = &instance;
    other.code = PLXObjectCode(1, 2, 100);
    EXPECT_EQ(a.Attach(&host), 1);
    EXPECT_EQ(a.GetTarget(), host.code);
    EXPECT_EQ(a.GetViewCode(), PLXObjectCode(0, 3, 5));
    EXPECT_EQ(a.GetPageCode(), PLXObjectCode(0, 4, 6));
    a.Attach(&other);
    EXPECT_EQ(a.GetTarget(), host.code); // the first host's code stays

    PLXPlayerGotoPageAction go;
    PLXObjectAction plain;
    go.SetTarget(a.GetTarget());
    plain.SetTarget(a.GetTarget());
    EXPECT_TRUE(plain.Equals(&go));
    EXPECT_FALSE(go.Equals(&plain));
}

TEST(ObjectAction, ExecuteQueuesACopyOfItsOwnKindAndDurations)
{
    PLXTestApp app;
    PLXCustomAction custom;
    custom.SetMessageName("Ping");
    custom.SetTarget(PLXObjectCode(1, 2, 3));
    EXPECT_EQ(custom.Execute(nullptr, 0), 1);
    ASSERT_EQ(app.queued.size(), 1u);
    auto* copy = dynamic_cast<PLXCustomAction*>(app.queued[0]);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, &custom);
    EXPECT_STREQ(copy->GetMessageName().GetText(), "Ping");
    EXPECT_EQ(custom.GetReferenceCount(), 1);

    int32_t kind = 0;
    PLXObjectAction dur;
    dur.SetActionCode(1203);
    EXPECT_EQ(dur.GetDuration(nullptr, kind), 0);
    EXPECT_EQ(kind, 1);
    dur.SetActionCode(102);
    EXPECT_EQ(dur.GetDuration(nullptr, kind), 0);
    EXPECT_EQ(kind, 4);
    PLXPlayerGotoPageAction go;
    kind = 0;
    go.GetDuration(nullptr, kind);
    EXPECT_EQ(kind, 4);
}

TEST(ObjectAction, WithoutAPlayerTheCopyIsAbortedNotLeaked)
{
    PLXObjectAction a; // no application on this thread
    EXPECT_EQ(a.Execute(nullptr, 0), 1);
}

TEST(GotoPageAction, ExpressionOnlyForCode121AndRemap)
{
    auto write = [](RKCompiledFile& c) {
        for (int32_t code : {121, 101}) {
            OpenData(c, 3, 3);
            PLXObjectCode(0, 0, 1).Write(c);
            W32(c, uint32_t(code));
            PLXObjectCode(0, 3, 1).Write(c);
            PLXObjectCode(0, 4, 2).Write(c);
            W32(c, 0);
            PLXObjectCode(0, 0, 0).Write(c);
            PLXObjectCode(0, 4, 9).Write(c);
            if (code == 121)
                c.WriteString(RKString("pageName"));
            c.CloseFolder();
        }
    };
    PLXTestContainer box(0x5000100, write);
    ASSERT_TRUE(box.IsReady());
    PLXPlayerGotoPageAction byName, plain;
    byName.Read(box.File());
    plain.Read(box.File());
    EXPECT_STREQ(byName.GetExpression().GetText(), "pageName");
    EXPECT_TRUE(plain.GetExpression().IsEmpty());
    EXPECT_EQ(plain.GetDestination(), PLXObjectCode(0, 4, 9));
    PLXObjectCodeRemap remap;
    remap.AddPair(PLXObjectCode(0, 4, 9), PLXObjectCode(0, 4, 10));
    remap.AddPair(PLXObjectCode(0, 0, 1), PLXObjectCode(0, 0, 2));
    plain.RemapObjectCodes(remap);
    EXPECT_EQ(plain.GetDestination(), PLXObjectCode(0, 4, 10));
    EXPECT_EQ(plain.GetTarget(), PLXObjectCode(0, 0, 2));
    EXPECT_EQ(plain.GetViewCode(), PLXObjectCode(0, 3, 1)); // not remapped
}

TEST(ActionList, RunAnswersAndContinuesOnTheNextPass)
{
    PLXTestApp app;
    TestHost host;
    // Empty: 1, no report, the callback released.
    auto* empty = new PLXActionList;
    auto* cb = new PLXTestCallback;
    empty->Attach(&host);
    EXPECT_EQ(empty->Run(cb), 1);
    EXPECT_TRUE(cb->results.empty());
    EXPECT_EQ(cb->GetReferenceCount(), 1);
    empty->Release();

    std::vector<int32_t> log;
    auto* list = new PLXActionList;
    auto* first = new PLXTestEntry(1);
    auto* slow = new PLXTestEntry(2);
    auto* last = new PLXTestEntry(3);
    for (PLXTestEntry* e : {first, slow, last}) {
        e->log = &log;
        EXPECT_TRUE(list->AddEntry(e));
        e->Release();
    }
    EXPECT_FALSE(list->AddEntry(first));
    EXPECT_EQ(first->GetReferenceCount(), 1);
    slow->answer = 0;
    list->Attach(&host);
    EXPECT_EQ(list->Run(cb), 0);
    EXPECT_EQ(log, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(list->GetState(), PLXActionList::kWaiting);
    auto* second = new PLXTestCallback;
    EXPECT_EQ(list->Run(second), 2); // busy; the first run's callback stays
    slow->Finish(2);                  // abandoned while waiting: continues
    EXPECT_EQ(log, (std::vector<int32_t>{1, 2})); // not inside the report
    EXPECT_EQ(list->GetState(), PLXActionList::kContinuing);
    app.Pass(10);
    EXPECT_EQ(log, (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(cb->results, (std::vector<int32_t>{1}));
    EXPECT_TRUE(second->results.empty());
    EXPECT_TRUE(list->IsIdle());
    list->Release();
    cb->Release();
    second->Release();
}

TEST(ActionList, AReportInsideExecuteDoesNotStall)
{
    PLXTestApp app;
    TestHost host;
    std::vector<int32_t> log;
    auto* list = new PLXActionList;
    auto* quick = new PLXTestEntry(1);
    auto* after = new PLXTestEntry(2);
    quick->answer = 0;
    quick->reportInside = true;
    quick->log = after->log = &log;
    list->AddEntry(quick);
    list->AddEntry(after);
    quick->Release();
    after->Release();
    list->Attach(&host);
    auto* cb = new PLXTestCallback;
    EXPECT_EQ(list->Run(cb), 0);
    EXPECT_EQ(log, (std::vector<int32_t>{1}));
    app.Pass(5);
    EXPECT_EQ(log, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(cb->results, (std::vector<int32_t>{1}));
    list->Release();
    cb->Release();
}

TEST(ActionList, DisabledThrowingAndDetachedEntries)
{
    PLXTestApp app;
    TestHost host;
    std::vector<int32_t> log;
    auto* list = new PLXActionList;
    auto* disabled = new PLXTestEntry(1);
    auto* thrower = new PLXTestEntry(2);
    auto* slow = new PLXTestEntry(3);
    disabled->SetState(2);
    thrower->throws = true;
    slow->answer = 0;
    for (PLXTestEntry* e : {disabled, thrower, slow}) {
        e->log = &log;
        list->AddEntry(e);
        e->Release();
    }
    list->Attach(&host);
    auto* cb = new PLXTestCallback;
    EXPECT_EQ(list->Run(cb), 0);
    EXPECT_EQ(log, (std::vector<int32_t>{2, 3})); // the disabled one is skipped
    list->Notify(2);                                // abandoned in state 3: continues
    EXPECT_EQ(list->GetState(), PLXActionList::kContinuing);
    list->Detach(&host);
    EXPECT_EQ(cb->GetReferenceCount(), 1); // released, never told
    slow->Finish(1);                       // after Detach: ignored
    app.Pass(5);
    EXPECT_TRUE(cb->results.empty());
    // A report of kind 2 while executing (not waiting) is ignored.
    list->Attach(&host);
    EXPECT_EQ(list->GetState(), PLXActionList::kReady);
    list->Notify(2);
    EXPECT_EQ(list->GetState(), PLXActionList::kReady);
    // Copies clone the entries.
    PLXActionList* copy = list->Clone();
    EXPECT_TRUE(copy->Equals(*list));
    EXPECT_NE(copy->GetFirstEntry(), list->GetFirstEntry());
    copy->Release();
    list->Release();
    cb->Release();
}

TEST(ActionList, EditingOperations)
{
    PLXTestApp app;
    auto* list = new PLXActionList;
    auto* a = new PLXTestEntry(1);
    auto* b = new PLXTestEntry(2);
    auto* c = new PLXTestEntry(3);
    list->AddEntry(a);
    EXPECT_TRUE(list->InsertEntry(b, true, a));
    EXPECT_FALSE(list->InsertEntry(c, true, c)); // anchor not in the list
    EXPECT_TRUE(list->InsertEntry(c, false, a));
    std::vector<uint32_t> order;
    for (auto* e = list->GetFirstEntry(); e; e = list->GetNextEntry())
        order.push_back(e->GetUniqueNumber());
    EXPECT_EQ(order, (std::vector<uint32_t>{2, 1, 3}));
    auto* d = new PLXTestEntry(4);
    EXPECT_TRUE(list->ReplaceEntry(a, d));
    EXPECT_EQ(a->GetReferenceCount(), 1);
    EXPECT_TRUE(list->RemoveEntry(b));
    EXPECT_FALSE(list->RemoveEntry(b));
    auto* other = new PLXActionList;
    other->AddEntry(a);
    EXPECT_TRUE(list->InsertListAfter(*other, d));
    EXPECT_EQ(list->GetEntryCount(), 3);
    EXPECT_TRUE(list->AppendList(*other));
    EXPECT_EQ(a->GetReferenceCount(), 4);
    other->Release();
    list->Release();
    for (auto* e : {a, b, c, d})
        EXPECT_EQ(e->GetReferenceCount(), 1);
    for (auto* e : {a, b, c, d})
        e->Release();
}

TEST(EventList, ReadsEventsDropsTriggerlessOnesAndFiresOncePerEvent)
{
    PLXTestApp app;
    const PLXObjectCode src(1, 5, 5);
    PLXTestContainer box(0x5000100, [&](RKCompiledFile& c) {
        c.OpenFolder("EVTS", 4, true, false, false);
        c.OpenFolder(nullptr, 0, true, false, false);
        WriteEvent(c, "two triggers", [&] {
            WriteAction(c, PLXObjectCode(1, 2, 3), 12, true, 0);
            WriteAction(c, PLXObjectCode(1, 2, 4), 13, true, 0);
            WriteSyncTrigger(c, 700, src);
            WriteSyncTrigger(c, 700, src);
        });
        WriteEvent(c, "no triggers", [&] { WriteAction(c, PLXObjectCode(1, 2, 3), 12, true, 0); });
        WriteEvent(c, "other", [&] {
            WriteAction(c, PLXObjectCode(1, 2, 5), 14, true, 0);
            WriteSyncTrigger(c, 701, src);
        });
        c.CloseFolder();
        c.CloseFolder();
    });
    ASSERT_TRUE(box.IsReady());
    PLXEventList events;
    box.File().OpenFolder("EVTS", 4, false, false, true);
    events.ReadObject(box.File());
    box.File().CloseFolder();
    ASSERT_EQ(events.GetCount(), 2);
    EXPECT_STREQ(events.GetEventByKey(0)->GetName().GetText(), "two triggers");
    EXPECT_STREQ(events.GetEventByKey(1)->GetName().GetText(), "other");
    EXPECT_EQ(events.GetEventByKey(0)->GetActionList()->GetEntryCount(), 2);
    EXPECT_EQ(events.GetEventByKey(0)->GetTriggerList()->GetCount(), 2);

    PLXSynchronizationTrigger probe(src, 700, 0);
    PLXEventList::SearchPosition pos;
    int found = 0;
    for (auto* l = events.FindFirstActions(&probe, pos); l; l = events.FindNextActions(&probe, pos))
        ++found;
    EXPECT_EQ(found, 1); // two matching triggers, one run
    found = 0;
    for (auto* l = events.FindFirstActions(nullptr, pos); l; l = events.FindNextActions(nullptr, pos))
        ++found;
    EXPECT_EQ(found, 2);
    events.GetEventByKey(1)->GetTriggerList()->GetAt(0)->SetState(2);
    PLXSynchronizationTrigger probe701(src, 701, 0);
    EXPECT_EQ(events.FindFirstActions(&probe701, pos), nullptr); // disabled

    PLXEventList copy;
    copy.CopyFrom(events);
    ASSERT_NE(copy.GetEventByKey(1), nullptr);
    EXPECT_NE(copy.GetEventByKey(1), events.GetEventByKey(1));
    EXPECT_TRUE(copy.GetEventByKey(1)->Equals(*events.GetEventByKey(1)));
    EXPECT_EQ(copy.CreateEvent() != nullptr, true);
    EXPECT_EQ(copy.GetKeyOfEvent(copy.GetEventByKey(2)), 2);
    EXPECT_FALSE(copy.AddEvent(copy.GetEventByKey(0)));
}

TEST(EventList, NestedFiringKeepsTheOuterSearch)
{
    PLXTestApp app;
    PLXEventList events;
    const PLXObjectCode src(1, 5, 5);
    for (int i = 0; i < 3; ++i) {
        PLXEvent* e = events.CreateEvent();
        e->CreateActionList();
        PLXTrigger* t = new PLXSynchronizationTrigger(src, 700, 0);
        e->CreateTriggerList()->AddTrigger(t);
        t->Release();
    }
    PLXSynchronizationTrigger probe(src, 700, 0);
    PLXEventList::SearchPosition outer;
    int outerCount = 0;
    for (auto* l = events.FindFirstActions(&probe, outer); l; l = events.FindNextActions(&probe, outer)) {
        ++outerCount;
        PLXEventList::SearchPosition inner; // a firing into the same host from inside
        int innerCount = 0;
        for (auto* m = events.FindFirstActions(&probe, inner); m; m = events.FindNextActions(&probe, inner))
            ++innerCount;
        EXPECT_EQ(innerCount, outerCount == 1 ? 3 : 2);
        if (outerCount == 1)
            events.RemoveEventByKey(1); // the next event goes away meanwhile
    }
    EXPECT_EQ(outerCount, 2);
}

TEST(TriggerList, RefusesEqualTriggers)
{
    PLXTriggerList list;
    auto* a = new PLXCustomTrigger("Go");
    auto* b = new PLXCustomTrigger("Go");
    EXPECT_TRUE(list.AddTrigger(a));
    EXPECT_FALSE(list.AddTrigger(b));
    EXPECT_EQ(b->GetReferenceCount(), 1);
    EXPECT_EQ(a->GetReferenceCount(), 2);
    EXPECT_TRUE(list.RemoveTrigger(a));
    a->Release();
    b->Release();
}

TEST(EventCase, ValuesAndRanges)
{
    auto num = [](double d) { return PLXExpressionValue(RKScriptValue(d)); };
    auto pair = [](const PLXExpressionValue& a, const PLXExpressionValue& b) {
        PLXEventCase::Pair p;
        p.first = a;
        p.second = b;
        return p;
    };
    PLXExpressionValue null{RKScriptValue(RKScriptKindNull)};
    PLXEventCase exact, range, empty, inverted;
    exact.AddPair(pair(num(10), null));
    range.AddPair(pair(num(10), num(5)));
    inverted.AddPair(pair(num(5), num(10)));
    EXPECT_FALSE(exact.AddPair(pair(num(10), null)));
    struct Case {
        double v;
        bool exact, range, inverted;
    } cases[] = {{10, true, true, false}, {5, false, true, false}, {7.5, false, true, false},
                 {11, false, false, false}, {4, false, false, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(exact.Matches(RKScriptValue(c.v)), c.exact) << c.v;
        EXPECT_EQ(range.Matches(RKScriptValue(c.v)), c.range) << c.v;
        EXPECT_EQ(inverted.Matches(RKScriptValue(c.v)), c.inverted) << c.v;
        EXPECT_TRUE(empty.Matches(RKScriptValue(c.v)));
    }
    EXPECT_TRUE(exact.Matches(RKScriptValue("10"))); // script equality converts
}

TEST(EventCase, StoredForm)
{
    PLXTestApp app;
    PLXTestContainer box(0x5000100, [](RKCompiledFile& c) {
        c.OpenFolder("CASE", 4, true, false, false);
        W16(c, 2);
        PLXExpressionValue(RKScriptValue(3.0)).Write(c);
        PLXExpressionValue(RKScriptValue(RKScriptKindNull)).Write(c);
        PLXExpressionValue(RKScriptValue("b")).Write(c);
        PLXExpressionValue(RKScriptValue("a")).Write(c);
        WriteAction(c, PLXObjectCode(1, 2, 3), 12, true, 0);
        c.CloseFolder();
        c.OpenFolder("LIAR", 4, true, false, false);
        W16(c, 0xFFFF);
        c.CloseFolder();
        c.OpenFolder("VALS", 4, true, false, false);
        W8(c, 7);
        W8(c, 2);
        c.CloseFolder();
    });
    ASSERT_TRUE(box.IsReady());
    PLXEventCase ec;
    box.File().OpenFolder("CASE", 4, false, false, true);
    ec.Read(box.File());
    box.File().CloseFolder();
    EXPECT_EQ(ec.GetPairCount(), 2);
    EXPECT_EQ(ec.GetActionList()->GetEntryCount(), 1);
    EXPECT_TRUE(ec.Matches(RKScriptValue(3.0)));
    EXPECT_TRUE(ec.Matches(RKScriptValue("ab")));
    EXPECT_FALSE(ec.Matches(RKScriptValue("c")));
    PLXEventCase liar;
    box.File().OpenFolder("LIAR", 4, false, false, true);
    EXPECT_THROW(liar.Read(box.File()), RKFileNonFatalException);
    box.File().CloseFolder();
    EXPECT_EQ(liar.GetPairCount(), 0);
    box.File().OpenFolder("VALS", 4, false, false, true);
    PLXExpressionValue seven, missing;
    seven.Read(box.File());
    missing.Read(box.File()); // a boolean whose payload is missing
    box.File().CloseFolder();
    EXPECT_EQ(seven.GetKind(), RKScriptKindUndefined);
    EXPECT_EQ(missing.GetKind(), RKScriptKindBoolean);
    EXPECT_FALSE(missing.GetBoolean());
}

TEST(CBTOwnerOptions, BothFormsAndTheirGates)
{
    // Old form: the third answer is cut.
    PLXTestContainer old(0x5000100, [](RKCompiledFile& c) {
        c.OpenFolder("OPTS", 4, true, false, false);
        W8(c, 1);
        W32(c, 3);
        W32(c, 3);
        W32(c, 10);
        W8(c, 1);
        W32(c, 20);
        W8(c, 0);
        W32(c, 30);
        c.CloseFolder();
    });
    ASSERT_TRUE(old.IsReady());
    PLXCBTOwnerOptions o;
    old.File().OpenFolder("OPTS", 4, false, false, true);
    o.Read(old.File());
    old.File().CloseFolder();
    ASSERT_EQ(o.answers.size(), 2u);
    EXPECT_EQ(o.answers[1].value, 20.0);
    EXPECT_EQ(o.ownerFlag, 1);

    auto writeNew = [](uint32_t optionsVersion, bool withMax) {
        return [=](RKCompiledFile& c) {
            c.OpenFolder("OPTS", 4, true, false, false);
            W32(c, optionsVersion);
            W8(c, 0);
            W32(c, 5);
            W32(c, 1);
            uint8_t d[8] = {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}; // 1.0
            c.Write(d, 8);
            W8(c, 1);
            c.WriteString(RKString("Yes"));
            c.WriteString(RKString("yes"));
            W8(c, 9);
            W8(c, 0);
            W8(c, 1);
            W8(c, 0);
            W8(c, 1);
            if (withMax) {
                W32(c, 3);
                W32(c, 7);
            }
            c.CloseFolder();
        };
    };
    struct Case {
        uint32_t optionsVersion;
        bool withMax;
        int32_t type, max, topic;
    } cases[] = {{1, true, 6, 3, 7}, {2, true, 5, 3, 7}, {2, false, 5, 10, 0}};
    for (const Case& k : cases) {
        PLXTestContainer box(0x5000107, writeNew(k.optionsVersion, k.withMax));
        ASSERT_TRUE(box.IsReady());
        PLXCBTOwnerOptions n;
        box.File().OpenFolder("OPTS", 4, false, false, true);
        n.Read(box.File());
        box.File().CloseFolder();
        EXPECT_EQ(n.questionType, k.type);
        EXPECT_EQ(n.maxAttempts, k.max);
        EXPECT_EQ(n.topicIndex, k.topic);
        ASSERT_EQ(n.answers.size(), 1u);
        EXPECT_EQ(n.answers[0].value, 1.0);
        EXPECT_STREQ(n.answers[0].matchText.GetText(), "yes");
        EXPECT_EQ(n.answers[0].ignoreCase, 0);
        EXPECT_EQ(n.topicCritical, 1);
        EXPECT_EQ(n.testCritical, 0);
        EXPECT_EQ(n.limitAttempts, 1);
        PLXCBTOwnerOptions copy(n);
        EXPECT_EQ(copy.answers.size(), 1u);
    }
}

TEST(ObjectCodeRemap, DirectionsCacheAndMisses)
{
    PLXObjectCodeRemap remap;
    remap.AddPair(PLXObjectCode(1, 2, 3), PLXObjectCode(1, 2, 30));
    remap.AddPair(PLXObjectCode(1, 2, 4), PLXObjectCode(1, 2, 40));
    PLXObjectCode c(1, 2, 4);
    EXPECT_TRUE(remap.Remap(c));
    EXPECT_EQ(c, PLXObjectCode(1, 2, 40));
    EXPECT_EQ(remap.Lookup(PLXObjectCode(9, 9, 9)), PLXObjectCode::Zero());
    remap.SetReverse(true);
    EXPECT_EQ(remap.Lookup(PLXObjectCode(1, 2, 40)), PLXObjectCode(1, 2, 4)); // past the cache
    EXPECT_FALSE(remap.Contains(PLXObjectCode(1, 2, 4)));
    PLXObjectCodeRemap copy(remap);
    EXPECT_EQ(copy.Lookup(PLXObjectCode(1, 2, 3)), PLXObjectCode(1, 2, 30)); // direction not copied
}

TEST(DelayedActionQueue, OrderDueTimesCancelAndFailures)
{
    PLXTestApp app;
    PLXDelayedActionQueue q;
    EXPECT_EQ(q.NextDueTime(), 0xFFFFFFFFu);
    auto make = [](int32_t code, int32_t page) {
        auto* a = new PLXObjectAction;
        a->SetActionCode(code);
        a->SetViewCode(PLXObjectCode(0, 3, 1));
        a->SetPageCode(PLXObjectCode(0, 4, page));
        return a;
    };
    q.Schedule(make(500, 1), 500);
    q.Schedule(make(301, 1), 300);
    q.Schedule(make(302, 2), 300);
    EXPECT_EQ(q.RunDue(299), 300u);
    EXPECT_TRUE(app.posted.empty());
    q.CancelFor(PLXObjectCode(0, 3, 1), PLXObjectCode(0, 4, 9)); // nothing carries it
    EXPECT_EQ(q.GetCount(), 3);
    app.onPost = [](PLXObjectAction* a) {
        if (a->GetActionCode() == 301)
            throw new RKAssertException(__FILE__, __LINE__);
    };
    EXPECT_EQ(q.RunDue(1000), 0xFFFFFFFFu);
    EXPECT_EQ(app.posted, (std::vector<int32_t>{301, 302, 500}));
    // Across the clock's wrap: due 0x10 is later than now 0xFFFFFFF0.
    q.Schedule(make(1, 1), 0x10);
    q.Schedule(make(2, 2), 0xFFFFFFF8u);
    EXPECT_EQ(q.NextDueTime(), 0xFFFFFFF8u);
    EXPECT_EQ(q.RunDue(0xFFFFFFF0u), 0xFFFFFFF8u);
    q.CancelFor(PLXObjectCode(0, 3, 1), PLXObjectCode(0, 4, 2));
    EXPECT_EQ(q.RunDue(0xFFFFFFFCu), 0x10u);
    q.ReleaseAll();
    EXPECT_TRUE(q.IsEmpty());
}
