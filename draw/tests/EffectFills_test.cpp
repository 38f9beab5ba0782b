#include <gtest/gtest.h>
#include <pixman.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "draw/RKDrawLibrary.h"
#include "draw/tests/RenderTestSupport.h"
#include "rklib2/RKGfxLib2/RKGfxBrushAlphaEffect.h"
#include "rklib2/RKGfxLib2/RKGfxBrushBumpMap.h"
#include "rklib2/RKGfxLib2/RKGfxEffectSpans.h"
#include "rklib2/RKGfxLib2/RKGfxFillAlphaEffect.h"
#include "rklib2/RKGfxLib2/RKGfxFillBumpMap.h"
#include "rklib2/RKGfxLib2/RKGfxFillColour.h"
#include "rklib2/RKGfxLib2/tests/SurfaceFixture.h"
#include "rklib2/RKGfxUtil/RKGfxTransformChain.h"
#include "rklib2/RKUtil2/RKCpuFeatures.h"

namespace {

class EffectFillTest : public SurfaceTest {
protected:
    EffectFillTest()
    {
        IRKLibraryEntryPoint* draw = RKGetDrawLibraryEntryPoint();
        app.RegisterLibrary(draw);
        draw->Release();
    }
    // An 8-bit surface whose bytes come from f(x, y).
    template <typename F>
    RKInterfacePtr<RKDIBSurface> Grey(const RKRect& rect, F&& f)
    {
        auto s = Make(rect, 8);
        RKGfxPixelBuffer* b = s->LockDib(rect, 0);
        for (int32_t y = rect.top; y < rect.bottom; ++y)
            for (int32_t x = rect.left; x < rect.right; ++x)
                *b->GetPixelAddress(x, y) = uint8_t(f(x, y));
        s->UnlockDib();
        return s;
    }
    static uint8_t& Alpha(RKDIBSurface* s, int32_t x, int32_t y)
    {
        RKInterfacePtr<IRKAlphaSurface> plane;
        s->GetAlphaSurface(plane);
        RKGfxPixelBuffer* b = plane->LockBits(plane->GetRect(), 0, 0);
        uint8_t* p = b->GetPixelAddress(x, y);
        plane->UnlockBits();
        return *p;
    }
    static uint8_t* Pixel(RKDIBSurface* s, int32_t x, int32_t y)
    {
        RKGfxPixelBuffer* b = s->LockDib(s->GetRect(), 0);
        uint8_t* p = b->GetPixelAddress(x, y);
        s->UnlockDib();
        return p;
    }
    // The brush of a fill, placed over the source rectangle.
    static RKInterfacePtr<IRKGfxBrush> BrushOf(IRKGfxFill* fill, const RKRect& source)
    {
        RKInterfacePtr<IRKGfxBrush> brush;
        fill->CreateBrush(brush);
        EXPECT_TRUE(brush);
        auto* map = dynamic_cast<IRKGfxBrushMapBase*>(brush.Get());
        map->SetPolygonPreTransformed(0);
        map->SetSourceRect(source);
        return brush;
    }
    static RKGfxTransformChain Translation(float x, float y)
    {
        RKMatrix4x4 m;
        m[3] = x;
        m[7] = y;
        m.SetFlags(RK_MATRIX_TRANSLATE_XY);
        return RKGfxTransformChain(m);
    }
    static RKGfxTransformChain Scale(float s)
    {
        RKMatrix4x4 m;
        m[0] = s;
        m[5] = s;
        m.SetFlags(RK_MATRIX_SCALE_XY);
        return RKGfxTransformChain(m);
    }
};

RKInterfacePtr<RKGfxFillAlphaEffect> EffectFill(RKDIBSurface* mask)
{
    RKInterfacePtr<RKGfxFillAlphaEffect> fill;
    fill.Attach(new RKGfxFillAlphaEffect());
    RKInterfacePtr<IRKGfxSurface> texture(static_cast<IRKGfxSurface*>(mask));
    fill->SetTexture(texture);
    return fill;
}

RKInterfacePtr<RKGfxFillBumpMap> BumpFill(RKDIBSurface* heights, float strength)
{
    RKInterfacePtr<RKGfxFillBumpMap> fill;
    fill.Attach(new RKGfxFillBumpMap());
    RKInterfacePtr<IRKGfxSurface> texture(static_cast<IRKGfxSurface*>(heights));
    fill->SetTexture(texture);
    fill->SetStrength(strength);
    return fill;
}

} // namespace

TEST_F(EffectFillTest, OffsetEffectMatchesPixmanInOfTwoA8Images)
{
    const int w = 40, h = 30;
    auto target = Make(RKRect(0, 0, w, h), 32, true);
    std::mt19937 rng(7);
    std::vector<uint8_t> start(size_t(w * h)), maskBytes(size_t(w * h));
    for (size_t i = 0; i < start.size(); ++i) {
        start[i] = uint8_t(rng());
        maskBytes[i] = uint8_t(rng());
    }
    maskBytes[0] = 255;
    start[0] = 255;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            Alpha(target.Get(), x, y) = start[size_t(y * w + x)];
    auto mask = Grey(RKRect(0, 0, w, h), [&](int x, int y) { return maskBytes[size_t(y * w + x)]; });
    auto fill = EffectFill(mask.Get());
    fill->SetOpacity(0); // does not weaken the offset way
    auto brush = BrushOf(fill.Get(), RKRect(0, 0, w, h));
    auto polygon = RectPolygon(0, 0, float(w), float(h));
    RKGfxDrawRequest request{RKGfxRegion(RKRect(0, 0, w, h)), 0};
    ASSERT_TRUE(brush->FillTransformed(target.Get(), polygon.Get(), 1, nullptr, &request, nullptr, nullptr));

    std::vector<uint32_t> s(size_t(w * h / 4)), d(size_t(w * h / 4));
    std::memcpy(s.data(), maskBytes.data(), maskBytes.size());
    std::memcpy(d.data(), start.data(), start.size());
    pixman_image_t* si = pixman_image_create_bits(PIXMAN_a8, w, h, s.data(), w);
    pixman_image_t* di = pixman_image_create_bits(PIXMAN_a8, w, h, d.data(), w);
    pixman_image_composite32(PIXMAN_OP_IN, si, nullptr, di, 0, 0, 0, 0, 0, 0, w, h);
    pixman_image_unref(si);
    pixman_image_unref(di);
    const auto* want = reinterpret_cast<const uint8_t*>(d.data());
    // The plane's m x a >> 8 against pixman's rounded m x a / 255.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            ASSERT_NEAR(Alpha(target.Get(), x, y), want[y * w + x], 2) << x << "," << y;
    EXPECT_EQ(Alpha(target.Get(), 0, 0), 254); // 255 x 255 >> 8
}

TEST_F(EffectFillTest, OffsetEffectIsCutToThePlaneAndTheRegion)
{
    // The mask (0..9 square, texel value 10 x + y) is placed at (-3, 5) on
    // an 8 x 8 plane: it sticks out left and below.
    auto target = Make(RKRect(0, 0, 8, 8), 32, true);
    RKInterfacePtr<IRKAlphaSurface> plane;
    target->GetAlphaSurface(plane);
    plane->FillRect(RKRect(0, 0, 8, 8), 255);
    auto mask = Grey(RKRect(0, 0, 10, 10), [](int x, int y) { return 10 * x + y + 100; });
    auto fill = EffectFill(mask.Get());
    auto brush = BrushOf(fill.Get(), RKRect(0, 0, 10, 10));
    auto polygon = RectPolygon(0, 0, 10, 10);
    auto chain = Translation(-3, 5);
    RKGfxDrawRequest request{RKGfxRegion(RKRect(0, 0, 8, 8)), 255};
    ASSERT_TRUE(brush->FillTransformed(target.Get(), polygon.Get(), 1, &chain, &request, nullptr, nullptr));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            int want = 255;
            if (x < 7 && y >= 5)
                want = (255 * (10 * (x + 3) + (y - 5) + 100)) >> 8;
            ASSERT_EQ(Alpha(target.Get(), x, y), want) << x << "," << y;
        }
    // The brush keeps its own rectangle; a region outside it changes nothing.
    EXPECT_EQ(dynamic_cast<RKGfxBrushAlphaEffect*>(brush.Get())->GetDestRect(), RKRect(-3, 5, 7, 15));
    plane->FillRect(RKRect(0, 0, 8, 8), 255);
    RKGfxDrawRequest above{RKGfxRegion(RKRect(0, 0, 8, 4)), 255};
    ASSERT_TRUE(brush->FillTransformed(target.Get(), polygon.Get(), 1, &chain, &above, nullptr, nullptr));
    for (int y = 0; y < 8; ++y)
        EXPECT_EQ(Alpha(target.Get(), 2, y), 255);
}

TEST_F(EffectFillTest, MappedEffectScalesThroughTheMapper)
{
    auto target = Make(RKRect(0, 0, 40, 40), 32, true);
    RKInterfacePtr<IRKAlphaSurface> plane;
    target->GetAlphaSurface(plane);
    plane->FillRect(RKRect(0, 0, 40, 40), 200);
    auto mask = Grey(RKRect(0, 0, 16, 16), [](int x, int) { return x < 8 ? 255 : 64; });
    auto fill = EffectFill(mask.Get());
    auto brush = BrushOf(fill.Get(), RKRect(0, 0, 16, 16));
    auto polygon = RectPolygon(0, 0, 16, 16);
    auto chain = Scale(2);
    RKGfxDrawRequest request{RKGfxRegion(RKRect(0, 0, 40, 40)), 255};
    ASSERT_TRUE(brush->FillTransformed(target.Get(), polygon.Get(), 1, &chain, &request, nullptr, nullptr));
    EXPECT_EQ(dynamic_cast<RKGfxBrushAlphaEffect*>(brush.Get())->GetTransformed(), 1);
    for (int y = 2; y < 30; ++y) {
        for (int x = 2; x < 13; ++x)
            ASSERT_EQ(Alpha(target.Get(), x, y), (200 * 255) >> 8) << x << "," << y;
        for (int x = 19; x < 30; ++x)
            ASSERT_EQ(Alpha(target.Get(), x, y), (200 * 64) >> 8) << x << "," << y;
        for (int x = 34; x < 40; ++x)
            ASSERT_EQ(Alpha(target.Get(), x, y), 200);
    }
}

TEST(EffectSpans, PartialCoverageScalesTheTexel)
{
    uint8_t texels[4] = {200, 200, 200, 200};
    uint8_t alpha[4] = {255, 255, 255, 255};
    uint8_t coverage[4] = {255, 128, 0, 1};
    RKGfxPixelFormat grey;
    grey.bitsPerPixel = 8;
    RKGfxPixelBuffer src(grey, RKRect(0, 0, 4, 1), 4, texels), dst(grey, RKRect(0, 0, 4, 1), 4, alpha);
    RKGfxSpanContext c;
    std::memset(&c, 0, sizeof c);
    c.sourceAlphaBits = &src;
    c.destAlphaBits = &dst;
    c.clamp = RKRect(0, 0, 3, 0);
    RKGfxSpan span{0, 4, 2};
    RKGfxSpanLine line{coverage, 0, &span, 1, 0};
    float du = 1, dv = 0;
    RKGfxEffectSpans::AlphaEffectSpan(&c, &line, 0.2f, 0.0f, &du, &dv);
    EXPECT_EQ(alpha[0], (255 * 200) >> 8);
    EXPECT_EQ(alpha[1], (255 * ((128 * 200) / 256)) >> 8);
    EXPECT_EQ(alpha[2], 255);
    EXPECT_EQ(alpha[3], 0); // (1 x 200) / 256 = 0
}

TEST(EffectSpans, BumpWorkedExamples)
{
    struct Case {
        uint8_t height;
        float strength;
        int plain; // change of a mid-grey channel (128)
        int mmx32;
        int mmx24;
    } cases[] = {
        {255, 1.0f, 127, 127, 127}, {0, 1.0f, -128, -128, -128}, {129, 0.5f, 0, 0, 0},
        {128, 7.0f, 0, 0, 0},       {200, 0.0f, 0, 0, 0},        {200, -1.0f, -72, -72, -72},
        {127, 1.0f, -1, -1, -1},    {100, 0.3f, -8, -9, -9},
    };
    RKGfxPixelFormat grey;
    grey.bitsPerPixel = 8;
    for (const Case& c : cases) {
        uint8_t h = c.height;
        RKGfxPixelBuffer src(grey, RKRect(0, 0, 1, 1), 4, &h);
        struct Form {
            RKGfxBumpPassRoutine routine;
            int bytes;
            int want;
        } forms[] = {{RKGfxEffectSpans::Bump32, 4, c.plain},
                     {RKGfxEffectSpans::Bump24, 3, c.plain},
                     {RKGfxEffectSpans::Bump32Mmx, 4, c.mmx32},
                     {RKGfxEffectSpans::Bump24Mmx, 3, c.mmx24}};
        for (const Form& f : forms) {
            uint8_t pixel[4] = {128, 128, 128, 77};
            RKGfxPixelFormat format;
            format.bitsPerPixel = f.bytes * 8;
            RKGfxPixelBuffer dst(format, RKRect(0, 0, 1, 1), 4, pixel);
            RKGfxBumpPass pass;
            pass.source = &src;
            pass.destination = &dst;
            pass.source_position = RKRect(0, 0, 0, 0);
            pass.area = RKRect(0, 0, 1, 1);
            pass.strength = c.strength;
            f.routine(pass);
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(pixel[k], 128 + f.want) << int(c.height) << " " << c.strength << " form " << f.bytes;
            EXPECT_EQ(pixel[3], 77); // the fourth byte is kept by every form
        }
    }
    // Out-of-range strengths are held to +-255 and NaN does nothing.
    EXPECT_EQ(RKGfxEffectSpans::ClampStrength(1e30f), 255.0f);
    EXPECT_EQ(RKGfxEffectSpans::ClampStrength(-INFINITY), -255.0f);
    EXPECT_EQ(RKGfxEffectSpans::ClampStrength(NAN), 0.0f);
}

TEST(EffectSpans, SixteenBitBumps)
{
    RKGfxPixelFormat grey;
    grey.bitsPerPixel = 8;
    uint8_t h = 255;
    RKGfxPixelBuffer src(grey, RKRect(0, 0, 1, 1), 4, &h);
    RKGfxPixelFormat format;
    format.bitsPerPixel = 16;
    struct Case {
        RKGfxBumpPassRoutine routine;
        uint16_t pixel;
        float strength;
        uint16_t want;
    } cases[] = {
        // 5-5-5 with the top bit set: channels 8 + 10 each, top bit cleared.
        {RKGfxEffectSpans::Bump555, uint16_t(0x8000 | (1 << 10) | (1 << 5) | 1), 10.0f / 127.0f,
         uint16_t((2 << 10) | (2 << 5) | 2)},
        {RKGfxEffectSpans::Bump565, uint16_t((1 << 11) | (2 << 5) | 1), 10.0f / 127.0f,
         uint16_t((2 << 11) | (4 << 5) | 2)},
        {RKGfxEffectSpans::Bump565, 0xFFFF, 1.0f, 0xFFFF},
    };
    for (const Case& c : cases) {
        uint16_t pixel = c.pixel;
        RKGfxPixelBuffer dst(format, RKRect(0, 0, 1, 1), 4, &pixel);
        RKGfxBumpPass pass;
        pass.source = &src;
        pass.destination = &dst;
        pass.source_position = RKRect(0, 0, 0, 0);
        pass.area = RKRect(0, 0, 1, 1);
        pass.strength = c.strength;
        c.routine(pass);
        EXPECT_EQ(pixel, c.want) << std::hex << c.pixel;
    }
}

// An independent scalar model of the plain bump: channels as numbers, the
// change rounded toward zero in double precision.
static int ModelDelta(int height, float strength)
{
    return int(std::trunc(double(float(height - 128) * strength)));
}

TEST_F(EffectFillTest, OffsetBumpAtEveryDepthMatchesAScalarModel)
{
    const int w = 23, h = 17;
    std::mt19937 rng(11);
    std::vector<uint8_t> heights(size_t(w * h));
    for (auto& v : heights)
        v = uint8_t(rng());
    auto map = Grey(RKRect(0, 0, w, h), [&](int x, int y) { return heights[size_t(y * w + x)]; });
    for (int depth : {32, 24, 16, 15}) {
        for (uint32_t narrowed : {0u, uint32_t(RK_CPU_MMX)}) {
            auto target = Make(RKRect(0, 0, 30, 30), depth);
            RKGfxPixelBuffer* b = target->LockDib(target->GetRect(), 0);
            const int bytes = b->BitsPerPixel() / 8;
            std::vector<uint8_t> before;
            for (int y = 0; y < 30; ++y)
                for (int x = 0; x < 30; ++x)
                    for (int k = 0; k < bytes; ++k) {
                        uint8_t v = uint8_t(rng());
                        b->GetPixelAddress(x, y)[k] = v;
                        before.push_back(v);
                    }
            target->UnlockDib();
            const float strength = 0.75f;
            auto fill = BumpFill(map.Get(), strength);
            auto brush = BrushOf(fill.Get(), RKRect(0, 0, w, h));
            auto polygon = RectPolygon(0, 0, float(w), float(h));
            auto chain = Translation(4, 6);
            // Two update rectangles; the second reaches past the map.
            RKGfxRegion region(RKRect(0, 0, 12, 30));
            region.UnionRect(RKRect(20, 10, 30, 30));
            RKGfxDrawRequest request{region, 255};
            uint32_t saved = RKCpuGetFeatures();
            RKCpuClearFeatures(narrowed);
            bool ok = brush->FillTransformed(target.Get(), polygon.Get(), 1, &chain, &request, nullptr, nullptr);
            RKCpuSetFeatures(saved);
            ASSERT_TRUE(ok);
            const bool packed = narrowed == 0 && depth >= 24;
            for (int y = 0; y < 30; ++y)
                for (int x = 0; x < 30; ++x) {
                    const uint8_t* was = &before[size_t((y * 30 + x) * bytes)];
                    const uint8_t* now = Pixel(target.Get(), x, y);
                    bool inside = x >= 4 && x < 4 + w && y >= 6 && y < 6 + h && (x < 12 || (x >= 20 && y >= 10));
                    if (!inside) {
                        ASSERT_EQ(std::memcmp(was, now, size_t(bytes)), 0) << depth << " at " << x << "," << y;
                        continue;
                    }
                    int t = heights[size_t((y - 6) * w + (x - 4))];
                    int d = ModelDelta(t, strength);
                    if (bytes >= 3) {
                        for (int k = 0; k < 3; ++k) {
                            int want = std::clamp(was[k] + d, 0, 255);
                            // The packed forms may take the next lower step.
                            ASSERT_NEAR(now[k], want, packed ? 1 : 0) << depth << " at " << x << "," << y;
                        }
                        if (bytes == 4)
                            ASSERT_EQ(now[3], was[3]);
                    } else {
                        uint16_t p = uint16_t(was[0] | was[1] << 8), q = uint16_t(now[0] | now[1] << 8);
                        bool six = depth == 16;
                        int ch[3] = {(p & 0x1F) << 3, six ? (p >> 5 & 0x3F) << 2 : (p >> 5 & 0x1F) << 3,
                                     six ? (p >> 11 & 0x1F) << 3 : (p >> 10 & 0x1F) << 3};
                        int got[3] = {(q & 0x1F) << 3, six ? (q >> 5 & 0x3F) << 2 : (q >> 5 & 0x1F) << 3,
                                      six ? (q >> 11 & 0x1F) << 3 : (q >> 10 & 0x1F) << 3};
                        for (int k = 0; k < 3; ++k) {
                            int want = std::clamp(ch[k] + d, 0, 255);
                            ASSERT_EQ(got[k], want & (k == 1 && six ? 0xFC : 0xF8)) << depth << " " << x << "," << y;
                        }
                        if (!six)
                            ASSERT_EQ(q & 0x8000, 0);
                    }
                }
        }
    }
}

TEST_F(EffectFillTest, MappedBumpThroughTheMapper)
{
    auto target = Make(RKRect(0, 0, 40, 40), 32);
    RKGfxPixelBuffer* b = target->LockDib(target->GetRect(), 0);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            uint8_t px[4] = {100, 100, 100, 9};
            std::memcpy(b->GetPixelAddress(x, y), px, 4);
        }
    target->UnlockDib();
    auto map = Grey(RKRect(0, 0, 16, 16), [](int x, int) { return x < 8 ? 255 : 0; });
    auto fill = BumpFill(map.Get(), 0.5f);
    auto brush = BrushOf(fill.Get(), RKRect(0, 0, 16, 16));
    auto polygon = RectPolygon(0, 0, 16, 16);
    auto chain = Scale(2);
    RKGfxDrawRequest request{RKGfxRegion(RKRect(0, 0, 40, 40)), 255};
    ASSERT_TRUE(brush->FillTransformed(target.Get(), polygon.Get(), 1, &chain, &request, nullptr, nullptr));
    for (int y = 2; y < 30; ++y) {
        for (int x = 2; x < 13; ++x)
            ASSERT_EQ(Pixel(target.Get(), x, y)[1], 100 + 63) << x << "," << y;
        for (int x = 19; x < 30; ++x)
            ASSERT_EQ(Pixel(target.Get(), x, y)[1], 100 - 64) << x << "," << y;
        for (int x = 34; x < 40; ++x)
            ASSERT_EQ(Pixel(target.Get(), x, y)[1], 100);
        ASSERT_EQ(Pixel(target.Get(), 5, y)[3], 9);
    }
}

TEST_F(EffectFillTest, FillsCopyCompareAndRefuse)
{
    auto maskA = Grey(RKRect(0, 0, 4, 4), [](int, int) { return 1; });
    auto maskB = Grey(RKRect(0, 0, 4, 4), [](int, int) { return 2; });
    auto a = EffectFill(maskA.Get());
    auto b = EffectFill(maskB.Get());
    a->SetParameter(5);
    a->SetParameterPair(6, 7);
    EXPECT_FALSE(a->IsEqual(b.Get()));
    b->CopyFrom(a.Get());
    EXPECT_TRUE(a->IsEqual(b.Get())); // masks are not compared
    EXPECT_NE(b->GetTexture(), a->GetTexture()); // but never shared
    ASSERT_TRUE(b->GetTexture());
    int32_t first = 0, second = 0;
    b->GetParameterPair(first, second);
    EXPECT_EQ(first * 10 + second, 67);
    RKInterfacePtr<IRKGfxFill> mixed;
    a->Interpolate(mixed, nullptr, 0.5);
    EXPECT_TRUE(a->IsEqual(mixed.Get()));

    auto bump = BumpFill(maskA.Get(), NAN);
    EXPECT_FALSE(bump->IsEqual(bump.Get()));
    bump->SetStrength(2.0f);
    RKInterfacePtr<IRKGfxFill> copy;
    bump->Clone(copy);
    EXPECT_TRUE(bump->IsEqual(copy.Get()));
    EXPECT_NE(dynamic_cast<RKGfxFillBumpMap*>(copy.Get())->GetTexture(), bump->GetTexture());

    // A target without a plane, a fill of another kind, no mask.
    auto polygon = RectPolygon(0, 0, 4, 4);
    RKGfxDrawRequest request{RKGfxRegion(RKRect(0, 0, 4, 4)), 255};
    auto noPlane = Make(RKRect(0, 0, 4, 4), 32);
    EXPECT_FALSE(BrushOf(a.Get(), RKRect(0, 0, 4, 4))
                     ->FillTransformed(noPlane.Get(), polygon.Get(), 1, nullptr, &request, nullptr, nullptr));
    auto brush = BrushOf(a.Get(), RKRect(0, 0, 4, 4));
    RKInterfacePtr<IRKGfxFill> colour;
    colour.Attach(static_cast<IRKGfxFill*>(new RKGfxFillColour()));
    brush->SetFill(colour);
    auto withPlane = Make(RKRect(0, 0, 4, 4), 32, true);
    EXPECT_FALSE(brush->FillTransformed(withPlane.Get(), polygon.Get(), 1, nullptr, &request, nullptr, nullptr));
    RKInterfacePtr<RKGfxFillBumpMap> bare;
    bare.Attach(new RKGfxFillBumpMap());
    EXPECT_FALSE(BrushOf(bare.Get(), RKRect(0, 0, 4, 4))
                     ->FillTransformed(noPlane.Get(), polygon.Get(), 1, nullptr, &request, nullptr, nullptr));
}

TEST_F(EffectFillTest, LibraryMakesTheFourClasses)
{
    RKInterfacePtr<IRKGfxFillAlphaEffect> effect;
    EXPECT_TRUE(app.CreateInstance(CLSID_RKGfxFillAlphaEffect, IID_IRKGfxFillAlphaEffect, effect));
    RKInterfacePtr<IRKGfxFillBumpMap> bump;
    EXPECT_TRUE(app.CreateInstance(CLSID_RKGfxFillBumpMap, IID_IRKGfxFillBumpMap, bump));
    RKInterfacePtr<IRKGfxBrushAlphaEffect> effectBrush;
    EXPECT_TRUE(app.CreateInstance(CLSID_RKGfxBrushAlphaEffect, IID_IRKGfxBrushAlphaEffect, effectBrush));
    RKInterfacePtr<IRKGfxBrushBumpMap> bumpBrush;
    EXPECT_TRUE(app.CreateInstance(CLSID_RKGfxBrushBumpMap, IID_IRKGfxBrushBumpMap, bumpBrush));
    ASSERT_TRUE(effect && bump && effectBrush && bumpBrush);
    // Each brush answers its own interface only, and the mapping setters.
    RKInterfacePtr<IRKGfxBrushBumpMap> wrong;
    EXPECT_FALSE(effectBrush->QueryInterface(IID_IRKGfxBrushBumpMap, wrong.GetVoidAddressOf()));
    RKInterfacePtr<IRKGfxBrushAlphaEffect> wrong2;
    EXPECT_FALSE(bumpBrush->QueryInterface(IID_IRKGfxBrushAlphaEffect, wrong2.GetVoidAddressOf()));
    RKInterfacePtr<IRKGfxBrushMapBase> mapping;
    EXPECT_TRUE(bumpBrush->QueryInterface(IID_IRKGfxBrushMapBase, mapping.GetVoidAddressOf()));
    // Bound to another kind of fill: stored, but no bump fill to draw.
    RKInterfacePtr<IRKGfxFill> colour;
    colour.Attach(static_cast<IRKGfxFill*>(new RKGfxFillColour()));
    bumpBrush->SetFill(colour);
    EXPECT_EQ(bumpBrush->GetFill().Get(), colour.Get());
}
