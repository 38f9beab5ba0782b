#include <gtest/gtest.h>

#include "draw/RKDrawLibrary.h"
#include "draw/tests/RenderTestSupport.h"
#include "rklib2/RKApp/RKTestApp.h"
#include "rklib2/RKGfxLib2/RKGfxBrushMapTexBase.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"
#include "rklib2/RKGfxUtil/RKGfxTransformChain.h"
#include "rklib2/RKUtil2/RKMatrix4x4.h"

namespace {

class RecordingBrush : public RKGfxBrushMapTexBase {
public:
    bool Fill(IRKGfxDrawTarget*, const RKGfxDrawRequest*, uint8_t option) override
    {
        seen = m_context;
        seenOption = option;
        return true;
    }
    RKGfxSpanContext seen{};
    uint8_t seenOption = 9;
};

class BrushMapBaseTest : public ::testing::Test {
protected:
    BrushMapBaseTest()
    {
        for (IRKLibraryEntryPoint* e : {RKGetGfxLibraryEntryPoint(), RKGetDrawLibraryEntryPoint()}) {
            app.RegisterLibrary(e);
            e->Release();
        }
        brush.Attach(new RecordingBrush());
        brush->SetSourceRect(RKRect(0, 0, 64, 32));
    }
    RKTestApp app;
    RKInterfacePtr<RecordingBrush> brush;
};

} // namespace

TEST_F(BrushMapBaseTest, TranslationsPlaceTheSourceAtTruncatedOffsets)
{
    RKMatrix4x4 m;
    m[3] = 10.7f;
    m[7] = -3.2f;
    m.SetFlags(RK_MATRIX_TRANSLATE_XY);
    RKGfxTransformChain chain(m);
    auto polygon = RectPolygon(0, 0, 5, 5);
    EXPECT_TRUE(brush->FillTransformed(nullptr, polygon.Get(), 1, &chain, nullptr, nullptr, nullptr));
    EXPECT_EQ(brush->GetTransformed(), 0);
    EXPECT_EQ(brush->GetDestRect().left, 10);
    EXPECT_EQ(brush->GetDestRect().top, -3);
    EXPECT_EQ(brush->GetPoints().vertices[0].z, 1.0f);
    EXPECT_EQ(brush->seen.areaKind, 1);
    EXPECT_EQ(brush->seenOption, 1);
    EXPECT_EQ(brush->seen.clamp.right, 64);
    // Without a chain: an offset of (0, 0).
    EXPECT_TRUE(brush->FillTransformed(nullptr, polygon.Get(), 0, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(brush->GetDestRect().left, 0);
    EXPECT_EQ(brush->seen.polygon, polygon.Get());
    EXPECT_TRUE(brush->GetTextureMapper());
}

TEST_F(BrushMapBaseTest, RotationsTransformACopyOfThePolygon)
{
    RKMatrix4x4 m;
    m[0] = 0, m[1] = -1, m[4] = 1, m[5] = 0;
    m.SetFlags(RK_MATRIX_LINEAR_XY);
    RKGfxTransformChain chain(m);
    auto polygon = RectPolygon(0, 0, 5, 5);
    EXPECT_TRUE(brush->FillTransformed(nullptr, polygon.Get(), 0, &chain, nullptr, nullptr, nullptr));
    EXPECT_EQ(brush->GetTransformed(), 1);
    EXPECT_NE(brush->seen.polygon, polygon.Get());
    RKFloatRect mine;
    polygon->GetBounds(mine);
    EXPECT_EQ(mine, RKFloatRect(0, 0, 5, 5));
    RKFloatRect theirs;
    brush->seen.polygon->GetBounds(theirs);
    EXPECT_EQ(theirs.left, -5.0f);

    brush->SetPolygonPreTransformed(1);
    EXPECT_TRUE(brush->FillTransformed(nullptr, polygon.Get(), 0, &chain, nullptr, nullptr, nullptr));
    EXPECT_EQ(brush->seen.polygon, polygon.Get());
}

TEST_F(BrushMapBaseTest, MasksUseAnOffsetAndQueriesFallBack)
{
    auto mask = MakePlane(RKRect(0, 0, 4, 4), 0);
    RKPoint offset(7, 8);
    EXPECT_TRUE(brush->FillAt(nullptr, mask.Get(), &offset, nullptr));
    EXPECT_EQ(brush->seen.areaKind, 2);
    EXPECT_EQ(brush->seenOption, 0);
    EXPECT_EQ(brush->GetDestRect().left, 7);
    EXPECT_EQ(brush->GetDestRect().bottom, 40);
    RKInterfacePtr<IRKUnknown> unknown;
    EXPECT_TRUE(RKInterfacePtr<RecordingBrush>(brush).QueryInto(IID_IRKUnknown, unknown));
    RKInterfacePtr<IRKGfxBrushMapBase> base;
    EXPECT_TRUE(RKInterfacePtr<RecordingBrush>(brush).QueryInto(IID_IRKGfxBrushMapBase, base));
}
