#include <gtest/gtest.h>

#include <cmath>

#include "rklib2/RKGfxUtil/RKGfxObjectRect.h"
#include "rklib2/RKGfxUtil/RKGfxRegion.h"
#include "rklib2/RKGfxUtil/RKGfxTransform.h"
#include "rklib2/RKGfxUtil/RKGfxTransformChain.h"
#include "rklib2/RKUtil2/RKCpuDispatch.h"

namespace {

RKGfxTransformChain ScaleChain(float s)
{
    RKGfxTransform t;
    t.Scale(s, s, 1.0f);
    return RKGfxTransformChain(t.GetMatrix());
}

RKGfxTransformChain TranslateChain(float dx, float dy)
{
    RKGfxTransform t;
    t.TranslateMatrix(dx, dy, 0.0f);
    return RKGfxTransformChain(t.GetMatrix());
}

} // namespace

TEST(TransformChain, DefaultChainIsIdentity)
{
    RKGfxTransformChain c;
    EXPECT_EQ(c.GetKindFlags(), 0u);
    EXPECT_EQ(c.GetMatrixCount(), 1);
    float pts[4] = {3.5f, -2.0f, 100.0f, 7.25f};
    c.TransformPoints(pts, 2);
    EXPECT_EQ(pts[0], 3.5f);
    EXPECT_EQ(pts[3], 7.25f);
}

TEST(TransformChain, AppendAndPrependOrderTheMatrices)
{
    RKGfxTransformChain a = ScaleChain(2.0f), b = TranslateChain(5.0f, 0.0f);
    RKGfxTransformChain appended = a;
    appended.Append(b);
    float p[2] = {1.0f, 1.0f};
    appended.TransformPoints(p, 1);
    EXPECT_EQ(p[0], 7.0f);
    EXPECT_EQ(p[1], 2.0f);

    RKGfxTransformChain prepended = a;
    prepended.Prepend(b);
    float q[2] = {1.0f, 1.0f};
    prepended.TransformPoints(q, 1);
    EXPECT_EQ(q[0], 12.0f);
    EXPECT_EQ(q[1], 2.0f);

    // Chains of several matrices keep their order; the combined matrix does the same.
    RKGfxTransformChain three = TranslateChain(1.0f, 2.0f);
    RKGfxTransform rot;
    rot.Rotate(0.0f, 0.0f, 0.7f, false);
    RKGfxTransformChain r(rot.GetMatrix());
    r.AddMatrix(ScaleChain(3.0f).GetMatrix(0));
    three.Append(r);
    EXPECT_EQ(three.GetMatrixCount(), 2);
    EXPECT_EQ(three.GetKindFlags(), uint32_t(RK_MATRIX_TRANSLATE_XY | RK_MATRIX_LINEAR_XY | RK_MATRIX_SCALE_XY));
    RKMatrix4x4 combined;
    three.GetCombinedMatrix(combined);
    float s[2] = {4.0f, -1.0f}, xs[1] = {4.0f}, ys[1] = {-1.0f};
    three.TransformPoints(s, 1);
    RKGfxTransformChain(combined).TransformPointArrays(xs, ys, 1);
    EXPECT_NEAR(s[0], xs[0], 1e-4);
    EXPECT_NEAR(s[1], ys[0], 1e-4);
    // A chain appended to itself.
    RKGfxTransformChain twice = TranslateChain(1.0f, 0.0f);
    twice.Append(twice);
    float t[2] = {0.0f, 0.0f};
    twice.TransformPoints(t, 1);
    EXPECT_EQ(t[0], 2.0f);
}

TEST(TransformChain, PerspectivePerMatrix)
{
    RKGfxTransform t;
    t.Rotate(0.5f, 0.0f, 0.0f, false);
    EXPECT_EQ(t.GetMatrix().GetFlags(), uint32_t(RK_MATRIX_LINEAR_3D));
    RKGfxTransformChain c(t.GetMatrix());
    float p[3] = {0.0f, 10.0f, 0.0f};
    int32_t one = 1;
    c.TransformPointsWithDepth(p, &one);
    float s, co, half = 0.5f;
    RKSinCos(&s, &co, &half);
    float z = -10.0f * s; // about -4.79
    EXPECT_NEAR(z, -4.794f, 1e-3);
    EXPECT_NEAR(p[1], 10.0f * co * 1000.0f / (1000.0f + z), 1e-4);
    EXPECT_NEAR(p[2], (1000.0f + z) / 1000.0f, 1e-6);

    // A depth at the eye applies no perspective instead of dividing by zero.
    RKGfxTransform eye;
    eye.TranslateMatrix(0.0f, 0.0f, -1000.0f);
    RKGfxTransformChain e(eye.GetMatrix());
    float q[3] = {5.0f, 6.0f, 0.0f};
    e.TransformPointsWithDepth(q, &one);
    EXPECT_EQ(q[0], 5.0f);
    EXPECT_EQ(q[2], 1.0f);
    float xs[5] = {1, 2, 3, 4, 5}, ys[5] = {1, 1, 1, 1, 1};
    e.TransformPointArrays(xs, ys, 5);
    for (float v : xs)
        EXPECT_TRUE(std::isfinite(v));
    // Depth 1000 halves the point.
    RKGfxTransform far;
    far.TranslateMatrix(0.0f, 0.0f, 1000.0f);
    float r[2] = {8.0f, 4.0f};
    RKGfxTransformChain(far.GetMatrix()).TransformPoints(r, 1);
    EXPECT_EQ(r[0], 4.0f);
    EXPECT_EQ(r[1], 2.0f);
}

TEST(Transform, RotationTakesExactQuarterTurns)
{
    RKGfxTransform x;
    x.Rotate(0.3f, 0.0f, 0.0f, false);
    const RKMatrix4x4& m = x.GetMatrix();
    EXPECT_EQ(m.GetFlags(), uint32_t(RK_MATRIX_LINEAR_3D));
    EXPECT_EQ(m[0], 1.0f); // cy cz with exact (1, 0) for y and z
    EXPECT_EQ(m[1], 0.0f);
    EXPECT_EQ(m[2], 0.0f);

    RKGfxTransform z;
    z.Rotate(0.0f, 0.0f, 0.3f, false);
    const RKMatrix4x4& n = z.GetMatrix();
    EXPECT_EQ(n.GetFlags(), uint32_t(RK_MATRIX_LINEAR_XY));
    for (int e : {2, 6, 8, 9}) {
        EXPECT_EQ(n[e], 0.0f) << e;
        EXPECT_FALSE(std::signbit(n[e])) << e;
    }
    float s, c, a = 0.3f;
    RKSinCos(&s, &c, &a);
    EXPECT_EQ(n[0], c);
    EXPECT_EQ(n[1], s);
    EXPECT_EQ(n[4], -s);

    // Tenths of a degree -900 are not one of the exact cases.
    float minusQuarter = -900.0f / 572.9578f;
    RKGfxTransform neg;
    neg.Rotate(minusQuarter, 0.0f, 0.0f, false);
    float ns, nc;
    RKSinCos(&ns, &nc, &minusQuarter);
    EXPECT_EQ(neg.GetMatrix()[5], nc);
    // A transposed rotation is the inverse.
    RKGfxTransform fwd, back;
    fwd.Rotate(0.2f, 0.4f, 0.6f, false);
    back.Rotate(0.2f, 0.4f, 0.6f, true);
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(fwd.GetMatrix()[r * 4 + k], back.GetMatrix()[k * 4 + r]);
    // A rotation onto a matrix that already holds something combines with it.
    RKGfxTransform after;
    after.TranslateMatrix(10.0f, 0.0f, 0.0f);
    after.Rotate(0.0f, 0.0f, float(M_PI / 2), false);
    float p[2] = {0.0f, 0.0f};
    RKGfxTransformChain(after.GetMatrix()).TransformPoints(p, 1);
    EXPECT_NEAR(std::fabs(p[0]) + std::fabs(p[1]), 10.0f, 1e-4);
}

TEST(Transform, ScaleShearAndParts)
{
    RKGfxTransform t;
    t.Scale(1.0f, 1.0f, 1.0f);
    EXPECT_EQ(t.GetMatrix().GetFlags(), uint32_t(RK_MATRIX_SCALE_XY)); // even when 1
    t.Scale(2.0f, 3.0f, 4.0f);
    EXPECT_EQ(t.GetMatrix()[0], 2.0f);
    EXPECT_EQ(t.GetMatrix()[10], 4.0f);
    EXPECT_TRUE(t.GetMatrix().GetFlags() & RK_MATRIX_SCALE_Z);

    RKGfxTransform h;
    h.Shear(1.0f, 1.0f, true);
    EXPECT_FLOAT_EQ(h.GetMatrix()[0], 10000.0f);
    EXPECT_FLOAT_EQ(h.GetMatrix()[1], -10000.0f);
    RKGfxTransform plain;
    plain.Shear(0.5f, 0.0f, false);
    EXPECT_EQ(plain.GetMatrix()[1], -0.5f);
    EXPECT_EQ(plain.GetMatrix().GetFlags(), uint32_t(RK_MATRIX_LINEAR_XY));

    RKGfxTransform a, b;
    EXPECT_EQ(a.CompareParts(b), 0u);
    b.TranslateMatrix(0.0f, 0.0f, 1.0f);
    b.Scale(2.0f, 1.0f, 1.0f);
    b.Offset(1.0f, 0.0f, 0.0f);
    EXPECT_EQ(a.CompareParts(b), uint32_t(RKGfxTransform::kTranslationDiffers | RKGfxTransform::kScaleDiffers |
                                          RKGfxTransform::kOffsetDiffers));
    RKGfxTransform c;
    c.Rotate(0.0f, 0.5f, 0.0f, false);
    EXPECT_EQ(a.CompareParts(c), uint32_t(RKGfxTransform::kScaleDiffers | RKGfxTransform::kZLinearDiffers));
}

TEST(Transform, FillChainPutsTheOffsetLast)
{
    RKGfxTransform t;
    t.Scale(2.0f, 2.0f, 1.0f);
    t.Offset(1.0f, 1.0f, 0.0f);
    RKGfxTransformChain chain;
    t.FillChain(chain);
    ASSERT_EQ(chain.GetMatrixCount(), 2);
    EXPECT_EQ(chain.GetMatrix(1)[3], 1.0f);
    EXPECT_EQ(chain.GetMatrix(1).GetFlags(), uint32_t(RK_MATRIX_TRANSLATE_XY));
    float p[2] = {3.0f, 4.0f};
    chain.TransformPoints(p, 1);
    EXPECT_EQ(p[0], 7.0f);
    EXPECT_EQ(p[1], 9.0f);

    RKGfxTransform only;
    only.Offset(5.0f, -2.0f, 0.0f);
    RKGfxTransformChain single;
    only.GetChain(single);
    ASSERT_EQ(single.GetMatrixCount(), 1);
    EXPECT_EQ(single.GetKindFlags(), uint32_t(RK_MATRIX_TRANSLATE_XY));
    RKFloatPoint tr;
    single.GetTranslation(tr);
    EXPECT_EQ(tr.x, 5.0f);
    EXPECT_EQ(tr.y, -2.0f);

    RKGfxTransformChain again;
    only.GetChain(again);
    EXPECT_TRUE(again == single);
    again.SetDistance(500.0f);
    EXPECT_FALSE(again == single);
}

TEST(Transform, RegionsFollowTheChain)
{
    RKGfxRegion r(RKRect(0, 0, 10, 10));
    r.UnionRect(RKRect(20, 0, 30, 10));
    RKGfxTransformChain shift = TranslateChain(5.0f, 3.0f);
    r.Transform(shift, true);
    EXPECT_EQ(r.GetBounds(), RKRect(5, 3, 35, 13));
    RKGfxRegion s(RKRect(0, 0, 10, 10));
    RKGfxTransform t;
    t.Rotate(0.0f, 0.0f, float(M_PI / 4), false);
    s.Transform(RKGfxTransformChain(t.GetMatrix()), true);
    const RKRect& b = s.GetBounds();
    // x' = cos x + sin y, y' = cos y - sin x: the corners reach x 14.1 and y -7.1 .. 7.1.
    EXPECT_EQ(b.left, 0);
    EXPECT_GE(b.right, 15);
    EXPECT_LE(b.top, -7);
    EXPECT_GE(b.bottom, 8);
    RKGfxRegion inner(RKRect(0, 0, 10, 10));
    inner.Transform(RKGfxTransformChain(t.GetMatrix()), false);
    EXPECT_FALSE(inner.IsEmpty());
    RKGfxRegion ib = inner;
    ib.Subtract(s);
    EXPECT_TRUE(ib.IsEmpty()); // the inner area lies within the outer one
}

TEST(TransformChain, AChainMadeFromAMatrixMovesByElementsThreeAndSeven)
{
    // Row-major storage: elements 3 and 7 are the x and y translation,
    // whichever other kinds the matrix holds beside it.
    struct Case {
        float scale, dx, dy;
    } cases[] = {{1.0f, 12.0f, -5.0f}, {2.0f, 12.0f, -5.0f}, {0.5f, -3.5f, 40.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        RKGfxTransform t;
        if (c.scale != 1.0f)
            t.Scale(c.scale, c.scale, 1.0f);
        t.TranslateMatrix(c.dx, c.dy, 0.0f);
        const RKMatrix4x4& m = t.GetMatrix();
        ASSERT_EQ(m[3], c.dx);
        ASSERT_EQ(m[7], c.dy);
        const RKGfxTransformChain chain(m);
        float p[2] = {3.0f, 4.0f}, xs[1] = {3.0f}, ys[1] = {4.0f};
        chain.TransformPoints(p, 1);
        chain.TransformPointArrays(xs, ys, 1);
        EXPECT_EQ(p[0], 3.0f * c.scale + c.dx);
        EXPECT_EQ(p[1], 4.0f * c.scale + c.dy);
        EXPECT_EQ(xs[0], p[0]);
        EXPECT_EQ(ys[0], p[1]);
        RKFloatPoint moved;
        chain.GetTranslation(moved);
        EXPECT_EQ(moved.x, c.dx);
        EXPECT_EQ(moved.y, c.dy);
        // An object area goes the same way: moved as a rectangle, or with a
        // scale as its corners, whose bounds take the last pixel in.
        RKGfxObjectRect area;
        area.SetRect(RKRect(0, 0, 10, 20));
        area.Transform(chain);
        const float pixel = c.scale != 1.0f ? 1.0f : 0.0f;
        EXPECT_EQ(area.GetRect().left, c.dx);
        EXPECT_EQ(area.GetRect().top, c.dy);
        EXPECT_EQ(area.GetRect().right, 10.0f * c.scale + c.dx + pixel);
        EXPECT_EQ(area.GetRect().bottom, 20.0f * c.scale + c.dy + pixel);
    }
}
