// Dragging objects with the mouse onto targets that accept, refuse, fill up
// or push out, the glide home on the application clock, the grid of a
// target's items, and items kept across page visits.
#include <gtest/gtest.h>

#include "PLXCommon/Actions/PLXGraphicalObjectAction.h"
#include "PLXCommon/Actions/PLXProlongedObjectAction.h"
#include "PLXCommon/Objects/PLXDragDropController.h"
#include "PLXCommon/tests/PLXTestActions.h"
#include "PLXCommon/tests/PLXTestObjects.h"

namespace DragDropTest {

using A = PLXActiveGraphicalObject;

struct Fixture {
    PLXTestTimedApp app;
    PLXTestSessionScope sessions;
    PLXTestRunView view;
    PLXTestInstance* instance = new PLXTestInstance(&view);
    std::vector<std::string> log;

    ~Fixture()
    {
        Hide();
        delete instance;
    }
    PLXTestActive* Add(uint32_t unique, const RKRect& design, PLXRecursiveObjectContainer* parent = nullptr)
    {
        auto* o = new PLXTestActive(unique);
        o->DesignRect() = design;
        o->log = &log;
        WithStateLooks(o);
        (parent ? parent : instance)->AddChild(o, nullptr);
        return o;
    }
    // The state appearances of dragging and of targets, so that they can be chosen.
    static void WithStateLooks(PLXTestActive* o)
    {
        for (int32_t id : {1, 50, 51, 52, 53, 61, 62, 63, 64, 65})
            o->GetActiveProperties()->AddAppearance(new PLXGraphicalAppearance(id, 0));
    }
    PLXTestActive* Draggable(uint32_t unique, const RKRect& design, int16_t returnTime = 0)
    {
        PLXTestActive* o = Add(unique, design);
        o->GetActiveProperties()->dragEnabled = 1;
        o->GetActiveProperties()->returnTime = returnTime;
        o->GetActiveProperties()->keepInsideParent = 0;
        return o;
    }
    // A target tested by the pointer, leaving items where they fall.
    PLXTestActive* Target(uint32_t unique, const RKRect& design, int16_t capacity = -1, uint32_t options = 0)
    {
        PLXTestActive* t = Add(unique, design);
        auto* p = t->GetActiveProperties();
        p->dropTarget = 1;
        p->dropCapacity = capacity;
        p->dropOptions = options;
        p->dropArrangement = 0;
        return t;
    }
    void Show()
    {
        PLXTestShowActiveChildren(instance);
    }
    void Hide() { PLXTestHideChildren(instance); }
    static int32_t Mouse(A* o, int32_t code, int32_t x, int32_t y)
    {
        PLXGraphicalObjectAction a;
        a.SetActionCode(code);
        a.SetPoint(RKPoint(x, y));
        return o->ReceiveAction(&a, nullptr);
    }
    // Press at the first point, where a first move starts the drag, move
    // through the others, release at the last.
    void Drag(A* o, std::initializer_list<RKPoint> path)
    {
        const RKPoint* p = path.begin();
        Mouse(o, 2, p->x, p->y);
        for (; p != path.end(); ++p)
            Mouse(o, 8, p->x, p->y);
        Mouse(o, 3, (path.end() - 1)->x, (path.end() - 1)->y);
    }
    std::vector<std::string> Drops()
    {
        std::vector<std::string> out;
        for (const std::string& s : log)
            if (s.rfind("drop", 0) == 0)
                out.push_back(s);
        return out;
    }
};

RKPoint Offset(A* o)
{
    const PLXDisplayData* d = o->GetDisplayData();
    return d ? RKPoint(int32_t(d->GetX()), int32_t(d->GetY())) : RKPoint(0, 0);
}

} // namespace DragDropTest

using DragDropTest::Fixture;
using DragDropTest::Offset;
using A = PLXActiveGraphicalObject;

TEST(DragDrop, DropOnAnAcceptingTarget)
{
    Fixture f;
    PLXTestActive* o = f.Draggable(1, RKRect(0, 0, 100, 100));
    PLXTestActive* t = f.Target(2, RKRect(300, 0, 500, 200));
    f.Show();
    Fixture::Mouse(o, 2, 50, 50);
    EXPECT_EQ(f.view.capture, nullptr);
    // The first move starts the drag, however short.
    Fixture::Mouse(o, 8, 51, 50);
    EXPECT_EQ(f.view.capture, o);
    EXPECT_EQ(PLXTestSessionScope::Of(o)->layer, 80);
    EXPECT_EQ(o->GetStateAppearance(), A::kDraggedLook);
    EXPECT_EQ(o->FindDragController()->GetState(), PLXDragDropController::kDragging);
    Fixture::Mouse(o, 8, 200, 60);
    EXPECT_EQ(Offset(o).x, 149);
    EXPECT_EQ(Offset(o).y, 10);
    EXPECT_EQ(o->GetStateAppearance(), A::kDraggedLook);
    Fixture::Mouse(o, 8, 400, 100);
    EXPECT_EQ(o->GetStateAppearance(), A::kOverAcceptingLook);
    EXPECT_EQ(t->GetStateAppearance(), A::kTargetAcceptsLook);
    f.log.clear();
    Fixture::Mouse(o, 3, 400, 100);
    EXPECT_EQ(Offset(o).x, 349);
    EXPECT_EQ(Offset(o).y, 50);
    EXPECT_EQ(o->GetDropTarget(), t);
    EXPECT_EQ(o->FindDragController()->GetState(), PLXDragDropController::kDropped);
    EXPECT_EQ(t->DroppedItems(), std::vector<PLXObjectCode>{o->GetObjectCode()});
    EXPECT_EQ(o->GetStateAppearance(), A::kOnTargetLook);
    EXPECT_EQ(t->GetStateAppearance(), A::kTargetHoldsLook);
    EXPECT_EQ(f.view.capture, nullptr);
    EXPECT_EQ(PLXTestSessionScope::Of(o)->layer, 100);
    EXPECT_EQ(f.Drops(), (std::vector<std::string>{"drop 0x800204 0", "drop 0x800201 1"}));
    // The target moved carries its item with it.
    t->SetDisplayOffset(10, 20);
    EXPECT_EQ(Offset(o).x, 359);
    EXPECT_EQ(Offset(o).y, 70);
}

TEST(DragDrop, ReleaseAwayFromTargets)
{
    struct Case {
        const char* name;
        int16_t returnTime;
        bool refusingTarget;
    };
    const Case cases[] = {{"glide over nothing", 1000, false},
                          {"stay over nothing", 0, false},
                          {"glide from a refusing target", 400, true}};
    for (const Case& c : cases) {
        Fixture f;
        f.app.SetCurrentTime(5000);
        PLXTestActive* o = f.Draggable(1, RKRect(0, 0, 100, 100), c.returnTime);
        PLXTestActive* t = f.Target(2, RKRect(300, 0, 500, 200));
        // A full target (capacity 0) refuses every object.
        t->GetActiveProperties()->dropCapacity = c.refusingTarget ? 0 : -1;
        t->GetActiveProperties()->dropTarget = c.refusingTarget ? 1 : 0;
        f.Show();
        f.Drag(o, {{50, 50}, {200, 50}, {400, 150}});
        const bool glides = c.returnTime != 0;
        if (c.refusingTarget) {
            // The move over the full target refuses; at the release its test
            // refuses and it is told of the refusal.
            EXPECT_EQ(f.Drops(), std::vector<std::string>(3, "drop 0x800205 1")) << c.name;
            EXPECT_EQ(t->GetStateAppearance(), A::kTargetRefusesLook) << c.name;
        } else {
            EXPECT_TRUE(f.Drops().empty()) << c.name;
        }
        EXPECT_EQ(Offset(o).x, 350) << c.name;
        EXPECT_EQ(f.view.capture, nullptr) << c.name;
        PLXDragDropController* d = o->FindDragController();
        if (!glides) {
            EXPECT_EQ(d->GetState(), PLXDragDropController::kIdle) << c.name;
            EXPECT_EQ(o->GetStateAppearance(), A::kNormalLook) << c.name;
            continue;
        }
        EXPECT_EQ(d->GetState(), PLXDragDropController::kReturning) << c.name;
        EXPECT_EQ(o->GetStateAppearance(), A::kReturningLook) << c.name;
        // Linear in integers: from (350, 100) to (0, 0).
        bool keep = false;
        for (int32_t quarter : {1, 2, 3}) {
            d->Update(5000 + uint32_t(c.returnTime * quarter / 4), keep);
            EXPECT_TRUE(keep);
            EXPECT_EQ(Offset(o).x, 350 * (4 - quarter) / 4) << c.name;
            EXPECT_EQ(Offset(o).y, 100 * (4 - quarter) / 4) << c.name;
        }
        d->Update(5000 + uint32_t(c.returnTime), keep);
        EXPECT_FALSE(keep);
        EXPECT_EQ(Offset(o).x, 0) << c.name;
        EXPECT_EQ(d->GetState(), PLXDragDropController::kIdle) << c.name;
        EXPECT_EQ(o->GetStateAppearance(), A::kNormalLook) << c.name;
    }
}

TEST(DragDrop, FullTargetsRefuseOrPushOut)
{
    // Without push-out a full target refuses at every move and at the release.
    {
        Fixture f;
        PLXTestActive* a = f.Draggable(1, RKRect(0, 0, 50, 50));
        PLXTestActive* b = f.Draggable(2, RKRect(0, 100, 50, 150));
        PLXTestActive* t = f.Target(3, RKRect(300, 0, 500, 200), 1);
        f.Show();
        f.Drag(a, {{10, 10}, {350, 50}});
        ASSERT_EQ(a->GetDropTarget(), t);
        EXPECT_EQ(t->GetStateAppearance(), A::kTargetFullLook);
        f.log.clear();
        f.Drag(b, {{10, 110}, {320, 60}, {330, 60}, {340, 60}});
        // Three tests while moving, the release's test and its refusal.
        EXPECT_EQ(f.Drops(), std::vector<std::string>(5, "drop 0x800205 2"));
        EXPECT_EQ(b->GetDropTarget(), nullptr);
        EXPECT_EQ(t->DroppedItems().size(), 1u);
    }
    // With push-out the new item is taken and the oldest sent home.
    {
        Fixture f;
        f.app.SetCurrentTime(100);
        PLXTestActive* a = f.Draggable(1, RKRect(0, 0, 50, 50), 200);
        PLXTestActive* b = f.Draggable(2, RKRect(0, 100, 50, 150), 200);
        PLXTestActive* t = f.Target(3, RKRect(300, 0, 500, 200), 1, A::kPushOut);
        f.Show();
        f.Drag(a, {{10, 10}, {350, 50}});
        f.log.clear();
        f.Drag(b, {{10, 110}, {400, 60}});
        EXPECT_EQ(f.Drops(), (std::vector<std::string>{"drop 0x800204 0", "drop 0x800201 2", "drop 0x800203 0",
                                                      "drop 0x800202 1"}));
        EXPECT_EQ(t->DroppedItems(), std::vector<PLXObjectCode>{b->GetObjectCode()});
        EXPECT_EQ(a->GetDropTarget(), nullptr);
        PLXDragDropController* d = a->FindDragController();
        EXPECT_EQ(d->GetState(), PLXDragDropController::kReturning);
        EXPECT_EQ(a->GetStateAppearance(), A::kReturningLook);
        bool keep = false;
        d->Update(300, keep);
        EXPECT_EQ(Offset(a).x, 0);
        EXPECT_EQ(Offset(a).y, 0);
        EXPECT_EQ(a->GetStateAppearance(), A::kNormalLook);
    }
}

TEST(DragDrop, TargetsChosenTopmostAndDraggingOffNeedsTheTargetsLeave)
{
    Fixture f;
    PLXTestActive* o = f.Draggable(1, RKRect(0, 0, 50, 50));
    PLXTestActive* low = f.Target(2, RKRect(300, 0, 500, 200));
    PLXTestActive* high = f.Target(3, RKRect(350, 50, 550, 250));
    f.Show();
    f.Drag(o, {{10, 10}, {400, 100}});
    EXPECT_EQ(o->GetDropTarget(), high);
    EXPECT_TRUE(low->DroppedItems().empty());
    // Lying on a target without option 0x1 the object stays put.
    f.Drag(o, {{400, 100}, {100, 300}});
    EXPECT_EQ(o->GetDropTarget(), high);
    EXPECT_EQ(Offset(o).x, 390);
    // With it, the drag leaves the target, which tells its authored events.
    high->GetActiveProperties()->dropOptions = A::kDragOffAgain;
    f.log.clear();
    f.Drag(o, {{400, 100}, {100, 400}});
    EXPECT_EQ(o->GetDropTarget(), nullptr);
    EXPECT_TRUE(high->DroppedItems().empty());
    EXPECT_EQ(high->GetStateAppearance(), A::kNormalLook);
    EXPECT_EQ(f.Drops(), std::vector<std::string>{"drop 0x800202 1"});
    EXPECT_EQ(Offset(o).x, 90);
    EXPECT_EQ(Offset(o).y, 390);
}

TEST(DragDrop, CancelSendsBackAtOnceAndKeepInsideHoldsTheEdges)
{
    Fixture f;
    PLXTestActive* parent = f.Add(10, RKRect(0, 0, 400, 300));
    auto* o = new PLXTestActive(1);
    o->DesignRect() = RKRect(100, 100, 150, 150);
    o->log = &f.log;
    Fixture::WithStateLooks(o);
    parent->AddChild(o, nullptr);
    o->GetActiveProperties()->dragEnabled = 1;
    o->GetActiveProperties()->returnTime = 0;
    auto* t = new PLXTestActive(2);
    t->DesignRect() = RKRect(300, 200, 400, 300);
    t->log = &f.log;
    Fixture::WithStateLooks(t);
    parent->AddChild(t, nullptr);
    t->GetActiveProperties()->dropTarget = 1;
    t->GetActiveProperties()->dropOptions = 0;
    t->GetActiveProperties()->dropArrangement = 1; // centre the item
    f.Show();
    // Pulled far beyond the parent's corner, the object stops at its edges.
    f.Drag(o, {{120, 120}, {-500, -500}});
    EXPECT_EQ(Offset(o).x, -100);
    EXPECT_EQ(Offset(o).y, -100);
    f.Drag(o, {{20, 20}, {1000, 1000}});
    EXPECT_EQ(Offset(o).x, 250);
    EXPECT_EQ(Offset(o).y, 150);
    EXPECT_EQ(o->GetDropTarget(), nullptr);
    // Dropped on the target, it is centred there.
    f.Drag(o, {{370, 270}, {340, 240}});
    ASSERT_EQ(o->GetDropTarget(), t);
    RKRect a, b;
    o->GetTransformedPageBounds(a);
    t->GetTransformedPageBounds(b);
    EXPECT_EQ(a.left + a.right, b.left + b.right);
    EXPECT_EQ(a.top + a.bottom, b.top + b.bottom);
    // Cancelling goes back to where that drag started, and completes.
    auto* told = new PLXTestCallback;
    PLXProlongedObjectAction cancel;
    cancel.SetTarget(o->GetObjectCode());
    cancel.SetActionCode(56);
    cancel.Execute(told, 0);
    EXPECT_EQ(o->ReceiveAction(f.app.queued.back(), nullptr), 1);
    EXPECT_EQ(told->results, std::vector<int32_t>{1});
    f.app.ReleaseQueued();
    told->Release();
    EXPECT_EQ(o->GetDropTarget(), nullptr);
    EXPECT_TRUE(t->DroppedItems().empty());
    EXPECT_EQ(Offset(o).x, 250);
    EXPECT_EQ(Offset(o).y, 150);
    EXPECT_EQ(o->GetStateAppearance(), A::kNormalLook);
}

TEST(DragDrop, GridOfATargetsItems)
{
    struct Case {
        const char* name;
        RKRect target;
        RKPoint itemSize;
        int32_t items;
        std::vector<RKPoint> centres; // from the target's top-left
    };
    const Case cases[] = {
        {"one row", {200, 100, 300, 200}, {20, 20}, 3, {{17, 13}, {39, 13}, {61, 13}}},
        {"a second row", {200, 100, 300, 200}, {20, 20}, 5, {{17, 13}, {39, 13}, {61, 13}, {83, 13}, {17, 35}}},
        {"one wide item, no gap", {200, 100, 250, 200}, {80, 10}, 1, {{40, 6}}},
        {"rows squeezed into the height", {200, 100, 300, 130}, {20, 20}, 10,
         {{17, 5}, {39, 5}, {61, 5}, {83, 5}, {17, 15}, {39, 15}, {61, 15}, {83, 15}, {17, 25}, {39, 25}}},
        {"zero-size items", {200, 100, 300, 200}, {0, 0}, 2, {{50, 0}, {50, 0}}},
        {"zero-size target", {200, 100, 200, 100}, {20, 20}, 2, {{10, 0}, {10, 0}}},
    };
    for (const Case& c : cases) {
        Fixture f;
        PLXTestActive* t = f.Target(100, c.target);
        t->GetActiveProperties()->dropArrangement = 2;
        std::vector<PLXTestActive*> items;
        for (int32_t i = 0; i < c.items; ++i)
            items.push_back(f.Draggable(uint32_t(i + 1), RKRect(10 * i, 400, 10 * i + c.itemSize.x, 400 + c.itemSize.y)));
        f.Show();
        for (PLXTestActive* item : items)
            item->GetDragController()->DropOnto(RKFloatPoint(0, 0), t);
        ASSERT_EQ(t->DroppedItems().size(), items.size()) << c.name;
        for (size_t i = 0; i < items.size(); ++i) {
            const RKRect& r = items[i]->Rect();
            const RKPoint o = Offset(items[i]);
            EXPECT_EQ(r.left + r.Width() / 2 + o.x - c.target.left, c.centres[i].x) << c.name << " item " << i;
            EXPECT_EQ(r.top + r.Height() / 2 + o.y - c.target.top, c.centres[i].y) << c.name << " item " << i;
        }
    }
}

TEST(DragDrop, ItemsKeptAcrossPageVisits)
{
    // The target before and after its item in the page's order.
    for (bool targetFirst : {true, false}) {
        Fixture f;
        PLXTestActive* t = nullptr;
        PLXTestActive* o = nullptr;
        if (targetFirst)
            t = f.Target(2, RKRect(300, 0, 500, 200), -1, A::kRememberItems);
        o = f.Draggable(1, RKRect(0, 0, 50, 50), 500);
        if (!targetFirst)
            t = f.Target(2, RKRect(300, 0, 500, 200), -1, A::kRememberItems);
        f.Show();
        f.Drag(o, {{10, 10}, {330, 40}});
        ASSERT_EQ(o->GetDropTarget(), t);
        ASSERT_EQ(f.view.drops.count(2), 1u);
        EXPECT_EQ(f.view.drops[2].items, std::vector<PLXObjectCode>{o->GetObjectCode()});
        EXPECT_EQ(f.view.drops[2].offsets[0].x, 320.0f);
        f.Hide();
        EXPECT_TRUE(t->DroppedItems().empty());
        f.Show();
        EXPECT_EQ(o->GetDropTarget(), t) << targetFirst;
        EXPECT_EQ(t->DroppedItems(), std::vector<PLXObjectCode>{o->GetObjectCode()}) << targetFirst;
        EXPECT_EQ(Offset(o).x, 320) << targetFirst;
        EXPECT_EQ(Offset(o).y, 30) << targetFirst;
        EXPECT_EQ(o->GetDisplayState(), 2);
        // Without the option nothing is kept.
        t->GetActiveProperties()->dropOptions = 0;
        f.view.drops.clear();
        f.Hide();
        f.Show();
        EXPECT_EQ(o->GetDropTarget(), nullptr);
        EXPECT_EQ(Offset(o).x, 0);
    }
}

TEST(DragDrop, ANewDragStopsTheGlideWhereItIs)
{
    Fixture f;
    f.app.SetCurrentTime(1000);
    PLXTestActive* o = f.Draggable(1, RKRect(0, 0, 50, 50), 400);
    f.Show();
    f.Drag(o, {{10, 10}, {210, 110}});
    PLXDragDropController* d = o->FindDragController();
    ASSERT_EQ(d->GetState(), PLXDragDropController::kReturning);
    bool keep = false;
    d->Update(1200, keep);
    ASSERT_EQ(Offset(o).x, 100);
    // Caught half-way home and dragged on from there.
    Fixture::Mouse(o, 2, 120, 60);
    Fixture::Mouse(o, 8, 120, 60);
    EXPECT_EQ(d->GetState(), PLXDragDropController::kDragging);
    d->Update(1300, keep);
    EXPECT_FALSE(keep);
    EXPECT_EQ(Offset(o).x, 100);
    Fixture::Mouse(o, 8, 130, 70);
    EXPECT_EQ(Offset(o).x, 110);
    EXPECT_EQ(Offset(o).y, 60);
}

TEST(DragDrop, TargetsAnswerTheDropTestByPlaceFillAndState)
{
    // The dragged object (0, 0, 50, 50) is moved by `offset` (or placed at
    // `rect` by a script); the target lies at (300, 0, 500, 200) and may
    // already hold one item.
    struct Case {
        const char* name;
        RKPoint pointer;
        RKPoint offset;
        uint8_t dropTarget;
        uint32_t options;
        int16_t capacity;
        bool holdsOne;
        bool hidden, disabled;
        int32_t answer;
        int32_t targetLook;  // 0: left as it was (the empty look 1)
        int32_t draggedLook; // 0: left as it was (the dragged look 61)
        int32_t refusals;    // 0x800205 fired on the target
        RKRect rect = RKRect(0, 0, 50, 50);
    };
    const Case cases[] = {
        {"pointer on a target", {310, 10}, {300, 0}, 1, 0, -1, false, false, false, 0, 50, 0, 0},
        {"pointer off a target", {290, 10}, {280, 0}, 1, 0, -1, false, false, false, 2, 0, 0, 0},
        {"off a target holding items", {290, 10}, {280, 0}, 1, 0, -1, true, false, false, 2, 52, 0, 0},
        {"off a full target", {290, 10}, {280, 0}, 1, 0, 1, true, false, false, 2, 53, 0, 0},
        {"off a full target that pushes out", {290, 10}, {280, 0}, 1, A::kPushOut, 1, true, false, false, 2, 52, 0, 0},
        {"on a full target", {310, 10}, {300, 0}, 1, 0, 1, true, false, false, 1, 51, 65, 1},
        {"on a full target that pushes out", {310, 10}, {300, 0}, 1, A::kPushOut, 1, true, false, false, 0, 50, 0, 0},
        {"on a target with room", {310, 10}, {300, 0}, 1, 0, 2, true, false, false, 0, 50, 0, 0},
        {"on an object that takes nothing", {310, 10}, {300, 0}, 0, 0, -1, false, false, false, 2, 0, 0, 0},
        {"on a hidden target", {310, 10}, {300, 0}, 1, 0, -1, false, true, false, 2, 0, 0, 0},
        {"on a disabled full target", {310, 10}, {300, 0}, 1, 0, 1, true, false, true, 2, 0, 0, 0},
        // With 0x2 the dragged rectangle's corners count, not the pointer.
        {"rectangle half on", {310, 10}, {280, 0}, 1, A::kOverlapCounts, -1, false, false, false, 2, 0, 0, 0},
        {"rectangle inside, pointer off", {0, 0}, {320, 20}, 1, A::kOverlapCounts, -1, false, false, false, 0, 50, 0, 0},
        {"rectangle out at the bottom", {310, 10}, {320, 151}, 1, A::kOverlapCounts, -1, false, false, false, 2, 0, 0, 0},
        {"rectangle to the last pixel", {310, 10}, {320, 150}, 1, A::kOverlapCounts, -1, false, false, false, 0, 50, 0, 0},
        {"rectangle a script moved on", {0, 0}, {0, 0}, 1, A::kOverlapCounts, -1, false, false, false, 0, 50, 0, 0,
         RKRect(320, 20, 370, 70)},
    };
    for (const Case& c : cases) {
        Fixture f;
        PLXTestActive* o = f.Draggable(1, RKRect(0, 0, 50, 50));
        PLXTestActive* held = f.Draggable(2, RKRect(0, 100, 20, 120));
        PLXTestActive* t = f.Target(3, RKRect(300, 0, 500, 200), c.capacity, c.options);
        t->GetActiveProperties()->dropTarget = c.dropTarget;
        f.Show();
        if (c.holdsOne)
            held->GetDragController()->DropOnto(RKFloatPoint(350, 50), t);
        t->SetAppearanceState(A::kNormalLook);
        if (c.hidden)
            t->Hide(0);
        if (c.disabled)
            t->Disable();
        if (c.rect != RKRect(0, 0, 50, 50))
            o->SetRect(c.rect, false);
        o->SetDisplayOffset(float(c.offset.x), float(c.offset.y));
        o->SetAppearanceState(A::kDraggedLook);
        const int32_t before = t->GetStateAppearance();
        f.log.clear();
        EXPECT_EQ(t->TestDrop(o, c.pointer), c.answer) << c.name;
        EXPECT_EQ(t->GetStateAppearance(), c.targetLook ? c.targetLook : before) << c.name;
        EXPECT_EQ(o->GetStateAppearance(), c.draggedLook ? c.draggedLook : int32_t(A::kDraggedLook)) << c.name;
        EXPECT_EQ(f.Drops(), std::vector<std::string>(size_t(c.refusals), "drop 0x800205 1")) << c.name;
    }
}

TEST(DragDrop, ADragStartsOnlyWhenAllowedAndTheCaptureIsFree)
{
    struct Case {
        const char* name;
        bool dragEnabled;
        bool otherHoldsCapture;
        bool drags;
    };
    const Case cases[] = {{"draggable", true, false, true},
                          {"drag not enabled", false, false, false},
                          {"another object holds the mouse", true, true, false}};
    for (const Case& c : cases) {
        Fixture f;
        PLXTestActive* o = f.Draggable(1, RKRect(0, 0, 100, 100));
        PLXTestActive* other = f.Add(2, RKRect(200, 200, 300, 300));
        o->GetActiveProperties()->dragEnabled = c.dragEnabled;
        f.Show();
        if (c.otherHoldsCapture)
            f.view.capture = other;
        Fixture::Mouse(o, 2, 50, 50);
        Fixture::Mouse(o, 8, 55, 55);
        Fixture::Mouse(o, 8, 65, 75);
        EXPECT_EQ(o->IsDragActive(), c.drags) << c.name;
        EXPECT_EQ(Offset(o).x, c.drags ? 10 : 0) << c.name;
        EXPECT_EQ(Offset(o).y, c.drags ? 20 : 0) << c.name;
        EXPECT_EQ(f.view.capture, c.drags ? o : (c.otherHoldsCapture ? other : nullptr)) << c.name;
        // With the capture elsewhere the press is forgotten: a later move
        // over the object starts nothing either.
        if (c.otherHoldsCapture) {
            EXPECT_EQ(o->GetMouseState(), PLXHotSpot::kOver) << c.name;
            f.view.capture = nullptr;
            Fixture::Mouse(o, 8, 70, 70);
            EXPECT_FALSE(o->IsDragActive()) << c.name;
        }
    }
}

TEST(DragDrop, AnObjectShownAfreshOrLeavingThePageInMidDragGivesBackTheMouse)
{
    for (bool leaves : {false, true}) {
        Fixture f;
        PLXTestActive* o = f.Draggable(1, RKRect(0, 0, 100, 100));
        f.Show();
        Fixture::Mouse(o, 2, 50, 50);
        Fixture::Mouse(o, 8, 60, 50);
        ASSERT_EQ(f.view.capture, o);
        ASSERT_EQ(PLXTestSessionScope::Of(o)->layer, 80);
        if (leaves) {
            f.Hide();
            EXPECT_EQ(f.view.capture, nullptr);
            EXPECT_EQ(o->FindDragController(), nullptr);
            f.Show();
        } else {
            o->Hide(0);
            o->Show(0);
            EXPECT_EQ(PLXTestSessionScope::Of(o)->layer, 100);
            // The next press and move drag it afresh.
            Fixture::Mouse(o, 3, 60, 50);
            Fixture::Mouse(o, 2, 50, 50);
            Fixture::Mouse(o, 8, 55, 50);
            EXPECT_TRUE(o->IsDragActive());
            Fixture::Mouse(o, 3, 55, 50);
        }
        EXPECT_EQ(f.view.capture, nullptr) << leaves;
        EXPECT_EQ(o->FindDragController() == nullptr, leaves) << leaves;
    }
}

TEST(DragDrop, TheControllerIgnoresCallsOutsideTheirStates)
{
    Fixture f;
    f.app.SetCurrentTime(1000);
    PLXTestActive* o = f.Draggable(1, RKRect(0, 0, 50, 50), 300);
    PLXTestActive* t = f.Target(2, RKRect(300, 0, 500, 200));
    PLXTestActive* u = f.Target(3, RKRect(0, 300, 200, 400));
    f.Show();
    PLXDragDropController* d = o->GetDragController();
    // Idle: a move is ignored and answers that no drag goes on; there is
    // nothing to send back.
    EXPECT_TRUE(d->Drag(RKPoint(100, 100), true));
    EXPECT_EQ(Offset(o).x, 0);
    d->ReturnToStart(false);
    EXPECT_EQ(d->GetState(), PLXDragDropController::kIdle);
    // Dropped: a second drop elsewhere is ignored.
    d->DropOnto(RKFloatPoint(310, 10), t);
    d->DropOnto(RKFloatPoint(10, 310), u);
    EXPECT_EQ(o->GetDropTarget(), t);
    EXPECT_TRUE(u->DroppedItems().empty());
    EXPECT_EQ(Offset(o).x, 310);
    EXPECT_TRUE(d->Drag(RKPoint(0, 0), false));
    EXPECT_EQ(Offset(o).x, 310);
    // Gliding: a move is ignored and answers that the drag goes on.
    d->ReturnToStart(true);
    EXPECT_EQ(d->GetState(), PLXDragDropController::kReturning);
    EXPECT_FALSE(d->Drag(RKPoint(0, 0), true));
    d->ReturnToStart(false);
    EXPECT_EQ(d->GetState(), PLXDragDropController::kReturning);
    // The glide after a drop ends at the authored place, not the home offsets.
    bool keep = true;
    d->Update(1150, keep);
    EXPECT_TRUE(keep);
    EXPECT_EQ(Offset(o).x, 155);
    EXPECT_EQ(Offset(o).y, 5);
    d->Update(1300, keep);
    EXPECT_FALSE(keep);
    EXPECT_EQ(Offset(o).x, 0);
    EXPECT_EQ(o->GetStateAppearance(), A::kNormalLook);
    // Idle again: ticks keep nothing.
    keep = true;
    d->Update(1400, keep);
    EXPECT_FALSE(keep);
}

TEST(DragDrop, TheGridLiesWhereTheTargetAndItsItemsAreDrawn)
{
    // Authored at (200, 100), the target is moved to (0, 200) by a script;
    // the second item is moved and stretched to 30 x 10 (the widest, so
    // the cells are 30 wide with gaps of 3: 2 columns of 33 in 100 - 3, 31
    // left over: centres at 3 + 31 / 2 + 15 + 33 i; 20 high with gaps of 2:
    // 2 + 22 / 2 = 13 down).
    Fixture f;
    PLXTestActive* t = f.Target(100, RKRect(200, 100, 300, 200));
    t->GetActiveProperties()->dropArrangement = 2;
    PLXTestActive* a = f.Draggable(1, RKRect(0, 400, 20, 420));
    PLXTestActive* b = f.Draggable(2, RKRect(30, 400, 50, 420));
    f.Show();
    t->SetRect(RKRect(0, 200, 100, 300), false);
    b->SetRect(RKRect(500, 500, 530, 510), false);
    a->GetDragController()->DropOnto(RKFloatPoint(0, 0), t);
    b->GetDragController()->DropOnto(RKFloatPoint(0, 0), t);
    const RKPoint cells[] = {{33, 13}, {66, 13}};
    PLXTestActive* items[] = {a, b};
    for (int i = 0; i < 2; ++i) {
        const RKRect& r = items[i]->Rect();
        EXPECT_EQ(r.left + r.Width() / 2 + Offset(items[i]).x, 0 + cells[i].x) << i;
        EXPECT_EQ(r.top + r.Height() / 2 + Offset(items[i]).y, 200 + cells[i].y) << i;
    }
}

TEST(DragDrop, ATargetLeavingThePageLetsItsItemsGo)
{
    // As a script does with a cloned target: taken off the page and deleted.
    Fixture f;
    PLXTestActive* o = f.Draggable(1, RKRect(0, 0, 50, 50));
    PLXTestActive* t = f.Target(2, RKRect(300, 0, 500, 200));
    f.Show();
    f.Drag(o, {{10, 10}, {350, 50}});
    ASSERT_EQ(o->GetDropTarget(), t);
    t->Detach(f.instance);
    f.instance->RemoveChild(t, true);
    delete t;
    EXPECT_EQ(o->GetDropTarget(), nullptr);
    f.log.clear();
    f.Drag(o, {{360, 60}, {100, 100}});
    EXPECT_EQ(Offset(o).x, 340 - 260);
    EXPECT_EQ(Offset(o).y, 40 + 40);
    EXPECT_TRUE(f.Drops().empty());
}
