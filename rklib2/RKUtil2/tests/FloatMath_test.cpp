// The maths primitives in every form this processor can run, against the plain
// form and against the C library.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "rklib2/RKUtil2/RKCpuFeatures.h"
#include "rklib2/RKUtil2/RKFloatRoutines.h"
#include "rklib2/RKUtil2/RKMath3DNow.h"

namespace {

uint32_t Bits(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

float FromBits(uint32_t u)
{
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

bool SameFloat(float a, float b)
{
    return (std::isnan(a) && std::isnan(b)) || Bits(a) == Bits(b);
}

// Floats of every magnitude, sign and class, from a fixed sequence of bit patterns.
std::vector<float> AnyFloats(size_t n)
{
    std::vector<float> v = {0.0f,     -0.0f,     1.0f,     -1.0f,    0.5f,     -0.5f,    1.5f,      -1.5f,
                            2.5f,     -2.5f,     8388607.5f, 8388608.0f, -8388609.0f, 1e-45f, -1e-45f, 1e-40f,
                            FLT_MIN,  FLT_MAX,   -FLT_MAX, INFINITY, -INFINITY, NAN,     0.999999f, 16777217.0f};
    uint32_t x = 12345;
    while (v.size() < n) {
        x = x * 1664525u + 1013904223u;
        v.push_back(FromBits(x));
    }
    return v;
}

TEST(FloatRoutines, ArrayAddFormsAgreeBitForBit)
{
    uint32_t hw = RKCpuDetect();
    std::vector<float> base = AnyFloats(1100);
    for (const auto& form : RKFloatAddForms()) {
        if (!form.RunsOn(hw))
            continue;
        for (uint32_t count : {0u, 1u, 2u, 3u, 4u, 5u, 7u, 9u, 17u, 1001u}) {
            for (size_t start : {0, 1, 3}) {
                for (float value : {0.1f, -3.75f, 1e20f, 0.0f}) {
                    std::vector<float> a = base, b = base;
                    RKFloatArrayAddPlain(a.data() + start, value, count);
                    form.function(b.data() + start, value, count);
                    for (size_t i = 0; i < a.size(); ++i)
                        ASSERT_TRUE(SameFloat(a[i], b[i])) << form.name << " count " << count << " at " << i;
                }
            }
        }
    }
    std::vector<float> a = base;
    RKFloatArrayAddPlain(a.data(), 1.0f, 0);
    EXPECT_EQ(std::memcmp(a.data(), base.data(), a.size() * 4), 0) << "count 0 changes nothing";
}

TEST(FloatRoutines, DoubleArrayAddFormsAgreeBitForBit)
{
    uint32_t hw = RKCpuDetect();
    std::vector<double> base;
    uint64_t x = 99;
    for (int i = 0; i < 1100; ++i) {
        x = x * 6364136223846793005ull + 1442695040888963407ull;
        double d;
        std::memcpy(&d, &x, 8);
        base.push_back(d);
    }
    for (const auto& form : RKDoubleAddForms()) {
        if (!form.RunsOn(hw))
            continue;
        for (uint32_t count : {0u, 1u, 2u, 3u, 8u, 1001u}) {
            for (size_t start : {0, 1}) {
                std::vector<double> a = base, b = base;
                RKDoubleArrayAddPlain(a.data() + start, 0.3, count);
                form.function(b.data() + start, 0.3, count);
                EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * 8), 0) << form.name << " count " << count;
            }
        }
    }
}

TEST(FloatRoutines, SquareRootForms)
{
    uint32_t hw = RKCpuDetect();
    std::vector<float> values = AnyFloats(3000);
    for (const auto& form : RKSqrtForms()) {
        if (!form.RunsOn(hw))
            continue;
        bool exact = std::strcmp(form.name, "3DNow") != 0;
        for (float v : values) {
            if (!(v >= 0.0f))
                continue;
            float a = v, b = v;
            RKSqrtX87(&a);
            form.function(&b);
            if (exact) {
                ASSERT_TRUE(SameFloat(a, b)) << form.name << " of " << v;
            } else if (std::isfinite(a) && v >= FLT_MIN) {
                ASSERT_NEAR(b, a, a * 1e-6f) << form.name << " of " << v;
            }
        }
    }
}

TEST(FloatRoutines, ReciprocalSquareRootFormsWithinTwoTenthsOfAPercent)
{
    uint32_t hw = RKCpuDetect();
    for (const auto& form : RKRecipSqrtForms()) {
        if (!form.RunsOn(hw))
            continue;
        for (float v : AnyFloats(3000)) {
            if (!(v >= 1e-30f && v <= 1e30f))
                continue;
            float r = v;
            form.function(&r);
            double exact = 1.0 / std::sqrt(double(v));
            ASSERT_NEAR(r, exact, exact * 0.002) << form.name << " of " << v;
        }
    }
    float four = 4.0f;
    RKRecipSqrtEstimate(&four);
    EXPECT_NEAR(four, 0.5f, 0.5f * 0.002f);
    EXPECT_NE(four, 0.5f) << "an estimate, not the exact value";
}

TEST(FloatRoutines, SineCosineForms)
{
    uint32_t hw = RKCpuDetect();
    for (const auto& form : RKSinCosForms()) {
        if (!form.RunsOn(hw))
            continue;
        for (float a = -100.0f; a <= 100.0f; a += 0.37f) {
            float s, c;
            form.function(&s, &c, &a);
            ASSERT_NEAR(s, std::sin(double(a)), 1e-6) << form.name << " at " << a;
            ASSERT_NEAR(c, std::cos(double(a)), 1e-6) << form.name << " at " << a;
        }
    }
}

// The approximations behind the 3DNow! functions, in their plain form, against
// the C library in double precision.
struct ApproxCase {
    const char* name;
    float (*plain)(float);
    double (*reference)(double);
    float lo, hi;
    double absTolerance, relTolerance;
};

TEST(Math3DNow, PlainApproximationsMatchTheLibrary)
{
    const ApproxCase cases[] = {
        {"sin", RKFloatSinPlain, [](double x) { return std::sin(x); }, -50, 50, 2e-7, 0},
        {"cos", RKFloatCosPlain, [](double x) { return std::cos(x); }, -50, 50, 2e-7, 0},
        {"tan", RKFloatTanPlain, [](double x) { return std::tan(x); }, -1.4f, 1.4f, 0, 1e-6},
        {"atan", RKFloatAtanPlain, [](double x) { return std::atan(x); }, -1000, 1000, 2e-7, 0},
        {"asin", RKFloatAsinPlain, [](double x) { return std::asin(x); }, -1, 1, 3e-7, 0},
        {"acos", RKFloatAcosPlain, [](double x) { return std::acos(x); }, -1, 1, 5e-7, 0},
        {"log", RKFloatLogPlain, [](double x) { return std::log(x); }, 1e-30f, 1e30f, 2e-7, 2e-7},
        {"log10", RKFloatLog10Plain, [](double x) { return std::log10(x); }, 1e-30f, 1e30f, 2e-7, 2e-7},
        {"exp", RKFloatExpPlain, [](double x) { return std::exp(x); }, -80, 80, 0, 3e-7},
    };
    for (const ApproxCase& c : cases) {
        const int steps = 20000;
        for (int i = 0; i <= steps; ++i) {
            float x;
            if (c.lo > 0) // logarithmic sweep
                x = static_cast<float>(c.lo * std::pow(double(c.hi) / c.lo, double(i) / steps));
            else
                x = c.lo + (c.hi - c.lo) * static_cast<float>(i) / steps;
            double ref = c.reference(x);
            double got = c.plain(x);
            double tol = c.absTolerance + c.relTolerance * std::fabs(ref);
            ASSERT_NEAR(got, ref, tol) << c.name << "(" << x << ")";
        }
    }
    EXPECT_EQ(RKFloatSinPlain(0.0f), 0.0f);
    EXPECT_EQ(RKFloatCosPlain(0.0f), 1.0f);
    EXPECT_TRUE(std::isnan(RKFloatSinPlain(INFINITY)));
    EXPECT_TRUE(std::isnan(RKFloatAsinPlain(1.5f)));
    EXPECT_TRUE(std::isnan(RKFloatAcosPlain(-1.01f)));
    EXPECT_TRUE(std::isnan(RKFloatLogPlain(-1.0f)));
    EXPECT_EQ(RKFloatLogPlain(0.0f), -INFINITY);
    EXPECT_EQ(RKFloatLogPlain(1.0f), 0.0f);
    EXPECT_EQ(RKFloatExpPlain(100.0f), INFINITY);
    EXPECT_EQ(RKFloatExpPlain(-200.0f), 0.0f);
    EXPECT_NEAR(RKFloatExpPlain(-100.0f), std::exp(-100.0), 1e-45) << "subnormal results";
}

TEST(Math3DNow, TwoArgumentApproximations)
{
    for (float y : {-3.0f, -1.0f, -0.25f, 0.0f, 0.5f, 2.0f, 1000.0f}) {
        for (float x : {-7.0f, -1.0f, -0.01f, 0.0f, 0.01f, 1.0f, 4.0f}) {
            if (x == 0 && y == 0)
                continue;
            EXPECT_NEAR(RKFloatAtan2Plain(y, x), std::atan2(double(y), double(x)), 3e-7) << y << ", " << x;
        }
    }
    struct {
        float x, y;
    } powCases[] = {{2, 10}, {2, 0.5f}, {10, -3}, {0.5f, 7.25f}, {-2, 3}, {-2, 4}, {123.4f, 1.7f}, {3, -0.5f}};
    for (auto c : powCases) {
        double ref = std::pow(double(c.x), double(c.y));
        EXPECT_NEAR(RKFloatPowPlain(c.x, c.y), ref, std::fabs(ref) * 2e-6) << c.x << "^" << c.y;
    }
    EXPECT_EQ(RKFloatPowPlain(5, 0), 1.0f);
    EXPECT_EQ(RKFloatPowPlain(0, 2), 0.0f);
    EXPECT_EQ(RKFloatPowPlain(0, -2), INFINITY);
    EXPECT_TRUE(std::isnan(RKFloatPowPlain(-2, 0.5f)));
}

// On a processor with 3DNow! each 3DNow! function must agree with its plain form.
TEST(Math3DNow, ThreeDNowFormsAgreeWithPlainForms)
{
    if (!(RKCpuDetect() & RK_CPU_3DNOW))
        GTEST_SKIP() << "this processor has no 3DNow!";
    for (const auto& r : RKFloatMathRoutines()) {
        for (float x = -10.0f; x <= 10.0f; x += 0.013f) {
            float a = r.plain(x), b = r.amd3DNow(x);
            if (std::isnan(a)) {
                EXPECT_TRUE(std::isnan(b)) << r.name << "(" << x << ")";
            } else if (std::isfinite(a)) {
                EXPECT_NEAR(b, a, 1e-6 + std::fabs(a) * 2e-6) << r.name << "(" << x << ")";
            }
        }
    }
    for (const auto& r : RKFloatMathRoutines2()) {
        for (float y = -3.0f; y <= 3.0f; y += 0.7f)
            for (float x = 0.1f; x <= 5.0f; x += 0.3f)
                EXPECT_NEAR(r.amd3DNow(y, x), r.plain(y, x), 1e-5 + std::fabs(r.plain(y, x)) * 2e-6) << r.name;
    }
    float pair[2], plain[2];
    RK3DNowSinCos(1.0f, pair);
    RKFloatSinCosPlain(1.0f, plain);
    EXPECT_NEAR(pair[0], plain[0], 1e-6) << "cosine first";
    EXPECT_NEAR(pair[1], plain[1], 1e-6);
    EXPECT_NEAR(RK3DNowSqrt(2.0f), std::sqrt(2.0f), 1e-6);
}

TEST(Math3DNow, BitPatternFunctionsAreExact)
{
    std::vector<float> values = AnyFloats(20000);
    for (float x : values) {
        ASSERT_TRUE(SameFloat(RKFloatAbs(x), std::fabs(x))) << x;
        ASSERT_TRUE(SameFloat(RKFloatFloor(x), std::floor(x))) << x;
        ASSERT_TRUE(SameFloat(RKFloatCeil(x), std::ceil(x))) << x;

        float ip1, ip2;
        float f1 = RKFloatModf(x, &ip1), f2 = std::modf(x, &ip2);
        ASSERT_TRUE(SameFloat(f1, f2) && SameFloat(ip1, ip2)) << "modf " << x;

        if (std::isfinite(x)) {
            int e1, e2;
            float m1 = RKFloatFrexp(x, &e1), m2 = std::frexp(x, &e2);
            ASSERT_TRUE(SameFloat(m1, m2)) << "frexp " << x;
            ASSERT_EQ(e1, e2) << "frexp " << x;
        }
    }
    int n = -300;
    for (float x : values) {
        if (++n > 300)
            n = -300;
        ASSERT_TRUE(SameFloat(RKFloatLdexp(x, n), std::ldexp(x, n))) << "ldexp " << x << " " << n;
    }
    for (size_t i = 0; i + 1 < values.size(); i += 2) {
        float x = values[i], y = values[i + 1];
        ASSERT_TRUE(SameFloat(RKFloatFmod(x, y), std::fmod(x, y))) << "fmod " << x << " " << y;
    }
    const float fmodCases[][2] = {{5.5f, 2}, {-5.5f, 2}, {4, 2}, {-4, 2}, {1, 3}, {1e-40f, 3e-41f}, {1e30f, 7},
                                  {7, 1e30f}, {3, 0}, {INFINITY, 2}, {2, INFINITY}, {1e-45f, 1e-45f}};
    for (auto& c : fmodCases)
        EXPECT_TRUE(SameFloat(RKFloatFmod(c[0], c[1]), std::fmod(c[0], c[1]))) << c[0] << " " << c[1];
}

} // namespace
