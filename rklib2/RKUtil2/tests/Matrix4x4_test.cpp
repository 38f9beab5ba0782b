#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "rklib2/RKUtil2/RKFloatRect.h"
#include "rklib2/RKUtil2/RKMatrix4x4.h"
#include "rklib2/RKUtil2/RKTrace.h"

namespace {

RKMatrix4x4 Translation(float x, float y)
{
    RKMatrix4x4 m;
    m[3] = x;
    m[7] = y;
    m.SetFlags(RK_MATRIX_TRANSLATE_XY);
    return m;
}

RKMatrix4x4 Scale(float sx, float sy)
{
    RKMatrix4x4 m;
    m[0] = sx;
    m[5] = sy;
    m.SetFlags(RK_MATRIX_SCALE_XY);
    return m;
}

RKMatrix4x4 Rotation(float radians)
{
    RKMatrix4x4 m;
    m[0] = std::cos(radians);
    m[1] = -std::sin(radians);
    m[4] = std::sin(radians);
    m[5] = std::cos(radians);
    m.SetFlags(RK_MATRIX_LINEAR_XY);
    return m;
}

TEST(Matrix4x4, IdentityCombinesToNothing)
{
    RKMatrix4x4 m = Rotation(0.3f);
    m.PreMultiply(Translation(2, 3));
    RKMatrix4x4 before = m;
    RKMatrix4x4 identity;
    m.PreMultiply(identity);
    EXPECT_TRUE(m == before);
    m.Multiply(identity);
    EXPECT_TRUE(m == before) << "flags included";
}

TEST(Matrix4x4, TranslationsAddWithoutAProduct)
{
    RKMatrix4x4 m = Translation(5, 0);
    m.PreMultiply(Translation(0, 7));
    EXPECT_EQ(m[3], 5.0f);
    EXPECT_EQ(m[7], 7.0f);
    EXPECT_EQ(m.GetFlags(), uint32_t(RK_MATRIX_TRANSLATE_XY));
    RKMatrix4x4 n;
    n.Multiply(Translation(1, 2)); // identity and translation
    EXPECT_EQ(n[3], 1.0f);
    EXPECT_EQ(n.GetFlags(), uint32_t(RK_MATRIX_TRANSLATE_XY));
}

TEST(Matrix4x4, ProductOrder)
{
    // PreMultiply: this x other, so the other acts first on a column point.
    RKMatrix4x4 pre = Translation(10, 0);
    pre.PreMultiply(Scale(2, 2));
    float x = 1, y = 1;
    pre.TransformPoint(x, y);
    EXPECT_FLOAT_EQ(x, 12.0f); // scale, then translate
    EXPECT_FLOAT_EQ(y, 2.0f);
    EXPECT_EQ(pre.GetFlags(), uint32_t(RK_MATRIX_TRANSLATE_XY | RK_MATRIX_SCALE_XY));

    RKMatrix4x4 post = Translation(10, 0);
    post.Multiply(Scale(2, 2)); // other x this: translate, then scale
    x = 1;
    y = 1;
    post.TransformPoint(x, y);
    EXPECT_FLOAT_EQ(x, 22.0f);
    EXPECT_FLOAT_EQ(y, 2.0f);
}

TEST(Matrix4x4, ProjectPoint)
{
    RKMatrix4x4 t = Translation(10, 20);
    float x = 1, y = 2, z = 0, factor = -7;
    t.ProjectPoint(x, y, z, &factor, 1000);
    EXPECT_EQ(x, 11.0f);
    EXPECT_EQ(y, 22.0f);
    EXPECT_EQ(factor, -7.0f) << "z stays 0: the factor is not written";

    RKMatrix4x4 deep; // identity elements with the 3-D flag
    deep.SetFlags(RK_MATRIX_LINEAR_3D);
    x = 4;
    y = 6;
    z = 1000;
    deep.ProjectPoint(x, y, z, &factor, 1000);
    EXPECT_FLOAT_EQ(factor, 0.5f);
    EXPECT_FLOAT_EQ(x, 2.0f);
    EXPECT_FLOAT_EQ(y, 3.0f);
    EXPECT_FLOAT_EQ(z, 1000.0f);

    // The translation is applied only under its own flags.
    RKMatrix4x4 moved;
    moved[3] = 5;
    moved[11] = 1000;
    moved.SetFlags(RK_MATRIX_LINEAR_3D);
    x = 4;
    y = 6;
    z = 0;
    factor = -7;
    moved.ProjectPoint(x, y, z, &factor, 1000);
    EXPECT_EQ(x, 4.0f);
    EXPECT_EQ(factor, -7.0f);
    moved.AddFlags(RK_MATRIX_TRANSLATE_Z);
    moved.ProjectPoint(x, y, z, &factor, 1000);
    EXPECT_FLOAT_EQ(factor, 0.5f);
    EXPECT_FLOAT_EQ(x, 4.5f);
}

TEST(Matrix4x4, TransformPointsFormsAgree)
{
    RKMatrix4x4 m = Rotation(0.7f);
    m.PreMultiply(Scale(1.5f, 0.5f));
    m.Multiply(Translation(3, -4));
    for (int count : {1, 3, 4, 5, 9}) {
        std::vector<float> xs(count), ys(count), ox(count), oy(count);
        for (int i = 0; i < count; ++i) {
            xs[i] = float(i) * 3 - 5;
            ys[i] = float(i * i) / 4;
        }
        std::vector<float> ix = xs, iy = ys;
        m.TransformPoints(ix.data(), iy.data(), count, 1000);
        m.TransformPoints(xs.data(), ys.data(), ox.data(), oy.data(), count);
        for (int i = 0; i < count; ++i) {
            float px = xs[i], py = ys[i];
            m.TransformPoint(px, py);
            EXPECT_NEAR(ix[i], px, 1e-4) << count << " " << i;
            EXPECT_NEAR(iy[i], py, 1e-4);
            EXPECT_NEAR(ox[i], px, 1e-4);
            EXPECT_NEAR(oy[i], py, 1e-4);
        }
    }
    // With depth, the in-place form takes the given viewing distance.
    RKMatrix4x4 deep;
    deep[11] = 500;
    deep.SetFlags(RK_MATRIX_TRANSLATE_Z);
    std::vector<float> xs(6, 10.0f), ys(6, 20.0f);
    deep.TransformPoints(xs.data(), ys.data(), 6, 500);
    EXPECT_FLOAT_EQ(xs[5], 5.0f);
    EXPECT_FLOAT_EQ(ys[0], 10.0f);
}

TEST(Matrix4x4, IdentityPlanarEquality)
{
    RKMatrix4x4 m;
    m.SetFlags(RK_MATRIX_SCALE_XY);
    EXPECT_TRUE(m.IsIdentity()) << "by elements, not flags";
    RKMatrix4x4 plain;
    EXPECT_FALSE(m == plain);
    EXPECT_TRUE(m != plain);
    EXPECT_TRUE(Rotation(1).IsPlanar());
    RKMatrix4x4 tilt;
    tilt[9] = 0.5f;
    EXPECT_FALSE(tilt.IsPlanar());
    m.SetIdentity();
    EXPECT_TRUE(m == plain);
}

TEST(Matrix4x4, AdditionTracesAndOrsFlags)
{
    std::vector<std::string> traces;
    RKSetTraceCapture([&](const std::string& t) { traces.push_back(t); });
    RKMatrix4x4 a = Translation(1, 2), b = Scale(3, 4);
    RKMatrix4x4 c = a + b;
    RKSetTraceCapture({});
    EXPECT_EQ(c[0], 4.0f);
    EXPECT_EQ(c[3], 1.0f);
    EXPECT_EQ(c.GetFlags(), uint32_t(RK_MATRIX_TRANSLATE_XY | RK_MATRIX_SCALE_XY));
    RKMatrix4x4 d = c - b;
    EXPECT_EQ(d[0], 1.0f);
    ASSERT_FALSE(traces.empty());
    EXPECT_NE(traces[0].find("If anything actually uses this it needs updating to use matrix types \n"),
              std::string::npos);
    EXPECT_NE(traces[0].find("RKMatrix4x4"), std::string::npos);
}

TEST(Matrix4x4, InvertAndDeterminant)
{
    RKMatrix4x4 m = Scale(2, 4);
    m[10] = 8;
    EXPECT_FLOAT_EQ(m.Determinant(), 64.0f);
    ASSERT_TRUE(m.Invert());
    EXPECT_FLOAT_EQ(m[0], 0.5f);
    EXPECT_FLOAT_EQ(m[5], 0.25f);
    EXPECT_FLOAT_EQ(m[10], 0.125f);

    RKMatrix4x4 singular;
    singular[0] = 0;
    RKMatrix4x4 copy = singular;
    EXPECT_FALSE(singular.Invert());
    EXPECT_TRUE(singular == copy);

    RKMatrix4x4 d = Scale(2, 2);
    d.DivideByDeterminant(); // det 4
    EXPECT_FLOAT_EQ(d[0], 0.5f);
    EXPECT_FLOAT_EQ(d[15], 0.25f);
}

TEST(Matrix4x4, ObjectsComeFromTheSmallBlockHeap)
{
    std::vector<std::unique_ptr<RKMatrix4x4>> many;
    for (int i = 0; i < 250; ++i) {
        many.push_back(std::make_unique<RKMatrix4x4>(Translation(float(i), 0)));
        ASSERT_EQ(reinterpret_cast<uintptr_t>(many.back().get()) % alignof(RKMatrix4x4), 0u);
    }
    RKMatrix4x4* last = many.back().get();
    many.pop_back();
    auto again = std::make_unique<RKMatrix4x4>();
    EXPECT_EQ(again.get(), last) << "the freed block is reused first";
    for (int i = 0; i < 249; ++i)
        EXPECT_EQ((*many[i])[3], float(i));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(again->GetElements()) % 16, 0u);
}

TEST(FloatRect, Operations)
{
    RKFloatRect r(0, 0, 100, 100);
    r.FitToAspect(RKFloatRect(0, 0, 4, 3), true);
    EXPECT_EQ(r, RKFloatRect(0, 12.5f, 100, 87.5f));
    RKFloatRect l(0, 0, 100, 100);
    l.FitToAspect(RKFloatRect(0, 0, 3, 4), false);
    EXPECT_EQ(l, RKFloatRect(0, 0, 75, 100));
    RKFloatRect z(0, 0, 100, 100);
    z.FitToAspect(RKFloatRect(0, 0, 0, 0), false);
    EXPECT_EQ(z, RKFloatRect(0, 0, 0, 0)) << "a zero aspect fits nothing";

    RKFloatRect m(90, 90, 110, 110);
    m.MoveInside(RKFloatRect(0, 0, 100, 100), false);
    EXPECT_EQ(m, RKFloatRect(80, 80, 100, 100));
    RKFloatRect big(-10, -10, 150, 120);
    big.MoveInside(RKFloatRect(0, 0, 100, 100), false);
    EXPECT_EQ(big, RKFloatRect(-60, -30, 100, 100)) << "bottom and right win when too large";
    big.Set(-10, -10, 150, 120);
    big.MoveInside(RKFloatRect(0, 0, 100, 100), true);
    EXPECT_EQ(big, RKFloatRect(0, 0, 100, 100));

    RKFloatRect u;
    u.Union(RKFloatRect(5, 6, 7, 8), true);
    EXPECT_EQ(u, RKFloatRect(5, 6, 7, 8));
    RKFloatRect u2;
    u2.Union(RKFloatRect(5, 6, 7, 8));
    EXPECT_EQ(u2, RKFloatRect(0, 0, 7, 8));
    EXPECT_EQ(RKFloatRect::Union(RKFloatRect(1, 5, 2, 6), RKFloatRect(3, 0, 4, 1)), RKFloatRect(1, 0, 4, 6));

    RKFloatRect i(0, 0, 10, 10);
    EXPECT_TRUE(i.Intersect(RKFloatRect(5, -5, 20, 7.5f)));
    EXPECT_EQ(i, RKFloatRect(5, 0, 10, 7.5f));
    EXPECT_FALSE(i.Intersect(RKFloatRect(10, 0, 20, 5))) << "touching edges share nothing";
    EXPECT_EQ(i, RKFloatRect(0, 0, 0, 0));

    RKFloatRect n(10, 20, 0, 5);
    n.Normalize();
    EXPECT_EQ(n, RKFloatRect(0, 5, 10, 20));
    n.Inflate(1, 2);
    EXPECT_EQ(n, RKFloatRect(-1, 3, 11, 22));
    EXPECT_EQ(n.Offset(1, 1), RKFloatRect(0, 4, 12, 23));
}

} // namespace
