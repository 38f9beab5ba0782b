// The active object's life cycle with a recording graphics session, saved
// states of persistent objects, the display transform and its point
// conversions, related objects following display offsets, input offering.
#include <gtest/gtest.h>

#include "PLXCommon/Actions/PLXGraphicalObjectAction.h"
#include "PLXCommon/tests/PLXTestObjects.h"

namespace ActiveObjectTest {

struct Fixture {
    PLXTestTimedApp app;
    PLXTestSessionScope sessions;
    PLXTestRunView view;
    PLXTestInstance* instance = new PLXTestInstance(&view);

    ~Fixture()
    {
        PLXTestHideChildren(instance);
        delete instance;
    }
    PLXTestActive* Add(uint32_t unique, const RKRect& design, PLXRecursiveObjectContainer* parent = nullptr)
    {
        auto* o = new PLXTestActive(unique);
        o->DesignRect() = design;
        (parent ? parent : instance)->AddChild(o, nullptr);
        return o;
    }
    // Attach, sessions, start: what showing the page does.
    void Show() { PLXTestShowActiveChildren(instance); }
    void Hide()
    {
        PLXTestHideChildren(instance);
    }
};

} // namespace ActiveObjectTest

TEST(ActiveObject, SessionBuildLayerAndVisibility)
{
    ActiveObjectTest::Fixture f;
    auto* a = f.Add(1, RKRect(0, 0, 100, 100));
    auto* b = f.Add(2, RKRect(10, 10, 50, 50), a);
    auto* hidden = f.Add(3, RKRect(0, 0, 10, 10));
    a->GetActiveProperties()->layer = 30;
    a->GetActiveProperties()->AddAppearance(new PLXGraphicalAppearance(1, 0));
    a->GetActiveProperties()->AddAppearance(new PLXGraphicalAppearance(2, 1));
    hidden->GetActiveProperties()->visibleAtStart = 0;
    f.Show();
    auto* sa = PLXTestSessionScope::Of(a);
    auto* sb = PLXTestSessionScope::Of(b);
    ASSERT_TRUE(sa && sb);
    EXPECT_EQ(sa->layer, 70);
    EXPECT_EQ(sb->GetParentSession(), sa);
    EXPECT_EQ(sa->log, (std::vector<std::string>{"begin", "set 1 0", "look 1", "set 2 1", "look 2", "end"}));
    EXPECT_EQ(sb->log, (std::vector<std::string>{"begin", "set 1 -1", "end"}));
    EXPECT_EQ(sa->current, 1);
    EXPECT_EQ(a->GetDisplayState(), 2);
    EXPECT_EQ(b->GetDisplayState(), 2);
    EXPECT_FALSE(PLXTestSessionScope::Of(hidden)->shown);
    EXPECT_EQ(hidden->GetDisplayState(), 0);
    // The child's page rectangle follows its active parent.
    EXPECT_EQ(b->Rect(), RKRect(10, 10, 50, 50));
    EXPECT_EQ(a->GetPreviousAppearance(), 0);
    // A copy starts with no history and no session.
    std::unique_ptr<PLXObject> copy(a->Clone());
    auto* ca = dynamic_cast<PLXActiveGraphicalObject*>(copy.get());
    EXPECT_EQ(ca->GetPreviousAppearance(), 1);
    EXPECT_EQ(ca->GetGraphicsSession(), nullptr);
    EXPECT_EQ(ca->Rect(), a->Rect());
    f.Hide();
    EXPECT_EQ(a->GetGraphicsSession(), nullptr);
}

TEST(ActiveObject, PersistentHiddenObjectStaysHiddenAndDraggablesAreNotSaved)
{
    ActiveObjectTest::Fixture f;
    auto* keep = f.Add(1, RKRect(0, 0, 100, 100));
    auto* drag = f.Add(2, RKRect(0, 0, 10, 10), keep);
    keep->GetActiveProperties()->keepState = 1;
    drag->GetActiveProperties()->dragEnabled = 1;
    f.Show();
    ASSERT_EQ(keep->GetDisplayState(), 2);
    keep->Hide(0);
    keep->Disable();
    keep->SetDisplayOffset(5.0f, 6.0f);
    f.Hide();
    ASSERT_NE(f.view.FindObjectState(keep->GetObjectCode()), nullptr);
    EXPECT_EQ(f.view.FindObjectState(drag->GetObjectCode()), nullptr);
    f.Show();
    EXPECT_EQ(keep->GetDisplayState(), 0);
    EXPECT_FALSE(PLXTestSessionScope::Of(keep)->shown);
    EXPECT_FALSE(keep->IsEnabled());
    EXPECT_EQ(keep->GetStateAppearance(), 4);
    ASSERT_NE(keep->GetDisplayData(), nullptr);
    EXPECT_EQ(keep->GetDisplayData()->GetX(), 5.0f);
    EXPECT_EQ(keep->GetDisplayData()->GetY(), 6.0f);
}

TEST(ActiveObject, DisplayOffsetMovesDroppedItemsAndKeepsAnchoredChildren)
{
    ActiveObjectTest::Fixture f;
    auto* target = f.Add(1, RKRect(0, 0, 200, 200));
    auto* item = f.Add(2, RKRect(300, 0, 320, 20));
    auto* anchored = f.Add(3, RKRect(10, 10, 20, 20), target);
    auto* plain = f.Add(4, RKRect(30, 30, 40, 40), target);
    anchored->GetActiveProperties()->keepPlace = 1;
    f.Show();
    ASSERT_EQ(target->AnchoredChildren().size(), 1u);
    target->DroppedItems().push_back(item->GetObjectCode());
    target->SetDisplayOffset(15.0f, -5.0f);
    EXPECT_EQ(target->GetDisplayData()->GetX(), 15.0f);
    EXPECT_EQ(item->GetDisplayData()->GetX(), 15.0f);
    EXPECT_EQ(item->GetDisplayData()->GetY(), -5.0f);
    EXPECT_EQ(anchored->GetDisplayData()->GetX(), -15.0f);
    EXPECT_EQ(anchored->GetDisplayData()->GetY(), 5.0f);
    EXPECT_TRUE(plain->GetDisplayData()->IsEmpty());
    // Anchored children keep their place on the page.
    RKPoint origin(7, 9);
    anchored->LocalToPagePoint(origin, false, false);
    EXPECT_EQ(origin, RKPoint(7, 9));
    // A rotation alone moves nothing.
    PLXDisplayData turn;
    turn.SetAngle(0.5f);
    target->SetDisplayData(turn);
    EXPECT_EQ(item->GetDisplayData()->GetX(), 15.0f);
    EXPECT_EQ(anchored->GetDisplayData()->GetX(), -15.0f);
}

// Whole points and offsets past the 16.16 range (+-32,767) convert without
// wrapping: a page far larger than a screen, or an object moved far off it.
TEST(ActiveObject, WholePointConversionsHoldBeyondTheFixedPointRange)
{
    ActiveObjectTest::Fixture f;
    auto* outer = f.Add(1, RKRect(0, 0, 400, 300));
    auto* inner = f.Add(2, RKRect(20, 20, 120, 80), outer);
    f.Show();
    outer->SetDisplayOffset(40000.0f, -50000.0f);
    RKPoint p(10, 20);
    inner->LocalToPagePoint(p, false, false);
    EXPECT_EQ(p, RKPoint(40010, -49980));
    RKPoint far(70000, -90000);
    inner->LocalToPagePoint(far, false, false);
    EXPECT_EQ(far, RKPoint(110000, -140000));
    // A scale about the centre takes a far point further out.
    PLXDisplayData twice;
    twice.SetScaleX(2.0f);
    twice.SetScaleY(2.0f);
    inner->SetDisplayData(twice);
    RKPoint q(35070, 50);
    inner->LocalToPagePoint(q, true, false);
    EXPECT_EQ(q, RKPoint(40000 + 70 + 2 * (35070 - 70), -50000 + 50));
    // And the way back undoes the scale (offsets are not undone).
    RKPoint r(70070, 50);
    inner->PageToLocalPoint(r, true, false);
    EXPECT_EQ(r, RKPoint(35070, 50));
    // A whole point in range gives what the 16.16 conversion gives.
    for (const RKPoint& in : {RKPoint(100, 60), RKPoint(-3, 7), RKPoint(32000, -32000)}) {
        PLXDisplayData turn;
        turn.SetAngle(0.3f);
        turn.SetSkewX(200);
        outer->SetDisplayData(turn);
        RKPoint whole = in, fixedPoint(in.x * 65536, in.y * 65536);
        inner->LocalToPagePoint(whole, true, false);
        inner->LocalToPagePoint(fixedPoint, true, true);
        if (std::abs(int64_t(fixedPoint.x)) < (int64_t(1) << 30) && std::abs(int64_t(fixedPoint.y)) < (int64_t(1) << 30))
            EXPECT_EQ(whole, RKPoint(fixedPoint.x >> 16, fixedPoint.y >> 16)) << in.x;
    }
}

TEST(ActiveObject, PointConversionsRoundTripThroughNestedTransforms)
{
    ActiveObjectTest::Fixture f;
    auto* outer = f.Add(1, RKRect(0, 0, 400, 300));
    auto* middle = f.Add(2, RKRect(50, 40, 250, 200), outer);
    auto* inner = f.Add(3, RKRect(20, 20, 120, 80), middle);
    f.Show();
    PLXDisplayData a, b, c;
    a.SetAngle(0.3f);
    a.SetScaleX(1.5f);
    b.SetSkewX(200);
    b.SetScaleY(0.75f);
    c.SetAngle(-0.8f);
    c.SetSkewY(-100);
    outer->SetDisplayData(a);
    middle->SetDisplayData(b);
    inner->SetDisplayData(c);
    const RKPoint points[] = {{100, 60}, {0, 0}, {250, 180}, {77, 123}};
    for (const RKPoint& p : points) {
        // In 16.16 the way back lands within a thousandth of a pixel.
        RKPoint q(p.x * 65536, p.y * 65536);
        inner->LocalToPagePoint(q, true, true);
        EXPECT_GT(std::abs(q.x - p.x * 65536) + std::abs(q.y - p.y * 65536), 65536);
        inner->PageToLocalPoint(q, true, true);
        EXPECT_NEAR(q.x, p.x * 65536, 64) << p.x;
        EXPECT_NEAR(q.y, p.y * 65536, 64) << p.y;
        // Integer points lose what the shift back drops: one pixel at most.
        RKPoint r = p;
        outer->LocalToPagePoint(r, true, false);
        outer->PageToLocalPoint(r, true, false);
        EXPECT_NEAR(r.x, p.x, 1);
        EXPECT_NEAR(r.y, p.y, 1);
        // The frame conversions agree with themselves too.
        RKFloatPoint fp(float(p.x), float(p.y));
        inner->PointToPage(fp);
        inner->PointFromPage(fp);
        EXPECT_NEAR(fp.x, float(p.x), 0.01f);
        EXPECT_NEAR(fp.y, float(p.y), 0.01f);
    }
    // With only offsets, the frame origin lands at the centre moved by them.
    ActiveObjectTest::Fixture g;
    auto* o = g.Add(1, RKRect(0, 0, 100, 50));
    g.Show();
    o->SetDisplayOffset(10.0f, 20.0f);
    RKFloatPoint zero;
    o->PointToPage(zero);
    EXPECT_EQ(zero.x, 60.0f);
    EXPECT_EQ(zero.y, 45.0f);
    EXPECT_TRUE(o->HitTest(RKFloatPoint(105, 65)));
    EXPECT_FALSE(o->HitTest(RKFloatPoint(5, 5)));
    RKRect shown;
    o->GetDisplayedPageRect(shown);
    EXPECT_EQ(shown, RKRect(10, 20, 110, 70));
}

TEST(ActiveObject, InputGoesToTheLaterOverlappingChildAndNotThroughDisabledObjects)
{
    ActiveObjectTest::Fixture f;
    auto* parent = f.Add(1, RKRect(0, 0, 100, 100));
    auto* first = f.Add(2, RKRect(10, 10, 60, 60), parent);
    auto* second = f.Add(3, RKRect(30, 30, 80, 80), parent);
    for (auto* o : {parent, first, second})
        o->GetActiveProperties()->passThrough = 0;
    f.Show();
    EXPECT_EQ(parent->OfferMouseInput(8, RKPoint(40, 40), nullptr), 1);
    EXPECT_EQ(second->GetMouseState(), PLXHotSpot::kOver);
    EXPECT_EQ(first->GetMouseState(), PLXHotSpot::kOutside);
    EXPECT_EQ(parent->GetMouseState(), PLXHotSpot::kOutside);
    parent->Disable();
    EXPECT_EQ(parent->OfferMouseInput(2, RKPoint(40, 40), nullptr), 0);
    EXPECT_EQ(second->GetMouseState(), PLXHotSpot::kOver);
    EXPECT_EQ(parent->OfferMouseInput(2, RKPoint(500, 500), nullptr), 0);
}

TEST(ActiveObject, KeepPlaceChildrenFollowResizeAndAZeroWidthParentIsSafe)
{
    ActiveObjectTest::Fixture f;
    auto* parent = f.Add(1, RKRect(0, 0, 100, 50));
    auto* child = f.Add(2, RKRect(10, 10, 30, 20), parent);
    auto* flat = f.Add(3, RKRect(0, 0, 0, 40));
    auto* flatChild = f.Add(4, RKRect(0, 5, 0, 15), flat);
    child->GetActiveProperties()->keepPlace = 1;
    flatChild->GetActiveProperties()->keepPlace = 1;
    f.Show();
    parent->SetRect(RKRect(0, 0, 200, 100));
    EXPECT_EQ(child->Rect(), RKRect(20, 20, 60, 40));
    flat->SetRect(RKRect(0, 0, 50, 80));
    EXPECT_EQ(flatChild->Rect(), RKRect(0, 10, 0, 30));
}
