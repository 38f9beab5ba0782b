// Multi-object actions: the stored codes (and transitions), one prolonged
// copy per code, and the waiter told once after every copy has reported.
#include <gtest/gtest.h>

#include <vector>

#include "PLXCommon/Actions/PLXObjectCodeRemap.h"
#include "PLXCommon/Actions/PLXTransitionMultiObjectAction.h"
#include "PLXCommon/Appearance/PLXTransition.h"
#include "PLXCommon/Appearance/PLXTransitionsInfo.h"
#include "PLXCommon/tests/PLXWrittenFolder.h"
#include "PLXTestActions.h"
#include "PLXTestSupport.h"

namespace {

constexpr const char* kThreeTargets = "    each 1/3/7\n    each 1/3/8\n    each 1/3/7\n";

std::string Transitions(int key, int duration)
{
    return "    transitions\n      transition " + std::to_string(key) + "\n        duration " +
           std::to_string(duration) + "\n        blocking 0\n        revealblock\n          startrect 0 0 0 1000\n";
}

PLXTransitionsInfo* ShowTransition(int32_t duration)
{
    auto* info = new PLXTransitionsInfo;
    auto* t = new PLXTransition;
    t->durationMs = duration;
    info->Add(0, t);
    return info;
}

} // namespace

TEST(MultiObjectAction, StoredCodesAndTransitionsAsTheWriterMakesThem)
{
    struct Case {
        const char* what;
        std::string body;
        bool transitionKind;
        size_t codes;
        int32_t transitionMs; // -1: no transitions kept
    } cases[] = {
        {"three codes, one twice", std::string("  multiaction 3/82/1 target 0/0/17 action 12 view 0/3/1 page 0/4/2\n") + kThreeTargets,
         false, 3, -1},
        {"no count stored", "  multiaction 3/82/1 target 0/0/17 action 12 view 0/3/1 page 0/4/2\n", false, 0, -1},
        {"with a show transition",
         std::string("  multiaction 3/85/1 action 13\n") + kThreeTargets + Transitions(0, 700), true, 3, 700},
        {"only a hide transition: none kept",
         std::string("  multiaction 3/85/1 action 13\n") + kThreeTargets + Transitions(1, 700), true, 3, -1},
        {"no transitions record", std::string("  multiaction 3/85/1 action 13\n") + kThreeTargets, true, 3, -1},
    };
    for (const Case& c : cases) {
        PLXWrittenFolder written(0x05000110, c.body);
        PLXTransitionMultiObjectAction transitionKind;
        PLXMultiObjectAction plain;
        PLXMultiObjectAction& a = c.transitionKind ? transitionKind : plain;
        a.AddTargetCode(PLXObjectCode(9, 9, 9)); // emptied by the read
        transitionKind.SetTransitions(ShowTransition(5));
        a.Read(written.File());
        ASSERT_EQ(a.GetTargets().size(), c.codes) << c.what;
        if (c.codes == 3)
            EXPECT_EQ(a.GetTargets(), (std::vector<PLXObjectCode>{PLXObjectCode(1, 3, 7), PLXObjectCode(1, 3, 8),
                                                                 PLXObjectCode(1, 3, 7)}))
                << c.what;
        EXPECT_EQ(a.GetActionCode(), c.transitionKind ? 13 : 12) << c.what;
        if (c.transitionKind) {
            PLXTransition* t = transitionKind.GetTransition();
            EXPECT_EQ(t ? t->durationMs : -1, c.transitionMs) << c.what;
            EXPECT_EQ(transitionKind.GetTransitions() != nullptr, c.transitionMs >= 0) << c.what;
        } else {
            EXPECT_EQ(a.GetViewCode(), PLXObjectCode(0, 3, 1)) << c.what;
        }
        // A clone keeps codes and transitions and compares equal.
        PLXActionListEntry* clone = a.Clone();
        EXPECT_TRUE(a.Equals(clone)) << c.what;
        if (auto* ct = dynamic_cast<PLXTransitionMultiObjectAction*>(clone)) {
            EXPECT_EQ(ct->GetTransitions() != nullptr, c.transitionMs >= 0) << c.what;
            if (ct->GetTransitions())
                EXPECT_NE(ct->GetTransitions(), transitionKind.GetTransitions()) << c.what; // a copy of its own
        }
        clone->Release();
    }
}

TEST(MultiObjectAction, EqualityIsTheCodesInOrderAndTheActionNotTheTransitions)
{
    PLXTransitionMultiObjectAction a, b;
    for (PLXMultiObjectAction* m : {static_cast<PLXMultiObjectAction*>(&a), static_cast<PLXMultiObjectAction*>(&b)}) {
        m->SetActionCode(12);
        m->AddTargetCode(PLXObjectCode(1, 3, 7));
        m->AddTargetCode(PLXObjectCode(1, 3, 8));
    }
    a.SetTransitions(ShowTransition(300));
    EXPECT_TRUE(a.Equals(&b));
    PLXMultiObjectAction reversed;
    reversed.SetActionCode(12);
    reversed.AddTargetCode(PLXObjectCode(1, 3, 8));
    reversed.AddTargetCode(PLXObjectCode(1, 3, 7));
    EXPECT_FALSE(a.Equals(&reversed));
    PLXMultiObjectAction shorter;
    shorter.SetActionCode(12);
    shorter.AddTargetCode(PLXObjectCode(1, 3, 7));
    EXPECT_FALSE(a.Equals(&shorter));
    b.SetActionCode(13);
    EXPECT_FALSE(a.Equals(&b));
    PLXProlongedObjectAction single;
    single.SetActionCode(12);
    EXPECT_FALSE(shorter.Equals(&single));

    // Remapping moves every target code and the action's own.
    PLXObjectCodeRemap remap;
    remap.AddPair(PLXObjectCode(1, 3, 7), PLXObjectCode(1, 3, 70));
    a.SetTarget(PLXObjectCode(1, 3, 7));
    a.RemapObjectCodes(remap);
    EXPECT_EQ(a.GetTargets(), (std::vector<PLXObjectCode>{PLXObjectCode(1, 3, 70), PLXObjectCode(1, 3, 8)}));
    EXPECT_EQ(a.GetTarget(), PLXObjectCode(1, 3, 70));
}

TEST(MultiObjectAction, OneCopyPerCodeAndOneAnswerAfterTheLast)
{
    PLXTestApp app;
    PLXTestCallback waiter;
    PLXMultiObjectAction empty;
    EXPECT_EQ(empty.Execute(&waiter, 0), 1);
    EXPECT_TRUE(app.queued.empty());

    PLXMultiObjectAction multi;
    multi.SetActionCode(12);
    multi.SetParameter(1);
    for (int32_t unique : {7, 8, 7})
        multi.AddTargetCode(PLXObjectCode(1, 3, unique));
    ASSERT_EQ(multi.Execute(&waiter, 0), 0);
    ASSERT_EQ(app.queued.size(), 3u);
    EXPECT_EQ(multi.GetOutstanding(), 3);
    std::vector<PLXProlongedObjectAction*> copies;
    for (PLXObjectAction* queued : app.queued) {
        auto* copy = dynamic_cast<PLXProlongedObjectAction*>(queued);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(dynamic_cast<PLXMultiObjectAction*>(queued), nullptr); // plain copies
        EXPECT_EQ(copy->GetObjectCode().classId, 54);
        EXPECT_EQ(copy->GetActionCode(), 12);
        EXPECT_EQ(copy->GetParameter(), 1);
        EXPECT_EQ(copy->GetCallback(), static_cast<PLXActionNotifyCallback*>(&multi));
        copies.push_back(copy);
    }
    EXPECT_EQ(copies[0]->GetTarget(), PLXObjectCode(1, 3, 7));
    EXPECT_EQ(copies[1]->GetTarget(), PLXObjectCode(1, 3, 8));
    EXPECT_EQ(copies[2]->GetTarget(), PLXObjectCode(1, 3, 7));
    // A missing target's copy is abandoned (2); it counts like a completion.
    copies[1]->Abort();
    multi.Notify(0); // not a completion: ignored
    copies[0]->Complete();
    EXPECT_TRUE(waiter.results.empty());
    copies[2]->Complete();
    EXPECT_EQ(waiter.results, (std::vector<int32_t>{1}));
    EXPECT_EQ(multi.GetOutstanding(), 0);
    app.ReleaseQueued();

    // Detaching drops the waiter unnotified.
    PLXTestCallback dropped;
    ASSERT_EQ(multi.Execute(&dropped, 0), 0);
    multi.Detach(nullptr);
    static_cast<PLXProlongedObjectAction*>(app.queued[0])->Complete();
    app.ReleaseQueued();
    EXPECT_TRUE(dropped.results.empty());
}

TEST(MultiObjectAction, TheTransitionKindSendsEachTargetAWholeCopy)
{
    PLXTestApp app;
    PLXTestCallback waiter;
    PLXTransitionMultiObjectAction multi;
    multi.SetActionCode(13);
    multi.AddTargetCode(PLXObjectCode(1, 3, 7));
    multi.AddTargetCode(PLXObjectCode(1, 3, 8));
    multi.SetTransitions(ShowTransition(600));
    ASSERT_EQ(multi.Execute(&waiter, 0), 0);
    ASSERT_EQ(app.queued.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        auto* copy = dynamic_cast<PLXTransitionMultiObjectAction*>(app.queued[i]);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->GetTarget(), PLXObjectCode(1, 3, int32_t(7 + i)));
        ASSERT_NE(copy->GetTransition(), nullptr);
        EXPECT_NE(copy->GetTransition(), multi.GetTransition()); // its own copy
        EXPECT_EQ(copy->GetTransition()->durationMs, 600);
        EXPECT_EQ(copy->GetTargets().size(), 2u);
        EXPECT_EQ(copy->GetCallback(), static_cast<PLXActionNotifyCallback*>(&multi));
        copy->Complete();
    }
    EXPECT_EQ(waiter.results, (std::vector<int32_t>{1}));
}
