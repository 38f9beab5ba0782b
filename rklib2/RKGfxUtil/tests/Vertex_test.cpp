#include <gtest/gtest.h>

#include <cmath>

#include "rklib2/RKGfxUtil/RKVertex.h"

TEST(Vertex, ConstructionAndOffsets)
{
    RKVertex v(10, 20);
    EXPECT_EQ(v.x, 655360);
    EXPECT_EQ(v.y, 1310720);
    EXPECT_EQ(v.x0, 655360);
    EXPECT_EQ(v.y0, 1310720);
    RKVertex pinned(40000, -40000);
    EXPECT_EQ(pinned.x, 32767 << 16);
    EXPECT_EQ(pinned.y, -32768 * 65536);

    RKVertex a(1, 1), b(1, 1);
    a.Offset(5, 5, true);
    a.Offset(5, 5, true);
    EXPECT_EQ(a.x, 65536 + 5);
    b.Offset(5, 5, false);
    b.Offset(5, 5, false);
    EXPECT_EQ(b.x, 65536 + 10);
    EXPECT_EQ(b.x0, 65536);
    EXPECT_TRUE(a != b);
    RKVertex c(b);
    EXPECT_TRUE(c == b);
}

TEST(Vertex, Rotate3DWithPerspective)
{
    RKVertex v(3, 4);
    v.Offset(100, 100, false);
    v.Rotate3D(0, 0, 0, true);
    EXPECT_EQ(v.x, 3 << 16);
    EXPECT_EQ(v.y, 4 << 16);

    RKVertex z(RKPoint(65536, 0));
    z.Rotate3D(0, 0, float(M_PI / 2), false);
    EXPECT_NEAR(z.x, 0, 2);
    EXPECT_NEAR(z.y, -65536, 2);

    const double D = 65536000.0;
    float ay = 0.4f;
    RKVertex y(RKPoint(65536 * 20, 0));
    y.Rotate3D(0, ay, 0, false);
    double x = 65536.0 * 20;
    EXPECT_NEAR(y.x, x * std::cos(ay) * D / (x * std::sin(ay) + D), 1.0);
    EXPECT_EQ(y.y, 0);

    // A point rotated onto the eye is not divided by zero.
    RKVertex eye(RKPoint(-65536000, 0));
    eye.Rotate3D(0, float(M_PI / 2), 0, false);
    EXPECT_GT(std::abs(eye.x) + std::abs(eye.y), -1);
}

TEST(Vertex, Rotate2DAndScales)
{
    RKVertex v(RKPoint(100, 0));
    v.Rotate2D(RKPoint(0, 0), 0, 0, float(M_PI / 2), true);
    EXPECT_EQ(v.x, 0);
    EXPECT_EQ(v.y, -99); // trunc(-100 + 0.5)
    RKVertex s(RKPoint(100, -50));
    s.Scale(1.5f, 2.0f, false);
    EXPECT_EQ(s.x, 150);
    EXPECT_EQ(s.y, -100);
    s.Scale(0.5f, 0.5f, true);
    EXPECT_EQ(s.x, 50);
    RKVertex k(RKPoint(10, 3));
    k.Skew(0.5f, 0.25f, false); // products truncated first: 10 + 1, 3 + 2
    EXPECT_EQ(k.x, 11);
    EXPECT_EQ(k.y, 5);
    RKVertex sf(RKPoint(10, 10));
    sf.ScaleFrom(RKPoint(0, 0), 2.0f, false);
    EXPECT_EQ(sf.x, 20);
    sf.SetDistanceFrom(RKPoint(20, 20), 5.0f, false); // on the centre: unchanged
    EXPECT_EQ(sf.x, 20);
}

TEST(Vertex, ArithmeticGuardsItsDivisors)
{
    RKVertex v(RKPoint(100, -100));
    EXPECT_EQ((v - 1).x, 99);
    EXPECT_EQ((v + RKPoint(1, 2)).y, -98);
    EXPECT_EQ((v * 3).y, -300);
    EXPECT_EQ((v / 7).x, 14);
    EXPECT_EQ((v / RKPoint(0, 10)).x, 100);
    EXPECT_EQ((v / RKPoint(0, 10)).y, -10);
    EXPECT_EQ((v / 0).x, 100);
    RKVertex m(RKPoint(INT32_MIN, 5));
    EXPECT_EQ((m / -1).x, INT32_MIN); // wraps as 32-bit arithmetic does, no trap
    EXPECT_EQ((v * RKPoint(2, 2)).x0, v.x0);

    RKVertex t(RKPoint(10, 20));
    t.Taper(0.5f, 0.5f, RKRect(0, 0, 0, 0), false); // zero width and height: factors stay 1
    EXPECT_EQ(t.x, 10);
    EXPECT_EQ(t.y, 20);
    RKVertex r(RKPoint(0, 20));
    r.Taper(0.5f, 0.5f, RKRect(), true); // zero rest x
    EXPECT_EQ(r.x, 0);
}

TEST(Vertex, Measures)
{
    RKVertex a(RKPoint(3 << 16, 0)), b(RKPoint(0, 3 << 16));
    EXPECT_DOUBLE_EQ(a.Dot(b, false), 0.0);
    EXPECT_DOUBLE_EQ(a.Cross(b, false), 9.0);
    EXPECT_NEAR(a.AngleTo(b, false), M_PI / 2, 1e-9);
    EXPECT_NEAR(b.AngleTo(a, false), 3 * M_PI / 2, 1e-9);
    EXPECT_EQ(RKVertex().AngleTo(a, false), 0.0);
    EXPECT_DOUBLE_EQ(a.LengthFrom(RKPoint(0, 0), false), 3.0 * 65536);
    RKVertex i(RKPoint(5 << 16, 7 << 16));
    EXPECT_DOUBLE_EQ(i.DistanceTo(RKPoint(2, 3)), 5.0);
    i.ToInteger();
    EXPECT_EQ(i.x, 5);
}
