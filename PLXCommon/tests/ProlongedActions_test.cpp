#include <gtest/gtest.h>

#include <vector>

#include "PLXCommon/Actions/PLXActionNotifyCallback.h"
#include "PLXCommon/Actions/PLXAnimationStopAction.h"
#include "PLXCommon/Actions/PLXGraphicalObjectAction.h"
#include "PLXCommon/Actions/PLXProlongedObjectAction.h"
#include "PLXTestSupport.h"
#include "PLXCommon/tests/PLXWrittenFolder.h"

using namespace PLXTestBytes;

namespace ProlongedActionsTest {

class Waiter : public PLXActionNotifyCallback, public RKReferenceClass {
public:
    void Notify(int32_t result) override { results.push_back(result); }
    RKReferenceClass* AddRef() override { return RKReferenceClass::AddRef(); }
    void Release() override { RKReferenceClass::Release(); }
    std::vector<int32_t> results;
};

PLXProlongedObjectAction* Stored()
{
    auto* a = new PLXProlongedObjectAction;
    a->SetTarget(PLXObjectCode(1, 3, 7));
    a->SetActionCode(101);
    return a;
}

} // namespace ProlongedActionsTest

using namespace ProlongedActionsTest;

TEST(ProlongedObjectAction, QueuedCopyCarriesTheWaiter)
{
    PLXTestApp app;
    Waiter waiter;
    PLXProlongedObjectAction* stored = Stored();
    EXPECT_EQ(stored->Execute(&waiter, 0), 0);
    EXPECT_EQ(stored->Execute(nullptr, 0), 1);
    ASSERT_EQ(app.queued.size(), 2u);
    auto* copy = dynamic_cast<PLXProlongedObjectAction*>(app.queued[0]);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetCallback(), &waiter);
    EXPECT_EQ(stored->GetCallback(), nullptr);
    EXPECT_EQ(waiter.GetReferenceCount(), 2);
    EXPECT_EQ(copy->GetTarget(), PLXObjectCode(1, 3, 7));
    // The stored action and a copy without a waiter are equal; the waiting copy is not.
    EXPECT_TRUE(stored->Equals(app.queued[1]));
    EXPECT_FALSE(stored->Equals(copy));
    // An undeliverable copy tells 2, once.
    copy->Abort();
    copy->Abort();
    EXPECT_EQ(waiter.results, (std::vector<int32_t>{2}));
    EXPECT_EQ(waiter.GetReferenceCount(), 1);
    auto* plain = new PLXObjectAction(PLXObjectCode(3, 1, 0));
    EXPECT_FALSE(stored->Equals(plain));
    plain->Release();
    stored->Release();
}

TEST(ProlongedObjectAction, CompletionAndDestructionTellOnceOrNever)
{
    PLXTestApp app;
    Waiter done, dropped;
    PLXProlongedObjectAction* stored = Stored();
    stored->Execute(&done, 0);
    stored->Execute(&dropped, 0);
    auto* first = static_cast<PLXProlongedObjectAction*>(app.queued[0]);
    first->Complete();
    first->Abort();
    EXPECT_EQ(done.results, (std::vector<int32_t>{1}));
    // Destroying a copy that still holds a waiter releases it silently.
    app.ReleaseQueued();
    EXPECT_TRUE(dropped.results.empty());
    EXPECT_EQ(dropped.GetReferenceCount(), 1);
    // Detaching drops a held callback.
    PLXProlongedObjectAction* again = Stored();
    again->Execute(&done, 0);
    auto* copy = static_cast<PLXProlongedObjectAction*>(app.queued[0]);
    copy->Detach(nullptr);
    EXPECT_EQ(copy->GetCallback(), nullptr);
    EXPECT_EQ(done.GetReferenceCount(), 1);
    app.ReleaseQueued();
    again->Release();
    stored->Release();
}

TEST(ProlongedObjectAction, CloneKeepsFieldsWithoutTheWaiter)
{
    PLXTestApp app;
    Waiter w;
    PLXProlongedObjectAction* stored = Stored();
    stored->Execute(&w, 0);
    auto* copy = static_cast<PLXProlongedObjectAction*>(app.queued[0]);
    auto* clone = dynamic_cast<PLXProlongedObjectAction*>(copy->Clone());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetCallback(), nullptr);
    EXPECT_EQ(clone->GetActionCode(), 101);
    clone->Release();
    copy->Abort();
    app.ReleaseQueued();
    stored->Release();
}

TEST(GraphicalObjectAction, DefaultsAndWholeEventComparison)
{
    PLXGraphicalObjectAction fresh;
    EXPECT_EQ(fresh.GetPoint().x, -1);
    EXPECT_EQ(fresh.GetPoint().y, -1);
    EXPECT_EQ(fresh.GetPageArea().left, 0);
    EXPECT_EQ(fresh.GetPageArea().right, -1);
    EXPECT_EQ(fresh.GetPageArea().bottom, -1);
    EXPECT_EQ(fresh.GetModifiers(), 0u);

    PLXGraphicalObjectAction a(PLXObjectCode(0, 0, 0), RKRect(0, 0, 640, 480));
    a.SetTarget(PLXObjectCode(1, 2, 3));
    a.SetActionCode(3);
    a.SetPoint(RKPoint(10, 20));
    a.SetModifiers(PLXGraphicalObjectAction::kShift | 0x100);
    PLXGraphicalObjectAction b(a);
    EXPECT_EQ(b.GetModifiers(), 0u);
    EXPECT_FALSE(a.IsEqual(&b)); // Shift is lost in the copy
    b.SetModifiers(PLXGraphicalObjectAction::kShift | 0x8000);
    EXPECT_TRUE(a.IsEqual(&b)); // bits above Shift do not count
    b.SetModifiers(PLXGraphicalObjectAction::kShift | PLXGraphicalObjectAction::kCtrl);
    EXPECT_FALSE(a.IsEqual(&b));
    b.SetModifiers(a.GetModifiers());
    b.SetPoint(RKPoint(10, 21));
    EXPECT_FALSE(a.IsEqual(&b));
    EXPECT_TRUE(a.Equals(&b)); // the generic comparison sees the object-action part only
    b.SetPoint(a.GetPoint());
    b.SetPageArea(RKRect(0, 0, 640, 481));
    EXPECT_FALSE(a.IsEqual(&b));
    PLXObjectAction plain(PLXObjectCode(3, 1, 0));
    EXPECT_FALSE(a.IsEqual(&plain));

    PLXGraphicalObjectAction* dup = a.Duplicate();
    EXPECT_EQ(dup->GetPoint().y, 20);
    EXPECT_EQ(dup->GetPageArea().right, 640);
    EXPECT_FALSE(a.IsEqual(dup));
    dup->Release();

    PLXActionListEntry* clone = a.Clone();
    EXPECT_EQ(dynamic_cast<PLXGraphicalObjectAction*>(clone), nullptr);
    auto* asAction = dynamic_cast<PLXObjectAction*>(clone);
    ASSERT_NE(asAction, nullptr);
    EXPECT_EQ(asAction->GetTarget(), PLXObjectCode(1, 2, 3));
    EXPECT_EQ(asAction->GetActionCode(), 3);
    clone->Release();
}

TEST(GraphicalObjectAction, StoredRecordWithAndWithoutTheEventFields)
{
    for (bool withFields : {true, false}) {
        PLXTestContainer box(0x05000100, [&](RKCompiledFile& c) {
            uint8_t key[8];
            PLXObjectCode(3, 2, 0).ToBytes(key);
            c.OpenFolder(key, 4, true, false, false);
            PLXObjectCode(1, 3, 9).Write(c);
            W32(c, 4);
            PLXObjectCode(0, 3, 1).Write(c);
            PLXObjectCode(0, 4, 2).Write(c);
            W32(c, 77);
            if (withFields)
                for (int32_t v : {5, 6, 700, 500, 40, 50})
                    W32(c, uint32_t(v));
            c.CloseFolder();
        });
        ASSERT_TRUE(box.IsReady());
        PLXGraphicalObjectAction a(PLXObjectCode(3, 2, 0));
        a.Read(box.File());
        EXPECT_EQ(a.GetTarget(), PLXObjectCode(1, 3, 9));
        EXPECT_EQ(a.GetParameter(), 77);
        EXPECT_EQ(a.GetPageArea().left, withFields ? 5 : 0);
        EXPECT_EQ(a.GetPageArea().bottom, withFields ? 500 : 0);
        EXPECT_EQ(a.GetPoint().x, withFields ? 40 : 0);
        EXPECT_EQ(a.GetPoint().y, withFields ? 50 : 0);
    }
}

TEST(GraphicalObjectAction, WriterMadeRecords)
{
    // A record cut after the object-action fields reads zeros; one written
    // without the fields carries a new action's area and point.
    const struct {
        const char* line;
        RKRect area;
        RKPoint point;
    } cases[] = {
        {"  action 3/2/1 target 1/3/9 action 4 view 0/3/1 page 0/4/2 parameter 77 area 5 6 700 500 point 40 50\n",
         RKRect(5, 6, 700, 500), RKPoint(40, 50)},
        {"  action 3/2/1 target 1/3/9 action 4 view 0/3/1 page 0/4/2 parameter 77 end parameter\n",
         RKRect(0, 0, 0, 0), RKPoint(0, 0)},
        {"  action 3/2/1 target 1/3/9 action 4 view 0/3/1 page 0/4/2 parameter 77\n", RKRect(0, 0, -1, -1),
         RKPoint(-1, -1)},
    };
    for (const auto& c : cases) {
        PLXWrittenFolder written(0x05000110, c.line);
        PLXGraphicalObjectAction a(PLXObjectCode(3, 2, 0));
        a.SetPageArea(RKRect(9, 9, 9, 9));
        a.Read(written.File());
        EXPECT_EQ(a.GetTarget(), PLXObjectCode(1, 3, 9)) << c.line;
        EXPECT_EQ(a.GetActionCode(), 4) << c.line;
        EXPECT_EQ(a.GetViewCode(), PLXObjectCode(0, 3, 1)) << c.line;
        EXPECT_EQ(a.GetPageCode(), PLXObjectCode(0, 4, 2)) << c.line;
        EXPECT_EQ(a.GetParameter(), 77) << c.line;
        EXPECT_EQ(a.GetPageArea(), c.area) << c.line;
        EXPECT_EQ(a.GetPoint().x, c.point.x) << c.line;
        EXPECT_EQ(a.GetPoint().y, c.point.y) << c.line;
    }
}

TEST(AnimationStopAction, StoredMaskAndNotifyValueOrTheirDefaults)
{
    struct Case {
        int32_t fields; // how many of mask and notify value are stored
        uint32_t mask;
        int32_t notify;
    };
    for (const Case& k : {Case{2, 0x810, 0}, Case{1, 0x810, 1}, Case{0, 0xFFFFFFFFu, 1}}) {
        PLXTestContainer box(0x05000100, [&](RKCompiledFile& c) {
            uint8_t key[8];
            PLXObjectCode(3, 110, 0).ToBytes(key);
            c.OpenFolder(key, 4, true, false, false);
            PLXObjectCode(1, 3, 9).Write(c);
            W32(c, 53);
            PLXObjectCode(0, 3, 1).Write(c);
            PLXObjectCode(0, 4, 2).Write(c);
            W32(c, 0);
            if (k.fields > 0)
                W32(c, 0x810);
            if (k.fields > 1)
                W32(c, 0);
            c.CloseFolder();
        });
        ASSERT_TRUE(box.IsReady());
        PLXAnimationStopAction a(PLXObjectCode(3, 110, 0));
        a.SetMask(1);
        a.SetNotifyValue(5);
        a.Read(box.File());
        EXPECT_EQ(a.GetTarget(), PLXObjectCode(1, 3, 9)) << k.fields;
        EXPECT_EQ(a.GetActionCode(), 53);
        EXPECT_EQ(a.GetMask(), k.mask) << k.fields;
        EXPECT_EQ(a.GetNotifyValue(), k.notify) << k.fields;

        PLXActionListEntry* clone = a.Clone();
        auto* copy = dynamic_cast<PLXAnimationStopAction*>(clone);
        ASSERT_NE(copy, nullptr);
        EXPECT_TRUE(a.Equals(copy));
        copy->SetNotifyValue(k.notify + 1);
        EXPECT_FALSE(a.Equals(copy));
        copy->SetNotifyValue(k.notify);
        copy->SetMask(k.mask ^ 1);
        EXPECT_FALSE(a.Equals(copy));
        clone->Release();
    }
}
