// The per-object display transform: getters and flags, the alpha rule, the
// stored record, and the forward and inverse transforms against each other.
#include <gtest/gtest.h>

#include <cmath>

#include "PLXCommon/Objects/PLXDisplayData.h"
#include "PLXTestSupport.h"
#include "rklib2/RKFile2/RKFileException.h"
#include "rklib2/RKGfxUtil/RKGfxTransform.h"
#include "rklib2/RKGfxUtil/RKGfxTransformChain.h"

namespace {

void Through(const RKGfxTransform& t, float& x, float& y)
{
    RKGfxTransformChain chain;
    t.GetChain(chain);
    chain.TransformPointArrays(&x, &y, 1);
}

} // namespace

TEST(DisplayData, GettersAnswerDefaultsUntilTheirFlagIsSet)
{
    PLXDisplayData d;
    EXPECT_TRUE(d.IsEmpty());
    EXPECT_EQ(d.GetScaleX(), 1.0f);
    EXPECT_EQ(d.GetBlurMode(), 1);
    d.SetScaleX(2.5f);
    d.SetSkewY(-40);
    d.SetBlurX(3);
    EXPECT_EQ(d.GetFlags(), PLXDisplayData::kScaleX | PLXDisplayData::kSkewY | PLXDisplayData::kBlurX);
    EXPECT_EQ(d.GetScaleX(), 2.5f);
    EXPECT_EQ(d.GetScaleY(), 1.0f);
    EXPECT_EQ(d.GetSkewY(), -40);
    // A value written in place without its flag still reads as the default.
    d.PerspectiveH() = 9;
    EXPECT_EQ(d.GetPerspectiveH(), 0);
    PLXDisplayData copy;
    copy.CopyFrom(d);
    EXPECT_EQ(copy, d);
    d.Reset();
    EXPECT_TRUE(d.IsEmpty());
    EXPECT_EQ(d.GetSkewY(), 0);
}

TEST(DisplayData, AlphaFromTransparency)
{
    struct Case {
        bool flag;
        int32_t transparency;
        uint8_t alpha;
    } cases[] = {{true, 1, 255}, {true, 128, 128}, {true, 255, 0}, {true, 0, 255}, {false, 0, 255}, {true, 200, 56}};
    for (const Case& c : cases) {
        PLXDisplayData d;
        if (c.flag)
            d.SetTransparency(c.transparency);
        RKGfxTransform t;
        uint8_t alpha = 7;
        d.ApplyToTransform(t, 0.0f, 0.0f, &alpha);
        EXPECT_EQ(alpha, c.alpha) << c.transparency;
    }
}

TEST(DisplayData, InverseUndoesTheForwardTransform)
{
    PLXDisplayData d;
    d.SetAngle(0.7f);
    d.SetScaleX(1.5f);
    d.SetScaleY(0.5f);
    d.SetSkewX(200);
    d.SetSkewY(-100);
    d.SetX(12.0f);
    d.SetY(-3.0f);
    RKGfxTransform forward, inverse;
    d.ApplyToTransform(forward, 100.0f, 50.0f);
    d.ApplyInverseToTransform(inverse, 100.0f, 50.0f);
    const float points[][2] = {{0, 0}, {10, -20}, {-33.5f, 7.25f}};
    for (const auto& p : points) {
        float x = p[0], y = p[1];
        Through(forward, x, y);
        Through(inverse, x, y);
        EXPECT_NEAR(x, p[0], 1e-3) << p[0];
        EXPECT_NEAR(y, p[1], 1e-3) << p[1];
    }
    // Only the offset: the origin lands on the position plus the displacement.
    PLXDisplayData offset;
    offset.SetX(5.0f);
    RKGfxTransform t;
    offset.ApplyToTransform(t, 100.0f, 50.0f);
    float x = 0, y = 0;
    Through(t, x, y);
    EXPECT_EQ(x, 105.0f);
    EXPECT_EQ(y, 50.0f);
}

TEST(DisplayData, ZeroScaleIsZeroForwardAndOneInverse)
{
    PLXDisplayData d;
    d.SetScaleX(0.0f);
    RKGfxTransform forward, inverse;
    d.ApplyToTransform(forward, 0.0f, 0.0f);
    d.ApplyInverseToTransform(inverse, 0.0f, 0.0f);
    float x = 8, y = 3;
    Through(forward, x, y);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(y, 3.0f);
    x = 8, y = 3;
    Through(inverse, x, y);
    EXPECT_EQ(x, 8.0f);
    EXPECT_EQ(y, 3.0f);
}

TEST(DisplayData, StoredRecordRoundTripsAndOldRecordsDefaultTheBlur)
{
    PLXDisplayData full;
    full.SetAngle(1.25f);
    full.SetAngleY(-0.5f);
    full.SetAngleX(0.125f);
    full.SetScaleX(2.0f);
    full.SetScaleY(3.0f);
    full.SetTransparency(100);
    full.PerspectiveH() = 11;
    full.PerspectiveV() = -12;
    full.Flags() |= PLXDisplayData::kPerspectiveH | PLXDisplayData::kPerspectiveV | PLXDisplayData::kBlurMode;
    full.SetSkewX(-250);
    full.SetSkewY(300);
    full.SetX(4.5f);
    full.SetY(-6.75f);
    full.SetBlurX(7);
    full.SetBlurY(8);
    full.BlurMode() = 3;
    PLXTestContainer c(0x5000110, [&](RKCompiledFile& f) {
        f.OpenFolder("FULL", 4, true, false, false);
        full.Write(f);
        f.CloseFolder();
        // An older record: everything up to the flags.
        f.OpenFolder("OLDR", 4, true, false, false);
        f.OpenFolder(nullptr, 0, true, false, false);
        for (int i = 0; i < 5; ++i)
            PLXTestBytes::W32(f, 0x3F800000); // 1.0f
        for (int i = 0; i < 5; ++i)
            PLXTestBytes::W16(f, 0);
        PLXTestBytes::W32(f, 0);
        PLXTestBytes::W32(f, 0);
        PLXTestBytes::W32(f, PLXDisplayData::kAngle);
        f.CloseFolder();
        f.CloseFolder();
        // Cut inside the required fields.
        f.OpenFolder("CUT_", 4, true, false, false);
        f.OpenFolder(nullptr, 0, true, false, false);
        PLXTestBytes::W32(f, 0);
        f.CloseFolder();
        f.CloseFolder();
    });
    ASSERT_TRUE(c.IsReady());
    PLXDisplayData back;
    c.File().OpenFolder("FULL", 4, false, false, true);
    back.Read(c.File());
    c.File().CloseFolder();
    EXPECT_EQ(back, full);
    EXPECT_EQ(back.GetBlurMode(), 3);
    EXPECT_EQ(back.GetPerspectiveV(), -12);

    PLXDisplayData old;
    old.SetBlurX(99);
    c.File().OpenFolder("OLDR", 4, false, false, true);
    old.Read(c.File());
    c.File().CloseFolder();
    EXPECT_EQ(old.GetAngle(), 1.0f);
    EXPECT_EQ(old.GetFlags(), PLXDisplayData::kAngle);
    old.Flags() |= PLXDisplayData::kBlurX | PLXDisplayData::kBlurY | PLXDisplayData::kBlurMode;
    EXPECT_EQ(old.GetBlurX(), 0);
    EXPECT_EQ(old.GetBlurY(), 0);
    EXPECT_EQ(old.GetBlurMode(), 1);

    PLXDisplayData cut;
    c.File().OpenFolder("CUT_", 4, false, false, true);
    EXPECT_THROW(cut.Read(c.File()), RKFileNonFatalException);
    c.File().CloseFolder();
}
