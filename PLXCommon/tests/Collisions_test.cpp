// Hit tests on the transformed shape, the rectangle test of drops, segment
// intersection, collisions checked against GEOS, and the collision partners
// and watchers that collision triggers make.
#include <gtest/gtest.h>
#include <geos_c.h>

#include <limits>
#include <random>

#include "PLXCommon/Actions/PLXCollisionTrigger.h"
#include "PLXCommon/tests/PLXTestObjects.h"
#include "PLXCommon/tests/PLXTestShapes.h"

namespace CollisionsTest {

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
        (parent ? parent : instance)->AddChild(o, nullptr);
        return o;
    }
    void Show()
    {
        PLXTestShowActiveChildren(instance);
    }
    void Hide() { PLXTestHideChildren(instance); }
};


} // namespace CollisionsTest

TEST(Collisions, SegmentsIntersectIncludingEndsAndLargeCoordinates)
{
    struct Case {
        RKPoint a1, a2, b1, b2;
        bool expected;
    };
    const Case cases[] = {
        {{0, 0}, {10, 10}, {0, 10}, {10, 0}, true},                 // crossing
        {{0, 0}, {10, 0}, {10, 0}, {20, 5}, true},                  // shared end point
        {{0, 0}, {10, 0}, {5, 0}, {15, 0}, true},                   // collinear overlap
        {{0, 0}, {10, 0}, {11, 0}, {15, 0}, false},                 // collinear apart
        {{0, 0}, {10, 0}, {0, 1}, {10, 1}, false},                  // parallel
        {{0, 0}, {10, 0}, {5, 0}, {5, 7}, true},                    // T touching
        {{0, 0}, {10, 0}, {5, 1}, {5, 7}, false},                   // T short of it
        {{0, 0}, {10, 10}, {10, 0}, {6, 4}, false},                 // would cross if longer
        {{3, 3}, {3, 3}, {0, 0}, {6, 6}, true},                     // a point on a segment
        // Beyond 16 bits: 70000 wraps to 4464, which the x ranges would
        // otherwise take for a crossing.
        {{70000, 0}, {70010, 10}, {4464, 0}, {4474, 10}, false},
        // Products beyond 32 bits.
        {{-100000, -100000}, {100000, 100000}, {-100000, 100000}, {100000, -100000}, true},
        {{-100000, -100000}, {100000, 100000}, {-100000, 100000}, {-1, 1}, false},
        {{-100000, -100000}, {100000, 100000}, {-100000, 100000}, {0, 0}, true},
        {{-2000000000, 0}, {2000000000, 1}, {0, -2000000000}, {1, 2000000000}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PLXActiveGraphicalObject::SegmentsIntersect(c.a1, c.a2, c.b1, c.b2), c.expected)
            << c.a1.x << "," << c.a1.y << " " << c.a2.x << "," << c.a2.y << " / " << c.b1.x << "," << c.b1.y << " "
            << c.b2.x << "," << c.b2.y;
        // Order of the segments and of their ends does not matter.
        EXPECT_EQ(PLXActiveGraphicalObject::SegmentsIntersect(c.b2, c.b1, c.a2, c.a1), c.expected);
    }
}

TEST(Collisions, RotatedBoxesAndContainment)
{
    CollisionsTest::Fixture f;
    auto* a = f.Add(1, RKRect(0, 0, 100, 100));
    auto* b = f.Add(2, RKRect(100, 100, 200, 200));
    auto* inner = f.Add(3, RKRect(40, 40, 60, 60));
    f.Show();
    EXPECT_FALSE(a->CollidesWith(b));
    EXPECT_TRUE(a->CollidesWith(inner)); // no edge crosses: containment
    EXPECT_TRUE(inner->CollidesWith(a));
    // Turned by 45 degrees, side by side along the diagonal, the bounds
    // of both overlap but the diamonds stay apart.
    PLXTestTransform(a, 0.785398f, 1, 1, 0, 0, 0, 0);
    PLXTestTransform(b, 0.785398f, 1, 1, 0, 0, 0, 0);
    RKRect ab, bb, both;
    a->GetTransformedPageBounds(ab);
    b->GetTransformedPageBounds(bb);
    ASSERT_TRUE(both.Intersect(ab, bb));
    EXPECT_FALSE(a->CollidesWith(b));
    PLXTestTransform(b, 0.785398f, 1, 1, 0, 0, -40, -40);
    EXPECT_TRUE(a->CollidesWith(b));
}

TEST(Collisions, CollidesExactlyWhenGeosSaysTheQuadrilateralsIntersect)
{
    CollisionsTest::Fixture f;
    auto* a = f.Add(1, RKRect(0, 0, 10, 10));
    auto* b = f.Add(2, RKRect(0, 0, 10, 10));
    f.Show();
    GEOSContextHandle_t h = GEOS_init_r();
    std::mt19937 rng(12345);
    std::uniform_real_distribution<float> angle(-6.3f, 6.3f), scale(0.5f, 2.0f);
    std::uniform_int_distribution<int32_t> skew(-500, 500), size(20, 400);
    int32_t hits = 0, misses = 0;
    for (int32_t i = 0; i < 3000; ++i) {
        // A third of the pairs lie far from the origin.
        const int32_t base = i % 3 == 0 ? 24000 : 0;
        std::uniform_int_distribution<int32_t> pos(base - 300, base + 300);
        for (PLXActiveGraphicalObject* o : {a, b}) {
            const int32_t l = pos(rng), t = pos(rng);
            o->SetRect(RKRect(l, t, l + size(rng), t + size(rng)), false);
            PLXTestTransform(o, angle(rng), scale(rng), scale(rng), skew(rng), skew(rng), 0, 0);
        }
        GEOSGeometry* qa = PLXTestQuad(h, a);
        GEOSGeometry* qb = PLXTestQuad(h, b);
        const char oracle = GEOSIntersects_r(h, qa, qb);
        ASSERT_NE(oracle, 2);
        const bool expected = oracle == 1;
        ASSERT_EQ(a->CollidesWith(b), expected) << "pair " << i;
        ASSERT_EQ(b->CollidesWith(a), expected) << "pair " << i;
        (expected ? hits : misses)++;
        GEOSGeom_destroy_r(h, qa);
        GEOSGeom_destroy_r(h, qb);
    }
    GEOS_finish_r(h);
    // Both answers are well represented.
    EXPECT_GT(hits, 300);
    EXPECT_GT(misses, 300);
}

TEST(Collisions, FixedPointConversionsOfFarPointsAndDamagedOffsets)
{
    CollisionsTest::Fixture f;
    auto* o = f.Add(1, RKRect(0, 0, 100, 100));
    f.Show();
    // Whole points wrap as 32-bit 16.16 does: 70000 comes out as 4464.
    PLXTestTransform(o, 0, 1, 1, 0, 0, 1, 0);
    RKPoint p(70000, 50);
    o->TransformPoint(p, false);
    EXPECT_EQ(p.x, 4465);
    EXPECT_EQ(p.y, 50);
    // A NaN offset moves nothing; one past the range stops at its edge.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    PLXTestTransform(o, 0, 1, 1, 0, 0, nan, 3e38f);
    p = RKPoint(0, 0);
    o->TransformPoint(p, false);
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 32767);
}

TEST(Collisions, HitTestFollowsTheTransformAndDrawnPixels)
{
    CollisionsTest::Fixture f;
    auto* a = f.Add(1, RKRect(100, 100, 200, 150));
    auto* child = f.Add(2, RKRect(10, 10, 30, 30), a); // (110, 110)-(130, 130) on the page
    f.Show();
    struct Case {
        RKPoint p;
        bool expected;
    };
    // Left and top inclusive, right and bottom exclusive.
    for (const Case& c : {Case{{100, 100}, true}, Case{{199, 149}, true}, Case{{200, 120}, false},
                          Case{{150, 150}, false}, Case{{99, 120}, false}})
        EXPECT_EQ(a->HitTestPoint(c.p), c.expected) << c.p.x << "," << c.p.y;
    // Turned a quarter about its centre (150, 125): 50 wide becomes 50 high.
    PLXTestTransform(a, 1.5707964f, 1, 1, 0, 0, 0, 0);
    EXPECT_TRUE(a->HitTestPoint(RKPoint(150, 170)));
    EXPECT_FALSE(a->HitTestPoint(RKPoint(190, 125)));
    // The child turns with its parent.
    EXPECT_FALSE(child->HitTestPoint(RKPoint(115, 115)));
    // A hidden parent hides the child from the pointer.
    PLXTestTransform(a, 0, 1, 1, 0, 0, 0, 0);
    ASSERT_TRUE(child->HitTestPoint(RKPoint(115, 115)));
    a->Hide(0);
    EXPECT_FALSE(child->HitTestPoint(RKPoint(115, 115)));
    a->Show(0);
    // With hit on drawn pixels the picture's opacity decides, asked at the
    // window point; 25 is not yet opaque.
    a->GetActiveProperties()->hitOnDrawnPixels = 1;
    f.view.scalePercent = 200;
    auto* s = PLXTestSessionScope::Of(a);
    s->alphaAt = [](const RKPoint& p) { return p.x < 300 ? 25 : 26; };
    EXPECT_FALSE(a->HitTestPoint(RKPoint(140, 120)));
    EXPECT_TRUE(a->HitTestPoint(RKPoint(160, 120)));
    ASSERT_FALSE(s->asked.empty());
    EXPECT_EQ(s->asked.back(), RKPoint(320, 240));
    EXPECT_FALSE(a->HitTestPoint(RKPoint(250, 120))); // outside: not asked
    EXPECT_EQ(s->asked.back(), RKPoint(320, 240));
}

TEST(Collisions, RectInsideForDropNeedsBothCornersOnTheTarget)
{
    CollisionsTest::Fixture f;
    auto* target = f.Add(1, RKRect(0, 0, 100, 100));
    f.Show();
    struct Case {
        RKRect r;
        bool expected;
    };
    for (const Case& c : {Case{RKRect(0, 0, 100, 100), true}, Case{RKRect(10, 10, 101, 50), false},
                          Case{RKRect(-1, 10, 20, 20), false}, Case{RKRect(50, 50, 60, 60), true}})
        EXPECT_EQ(target->RectInsideForDrop(c.r), c.expected) << c.r.left << "," << c.r.right;
    target->GetActiveProperties()->hitOnDrawnPixels = 1;
    PLXTestSessionScope::Of(target)->alphaAt = [](const RKPoint& p) { return p.y >= 50 ? 255 : 0; };
    EXPECT_FALSE(target->RectInsideForDrop(RKRect(10, 40, 20, 60)));
    EXPECT_TRUE(target->RectInsideForDrop(RKRect(10, 50, 20, 60)));
    target->Hide(0);
    EXPECT_FALSE(target->RectInsideForDrop(RKRect(10, 50, 20, 60)));
}

TEST(Collisions, TriggerPartnersWatchersAndEventsOncePerChange)
{
    CollisionsTest::Fixture f;
    auto* a = f.Add(1, RKRect(0, 0, 50, 50));
    auto* b = f.Add(2, RKRect(200, 0, 250, 50));
    auto* plain = new PLXTestGraphical(3);
    f.instance->AddChild(plain, nullptr);
    f.Show();
    f.log.clear();
    // The trigger lists b, an object that is not active, and a code that is
    // not on the page: only b becomes a partner.
    PLXCollisionTrigger trigger(b->GetObjectCode(), PLXCollisionTrigger::kDefaultEvent);
    trigger.Activate(nullptr, a);
    PLXCollisionTrigger others(plain->GetObjectCode(), PLXCollisionTrigger::kDefaultEvent);
    others.Activate(nullptr, a);
    PLXCollisionTrigger missing(PLXObjectCode(1, 99, 77), PLXCollisionTrigger::kDefaultEvent);
    missing.Activate(nullptr, a);
    EXPECT_EQ(a->CollisionPartners(), std::vector<PLXObjectCode>{b->GetObjectCode()});
    EXPECT_EQ(b->CollisionWatchers(), std::vector<PLXObjectCode>{a->GetObjectCode()});
    EXPECT_TRUE(b->CollisionPartners().empty());

    // Moving either marks the object with partners.
    f.view.marked.clear();
    b->SetDisplayOffset(-170, 0);
    a->SetDisplayOffset(1, 0);
    EXPECT_EQ(f.view.marked, (std::vector<uint32_t>{1, 1}));
    a->CheckCollisions();
    a->CheckCollisions();
    EXPECT_EQ(f.log, std::vector<std::string>{"collision 0x810001 2"});
    ASSERT_EQ(a->CurrentCollisions().size(), 1u);

    // A hidden partner is skipped: the collision goes on until it shows again.
    f.log.clear();
    b->Hide(0);
    b->SetDisplayOffset(0, 0);
    f.log.clear();
    a->CheckCollisions();
    EXPECT_TRUE(f.log.empty());
    b->Show(0);
    f.log.clear();
    a->CheckCollisions();
    EXPECT_EQ(f.log, std::vector<std::string>{"collision 0x810002 2"});
    EXPECT_TRUE(a->CurrentCollisions().empty());

    // With hit on drawn pixels the pictures decide once the shapes touch.
    f.log.clear();
    b->SetDisplayOffset(-170, 0);
    b->GetActiveProperties()->hitOnDrawnPixels = 1;
    a->CheckCollisions();
    EXPECT_TRUE(f.log.empty());
    PLXTestSessionScope::Of(a)->pixelsMeet = true;
    a->CheckCollisions();
    EXPECT_EQ(f.log, std::vector<std::string>{"collision 0x810001 2"});

    // Detaching forgets partners, watchers and collisions.
    f.Hide();
    EXPECT_TRUE(a->CollisionPartners().empty());
    EXPECT_TRUE(b->CollisionWatchers().empty());
    EXPECT_TRUE(a->CurrentCollisions().empty());
}

TEST(Collisions, ManyPartnersAreFoundAtEveryLevel)
{
    CollisionsTest::Fixture f;
    auto* mover = f.Add(1, RKRect(0, 0, 100, 100));
    auto* holder = f.Add(2, RKRect(500, 500, 600, 600));
    auto* nested = f.Add(3, RKRect(-480, -480, -470, -470), holder); // (20, 20) on the page
    std::vector<PLXTestActive*> row;
    for (uint32_t i = 0; i < 6; ++i)
        row.push_back(f.Add(10 + i, RKRect(int32_t(i) * 60, 150, int32_t(i) * 60 + 20, 170)));
    f.Show();
    f.log.clear();
    for (PLXTestActive* o : row)
        mover->AddCollisionPartner(o->GetObjectCode());
    mover->AddCollisionPartner(nested->GetObjectCode());
    mover->AddCollisionPartner(holder->GetObjectCode());
    // Moved down by 60: the first two of the row and the nested object
    // (now outside) change.
    mover->CheckCollisions();
    EXPECT_EQ(f.log, std::vector<std::string>{"collision 0x810001 3"});
    f.log.clear();
    mover->SetDisplayOffset(0, 60);
    mover->CheckCollisions();
    EXPECT_EQ(f.log, (std::vector<std::string>{"collision 0x810001 10", "collision 0x810001 11",
                                               "collision 0x810002 3"}));
}
