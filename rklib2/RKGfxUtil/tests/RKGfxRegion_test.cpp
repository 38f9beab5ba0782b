#include <gtest/gtest.h>
#include <pixman.h>

#include <atomic>
#include <memory>
#include <random>
#include <thread>
#include <string>
#include <vector>

#include "platform/RKSysRegion.h"
#include "rklib2/RKGfxUtil/RKGfxRegion.h"
#include "rklib2/RKUtil2/RKTrace.h"

namespace {

std::vector<RKRect> Rects(const RKGfxRegion& r)
{
    int32_t n = 0;
    const RKRect* p = r.GetRects(&n);
    return std::vector<RKRect>(p, p + n);
}

// The invariants every public operation leaves.
void ExpectWellFormed(const RKGfxRegion& r)
{
    const RKGfxRegionBand* b = r.GetFirstBand();
    switch (r.GetKind()) {
    case RKGfxRegion::kEmpty:
    case RKGfxRegion::kInfinite:
        ASSERT_EQ(b, nullptr);
        return;
    case RKGfxRegion::kRect:
        ASSERT_NE(b, nullptr);
        ASSERT_EQ(b->GetNext(), nullptr);
        ASSERT_EQ(b->GetCount(), 1);
        break;
    default:
        ASSERT_NE(b, nullptr);
        ASSERT_TRUE(b->GetNext() || b->GetCount() >= 2);
    }
    for (; b; b = b->GetNext()) {
        ASSERT_LT(b->Top(), b->Bottom());
        ASSERT_GE(b->GetCount(), 1);
        if (b->GetNext()) {
            ASSERT_LE(b->Bottom(), b->GetNext()->Top());
        }
        for (int32_t i = 0; i < b->GetCount(); ++i) {
            ASSERT_LT(b->GetInterval(i).left, b->GetInterval(i).right);
            ASSERT_GE(b->GetInterval(i).left, RKGfxRegionBand::kMin);
            ASSERT_LE(b->GetInterval(i).right, RKGfxRegionBand::kMax);
            if (i > 0) {
                ASSERT_LT(b->GetInterval(i - 1).right, b->GetInterval(i).left);
            }
        }
    }
}

struct PixRegion {
    pixman_region32_t r;
    PixRegion() { pixman_region32_init(&r); }
    PixRegion(const PixRegion& o)
    {
        pixman_region32_init(&r);
        pixman_region32_copy(&r, const_cast<pixman_region32_t*>(&o.r));
    }
    PixRegion& operator=(const PixRegion& o)
    {
        pixman_region32_copy(&r, const_cast<pixman_region32_t*>(&o.r));
        return *this;
    }
    ~PixRegion() { pixman_region32_fini(&r); }
};

PixRegion ToPixman(const RKGfxRegion& g)
{
    PixRegion p;
    std::vector<pixman_box32_t> boxes;
    for (const RKRect& q : Rects(g))
        boxes.push_back({q.left, q.top, q.right, q.bottom});
    pixman_region32_fini(&p.r);
    pixman_region32_init_rects(&p.r, boxes.data(), int(boxes.size()));
    return p;
}

bool SamePixels(const RKGfxRegion& g, const PixRegion& p)
{
    PixRegion mine = ToPixman(g);
    auto* theirs = const_cast<pixman_region32_t*>(&p.r);
    // pixman moves the extents of an empty region too; empty is empty.
    if (!pixman_region32_not_empty(&mine.r) && !pixman_region32_not_empty(theirs))
        return true;
    return pixman_region32_equal(&mine.r, theirs);
}

} // namespace

TEST(Region, DegenerateRectsChangeNothing)
{
    RKGfxRegion r;
    r.UnionRect(RKRect(0, 0, 0, 10));
    r.UnionRect(RKRect(0, 5, 10, 5));
    EXPECT_TRUE(r.IsEmpty());
    r.UnionRect(RKRect(5, 5, 10, 10));
    EXPECT_EQ(r.GetKind(), RKGfxRegion::kRect);
    EXPECT_EQ(r.GetBounds(), RKRect(5, 5, 10, 10));
    RKGfxRegion e;
    EXPECT_EQ(e.GetBounds(), RKRect(0, 0, -1, -1));
    // Set to a rectangle without area: empty, not a rectangle of nothing.
    for (const RKRect& none : {RKRect(0, 0, 0, 10), RKRect(5, 5, 10, 5), RKRect(0, 0, -1, -1)}) {
        RKGfxRegion s(RKRect(1, 1, 4, 4));
        s.SetToRect(none);
        EXPECT_TRUE(s.IsEmpty());
        ASSERT_NO_FATAL_FAILURE(ExpectWellFormed(s));
    }
}

TEST(Region, AdjacentRectsMergeIntoOne)
{
    RKGfxRegion side;
    side.UnionRect(RKRect(0, 0, 10, 10));
    side.UnionRect(RKRect(10, 0, 20, 10));
    EXPECT_EQ(side.GetKind(), RKGfxRegion::kRect);
    EXPECT_EQ(Rects(side), (std::vector<RKRect>{RKRect(0, 0, 20, 10)}));

    RKGfxRegion below;
    below.UnionRect(RKRect(0, 0, 10, 10));
    below.UnionRect(RKRect(0, 10, 10, 20));
    EXPECT_EQ(below.GetKind(), RKGfxRegion::kRect);
    EXPECT_EQ(Rects(below), (std::vector<RKRect>{RKRect(0, 0, 10, 20)}));

    // A rectangle filling the gap between two equal bands joins all three.
    RKGfxRegion gap;
    gap.UnionRect(RKRect(0, 0, 10, 10));
    gap.UnionRect(RKRect(0, 20, 10, 30));
    gap.UnionRect(RKRect(0, 10, 10, 20));
    EXPECT_EQ(gap.GetKind(), RKGfxRegion::kRect);

    RKGfxRegion apart;
    apart.UnionRect(RKRect(20, 0, 30, 10));
    apart.UnionRect(RKRect(0, 0, 10, 10));
    EXPECT_EQ(apart.GetKind(), RKGfxRegion::kComplex);
    EXPECT_EQ(Rects(apart), (std::vector<RKRect>{RKRect(0, 0, 10, 10), RKRect(20, 0, 30, 10)}));
}

TEST(Region, SubtractingAHoleGivesFourRectsInOrder)
{
    RKGfxRegion r(RKRect(0, 0, 10, 10));
    r.SubtractRect(RKRect(2, 2, 8, 8));
    EXPECT_EQ(r.GetKind(), RKGfxRegion::kComplex);
    EXPECT_EQ(Rects(r), (std::vector<RKRect>{RKRect(0, 0, 10, 2), RKRect(0, 2, 2, 8), RKRect(8, 2, 10, 8),
                                             RKRect(0, 8, 10, 10)}));
    r.SubtractRect(RKRect(0, 0, 10, 10));
    EXPECT_TRUE(r.IsEmpty());
}

TEST(Region, InfiniteRegionsBecomeTheExtentWhenCut)
{
    RKGfxRegion inf;
    inf.SetInfinite();
    EXPECT_EQ(inf.GetBounds(), RKGfxRegion::Extent());
    RKGfxRegion cut = inf;
    cut.SubtractRect(RKRect(0, 0, 10, 10));
    EXPECT_EQ(cut.GetKind(), RKGfxRegion::kComplex);
    RKGfxRegion edge = inf;
    edge.SubtractRect(RKRect(RKGfxRegionBand::kMin, RKGfxRegionBand::kMin, RKGfxRegionBand::kMax, 0));
    EXPECT_EQ(edge.GetKind(), RKGfxRegion::kRect);
    EXPECT_EQ(edge.GetBounds(), RKRect(RKGfxRegionBand::kMin, 0, RKGfxRegionBand::kMax, RKGfxRegionBand::kMax));

    RKGfxRegion clipped = inf;
    clipped.ClipToRect(RKRect(0, 0, 0, 5));
    EXPECT_TRUE(clipped.IsEmpty());
    RKGfxRegion copy = inf;
    RKGfxRegion two(RKRect(0, 0, 5, 5));
    two.UnionRect(RKRect(10, 10, 20, 20));
    copy.Intersect(two);
    EXPECT_EQ(copy, two);
    RKGfxRegion emptied = two;
    emptied.Intersect(RKGfxRegion());
    EXPECT_TRUE(emptied.IsEmpty());
    // Areas of the extent do not fit 32 bits.
    EXPECT_EQ(RKGfxRegion::Area(RKGfxRegion::Extent()), int64_t(0x7FFFFFFE) * 0x7FFFFFFE);
}

TEST(Region, InputBeyondTheExtentIsClipped)
{
    RKGfxRegion r;
    r.UnionRect(RKRect(-0x7FFFFFFF, 0, 0x7FFFFFFF, 10));
    EXPECT_EQ(r.GetBounds(), RKRect(RKGfxRegionBand::kMin, 0, RKGfxRegionBand::kMax, 10));
    // Moving past the extent keeps what stays inside instead of wrapping.
    r.Offset(RKPoint(0x40000000, 0));
    ExpectWellFormed(r);
    EXPECT_EQ(r.GetBounds(), RKRect(1, 0, RKGfxRegionBand::kMax, 10));
    r.Offset(RKPoint(0x7FFFFFFF, 0));
    EXPECT_TRUE(r.IsEmpty());
}

TEST(Region, OffsetMovesRectsAndBounds)
{
    RKGfxRegion r(RKRect(0, 0, 10, 10));
    r.UnionRect(RKRect(20, 5, 30, 15));
    r.Offset(RKPoint(3, -4));
    EXPECT_EQ(r.GetBounds(), RKRect(3, -4, 33, 11));
    EXPECT_EQ(Rects(r).front(), RKRect(3, -4, 13, 1));
}

TEST(Region, GDIRegionHasTheSamePixels)
{
    RKGfxRegion r(RKRect(0, 0, 10, 10));
    r.SubtractRect(RKRect(2, 2, 8, 8));
    r.UnionRect(RKRect(50, 50, 60, 55));
    auto gdi = r.CreateGDIRegion();
    ASSERT_TRUE(gdi);
    for (int y = -1; y < 62; ++y)
        for (int x = -1; x < 62; ++x) {
            bool in = false;
            for (const RKRect& q : Rects(r))
                in = in || q.Contains(x, y);
            ASSERT_EQ(gdi->PtInRegion(x, y), in) << x << "," << y;
        }
    RKGfxRegion back;
    back.SetFromGDIRegion(gdi.get());
    EXPECT_EQ(back, r);

    // Empty is an empty GDI region, not the one pixel the unset rectangle names.
    auto none = RKGfxRegion().CreateGDIRegion();
    EXPECT_TRUE(none->IsEmpty());
    RKGfxRegion fromEmpty(RKRect(1, 1, 2, 2));
    fromEmpty.SetFromGDIRegion(none.get());
    EXPECT_TRUE(fromEmpty.IsEmpty());
}

TEST(Region, PurgeExpandKeepsEveryPixel)
{
    RKGfxRegion r(RKRect(0, 0, 100, 100));
    r.UnionRect(RKRect(200, 200, 250, 250));
    r.UnionRect(RKRect(0, 300, 5, 305));
    RKGfxRegion before = r;
    r.PurgeExpand(2, 0);
    // The two largest stay; the small one joins the one whose union is
    // smaller: (0, 200, 250, 305) is 26250, (0, 0, 100, 305) would be 30500.
    RKGfxRegion expected(RKRect(0, 0, 100, 100));
    expected.UnionRect(RKRect(0, 200, 250, 305));
    EXPECT_TRUE(SamePixels(r, ToPixman(expected)));
    RKGfxRegion lost = before;
    lost.Subtract(r);
    EXPECT_TRUE(lost.IsEmpty());
}

TEST(Region, PurgeExpandTracesEveryThousandCalls)
{
    std::vector<std::string> traces;
    RKSetTraceCapture([&](const std::string& t) { traces.push_back(t); });
    RKGfxRegion r(RKRect(0, 0, 10, 10));
    r.UnionRect(RKRect(20, 0, 30, 10));
    for (int i = 0; i < 1000; ++i) {
        RKGfxRegion copy = r;
        copy.PurgeExpand(i < 10 ? 1 : 5, 0);
    }
    RKSetTraceCapture({});
    // Earlier tests may have counted a few calls already; the period ends once.
    ASSERT_EQ(traces.size(), 1u);
    EXPECT_NE(traces[0].find("RKGfxRegion::PurgeExpand changed"), std::string::npos);
    EXPECT_NE(traces[0].find("rklib2/RKGfxUtil/RKGfxRegion"), std::string::npos);
}

TEST(Region, PurgeDropsSmallPieces)
{
    RKGfxRegion r(RKRect(0, 0, 100, 100));
    r.UnionRect(RKRect(200, 200, 201, 201));
    r.UnionRect(RKRect(300, 300, 310, 310));
    r.Purge(1, 0);
    EXPECT_EQ(r.GetKind(), RKGfxRegion::kRect);
    EXPECT_EQ(r.GetBounds(), RKRect(0, 0, 100, 100));
    RKGfxRegion p(RKRect(0, 0, 100, 100));
    p.UnionRect(RKRect(200, 200, 201, 201));
    p.Purge(10, 1); // 1 % of the bounds' area
    EXPECT_EQ(p.GetKind(), RKGfxRegion::kRect);
}

TEST(Region, InflateGrowsEachRect)
{
    RKGfxRegion r(RKRect(10, 10, 20, 20));
    r.UnionRect(RKRect(30, 10, 40, 20));
    r.Inflate(1, 2, 3, 4);
    EXPECT_EQ(r.GetBounds(), RKRect(9, 8, 43, 24));
    EXPECT_TRUE(SamePixels(r, ToPixman([] {
                    RKGfxRegion e(RKRect(9, 8, 23, 24));
                    e.UnionRect(RKRect(29, 8, 43, 24));
                    return e;
                }())));
}

// Random sequences of operations give the same pixel sets as pixman's regions.
TEST(Region, RandomOperationsMatchPixman)
{
    std::mt19937 rng(20240611);
    auto coord = [&] { return int32_t(rng() % 90) - 20; };
    auto rect = [&] {
        int32_t l = coord(), t = coord();
        return RKRect(l, t, l + int32_t(rng() % 40) - 5, t + int32_t(rng() % 40) - 5);
    };
    const RKRect ext = RKGfxRegion::Extent();
    pixman_box32_t extBox{ext.left, ext.top, ext.right, ext.bottom};

    for (int round = 0; round < 200; ++round) {
        RKGfxRegion a, b;
        PixRegion pa, pb;
        for (int step = 0; step < 30; ++step) {
            RKRect q = rect();
            bool valid = q.Width() > 0 && q.Height() > 0;
            RKGfxRegion& g = (step & 1) ? a : b;
            PixRegion& p = (step & 1) ? pa : pb;
            switch (rng() % 9) {
            case 0:
            case 1:
                g.UnionRect(q);
                if (valid)
                    pixman_region32_union_rect(&p.r, &p.r, q.left, q.top, q.Width(), q.Height());
                break;
            case 2:
                g.SubtractRect(q);
                if (valid) {
                    PixRegion t;
                    pixman_region32_init_rect(&t.r, q.left, q.top, q.Width(), q.Height());
                    pixman_region32_subtract(&p.r, &p.r, &t.r);
                }
                break;
            case 3:
                g.ClipToRect(q);
                if (valid)
                    pixman_region32_intersect_rect(&p.r, &p.r, q.left, q.top, q.Width(), q.Height());
                else
                    pixman_region32_clear(&p.r);
                break;
            case 4:
                a.Union(b);
                pixman_region32_union(&pa.r, &pa.r, &pb.r);
                break;
            case 5:
                a.Subtract(b);
                pixman_region32_subtract(&pa.r, &pa.r, &pb.r);
                break;
            case 6:
                b.Intersect(a);
                pixman_region32_intersect(&pb.r, &pb.r, &pa.r);
                break;
            case 7: {
                RKPoint d(int32_t(rng() % 11) - 5, int32_t(rng() % 11) - 5);
                g.Offset(d);
                pixman_region32_translate(&p.r, d.x, d.y);
                break;
            }
            case 8:
                if (rng() % 4 == 0) {
                    // Everything but the region, then back within a frame.
                    g.Invert();
                    pixman_region32_inverse(&p.r, &p.r, &extBox);
                    g.ClipToRect(RKRect(-30, -30, 120, 120));
                    pixman_region32_intersect_rect(&p.r, &p.r, -30, -30, 150, 150);
                }
                break;
            }
            ASSERT_NO_FATAL_FAILURE(ExpectWellFormed(a));
            ASSERT_NO_FATAL_FAILURE(ExpectWellFormed(b));
            ASSERT_TRUE(SamePixels(a, pa)) << "round " << round << " step " << step;
            ASSERT_TRUE(SamePixels(b, pb)) << "round " << round << " step " << step;
            if (!a.IsEmpty() && !a.IsInfinite()) {
                const RKRect& bounds = a.GetBounds();
                EXPECT_EQ(bounds, RKRect(pa.r.extents.x1, pa.r.extents.y1, pa.r.extents.x2, pa.r.extents.y2));
            }
        }
        // Every pixel of a region survives a round trip through the GDI form.
        auto gdi = a.CreateGDIRegion();
        RKGfxRegion back;
        back.SetFromGDIRegion(gdi.get());
        ASSERT_TRUE(SamePixels(back, pa));
        // And simplifying never loses a pixel.
        RKGfxRegion purged = a;
        purged.PurgeExpand(3, 0);
        RKGfxRegion lost = a;
        lost.Subtract(purged);
        ASSERT_TRUE(lost.IsEmpty());
        ASSERT_NO_FATAL_FAILURE(ExpectWellFormed(purged));
        RKGfxRegion checked = a;
        checked.CheckRegion();
        ASSERT_TRUE(SamePixels(checked, pa));
    }
}

// A clipped copy is the copy clipped, whatever the target held before:
// random regions, clip rectangles inside, across, around and outside them.
TEST(Region, ClippedCopiesEqualACopyClipped)
{
    std::mt19937 rng(20261217);
    auto coord = [&] { return int32_t(rng() % 120) - 20; };
    auto rect = [&] {
        int32_t l = coord(), t = coord();
        return RKRect(l, t, l + int32_t(rng() % 60) - 5, t + int32_t(rng() % 60) - 5);
    };
    RKGfxRegion target; // kept across rounds, so its bands are reused
    for (int round = 0; round < 400; ++round) {
        RKGfxRegion source;
        ASSERT_NO_FATAL_FAILURE(ExpectWellFormed(source));
        const int kind = int(rng() % 4);
        if (kind == 1)
            source.SetToRect(rect());
        else if (kind == 2)
            source.SetInfinite();
        else if (kind == 3)
            for (int i = 0; i < 12; ++i) {
                source.UnionRect(rect());
                if (i % 3 == 2)
                    source.SubtractRect(rect());
            }
        ASSERT_NO_FATAL_FAILURE(ExpectWellFormed(source));
        const RKRect clip = round % 10 == 0 ? RKRect(-1000, -1000, 1000, 1000) : rect();
        RKGfxRegion expected = source;
        expected.ClipToRect(clip);
        if (round % 7 == 0)
            target.SetInfinite();
        target.SetToClipped(source, clip);
        ASSERT_NO_FATAL_FAILURE(ExpectWellFormed(target));
        ASSERT_TRUE(target == expected) << "round " << round;
        ASSERT_EQ(target.GetKind(), expected.GetKind()) << "round " << round;
        ASSERT_TRUE(SamePixels(target, ToPixman(expected))) << "round " << round;
        if (!expected.IsEmpty())
            ASSERT_EQ(target.GetBounds(), expected.GetBounds()) << "round " << round;
    }
    // Clipped into itself.
    RKGfxRegion self(RKRect(0, 0, 50, 50));
    self.SubtractRect(RKRect(10, 10, 20, 20));
    RKGfxRegion expected = self;
    expected.ClipToRect(RKRect(5, 5, 15, 15));
    self.SetToClipped(self, RKRect(5, 5, 15, 15));
    EXPECT_TRUE(self == expected);

    // Rectangles touching the bounds of a complex region from outside, and
    // reaching one pixel into it.
    RKGfxRegion ring(RKRect(10, 10, 40, 40));
    ring.SubtractRect(RKRect(20, 20, 30, 30));
    RKGfxRegion reused(RKRect(0, 0, 5, 5));
    for (const RKRect& clip : {RKRect(0, 0, 10, 50), RKRect(40, 0, 50, 50), RKRect(0, 0, 50, 10), RKRect(0, 40, 50, 50),
                               RKRect(0, 0, 11, 50), RKRect(39, 0, 50, 50), RKRect(0, 0, 50, 11), RKRect(0, 39, 50, 50),
                               RKRect(21, 21, 29, 29)}) {
        RKGfxRegion want = ring;
        want.ClipToRect(clip);
        reused.SetToClipped(ring, clip);
        ASSERT_NO_FATAL_FAILURE(ExpectWellFormed(reused));
        EXPECT_TRUE(reused == want) << clip.left << "," << clip.top << "," << clip.right << "," << clip.bottom;
        EXPECT_EQ(reused.IsEmpty(), want.IsEmpty());
    }
}

// Bands freed on one thread are taken again on another: regions are built on
// several threads at once, handed over, changed and freed where they land,
// and every result has the pixels the same steps give on one thread.
TEST(Region, RegionsHandedBetweenThreadsKeepTheirPixels)
{
    constexpr int kThreads = 4, kRounds = 300;
    auto build = [](uint32_t seed) {
        std::mt19937 rng(seed);
        RKGfxRegion r;
        for (int i = 0; i < 20; ++i) {
            int32_t l = int32_t(rng() % 200), t = int32_t(rng() % 200);
            RKRect q(l, t, l + 1 + int32_t(rng() % 60), t + 1 + int32_t(rng() % 60));
            if (i % 4 == 3)
                r.SubtractRect(q);
            else
                r.UnionRect(q);
        }
        return r;
    };
    auto change = [](RKGfxRegion& r, uint32_t seed) {
        RKGfxRegion cut(RKRect(int32_t(seed % 50), 0, int32_t(seed % 50) + 120, 260));
        cut.SubtractRect(RKRect(60, 60, 90, 200));
        r.Intersect(cut);
        r.Offset(RKPoint(3, -2));
    };
    std::vector<std::vector<RKRect>> expected(kThreads * kRounds);
    for (int i = 0; i < kThreads * kRounds; ++i) {
        RKGfxRegion r = build(uint32_t(i));
        change(r, uint32_t(i));
        expected[size_t(i)] = Rects(r);
    }
    // Thread k builds the regions of its slot, thread k+1 changes and frees them.
    std::vector<std::unique_ptr<RKGfxRegion>> made(kThreads * kRounds);
    std::vector<std::vector<RKRect>> got(kThreads * kRounds);
    std::vector<std::atomic<bool>> ready(kThreads * kRounds);
    std::vector<std::thread> threads;
    for (int k = 0; k < kThreads; ++k)
        threads.emplace_back([&, k] {
            const int from = ((k + kThreads - 1) % kThreads) * kRounds;
            for (int i = 0; i < kRounds; ++i) {
                const int mine = k * kRounds + i;
                made[size_t(mine)] = std::make_unique<RKGfxRegion>(build(uint32_t(mine)));
                ready[size_t(mine)].store(true, std::memory_order_release);
                const int theirs = from + i;
                while (!ready[size_t(theirs)].load(std::memory_order_acquire))
                    std::this_thread::yield();
                change(*made[size_t(theirs)], uint32_t(theirs));
                got[size_t(theirs)] = Rects(*made[size_t(theirs)]);
                made[size_t(theirs)].reset();
            }
        });
    for (auto& t : threads)
        t.join();
    for (int i = 0; i < kThreads * kRounds; ++i)
        ASSERT_EQ(got[size_t(i)], expected[size_t(i)]) << "region " << i;
}

namespace {

// What a region shows: its kind, its bounds and its rectangles band by band.
struct Shape {
    int32_t kind;
    RKRect bounds;
    std::vector<RKRect> rects;
    bool operator==(const Shape&) const = default;
};

Shape ShapeOf(const RKGfxRegion& r)
{
    Shape s{r.GetKind(), r.IsEmpty() ? RKRect() : r.GetBounds(), {}};
    if (!r.IsEmpty())
        s.rects = Rects(r);
    return s;
}

std::string Describe(const Shape& s)
{
    std::string out = "kind " + std::to_string(s.kind) + ":";
    for (const RKRect& q : s.rects)
        out += " (" + std::to_string(q.left) + "," + std::to_string(q.top) + "," + std::to_string(q.right) + "," +
               std::to_string(q.bottom) + ")";
    return out;
}

// Sets the way rectangles are held for a scope.
struct InlineRects {
    explicit InlineRects(bool on) : was(RKGfxRegion::RectanglesInline()) { RKGfxRegion::SetRectanglesInline(on); }
    ~InlineRects() { RKGfxRegion::SetRectanglesInline(was); }
    InlineRects(const InlineRects&) = delete;
    InlineRects& operator=(const InlineRects&) = delete;
    bool was;
};

} // namespace

// Rectangles held inline against every rectangle in its band: the same random
// steps on two sets of regions, each step run once each way, leave the same
// kind, bounds and rectangles and give the same answers. The rectangles are
// drawn near each region's bounds as often as at random, so that unions which
// stay one rectangle (inside, around, beside, above, below) and cuts that
// empty it or miss it come up often.
TEST(Region, RectanglesHeldInlineGiveWhatTheirBandsGive)
{
    const InlineRects restore(RKGfxRegion::RectanglesInline());
    std::mt19937 rng(20261230);
    auto pick = [&](int32_t n) { return int32_t(rng() % uint32_t(n)); };
    auto random = [&] {
        int32_t l = pick(60) - 10, t = pick(60) - 10;
        // Now and then past the extent on the left, which a rectangle set
        // directly keeps.
        if (pick(10) == 0)
            return RKRect(RKGfxRegionBand::kMin - 16, t, l + 20, t + 1 + pick(30));
        return RKRect(l, t, l + pick(36) - 4, t + pick(36) - 4);
    };
    auto near = [&](const RKRect& b) {
        const int32_t d = pick(4) - 1;
        switch (pick(7)) {
        case 0: // inside
            return RKRect(b.left + pick(3), b.top + pick(3), b.right - pick(3), b.bottom - pick(3));
        case 1: // around
            return RKRect(b.left - pick(3), b.top - pick(3), b.right + pick(3), b.bottom + pick(3));
        case 2: // beside, the same rows
            return RKRect(b.right - d, b.top, b.right + 1 + pick(9), b.bottom);
        case 3:
            return RKRect(b.left - 1 - pick(9), b.top, b.left + d, b.bottom);
        case 4: // below or above, the same columns
            return RKRect(b.left, b.bottom - d, b.right, b.bottom + 1 + pick(9));
        case 5:
            return RKRect(b.left, b.top - 1 - pick(9), b.right, b.top + d);
        default: // one side moved
            return RKRect(b.left + pick(3) - 1, b.top, b.right, b.bottom + pick(3) - 1);
        }
    };
    constexpr int kRegions = 4;
    int64_t steps = 0, rectsSeen = 0;
    for (int round = 0; round < 400; ++round) {
        RKGfxRegion held[kRegions], banded[kRegions];
        for (int step = 0; step < 40; ++step) {
            const int i = pick(kRegions), j = pick(kRegions);
            const int op = pick(20);
            const RKGfxRegion& boundsFrom = banded[i];
            const RKRect q = (!boundsFrom.IsEmpty() && !boundsFrom.IsInfinite() && pick(2)) ? near(boundsFrom.GetBounds())
                                                                                             : random();
            const RKPoint d = pick(20) == 0 ? RKPoint(0x3FFFFFF0 - pick(3), -0x3FFFFFF0)
                                            : RKPoint(pick(11) - 5, pick(11) - 5);
            const int32_t m = pick(4), pc = pick(3) * 10;
            auto run = [&](RKGfxRegion* set, bool inlineRects) -> int64_t {
                const InlineRects mode(inlineRects);
                RKGfxRegion& g = set[i];
                const RKGfxRegion& o = set[j];
                switch (op) {
                case 0:
                    g.SetToRect(q);
                    return 0;
                case 1:
                    if (pick(2))
                        g.SetEmpty();
                    else
                        g.SetInfinite();
                    return 0;
                case 2:
                case 3:
                    g.UnionRect(q);
                    return 0;
                case 4:
                    g.Union(o);
                    return 0;
                case 5:
                    g.SubtractRect(q);
                    return 0;
                case 6:
                    g.Subtract(o);
                    return 0;
                case 7:
                    g.ClipToRect(q);
                    return 0;
                case 8:
                    g.SetToClipped(o, q);
                    return 0;
                case 9:
                    return g.IntersectRectNotEmpty(q);
                case 10:
                    return g.IntersectNotEmpty(o);
                case 11:
                    g.Invert();
                    g.ClipToRect(RKRect(-20, -20, 80, 80));
                    return 0;
                case 12:
                    g.Offset(d);
                    return 0;
                case 13:
                    g.Inflate(m - 1, 2 - m, m, 1);
                    return 0;
                case 14:
                    if (pc == 0)
                        g.PurgeExpand(m, pc);
                    else
                        g.Purge(m, pc);
                    return 0;
                case 15:
                    return g.CheckRegion();
                case 16:
                    g = o;
                    return 0;
                case 17:
                    return (g == o) * 2 + (g != o);
                case 18: {
                    // The bands a walker sees.
                    uint64_t sum = 0;
                    for (const RKGfxRegionBand* b = g.GetFirstBand(); b; b = b->GetNext())
                        sum = sum * 31 + uint64_t(b->Top()) * 7 + uint64_t(b->Bottom()) * 3 + uint64_t(b->GetCount());
                    return int64_t(sum);
                }
                default: {
                    int32_t n = 0;
                    const RKRect* r = g.GetRects(&n);
                    return n == 0 ? 0 : n * 1000 + r[n - 1].right;
                }
                }
            };
            // The random picks inside run() must be the same both times.
            const auto saved = rng;
            const int64_t a = run(held, true);
            rng = saved;
            const int64_t b = run(banded, false);
            ASSERT_EQ(a, b) << "round " << round << " step " << step << " operation " << op;
            for (int k = 0; k < kRegions; ++k) {
                const Shape want = ShapeOf(banded[k]), got = ShapeOf(held[k]);
                ASSERT_TRUE(got == want) << "round " << round << " step " << step << " operation " << op << " region "
                                         << k << "\n held   " << Describe(got) << "\n banded " << Describe(want);
                rectsSeen += want.kind == RKGfxRegion::kRect;
            }
            ++steps;
        }
    }
    // The steps left a rectangle often enough to test the inline form.
    EXPECT_GT(rectsSeen, steps);
}

// Equal regions have the same rows as well as the same columns.
TEST(Region, RegionsOfTheSameColumnsInOtherRowsDiffer)
{
    for (bool inlineRects : {true, false}) {
        const InlineRects mode(inlineRects);
        RKGfxRegion a(RKRect(0, 0, 10, 10)), b(RKRect(0, 5, 10, 15));
        EXPECT_FALSE(a == b);
        EXPECT_TRUE(a != b);
        a.UnionRect(RKRect(20, 0, 30, 10));
        b.UnionRect(RKRect(20, 5, 30, 15));
        EXPECT_FALSE(a == b);
        b.Offset(RKPoint(0, -5));
        EXPECT_TRUE(a == b);
    }
}

// A rectangle set directly may reach past the extent; a cut that meets its
// rows brings it within the extent as its band is brought, whether or not the
// cut takes pixels.
TEST(Region, RectanglesPastTheExtentAreCutAsTheirBandsAre)
{
    const InlineRects restore(RKGfxRegion::RectanglesInline());
    const RKRect past(RKGfxRegionBand::kMin - 16, 10, 40, 30);
    for (const RKRect& cut : {RKRect(50, 10, 60, 30), RKRect(40, 0, 60, 40), RKRect(0, 30, 10, 40),
                              RKRect(0, 0, 40, 5), RKRect(0, 15, 10, 20), RKRect(0, 0, 50, 40), past}) {
        Shape got, want;
        for (bool inlineRects : {true, false}) {
            const InlineRects mode(inlineRects);
            RKGfxRegion r;
            r.SetToRect(past);
            r.SubtractRect(cut);
            (inlineRects ? got : want) = ShapeOf(r);
        }
        EXPECT_TRUE(got == want) << cut.left << "," << cut.top << "\n held   " << Describe(got) << "\n banded "
                                 << Describe(want);
    }
}

// A percentage of an area near the extent's passes 64 bits: the pieces under
// it still go, and the larger ones stay.
TEST(Region, PurgingARegionAsLargeAsTheExtentDropsItsSmallPieces)
{
    RKGfxRegion r;
    r.SetToRect(RKGfxRegion::Extent());
    r.SubtractRect(RKRect(0, 0, 10, 10));
    ASSERT_EQ(Rects(r).size(), 4u);
    RKGfxRegion expanded = r;
    r.Purge(10, 20);
    const RKRect& e = RKGfxRegion::Extent();
    EXPECT_EQ(Rects(r), (std::vector<RKRect>{RKRect(e.left, e.top, e.right, 0), RKRect(e.left, 10, e.right, e.bottom)}));
    // Simplifying the other way keeps every pixel.
    expanded.PurgeExpand(10, 20);
    RKGfxRegion lost;
    lost.SetToRect(RKGfxRegion::Extent());
    lost.Subtract(expanded);
    EXPECT_TRUE(lost.IsEmpty());
}
