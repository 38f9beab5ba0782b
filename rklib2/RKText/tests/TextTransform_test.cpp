// Text transforms: sizes, outline mode, the matrix and the outer matrix.
// These run without a drawing module; registering is tested with fonts.
#include <gtest/gtest.h>

#include <cmath>

#include "rklib2/RKText/RKMatrix3x3.h"
#include "rklib2/RKText/RKTextPointMapper.h"
#include "rklib2/RKText/RKTextTransform.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"
#include "rklib2/RKUtil2/RKMatrix4x4.h"

namespace {

RKInterfacePtr<RKTextTransform> MakeTransform(uint16_t unitsPerEm, int16_t dpi, float points)
{
    RKInterfacePtr<RKTextTransform> t;
    t.Attach(new RKTextTransform(3, unitsPerEm, dpi, nullptr));
    t->SetSize(&points);
    return t;
}

} // namespace

TEST(TextTransform, OutlineModeWorkedValues)
{
    struct Case {
        int16_t dpi;
        float points;
        float size;
        int16_t weight;
        int16_t extra;
        float offsetY;
        float compensation;
    } cases[] = {
        {96, 48.0f, 0.03125f, -156, 22, 1.0f, 0.96875f},
        {72, 12.0f, 0.005859375f, -29, 52, 0.0f, 1.0f},
    };
    for (const Case& c : cases) {
        auto t = MakeTransform(2048, c.dpi, c.points);
        EXPECT_FLOAT_EQ(t->GetPixelSize(), c.size) << c.dpi;
        EXPECT_FALSE(t->IsOutline());
        t->SetOutlineOn(0);
        EXPECT_TRUE(t->IsOutline());
        EXPECT_EQ(t->GetWeight(), c.weight) << c.dpi;
        EXPECT_EQ(t->GetOutlineExtra(), c.extra) << c.dpi;
        EXPECT_EQ(t->GetOutlineOffsetY(), c.offsetY) << c.dpi;
        EXPECT_FLOAT_EQ(t->GetVerticalCompensation(), c.compensation) << c.dpi;
        EXPECT_FALSE(t->IsUnmodified());
        // The draw offsets follow on recomputing.
        EXPECT_EQ(t->GetDrawOffsetY(), 0.0f);
        t->Recompute();
        EXPECT_EQ(t->GetDrawOffsetY(), c.offsetY);
        EXPECT_TRUE(t->IsUnmodified());
    }
}

TEST(TextTransform, WeightEndsOutlineModeAndResolutionKeepsPoints)
{
    auto t = MakeTransform(2048, 96, 48.0f);
    t->SetOutlineOn(0);
    const int16_t weight = 100;
    t->SetWeight(&weight);
    EXPECT_EQ(t->GetWeight(), 100);
    EXPECT_EQ(t->GetOutlineExtra(), 0);
    EXPECT_EQ(t->GetOutlineOffsetY(), 0.0f);
    EXPECT_EQ(t->GetVerticalCompensation(), 1.0f);
    EXPECT_FALSE(t->IsOutline());

    const int16_t dpi = 300;
    t->SetResolution(&dpi);
    EXPECT_FLOAT_EQ(t->GetSize(), 48.0f);
    EXPECT_FLOAT_EQ(t->GetPixelSize(), 300.0f / (2048.0f * 72.0f) * 48.0f);
    float points = 3.0f;
    t->PointsToPixels(&points);
    EXPECT_FLOAT_EQ(points, 3.0f * 300.0f / 72.0f);
    t->PixelsToPoints(&points);
    EXPECT_FLOAT_EQ(points, 3.0f);
}

TEST(TextTransform, MatrixFromScaleShearAndSlant)
{
    auto t = MakeTransform(1000, 72, 10.0f); // size 0.01
    const float slant = -0.23f, width = 1.5f, sx = 2.0f, sy = 3.0f, shx = 0.1f, shy = 0.2f;
    t->SetSlant(&slant);
    EXPECT_TRUE(t->HasSlant());
    EXPECT_TRUE(t->Recompute());
    const double* m = t->GetMatrix();
    float v = t->GetVerticalScale();
    EXPECT_FLOAT_EQ(float(m[1]), -0.23f * v);
    EXPECT_FLOAT_EQ(float(m[0]), 0.01f);
    EXPECT_EQ(m[2], 0.0);
    EXPECT_FALSE(t->Recompute()); // nothing changed since

    t->SetWidthScale(&width);
    t->SetScale(&sx, &sy);
    t->SetShear(&shx, &shy);
    EXPECT_TRUE(t->Recompute());
    float h = 2.0f * 0.01f * 1.5f;
    v = 3.0f * 0.01f;
    EXPECT_FLOAT_EQ(t->GetHorizontalScale(), h);
    EXPECT_FLOAT_EQ(float(m[0]), h);
    EXPECT_FLOAT_EQ(float(m[1]), v * (0.1f - 0.23f));
    EXPECT_FLOAT_EQ(float(m[2]), -(h * 0.2f));
    EXPECT_FLOAT_EQ(float(m[3]), v);

    // Points map through the matrix, in both precisions alike.
    float x = 100.0f, y = -50.0f;
    float x2 = x, y2 = y;
    t->TransformPoint(&x, &y);
    t->TransformPoint3DNow(&x2, &y2);
    EXPECT_FLOAT_EQ(x, float(100.0 * m[0] - 50.0 * m[1]));
    EXPECT_FLOAT_EQ(y, float(100.0 * m[2] - 50.0 * m[3]));
    EXPECT_NEAR(x, x2, 1e-5);
    EXPECT_NEAR(y, y2, 1e-5);
    RKTextPointMapper mapper = RKTextPointMapper::FromTransform(t.Get());
    float x3 = 100.0f, y3 = -50.0f;
    mapper.Map(&x3, &y3);
    EXPECT_NEAR(x3, x, 1e-5);
    EXPECT_NEAR(y3, y, 1e-5);

    float value = 2.0f;
    t->MultiplyByHorizontalScale(&value);
    EXPECT_FLOAT_EQ(value, 2.0f * h);
    t->DivideByHorizontalScale(&value);
    EXPECT_FLOAT_EQ(value, 2.0f);
    t->MultiplyByVerticalScale(&value);
    t->DivideByVerticalScale(&value);
    EXPECT_FLOAT_EQ(value, 2.0f);
}

TEST(TextTransform, OuterMatrixIsKeptUntilTheMatrixChanges)
{
    auto t = MakeTransform(2048, 96, 24.0f);
    t->Recompute();
    RKMatrix4x4 outer;
    outer[0] = 2.0f;
    outer[1] = 0.5f;
    outer[4] = -0.5f;
    outer[5] = 2.0f;
    outer[3] = 100.0f; // translation does not enter
    EXPECT_TRUE(t->SetOuterMatrix(&outer));
    ASSERT_NE(t->GetOuterMatrix(), nullptr);
    const double* m = t->GetMatrix();
    float s = t->GetPixelSize();
    EXPECT_FLOAT_EQ(float(m[0]), 2.0f * s);
    EXPECT_FLOAT_EQ(float(m[1]), 0.5f * s);
    EXPECT_FLOAT_EQ(float(m[2]), -0.5f * s);
    EXPECT_FLOAT_EQ(float(m[3]), 2.0f * s);
    EXPECT_FALSE(t->SetOuterMatrix(&outer));
    EXPECT_TRUE(t->IsUnmodified());

    // Combining leaves the stored outer matrix alone.
    RKMatrix3x3 n;
    n[0] = 3.0f;
    EXPECT_TRUE(t->CombineMatrix(n));
    EXPECT_FLOAT_EQ(float(m[0]), 3.0f * s);
    ASSERT_NE(t->GetOuterMatrix(), nullptr);
    EXPECT_EQ((*t->GetOuterMatrix())[0], 2.0f);

    // Recompute puts its own matrix back and drops the outer one.
    const float points = 12.0f;
    t->SetSize(&points);
    EXPECT_TRUE(t->Recompute());
    EXPECT_EQ(t->GetOuterMatrix(), nullptr);
}

TEST(TextTransform, EqualityIgnoresWidthScaleAndOutlineValues)
{
    auto a = MakeTransform(2048, 96, 12.0f);
    auto b = MakeTransform(2048, 96, 12.0f);
    const float width = 0.5f;
    b->SetWidthScale(&width);
    EXPECT_TRUE(a->IsEqual(b.Get()));
    const float slant = 0.1f;
    b->SetSlant(&slant);
    EXPECT_FALSE(a->IsEqual(b.Get()));
    EXPECT_FALSE(a->IsEqual(nullptr));
    auto c = MakeTransform(1000, 96, 12.0f);
    EXPECT_FALSE(a->IsEqual(c.Get()));
}

TEST(TextTransform, NoUnitsPerEmMeasuresEmptyAndExtremeSizesSaturate)
{
    auto t = MakeTransform(0, 96, 12.0f);
    EXPECT_EQ(t->GetPixelSize(), 0.0f);
    EXPECT_EQ(t->GetSize(), 0.0f);
    t->SetOutlineOn(0);
    EXPECT_EQ(t->GetWeight(), 0);
    EXPECT_EQ(t->GetOutlineExtra(), 32767);
    EXPECT_EQ(t->GetVerticalCompensation(), 1.0f);
    t->Recompute();
    EXPECT_EQ(t->GetMatrix()[0], 0.0);
    float value = 5.0f;
    t->DivideByHorizontalScale(&value);
    EXPECT_EQ(value, 0.0f);
    value = 5.0f;
    t->PixelsToPoints(&value);
    EXPECT_EQ(value, 0.0f);

    auto huge = MakeTransform(16, 32767, 1.0e9f);
    huge->SetOutlineOn(0);
    EXPECT_EQ(huge->GetWeight(), -32768);
    EXPECT_EQ(huge->GetOutlineExtra(), 0);
}

TEST(TextTransform, Matrix3x3Product)
{
    RKMatrix3x3 a, b;
    EXPECT_EQ(a.GetKind(), RKMatrix3x3::kIdentity);
    for (int i = 0; i < 9; ++i) {
        a[i] = float(i + 1);
        b[i] = float(9 - i);
    }
    RKMatrix3x3 p = RKMatrix3x3::Product(a, b);
    EXPECT_EQ(p.GetKind(), RKMatrix3x3::kGeneral);
    const float expected[9] = {30, 24, 18, 84, 69, 54, 138, 114, 90};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(p[i], expected[i]) << i;
}
