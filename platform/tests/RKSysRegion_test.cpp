#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "platform/RKSysRegion.h"

namespace {

// Pixel-set oracle over a small grid.
constexpr int kGrid = 40;
using Pixels = std::vector<bool>;

Pixels Rasterise(const RKSysRegion& r)
{
    Pixels p(kGrid * kGrid);
    for (const RKSysRect& q : r.GetRects())
        for (int y = std::max(q.top, 0); y < std::min(q.bottom, kGrid); ++y)
            for (int x = std::max(q.left, 0); x < std::min(q.right, kGrid); ++x)
                p[y * kGrid + x] = true;
    return p;
}

// The banded form: rows sorted, equal tops share bottoms, no touching rectangles,
// no two adjacent rows with the same intervals.
void ExpectBanded(const RKSysRegion& r)
{
    const auto& v = r.GetRects();
    size_t bandStart = 0;
    for (size_t i = 0; i < v.size(); ++i) {
        ASSERT_LT(v[i].left, v[i].right);
        ASSERT_LT(v[i].top, v[i].bottom);
        if (i > 0 && v[i].top == v[i - 1].top) {
            ASSERT_EQ(v[i].bottom, v[i - 1].bottom);
            ASSERT_LT(v[i - 1].right, v[i].left);
        } else if (i > 0) {
            ASSERT_GE(v[i].top, v[i - 1].bottom);
            // Compare this band with the previous one for a missed coalesce.
            size_t end = i + 1;
            while (end < v.size() && v[end].top == v[i].top)
                ++end;
            if (v[i].top == v[i - 1].bottom && end - i == i - bandStart) {
                bool same = true;
                for (size_t k = 0; k < end - i; ++k)
                    same = same && v[bandStart + k].left == v[i + k].left && v[bandStart + k].right == v[i + k].right;
                EXPECT_FALSE(same) << "uncoalesced bands at y=" << v[i].top;
            }
            bandStart = i;
        }
    }
}

} // namespace

TEST(SysRegion, UnsetRectangleIsEmptyNotOnePixel)
{
    auto r = RKSysRegion::CreateRectRgn(0, 0, -1, -1);
    EXPECT_TRUE(r->IsEmpty());
    RKSysRect box{1, 1, 1, 1};
    EXPECT_EQ(r->GetBox(&box), RKSysRegion::NULLREGION);
    EXPECT_EQ(box, (RKSysRect{0, 0, 0, 0}));
    EXPECT_FALSE(r->PtInRegion(0, 0));
    EXPECT_FALSE(r->PtInRegion(-1, -1));
}

TEST(SysRegion, CombineModesMatchPixelSets)
{
    std::mt19937 rng(12345);
    std::uniform_int_distribution<int> c(-3, kGrid + 3);
    const int modes[] = {RKSysRegion::RGN_AND, RKSysRegion::RGN_OR, RKSysRegion::RGN_XOR, RKSysRegion::RGN_DIFF};
    for (int round = 0; round < 300; ++round) {
        RKSysRegion a, b;
        for (int k = 0; k < 6; ++k) {
            RKSysRegion ra(c(rng), c(rng), c(rng), c(rng)), rb(c(rng), c(rng), c(rng), c(rng));
            a.Combine(a, ra, modes[rng() % 4]);
            b.Combine(b, rb, RKSysRegion::RGN_OR);
        }
        Pixels pa = Rasterise(a), pb = Rasterise(b);
        for (int mode : modes) {
            RKSysRegion out;
            int kind = out.Combine(a, b, mode);
            ExpectBanded(out);
            Pixels po = Rasterise(out);
            for (int i = 0; i < kGrid * kGrid; ++i) {
                bool want = mode == RKSysRegion::RGN_AND   ? pa[i] && pb[i]
                            : mode == RKSysRegion::RGN_OR  ? pa[i] || pb[i]
                            : mode == RKSysRegion::RGN_XOR ? pa[i] != pb[i]
                                                           : pa[i] && !pb[i];
                ASSERT_EQ(po[i], want) << "mode " << mode << " pixel " << i;
            }
            EXPECT_EQ(kind, out.GetComplexity());
            // The operand may be the result.
            RKSysRegion self = a;
            self.Combine(self, b, mode);
            EXPECT_TRUE(self.Equal(out));
            RKSysRegion second = b;
            second.Combine(a, second, mode);
            EXPECT_TRUE(second.Equal(out));
        }
    }
}

TEST(SysRegion, RegionDataRoundTripsAndChecksSizes)
{
    RKSysRegion a(0, 0, 10, 10), hole(2, 2, 8, 8);
    a.Combine(a, hole, RKSysRegion::RGN_DIFF);
    ASSERT_EQ(a.GetRects().size(), 4u);
    uint32_t need = a.GetRegionData(0, nullptr);
    EXPECT_EQ(need, 32u + 4 * 16);
    std::vector<char> buf(need);
    auto* data = reinterpret_cast<RKSysRgnData*>(buf.data());
    EXPECT_EQ(a.GetRegionData(need - 1, data), 0u);
    EXPECT_EQ(a.GetRegionData(need, data), need);
    RKSysRgnDataHeader h;
    std::memcpy(&h, buf.data(), sizeof h);
    EXPECT_EQ(h.dwSize, 32u);
    EXPECT_EQ(h.nCount, 4u);
    EXPECT_EQ(h.rcBound, (RKSysRect{0, 0, 10, 10}));
    RKSysRect first;
    std::memcpy(&first, buf.data() + 32, sizeof first);
    EXPECT_EQ(first, (RKSysRect{0, 0, 10, 2}));

    auto back = RKSysRegion::ExtCreateRegion(buf.data(), buf.size());
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->Equal(a));
    // A count that claims more rectangles than the block holds is refused.
    h.nCount = 5;
    std::memcpy(buf.data(), &h, sizeof h);
    EXPECT_EQ(RKSysRegion::ExtCreateRegion(buf.data(), buf.size()), nullptr);
    EXPECT_EQ(RKSysRegion::ExtCreateRegion(buf.data(), 16), nullptr);
}

TEST(SysRegion, OffsetMovesAndSaturates)
{
    RKSysRegion a(0, 0, 10, 10), b(20, 0, 30, 5);
    a.Combine(a, b, RKSysRegion::RGN_OR);
    a.Offset(5, -3);
    RKSysRect box;
    EXPECT_EQ(a.GetBox(&box), RKSysRegion::COMPLEXREGION);
    EXPECT_EQ(box, (RKSysRect{5, -3, 35, 7}));
    EXPECT_TRUE(a.PtInRegion(34, -3));
    EXPECT_FALSE(a.PtInRegion(34, 2));
    EXPECT_TRUE(a.RectInRegion({30, 0, 40, 1}));
    EXPECT_FALSE(a.RectInRegion({15, 0, 25, 10}));

    RKSysRegion far(0, 0, 10, 10);
    far.Offset(INT32_MAX - 5, 0);
    far.GetBox(&box);
    EXPECT_EQ(box, (RKSysRect{INT32_MAX - 5, 0, INT32_MAX, 10}));
    far.Offset(100, 0); // collapses to nothing rather than wrapping
    EXPECT_TRUE(far.IsEmpty());
}

TEST(SysRegion, CreateFromRectsCoalesces)
{
    std::vector<RKSysRect> rects{{0, 0, 10, 10}, {0, 10, 10, 20}, {10, 0, 20, 20}, {5, 5, 6, 6}, {3, 3, 1, 1}};
    auto r = RKSysRegion::CreateFromRects(rects);
    ASSERT_EQ(r->GetRects().size(), 1u);
    EXPECT_EQ(r->GetRects()[0], (RKSysRect{0, 0, 20, 20}));
}
