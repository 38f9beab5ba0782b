#include <gtest/gtest.h>

#include <vector>

#include "rklib2/RKGfxUtil/RKGfxRegionBand.h"

namespace {

using Spans = std::vector<std::pair<int32_t, int32_t>>;

Spans Of(const RKGfxRegionBand& b)
{
    Spans s;
    for (int32_t i = 0; i < b.GetCount(); ++i)
        s.push_back({b.GetInterval(i).left, b.GetInterval(i).right});
    return s;
}

RKGfxRegionBand With(Spans spans, int32_t top = 0, int32_t bottom = 1)
{
    RKGfxRegionBand b(top, bottom);
    for (auto [l, r] : spans)
        b.AddInterval(l, r);
    return b;
}

} // namespace

TEST(RegionBand, AddMergesTouchingAndOverlapping)
{
    EXPECT_EQ(Of(With({{0, 10}, {10, 20}})), (Spans{{0, 20}}));
    EXPECT_EQ(Of(With({{0, 10}, {20, 30}, {10, 20}})), (Spans{{0, 30}}));
    EXPECT_EQ(Of(With({{0, 10}, {5, 5}})), (Spans{{0, 10}}));
    EXPECT_EQ(Of(With({{20, 30}, {0, 5}, {8, 9}, {4, 21}})), (Spans{{0, 30}}));
    EXPECT_EQ(Of(With({{20, 30}, {0, 5}, {10, 12}})), (Spans{{0, 5}, {10, 12}, {20, 30}}));
}

TEST(RegionBand, SubtractSplitsClampsAndReportsEmpty)
{
    RKGfxRegionBand b = With({{0, 10}});
    bool empty = true;
    b.SubtractInterval(3, 6, &empty);
    EXPECT_FALSE(empty);
    EXPECT_EQ(Of(b), (Spans{{0, 3}, {6, 10}}));

    RKGfxRegionBand small = With({{4, 5}});
    small.SubtractInterval(3, 6, &empty);
    EXPECT_TRUE(empty);
    EXPECT_EQ(small.GetCount(), 0);

    RKGfxRegionBand wide = With({{-0x7FFFFFFF, 10}});
    wide.SubtractInterval(20, 30, &empty);
    EXPECT_EQ(Of(wide), (Spans{{-0x3FFFFFFF, 10}}));

    RKGfxRegionBand edge = With({{0, 10}, {20, 30}});
    edge.SubtractInterval(10, 20, &empty); // touches both: nothing removed
    EXPECT_EQ(Of(edge), (Spans{{0, 10}, {20, 30}}));
    edge.SubtractInterval(5, 25, &empty);
    EXPECT_EQ(Of(edge), (Spans{{0, 5}, {25, 30}}));
}

TEST(RegionBand, IntersectIntervalAndBand)
{
    RKGfxRegionBand b = With({{0, 10}});
    bool empty = false;
    b.IntersectInterval(5, 5, &empty);
    EXPECT_TRUE(empty);

    RKGfxRegionBand a = With({{0, 10}});
    EXPECT_TRUE(a.IntersectBand(With({{2, 4}, {6, 8}})));
    EXPECT_EQ(Of(a), (Spans{{2, 4}, {6, 8}}));

    RKGfxRegionBand c = With({{0, 5}, {10, 20}, {30, 40}});
    EXPECT_TRUE(c.IntersectBand(With({{3, 12}, {15, 35}})));
    EXPECT_EQ(Of(c), (Spans{{3, 5}, {10, 12}, {15, 20}, {30, 35}}));
    EXPECT_FALSE(c.IntersectBand(With({{100, 200}})));
}

TEST(RegionBand, GrowsByTenOnTheHeap)
{
    RKGfxRegionBand b(0, 1);
    for (int32_t i = 0; i < 10; ++i)
        b.AddInterval(i * 10, i * 10 + 5);
    EXPECT_FALSE(b.OnHeap());
    EXPECT_EQ(b.GetCapacity(), 10);
    b.AddInterval(200, 205); // eleventh, appended
    EXPECT_TRUE(b.OnHeap());
    EXPECT_EQ(b.GetCapacity(), 20);

    RKGfxRegionBand c(0, 1);
    for (int32_t i = 0; i < 9; ++i)
        c.AddInterval(i * 10, i * 10 + 5);
    c.AddInterval(76, 78); // tenth, inserted before the last
    EXPECT_TRUE(c.OnHeap());
    EXPECT_EQ(c.GetCapacity(), 20);
    EXPECT_EQ(c.GetCount(), 10);

    // Copies keep the intervals; more than nine go to a heap array of count + 10.
    RKGfxRegionBand copy(c);
    EXPECT_TRUE(copy.SameIntervals(c));
    EXPECT_EQ(copy.GetCapacity(), 20);
    RKGfxRegionBand few = With({{1, 2}});
    few = c;
    EXPECT_TRUE(few.SameIntervals(c));
    few = With({{1, 2}});
    EXPECT_FALSE(few.OnHeap());
}

TEST(RegionBand, InvertDropsEmptyEndsAndRemovesSmall)
{
    RKGfxRegionBand b = With({{RKGfxRegionBand::kMin, 0}, {10, 20}});
    b.Invert();
    EXPECT_EQ(Of(b), (Spans{{0, 10}, {20, RKGfxRegionBand::kMax}}));
    RKGfxRegionBand none(0, 1);
    none.Invert();
    EXPECT_EQ(Of(none), (Spans{{RKGfxRegionBand::kMin, RKGfxRegionBand::kMax}}));

    RKGfxRegionBand s = With({{0, 10}, {20, 31}}, 0, 2);
    s.RemoveSmallIntervals(20);
    EXPECT_EQ(Of(s), (Spans{{20, 31}}));
    // Areas beyond 32 bits do not wrap into small ones.
    RKGfxRegionBand big = With({{RKGfxRegionBand::kMin, RKGfxRegionBand::kMax}}, 0, 4);
    big.RemoveSmallIntervals(1000);
    EXPECT_EQ(big.GetCount(), 1);
}
