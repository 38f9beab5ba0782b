// Mapped brushes drawing a polygon and a texture far larger than the target:
// every span stays inside the locked pixels and planes (the sanitizer build
// catches a stray write), and every reached texel lies in the texture.
#include <gtest/gtest.h>

#include <cstring>

#include "draw/RKDrawLibrary.h"
#include "draw/tests/RenderTestSupport.h"
#include "rklib2/RKGfxLib2/RKGfxBrushTexture.h"
#include "rklib2/RKGfxLib2/RKGfxFillAlphaEffect.h"
#include "rklib2/RKGfxLib2/RKGfxFillBumpMap.h"
#include "rklib2/RKGfxLib2/RKGfxFillTexture.h"
#include "rklib2/RKGfxLib2/RKGfxSurfaceLock.h"
#include "rklib2/RKGfxLib2/spans/RKTextureSpans.h"
#include "rklib2/RKGfxLib2/tests/SurfaceFixture.h"
#include "rklib2/RKGfxUtil/RKGfxTransformChain.h"

namespace {

constexpr int kClipW = 9, kClipH = 7;

class MappedBrushClipTest : public SurfaceTest {
protected:
    MappedBrushClipTest()
    {
        IRKLibraryEntryPoint* draw = RKGetDrawLibraryEntryPoint();
        app.RegisterLibrary(draw);
        draw->Release();
        RKTextureSpans::Register(); // other tests put marks in some slots
    }
    RKInterfacePtr<RKDIBSurface> Filled(const RKRect& rect, int depth, uint8_t value, bool alpha = false)
    {
        auto s = Make(rect, depth, alpha);
        RKGfxPixelBuffer* b = s->LockDib(rect, 0);
        for (int y = rect.top; y < rect.bottom; ++y)
            std::memset(b->GetPixelAddress(rect.left, y), value, size_t(rect.Width() * b->BitsPerPixel() / 8));
        s->UnlockDib();
        if (alpha) {
            RKInterfacePtr<IRKAlphaSurface> plane;
            s->GetAlphaSurface(plane);
            plane->FillRect(rect, 200);
        }
        return s;
    }
    static RKInterfacePtr<IRKGfxBrush> BrushOf(IRKGfxFill* fill, const RKRect& source)
    {
        RKInterfacePtr<IRKGfxBrush> brush;
        fill->CreateBrush(brush);
        auto* map = dynamic_cast<IRKGfxBrushMapBase*>(brush.Get());
        map->SetPolygonPreTransformed(0);
        map->SetSourceRect(source);
        return brush;
    }
    static RKGfxTransformChain Affine(float a, float b, float c, float d, float e, float f)
    {
        RKMatrix4x4 m;
        m[0] = a, m[1] = b, m[3] = c, m[4] = d, m[5] = e, m[7] = f;
        m.SetFlags(RK_MATRIX_LINEAR_XY | RK_MATRIX_SCALE_XY | RK_MATRIX_TRANSLATE_XY);
        return RKGfxTransformChain(m);
    }
    static uint8_t Byte(RKDIBSurface* s, int x, int y)
    {
        RKGfxPixelBuffer* b = s->LockDib(s->GetRect(), 1);
        uint8_t v = *b->GetPixelAddress(x, y);
        s->UnlockDib();
        return v;
    }
    static uint8_t Alpha(RKDIBSurface* s, int x, int y)
    {
        RKInterfacePtr<IRKAlphaSurface> plane;
        s->GetAlphaSurface(plane);
        RKGfxSurfaceLock lock(plane.Get(), s->GetRect(), 1, 0);
        return *lock.GetBits()->GetPixelAddress(x, y);
    }
};

// The maps: one to one (moved to (3, 2)), scaled and rotated; the polygon
// covers the source rectangle, which is larger than the 6 x 5 texture and
// than the target.
struct ClipMap {
    float a, b, c, d, e, f;
};
constexpr ClipMap kClipMaps[] = {{1, 0, 3, 0, 1, 2}, {3, 0, -40, 0, 3, -30}, {2.4f, -1.8f, 10, 1.8f, 2.4f, -40}};
const RKRect kClipSource(-10, -10, 30, 30);

} // namespace

TEST_F(MappedBrushClipTest, TextureSpansStayInsideTargetAndTexture)
{
    for (int mode : {RK_TEXTURE_MAP_NEAREST, RK_TEXTURE_MAP_BILINEAR})
    for (int depth : {15, 16, 24, 32})
        for (bool planes : {false, true})
            for (int opacity : {255, 128})
                for (bool withRequest : {false, true})
                    for (const ClipMap& m : kClipMaps) {
                        auto texture = Filled(RKRect(0, 0, 6, 5), depth, 0xFF, planes);
                        auto target = Filled(RKRect(0, 0, kClipW, kClipH), depth, 0, planes);
                        RKInterfacePtr<RKGfxFillTexture> fill;
                        fill.Attach(new RKGfxFillTexture());
                        RKInterfacePtr<IRKGfxSurface> t(static_cast<IRKGfxSurface*>(texture.Get()));
                        fill->SetTexture(t);
                        fill->SetOpacity(opacity);
                        auto brush = BrushOf(fill.Get(), kClipSource);
                        dynamic_cast<IRKGfxBrushTexture*>(brush.Get())->SetMappingMode(mode);
                        auto polygon = RectPolygon(-10, -10, 30, 30);
                        auto chain = Affine(m.a, m.b, m.c, m.d, m.e, m.f);
                        RKGfxDrawRequest request{RKGfxRegion(RKRect(-50, -50, 60, 60)), 255};
                        ASSERT_TRUE(brush->FillTransformed(target.Get(), polygon.Get(), 0, &chain,
                                                           withRequest ? &request : nullptr, nullptr, nullptr));
                        // Scaled, the edge texels reach every pixel of the target;
                        // one to one, only the texture's own pixels are copied.
                        const bool copy = &m == &kClipMaps[0];
                        for (int y = 0; y < kClipH; ++y)
                            for (int x = 0; x < kClipW; ++x)
                                ASSERT_EQ(Byte(target.Get(), x, y) != 0, !copy || (x >= 3 && y >= 2))
                                    << mode << " " << depth << " " << planes << " " << opacity << " " << x << ","
                                    << y;
                    }
}

TEST_F(MappedBrushClipTest, EffectSpansStayInsideThePlaneAndTheMap)
{
    for (bool withRequest : {false, true})
        for (const ClipMap& m : kClipMaps) {
            auto target = Filled(RKRect(0, 0, kClipW, kClipH), 32, 0, true);
            auto mask = Filled(RKRect(0, 0, 6, 5), 8, 128);
            RKInterfacePtr<RKGfxFillAlphaEffect> fill;
            fill.Attach(new RKGfxFillAlphaEffect());
            RKInterfacePtr<IRKGfxSurface> t(static_cast<IRKGfxSurface*>(mask.Get()));
            fill->SetTexture(t);
            auto brush = BrushOf(fill.Get(), kClipSource);
            auto polygon = RectPolygon(-10, -10, 30, 30);
            auto chain = Affine(m.a, m.b, m.c, m.d, m.e, m.f);
            RKGfxDrawRequest request{RKGfxRegion(RKRect(-50, -50, 60, 60)), 255};
            ASSERT_TRUE(brush->FillTransformed(target.Get(), polygon.Get(), 0, &chain,
                                               withRequest ? &request : nullptr, nullptr, nullptr));
            for (int y = 0; y < kClipH; ++y)
                for (int x = 0; x < kClipW; ++x)
                    ASSERT_EQ(Alpha(target.Get(), x, y), (200 * 128) >> 8) << x << "," << y;
        }
}

TEST_F(MappedBrushClipTest, BumpSpansStayInsideTheTargetAndTheMap)
{
    for (int depth : {15, 16, 24, 32})
        for (bool withRequest : {false, true})
            for (const ClipMap& m : kClipMaps) {
                auto target = Filled(RKRect(0, 0, kClipW, kClipH), depth, 0x42);
                auto heights = Filled(RKRect(0, 0, 6, 5), 8, 90);
                RKInterfacePtr<RKGfxFillBumpMap> fill;
                fill.Attach(new RKGfxFillBumpMap());
                RKInterfacePtr<IRKGfxSurface> t(static_cast<IRKGfxSurface*>(heights.Get()));
                fill->SetTexture(t);
                fill->SetStrength(0.5f);
                auto brush = BrushOf(fill.Get(), kClipSource);
                auto polygon = RectPolygon(-10, -10, 30, 30);
                auto chain = Affine(m.a, m.b, m.c, m.d, m.e, m.f);
                RKGfxDrawRequest request{RKGfxRegion(RKRect(-50, -50, 60, 60)), 255};
                EXPECT_TRUE(brush->FillTransformed(target.Get(), polygon.Get(), 0, &chain,
                                                   withRequest ? &request : nullptr, nullptr, nullptr));
            }
}
