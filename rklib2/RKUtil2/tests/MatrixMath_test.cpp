#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "rklib2/RKUtil2/RKCpuFeatures.h"
#include "rklib2/RKUtil2/RKMatrixMath.h"

namespace {

const float kIdentity3[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
const float kIdentity4[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Deterministic matrices with entries in [-4, 4).
void Fill(float* m, int n, uint32_t seed)
{
    for (int i = 0; i < n; ++i) {
        seed = seed * 1664525u + 1013904223u;
        m[i] = static_cast<float>(seed >> 8) / float(1 << 24) * 8.0f - 4.0f;
    }
}

void ExpectClose(const float* a, const float* b, int n, float tol, const char* what)
{
    for (int i = 0; i < n; ++i)
        EXPECT_NEAR(a[i], b[i], tol * (1.0f + std::fabs(b[i]))) << what << " element " << i;
}

TEST(MatrixMath, Determinants)
{
    EXPECT_EQ(RKMatrix3Determinant(kIdentity3), 1.0f);
    EXPECT_EQ(RKMatrix4Determinant(kIdentity4), 1.0f);
    const float twoEqualRows3[9] = {1, 2, 3, 4, 5, 6, 1, 2, 3};
    EXPECT_EQ(RKMatrix3Determinant(twoEqualRows3), 0.0f);
    const float twoEqualRows4[16] = {1, 2, 3, 4, 5, 6, 7, 8, 1, 2, 3, 4, 0, 1, 0, 1};
    EXPECT_EQ(RKMatrix4Determinant(twoEqualRows4), 0.0f);
    const float m3[9] = {2, -3, 1, 2, 0, -1, 1, 4, 5};
    EXPECT_EQ(RKMatrix3Determinant(m3), 49.0f);
    const float m4[16] = {1, 0, 2, -1, 3, 0, 0, 5, 2, 1, 4, -3, 1, 0, 5, 0};
    EXPECT_EQ(RKMatrix4Determinant(m4), 30.0f);
}

TEST(MatrixMath, Minor)
{
    float m[16];
    for (int i = 0; i < 16; ++i)
        m[i] = float(i);
    float out[9];
    RKMatrix4Minor(out, m, 1, 2);
    const float expected[9] = {0, 1, 3, 8, 9, 11, 12, 13, 15};
    EXPECT_EQ(std::memcmp(out, expected, sizeof(out)), 0);
}

TEST(MatrixMath, ThreeByThreeSingularThreshold)
{
    float m[9] = {0.0004f, 0, 0, 0, 1, 0, 0, 0, 1};
    EXPECT_FALSE(RKMatrix3Invert(m));
    EXPECT_EQ(std::memcmp(m, kIdentity3, sizeof(m)), 0) << "a singular matrix becomes the identity";

    float n[9] = {0.0005f, 0, 0, 0, 1, 0, 0, 0, 1};
    EXPECT_TRUE(RKMatrix3Invert(n));
    EXPECT_NEAR(n[0], 2000.0f, 0.01f);
    EXPECT_EQ(n[4], 1.0f);

    float g[9] = {2, -3, 1, 2, 0, -1, 1, 4, 5}, inv[9], prod[9];
    std::memcpy(inv, g, sizeof(g));
    ASSERT_TRUE(RKMatrix3Invert(inv));
    RKMatrix3MultiplyX87(prod, g, inv);
    ExpectClose(prod, kIdentity3, 9, 1e-6f, "g x g^-1");
}

TEST(MatrixMath, FourByFourInverse)
{
    const float diag[16] = {2, 0, 0, 0, 0, 4, 0, 0, 0, 0, 8, 0, 0, 0, 0, 1};
    float out[16];
    ASSERT_TRUE(RKMatrix4Invert(out, diag));
    const float expected[16] = {0.5f, 0, 0, 0, 0, 0.25f, 0, 0, 0, 0, 0.125f, 0, 0, 0, 0, 1};
    ExpectClose(out, expected, 16, 0, "diagonal");

    float shear[16];
    std::memcpy(shear, kIdentity4, sizeof(shear));
    shear[3] = 5;
    ASSERT_TRUE(RKMatrix4Invert(out, shear));
    EXPECT_EQ(out[3], -5.0f);

    float singular[16] = {};
    singular[0] = 1;
    float untouched[16];
    for (float& f : untouched)
        f = 42;
    std::memcpy(out, untouched, sizeof(out));
    EXPECT_FALSE(RKMatrix4Invert(out, singular));
    EXPECT_EQ(std::memcmp(out, untouched, sizeof(out)), 0) << "output left alone";

    float g[16], prod[16];
    Fill(g, 16, 3);
    ASSERT_TRUE(RKMatrix4Invert(out, g));
    RKMatrix4MultiplyAB(prod, g, out);
    ExpectClose(prod, kIdentity4, 16, 1e-5f, "g x g^-1");
}

TEST(MatrixMath, ProductConventions)
{
    float a[16], b[16];
    Fill(a, 16, 1);
    Fill(b, 16, 2);
    float ba[16], ab[16];
    RKMatrix4MultiplyX87(ba, a, b); // b x a
    RKMatrix4MultiplyAB(ab, a, b);  // a x b
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            double sBA = 0, sAB = 0;
            for (int k = 0; k < 4; ++k) {
                sBA += double(b[r * 4 + k]) * a[k * 4 + c];
                sAB += double(a[r * 4 + k]) * b[k * 4 + c];
            }
            EXPECT_NEAR(ba[r * 4 + c], sBA, 1e-5);
            EXPECT_NEAR(ab[r * 4 + c], sAB, 1e-5);
        }
    }
    float a3[9], b3[9], p3[9];
    Fill(a3, 9, 5);
    Fill(b3, 9, 6);
    RKMatrix3MultiplyX87(p3, a3, b3);
    EXPECT_NEAR(p3[1], double(a3[0]) * b3[1] + double(a3[1]) * b3[4] + double(a3[2]) * b3[7], 1e-5);
}

// Every product and point routine in every form this processor runs, against
// the x87 form, including the allowed aliasing of the output.
TEST(MatrixMath, EveryFormAgreesWithTheX87Form)
{
    uint32_t hw = RKCpuDetect();
    for (uint32_t seed = 1; seed < 40; ++seed) {
        float a[16], b[16], expect[16], got[16];
        Fill(a, 16, seed);
        Fill(b, 16, seed * 7 + 1);

        for (const auto& f : RKMatrix4MultiplyForms()) {
            if (!f.RunsOn(hw))
                continue;
            RKMatrix4MultiplyX87(expect, a, b);
            f.function(got, a, b);
            ExpectClose(got, expect, 16, 2e-6f, f.name);
            float alias[16];
            std::memcpy(alias, a, sizeof(a));
            f.function(alias, alias, b); // out may be a
            ExpectClose(alias, expect, 16, 2e-6f, f.name);
            std::memcpy(alias, b, sizeof(b));
            f.function(alias, a, alias); // or b
            ExpectClose(alias, expect, 16, 2e-6f, f.name);
        }
        for (const auto& f : RKMatrix4MultiplyABForms()) {
            RKMatrix4MultiplyAB(expect, a, b);
            float alias[16];
            std::memcpy(alias, a, sizeof(a));
            f.function(alias, alias, b);
            ExpectClose(alias, expect, 16, 0, f.name);
        }
        for (const auto& f : RKMatrix3MultiplyForms()) {
            if (!f.RunsOn(hw))
                continue;
            RKMatrix3MultiplyX87(expect, a, b);
            float alias[9];
            std::memcpy(alias, a, 9 * sizeof(float));
            f.function(alias, alias, b); // out may be a
            ExpectClose(alias, expect, 9, 2e-6f, f.name);
        }
        for (const auto& f : RKVector3TimesMatrix3Forms()) {
            if (!f.RunsOn(hw))
                continue;
            RKVector3TimesMatrix3Plain(expect, a, b);
            f.function(got, a, b);
            ExpectClose(got, expect, 3, 2e-6f, f.name);
        }
        for (const auto& f : RKMatrix3TransformPointForms()) {
            if (!f.RunsOn(hw))
                continue;
            float x0 = b[0] * 100, y0 = b[1] * 100, x1 = x0, y1 = y0;
            RKMatrix3TransformPointX87(a, &x0, &y0);
            f.function(a, &x1, &y1);
            EXPECT_NEAR(x1, x0, 2e-6f * (1 + std::fabs(x0))) << f.name;
            EXPECT_NEAR(y1, y0, 2e-6f * (1 + std::fabs(y0))) << f.name;
        }
        for (const auto& f : RKMatrix4TransformPointForms()) {
            if (!f.RunsOn(hw))
                continue;
            float x0 = b[2] * 100, y0 = b[3] * 100, x1 = x0, y1 = y0;
            RKMatrix4TransformPointX87(a, &x0, &y0);
            f.function(a, &x1, &y1);
            EXPECT_NEAR(x1, x0, 2e-6f * (1 + std::fabs(x0))) << f.name;
            EXPECT_NEAR(y1, y0, 2e-6f * (1 + std::fabs(y0))) << f.name;
        }
    }
}

TEST(MatrixMath, TransformAndIdentityCases)
{
    const float m[9] = {1, 0, 10, 0, 1, 20, 0, 0, 1};
    for (const auto& f : RKMatrix3TransformPointForms()) {
        if (!f.RunsOn(RKCpuDetect()))
            continue;
        float x = 1, y = 2;
        f.function(m, &x, &y);
        EXPECT_EQ(x, 11.0f) << f.name;
        EXPECT_EQ(y, 22.0f) << f.name;
    }
    float a[9];
    Fill(a, 9, 11);
    for (const auto& f : RKMatrix3MultiplyForms()) {
        if (!f.RunsOn(RKCpuDetect()))
            continue;
        float out[9];
        std::memcpy(out, a, sizeof(a));
        f.function(out, out, kIdentity3);
        EXPECT_EQ(std::memcmp(out, a, sizeof(a)), 0) << f.name;
    }
}

TEST(MatrixMath, RoutineSelection)
{
    EXPECT_EQ(RKMatrix4SelectRoutines(0x1F).multiply, &RKMatrix4MultiplySSE);
    EXPECT_EQ(RKMatrix4SelectRoutines(0x66).multiply, &RKMatrix4Multiply3DNow);
    EXPECT_EQ(RKMatrix4SelectRoutines(0x03).transformPoint, &RKMatrix4TransformPointX87);
    EXPECT_EQ(RKMatrix3SelectRoutines(0x7F).transformPoint, &RKMatrix3TransformPointSSE);
    EXPECT_EQ(RKMatrix3SelectRoutines(0x22).multiply, &RKMatrix3Multiply3DNow);
    EXPECT_EQ(RKMatrix3SelectRoutines(0).multiply, &RKMatrix3MultiplyX87);
}

} // namespace
