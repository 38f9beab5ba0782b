// The graphical object: its properties record, the frame conversions, hit
// testing, bounds, page start and the timed show and hide.
#include <gtest/gtest.h>

#include "PLXCommon/tests/PLXTestObjects.h"

namespace GraphicalObjectTest {

struct Tree {
    PLXTestApp app;
    PLXTestRunView view;
    PLXTestInstance* instance = new PLXTestInstance(&view);
    ~Tree() { delete instance; }
    template <class T>
    T* Add(T* object, PLXRecursiveObjectContainer* parent = nullptr)
    {
        (parent ? parent : instance)->AddChild(object, nullptr);
        return object;
    }
};

} // namespace GraphicalObjectTest

TEST(GraphicalObject, HitTestEdgesAndNarrowObjectsWiden)
{
    GraphicalObjectTest::Tree t;
    struct Case {
        int32_t width;
        float inside;  // farthest hit to the right of the right edge
        float outside; // first miss
    } cases[] = {{0, 1.5f, 2.0f}, {1, 1.5f, 2.0f}, {2, 0.5f, 1.0f}, {3, 0.5f, 1.0f}, {4, -0.5f, 0.0f}};
    for (const Case& c : cases) {
        auto* o = t.Add(new PLXTestGraphical(uint32_t(c.width + 1)));
        o->SetDesign(RKRect(10, 10, 10 + c.width, 30));
        o->Attach(t.instance, 0);
        const float right = 10.0f + float(c.width);
        EXPECT_TRUE(o->HitTest(RKFloatPoint(right + c.inside, 20.0f))) << c.width;
        EXPECT_FALSE(o->HitTest(RKFloatPoint(right + c.outside, 20.0f))) << c.width;
    }
    auto* box = t.Add(new PLXTestGraphical(50));
    box->SetDesign(RKRect(10, 10, 20, 20));
    box->Attach(t.instance, 0);
    EXPECT_TRUE(box->HitTest(RKFloatPoint(10, 10)));  // left and top edges belong
    EXPECT_FALSE(box->HitTest(RKFloatPoint(20, 15))); // the right edge does not
    EXPECT_FALSE(box->HitTest(RKFloatPoint(15, 20))); // nor the bottom
}

TEST(GraphicalObject, ConversionsAndBoundsThroughTheParentChain)
{
    GraphicalObjectTest::Tree t;
    auto* parent = t.Add(new PLXTestGraphical(1));
    parent->SetDesign(RKRect(100, 50, 300, 250));
    auto* child = t.Add(new PLXTestGraphical(2), parent);
    child->SetDesign(RKRect(10, 20, 30, 60));
    parent->Attach(t.instance, 0);
    // A plain graphical parent does not move its child's current rectangle:
    // only an active parent does.
    EXPECT_EQ(child->Rect(), RKRect(10, 20, 30, 60));
    RKRect pageRect;
    child->GetPageRect(pageRect);
    EXPECT_EQ(pageRect, RKRect(110, 70, 130, 110));
    RKFloatPoint origin;
    parent->PointToPage(origin);
    EXPECT_EQ(origin.x, 200.0f);
    EXPECT_EQ(origin.y, 150.0f);
    RKFloatRect bounds;
    parent->GetBoundsInParent(bounds);
    EXPECT_EQ(bounds, RKFloatRect(100, 50, 300, 250));
    // A child's frame point through the chain and back.
    RKFloatPoint p(3.0f, -4.0f);
    child->PointToPage(p);
    child->PointFromPage(p);
    EXPECT_EQ(p.x, 3.0f);
    EXPECT_EQ(p.y, -4.0f);
    child->GetDesignBoundsInParent(bounds);
    EXPECT_EQ(bounds, RKFloatRect(10, 20, 30, 60));
}

TEST(GraphicalObject, TransformedRectTruncatesTopLeftAndRoundsBottomRight)
{
    PLXTestGraphical o(1);
    float xs[4] = {10.4f, 30.4f, 30.4f, 10.4f}, ys[4] = {20.6f, 20.6f, 40.6f, 40.6f};
    RKFloatRect f;
    o.CombineBounds(xs, ys, f);
    // GetTransformedRect's rounding on the combined bounds.
    RKRect r(int32_t(f.left), int32_t(f.top), int32_t(f.right + 0.5f), int32_t(f.bottom + 0.5f));
    EXPECT_EQ(r, RKRect(10, 20, 30, 41));
    GraphicalObjectTest::Tree t;
    auto* a = t.Add(new PLXTestGraphical(2));
    a->SetDesign(RKRect(-3, 0, 0, 8));
    a->Attach(t.instance, 0);
    RKRect tr;
    a->GetTransformedRect(tr);
    EXPECT_EQ(tr, RKRect(-3, 0, 0, 8));
}

TEST(GraphicalObject, ChildrenThatDoNotFollowTakeTheParentRectangle)
{
    GraphicalObjectTest::Tree t;
    auto* parent = t.Add(new PLXTestGraphical(1));
    auto* child = t.Add(new PLXTestGraphical(2), parent);
    parent->SetRect(RKRect(5, 6, 70, 80));
    EXPECT_EQ(child->Rect(), RKRect(5, 6, 70, 80));
}

TEST(GraphicalObject, PageStartShowsOrSchedulesAndTimersSurviveTheClockWrap)
{
    struct Case {
        uint8_t visible;
        int32_t showDelay;
        int32_t hideDelay;
        uint32_t start;
        int32_t stateAtStart;
        std::vector<int32_t> queued; // action codes queued by the ticks
    } cases[] = {
        {1, 500, -1, 1000, 2, {}},             // visible at start: shown, no timed show
        {0, 500, -1, 1000, 0, {12}},            // shown 500 ms after start
        {0, 500, -1, 0xFFFFFF00u, 0, {12}},     // due time past the wrap
        {0, -1, -1, 1000, 0, {}},               // never shown
    };
    for (const Case& c : cases) {
        GraphicalObjectTest::Tree t;
        auto* o = t.Add(new PLXTestGraphical(1));
        auto* p = o->GetGraphicalProperties();
        p->visibleAtStart = c.visible;
        p->showDelay = c.showDelay;
        p->hideDelay = c.hideDelay;
        t.app.SetCurrentTime(c.start);
        o->Attach(t.instance, 0);
        o->Start();
        EXPECT_EQ(o->GetDisplayState(), c.stateAtStart);
        // Before the due time nothing is queued, after it once.
        t.app.Pass(c.start + 1);
        t.app.Pass(c.start + 499);
        EXPECT_TRUE(t.app.queued.empty());
        t.app.Pass(c.start + 500);
        t.app.Pass(c.start + 900);
        ASSERT_EQ(t.app.queued.size(), c.queued.size()) << c.start;
        for (size_t i = 0; i < c.queued.size(); ++i) {
            EXPECT_EQ(t.app.queued[i]->GetActionCode(), c.queued[i]);
            EXPECT_EQ(t.app.queued[i]->GetTarget(), o->GetObjectCode());
            EXPECT_EQ(o->ReceiveAction(t.app.queued[i], nullptr), 1);
        }
        if (!c.queued.empty())
            EXPECT_EQ(o->GetDisplayState(), 2);
    }
}

TEST(GraphicalObject, ShowAndHideActionsAndActionsForOthers)
{
    GraphicalObjectTest::Tree t;
    auto* o = t.Add(new PLXTestGraphical(1));
    o->Attach(t.instance, 0);
    PLXObjectAction show, hide, other;
    show.SetTarget(o->GetObjectCode());
    show.SetActionCode(12);
    hide.SetTarget(o->GetObjectCode());
    hide.SetActionCode(13);
    other.SetTarget(PLXObjectCode(1, 98, 77));
    other.SetActionCode(12);
    EXPECT_EQ(o->ReceiveAction(&other, nullptr), 0);
    EXPECT_EQ(o->GetDisplayState(), 0);
    EXPECT_EQ(o->ReceiveAction(&show, nullptr), 1);
    EXPECT_EQ(o->GetDisplayState(), 2);
    o->SetDisplayState(3); // a hide transition runs: answered, unchanged
    EXPECT_EQ(o->ReceiveAction(&hide, nullptr), 1);
    EXPECT_EQ(o->GetDisplayState(), 3);
    o->SetDisplayState(2);
    EXPECT_EQ(o->ReceiveAction(&hide, nullptr), 1);
    EXPECT_EQ(o->GetDisplayState(), 0);
}

#include "PLXCommon/Objects/PLXWindowedGraphicalObject.h"

namespace GraphicalObjectTest {
class Windowed : public PLXWindowedGraphicalObject {
public:
    explicit Windowed(uint32_t unique) : PLXWindowedGraphicalObject(PLXObjectCode(1, 17, unique))
    {
        GetPropertySets().CreateDefaultSet();
    }
    PLXObjectProperties* CreateProperties() override { return new PLXGraphicalObjectProperties; }
    PLXObject* Clone() const override { return new Windowed(*this); }
};
} // namespace GraphicalObjectTest

TEST(WindowedObject, ShownAtAttachWithItsAncestorsAndHiddenAgainAfterItsDelay)
{
    GraphicalObjectTest::Tree t;
    auto* hiddenParent = t.Add(new PLXTestGraphical(1));
    hiddenParent->GetGraphicalProperties()->visibleAtStart = 0;
    auto* inside = t.Add(new GraphicalObjectTest::Windowed(2), hiddenParent);
    auto* top = t.Add(new GraphicalObjectTest::Windowed(3));
    top->GetGraphicalProperties()->hideDelay = 2000;
    t.app.SetCurrentTime(100);
    hiddenParent->Attach(t.instance, 0);
    top->Attach(t.instance, 0);
    EXPECT_EQ(inside->GetDisplayState(), 0);
    EXPECT_EQ(top->GetDisplayState(), 2);
    // Page start sees it shown: the timed hide comes from the hide delay.
    top->Start();
    t.app.Pass(2099);
    EXPECT_TRUE(t.app.queued.empty());
    t.app.Pass(2100);
    ASSERT_EQ(t.app.queued.size(), 1u);
    EXPECT_EQ(t.app.queued[0]->GetActionCode(), 13);
    top->ReceiveAction(t.app.queued[0], nullptr);
    EXPECT_EQ(top->GetDisplayState(), 0);
    t.app.ReleaseQueued();
    // A show action schedules it again.
    PLXObjectAction show;
    show.SetTarget(top->GetObjectCode());
    show.SetActionCode(12);
    t.app.SetCurrentTime(5000);
    top->ReceiveAction(&show, nullptr);
    t.app.Pass(6999);
    EXPECT_TRUE(t.app.queued.empty());
    t.app.Pass(7000);
    ASSERT_EQ(t.app.queued.size(), 1u);
    EXPECT_EQ(t.app.queued[0]->GetActionCode(), 13);
}
