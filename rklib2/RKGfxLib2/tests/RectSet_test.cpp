#include <gtest/gtest.h>

#include "rklib2/RKGfxLib2/RKGfxRectSet.h"
#include "rklib2/RKGfxLib2/RKGfxTextureGradients.h"

TEST(RectSet, FifthRectGoesToTheSmallestUnion)
{
    RKGfxRectSet s;
    s.AddRect(RKRect(0, 0, 10, 10));
    s.AddRect(RKRect(100, 0, 110, 10));
    s.AddRect(RKRect(0, 100, 10, 110));
    s.AddRect(RKRect(100, 100, 110, 110));
    EXPECT_EQ(s.count, 4);
    s.AddRect(RKRect(50, 0, 60, 10)); // equally far from slots 0 and 1: the lower wins
    EXPECT_EQ(s.slots[0], RKRect(0, 0, 60, 10));
    EXPECT_EQ(s.slots[1], RKRect(100, 0, 110, 10));
    s.AddRect(RKRect(105, 60, 108, 70)); // nearer slot 3
    EXPECT_EQ(s.slots[3], RKRect(100, 60, 110, 110));

    // Everything-sized slots: the union areas do not fit 32 bits but still compare.
    RKGfxRectSet big;
    for (int i = 0; i < 4; ++i)
        big.AddRect(RKRect(-134217727 + i * 60000000, -134217727, -134217727 + i * 60000000 + 1000, 134217727));
    big.AddRect(RKRect(134217000, 0, 134217727, 10));
    EXPECT_EQ(big.slots[3].right, 134217727);
}

TEST(RectSet, MergeReuseAndAppend)
{
    RKGfxRectSet s;
    s.AddRect(RKRect(0, 0, 10, 10));
    s.AddRect(RKRect(20, 0, 30, 10));
    s.AddRect(RKRect(5, 5, 25, 8)); // overlaps both: only slot 0 grows
    EXPECT_EQ(s.count, 2);
    EXPECT_EQ(s.slots[0], RKRect(0, 0, 25, 10));
    EXPECT_EQ(s.slots[1], RKRect(20, 0, 30, 10));
    s.AddRect(RKRect(30, 0, 40, 10)); // shares an edge only: a slot of its own
    EXPECT_EQ(s.count, 3);

    RKGfxRectSet h;
    h.AddRect(RKRect(0, 0, 10, 10));
    h.AddRect(RKRect(50, 50, 60, 60));
    EXPECT_TRUE(h.Clip(RKRect(40, 40, 100, 100)));
    EXPECT_FALSE(h.InUse(0));
    h.AddRect(RKRect(0, 0, 5, 5)); // into the hole
    EXPECT_EQ(h.count, 2);
    EXPECT_EQ(h.slots[0], RKRect(0, 0, 5, 5));
    EXPECT_FALSE(h.Clip(RKRect(200, 200, 300, 300)));
    EXPECT_EQ(h.count, 0);

    RKGfxRectSet e;
    e.AddRect(RKRect(5, 0, 5, 10)); // not in use, but the count grows
    EXPECT_EQ(e.count, 1);
    EXPECT_FALSE(e.InUse(0));
    EXPECT_TRUE(e.GetBounds().IsUnset());
}

TEST(RectSet, SubtractInflateAndConvert)
{
    RKGfxRectSet s;
    s.AddRect(RKRect(0, 0, 10, 10));
    s.AddRect(RKRect(20, 0, 30, 10));
    s.AddRect(RKRect(40, 0, 50, 10));
    s.SubtractRegion(RKGfxRegion(RKRect(3, 3, 6, 6)));   // a hole: slot 0 keeps its bounds
    s.SubtractRegion(RKGfxRegion(RKRect(20, 0, 25, 10))); // left half of slot 1
    s.SubtractRegion(RKGfxRegion(RKRect(40, 0, 50, 10))); // all of slot 2
    EXPECT_EQ(s.slots[0], RKRect(0, 0, 10, 10));
    EXPECT_EQ(s.slots[1], RKRect(25, 0, 30, 10));
    EXPECT_FALSE(s.InUse(2));
    EXPECT_EQ(s.count, 3);
    EXPECT_EQ(s.GetBounds(), RKRect(0, 0, 30, 10));

    // Rectangle by rectangle of a banded region: a slot keeps the bounds of
    // what each remnant leaves.
    RKGfxRectSet banded;
    banded.AddRect(RKRect(20, 0, 30, 10));
    RKGfxRegion cut(RKRect(3, 3, 6, 6));
    cut.UnionRect(RKRect(20, 0, 25, 10));
    banded.SubtractRegion(cut);
    EXPECT_EQ(banded.slots[0], RKRect(20, 0, 30, 10));

    RKGfxRegion r = s.ToRegion();
    int32_t n = 0;
    r.GetRects(&n);
    EXPECT_EQ(n, 2);

    // Inflating also moves holes: a cleared slot becomes (-1, -1, 1, 1).
    RKGfxRectSet h;
    h.AddRect(RKRect(0, 0, 10, 10));
    h.AddRect(RKRect(50, 50, 60, 60));
    h.Clip(RKRect(40, 40, 100, 100));
    h.Inflate(1, 1, 1, 1);
    EXPECT_EQ(h.slots[0], RKRect(-1, -1, 1, 1));
    EXPECT_TRUE(h.InUse(0));
    h.Offset(RKPoint(10, 20));
    EXPECT_EQ(h.slots[1], RKRect(59, 69, 71, 81));

    RKGfxRegion two(RKRect(0, 0, 10, 10));
    two.UnionRect(RKRect(20, 20, 30, 30));
    RKGfxRectSet set;
    set.AddRect(RKRect(100, 100, 200, 200));
    set.SetRegion(two);
    EXPECT_EQ(set.count, 2);
    EXPECT_EQ(set.GetBounds(), RKRect(0, 0, 30, 30));
}

TEST(TextureGradients, AffineAndPerspectiveRates)
{
    const RKFloatPoint uv[3] = {{0, 0}, {20, 0}, {0, 40}};
    const RKFloatPoint3 flat[3] = {{0, 0, 1}, {10, 0, 1}, {0, 10, 1}};
    RKGfxTextureGradients g(uv, flat);
    ASSERT_TRUE(g.IsDrawable());
    EXPECT_EQ(g.dOneOverZdX, 0.0f);
    EXPECT_EQ(g.dOneOverZdY, 0.0f);
    EXPECT_FLOAT_EQ(g.dUOverZdX, 2.0f);
    EXPECT_FLOAT_EQ(g.dUOverZdY, 0.0f);
    EXPECT_FLOAT_EQ(g.dVOverZdX, 0.0f);
    EXPECT_FLOAT_EQ(g.dVOverZdY, 4.0f);

    const RKFloatPoint3 deep[3] = {{0, 0, 1}, {10, 0, 2}, {0, 10, 2}};
    RKGfxTextureGradients p(uv, deep);
    EXPECT_FLOAT_EQ(p.oneOverZ[1], 0.5f);
    EXPECT_FLOAT_EQ(p.uOverZ[1], 10.0f);
    EXPECT_FLOAT_EQ(p.vOverZ[2], 20.0f);
    EXPECT_FLOAT_EQ(p.dOneOverZdX, -0.05f);
    EXPECT_FLOAT_EQ(p.dOneOverZdY, -0.05f);
    EXPECT_FLOAT_EQ(p.dUOverZdX, 1.0f);
    EXPECT_FLOAT_EQ(p.dVOverZdY, 2.0f);
    // Halfway along the first edge u is 6.67, not the affine 10.
    float w = p.oneOverZ[0] + 5 * p.dOneOverZdX, u = p.uOverZ[0] + 5 * p.dUOverZdX;
    EXPECT_NEAR(u / w, 6.6667f, 1e-3);

    // Exchanging two vertices changes nothing.
    const RKFloatPoint uv2[3] = {uv[0], uv[2], uv[1]};
    const RKFloatPoint3 deep2[3] = {deep[0], deep[2], deep[1]};
    RKGfxTextureGradients q(uv2, deep2);
    EXPECT_FLOAT_EQ(q.dOneOverZdX, p.dOneOverZdX);
    EXPECT_FLOAT_EQ(q.dUOverZdX, p.dUOverZdX);
    EXPECT_FLOAT_EQ(q.dVOverZdY, p.dVOverZdY);
}

TEST(TextureGradients, DegenerateTrianglesAreLeftOut)
{
    const RKFloatPoint uv[3] = {{0, 0}, {1, 0}, {0, 1}};
    const RKFloatPoint3 line[3] = {{0, 0, 1}, {5, 5, 1}, {10, 10, 1}};
    RKGfxTextureGradients a(uv, line);
    EXPECT_FALSE(a.IsDrawable());
    EXPECT_EQ(a.dUOverZdX, 0.0f);
    const RKFloatPoint3 zero[3] = {{0, 0, 1}, {10, 0, 0}, {0, 10, 1}};
    RKGfxTextureGradients b(uv, zero);
    EXPECT_FALSE(b.IsDrawable());
    EXPECT_EQ(b.oneOverZ[1], 0.0f);
}
