#include <gtest/gtest.h>

#include <cmath>

#include "rklib2/RKGfxUtil/RKGfxObjectRect.h"
#include "rklib2/RKGfxUtil/RKGfxTransform.h"
#include "rklib2/RKGfxUtil/RKGfxTransformChain.h"

namespace {

RKGfxTransformChain Chain(const RKGfxTransform& t)
{
    RKGfxTransformChain c;
    t.FillChain(c);
    return c;
}

} // namespace

TEST(ObjectRect, TranslationKeepsAnExactRectangle)
{
    RKGfxObjectRect a;
    a.SetRect(RKRect(0, 0, 10, 10));
    RKGfxTransform t;
    t.TranslateMatrix(5.0f, 3.0f, 0.0f);
    a.Transform(Chain(t));
    EXPECT_FALSE(a.IsTransformed());
    EXPECT_EQ(a.GetRect(), RKFloatRect(5, 3, 15, 13));
    EXPECT_EQ(a.GetOuterRect(), RKRect(5, 3, 15, 13));
    EXPECT_EQ(a.GetInnerRect(), RKRect(5, 3, 15, 13));
    EXPECT_EQ(a.GetPointCount(), 4);
    EXPECT_EQ(a.GetPoints()[2].x, 15.0f);
}

TEST(ObjectRect, ScaleWithTranslationBecomesAPolygon)
{
    RKGfxObjectRect a;
    a.SetRect(RKRect(0, 0, 10, 10));
    RKGfxTransform t;
    t.Scale(2.0f, 2.0f, 1.0f);
    t.Offset(1.0f, 1.0f, 0.0f);
    a.Transform(Chain(t));
    EXPECT_TRUE(a.IsTransformed());
    EXPECT_EQ(a.GetRect(), RKFloatRect(1, 1, 22, 22));

    // A scale alone keeps the rectangle exact (no + 1).
    RKGfxObjectRect b;
    b.SetRect(RKRect(0, 0, 10, 10));
    RKGfxTransform s;
    s.Scale(-2.0f, 1.0f, 1.0f);
    b.Transform(RKGfxTransformChain(s.GetMatrix()));
    EXPECT_FALSE(b.IsTransformed());
    EXPECT_EQ(b.GetRect(), RKFloatRect(-20, 0, 0, 10));
}

TEST(ObjectRect, OuterAndInnerRounding)
{
    RKGfxObjectRect a;
    a.SetFloatRect(RKFloatRect(0.2f, 0.2f, 9.6f, 9.6f));
    EXPECT_EQ(a.GetOuterRect(), RKRect(0, 0, 10, 10));
    EXPECT_EQ(a.GetInnerRect(), RKRect(1, 1, 9, 9));
    RKGfxObjectRect c;
    c.SetRectCentred(RKRect(10, 10, 30, 20));
    EXPECT_EQ(c.GetRect(), RKFloatRect(-10, -5, 10, 5));
    // Non-finite edges are pinned rather than converted undefinedly.
    RKGfxObjectRect huge;
    huge.SetFloatRect(RKFloatRect(-INFINITY, 0.0f, 3e10f, NAN));
    RKRect o = huge.GetOuterRect();
    EXPECT_EQ(o.left, INT32_MIN);
    EXPECT_EQ(o.right, INT32_MAX);
    EXPECT_EQ(o.bottom, 0);
}

TEST(ObjectRect, InscribedRectangleOfRotatedSquares)
{
    RKGfxObjectRect sq;
    sq.SetRect(RKRect(-50, -50, 50, 50));
    RKGfxTransform rot;
    rot.Rotate(0.0f, 0.0f, float(30.0 * M_PI / 180.0), false);
    sq.Transform(RKGfxTransformChain(rot.GetMatrix()));
    ASSERT_TRUE(sq.IsTransformed());
    RKRect inner = sq.GetInnerRect();
    EXPECT_FALSE(inner.IsUnset());
    EXPECT_GT(inner.Width(), 0);
    // Inside the outer rectangle.
    EXPECT_TRUE(sq.GetOuterRect().ContainsRect(inner));

    // A shear that makes the corner angles differ, or sides in a ratio of 4 or
    // more, has none.
    RKGfxObjectRect sheared;
    sheared.SetRect(RKRect(0, 0, 100, 100));
    RKGfxTransform sh;
    sh.Shear(0.3f, 0.0f, false);
    sheared.Transform(RKGfxTransformChain(sh.GetMatrix()));
    EXPECT_TRUE(sheared.GetInnerRect().IsUnset());
    RKGfxObjectRect thin;
    thin.SetRect(RKRect(0, 0, 400, 100));
    thin.Transform(RKGfxTransformChain(rot.GetMatrix()));
    EXPECT_TRUE(thin.GetInnerRect().IsUnset());

    RKFloatPoint three[3] = {{0, 0}, {10, 0}, {0, 10}};
    RKGfxObjectRect tri;
    tri.SetPolygon(three, 3);
    EXPECT_TRUE(tri.GetInnerRect().IsUnset());
    EXPECT_EQ(tri.GetRect(), RKFloatRect(0, 0, 11, 11));
    RKFloatPoint collapsed[4] = {{5, 5}, {5, 5}, {5, 5}, {5, 5}};
    tri.SetPolygon(collapsed, 4);
    EXPECT_TRUE(tri.GetInnerRect().IsUnset());
    RKGfxObjectRect copy(tri);
    EXPECT_TRUE(copy.IsTransformed());
    EXPECT_EQ(copy.GetPointCount(), 4);
}

TEST(ObjectRect, PointsOnSegments)
{
    RKFloatPoint a(1, 1), b(4, 5);
    EXPECT_EQ(RKGfxObjectRect::PointOnSegment(a, b, 0.0f).x, 1.0f);
    EXPECT_EQ(RKGfxObjectRect::PointOnSegment(a, b, 1.0f).y, 5.0f);
    RKFloatPoint m = RKGfxObjectRect::PointOnSegment(a, b, 0.5f);
    EXPECT_NEAR(m.x, 2.5f, 1e-5);
    EXPECT_NEAR(m.y, 3.0f, 1e-5);
    RKFloatPoint pts[2] = {{3, 4}, {1, 9}};
    EXPECT_EQ(RKGfxObjectRect::BoundsOfPoints(pts, 2), RKFloatRect(1, 4, 4, 10));
    EXPECT_EQ(RKGfxObjectRect::BoundsOfPoints(pts, 0), RKFloatRect());
}
