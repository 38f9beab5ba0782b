#include <gtest/gtest.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "draw/RKDrawLibrary.h"
#include "draw/tests/RenderTestSupport.h"
#include "rklib2/RKGfxLib2/RKGfxBrushColour.h"
#include "rklib2/RKGfxLib2/RKGfxFillColour.h"
#include "rklib2/RKGfxLib2/RKGfxMaskPaint32.h"
#include "rklib2/RKGfxLib2/tests/SurfaceFixture.h"
#include "rklib2/RKGfxUtil/RKGfxTransformChain.h"

namespace {

class ColourFillTest : public SurfaceTest {
protected:
    ColourFillTest()
    {
        IRKLibraryEntryPoint* draw = RKGetDrawLibraryEntryPoint();
        app.RegisterLibrary(draw);
        draw->Release();
        fill.Attach(new RKGfxFillColour());
    }

    RKGfxFillColour* Fill() { return dynamic_cast<RKGfxFillColour*>(fill.Get()); }
    RKInterfacePtr<IRKGfxBrush> Brush()
    {
        RKInterfacePtr<IRKGfxBrush> brush;
        fill->CreateBrush(brush);
        return brush;
    }
    static uint32_t PixelAt(RKDIBSurface* s, int x, int y)
    {
        RKGfxPixelBuffer* b = s->LockDib(s->GetRect(), 1);
        uint32_t v = 0;
        int32_t bpp = b->BitsPerPixel();
        std::memcpy(&v, b->GetPixelAddress(x, y), size_t((bpp + 7) / 8));
        s->UnlockDib();
        return bpp == 24 ? v & 0xFFFFFF : bpp == 16 ? v & 0xFFFF : v;
    }
    static uint8_t AlphaAt(RKDIBSurface* s, int x, int y)
    {
        RKInterfacePtr<IRKAlphaSurface> plane;
        s->GetAlphaSurface(plane);
        return plane->GetAlphaAt(RKPoint(x, y));
    }

    RKInterfacePtr<IRKGfxFill> fill;
};

} // namespace

TEST_F(ColourFillTest, PolygonsFillAtEveryDepthAsPixmanFillsTheSameRuns)
{
    struct Depth {
        int depth;
        pixman_format_code_t code;
    } depths[] = {{32, PIXMAN_x8r8g8b8}, {16, PIXMAN_r5g6b5}, {15, PIXMAN_x1r5g5b5}, {24, PIXMAN_r8g8b8}};
    const uint32_t colour = 0x003399CC;
    for (const Depth& d : depths) {
        RKInterfacePtr<RKDIBSurface> s;
        s.Attach(new RKDIBSurface(nullptr, session.Get()));
        RKGfxPixelFormat format;
        format.SetDepth(d.depth == 15 ? 16 : d.depth, d.depth == 16);
        ASSERT_TRUE(s->CreateWithPixelFormat(RKRect(0, 0, 64, 48), format));
        Fill()->SetColour(colour);
        auto brush = Brush();
        ASSERT_TRUE(brush);
        auto polygon = RectPolygon(5, 7, 50, 40);
        RKGfxDrawRequest request(RKGfxRegion(RKRect(0, 0, 64, 48)), 255);
        ASSERT_TRUE(brush->FillTransformed(s.Get(), polygon.Get(), 1, nullptr, &request, nullptr, nullptr));

        // pixman fills the same rectangle with the same colour.
        int bpp = d.depth == 15 ? 16 : d.depth;
        int stride = (64 * bpp / 8 + 3) & ~3;
        std::vector<uint32_t> theirs(size_t(stride / 4 * 48));
        pixman_image_t* img = pixman_image_create_bits(d.code, 64, 48, theirs.data(), stride);
        pixman_color_t c{0xCCCC, 0x9999, 0x3333, 0xFFFF};
        pixman_image_t* src = pixman_image_create_solid_fill(&c);
        pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, img, 0, 0, 0, 0, 5, 7, 45, 33);
        pixman_image_unref(src);
        pixman_image_unref(img);
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(theirs.data());
        for (int y = 0; y < 48; ++y) {
            for (int x = 0; x < 64; ++x) {
                uint32_t want = 0;
                std::memcpy(&want, bytes + y * stride + x * bpp / 8, size_t(bpp / 8));
                if (d.depth == 32)
                    want &= 0xFFFFFF;
                if (d.depth == 15)
                    want &= 0x7FFF;
                ASSERT_EQ(PixelAt(s.Get(), x, y), want) << d.depth << " at " << x << "," << y;
            }
        }
        s->Close();
    }
}

TEST_F(ColourFillTest, RequestOpacityScalesThisOperationOnly)
{
    auto s = Make(RKRect(0, 0, 8, 8), 32);
    Fill()->SetColour(0x00FFFFFF);
    auto brush = Brush();
    auto polygon = RectPolygon(0, 0, 8, 8);
    RKGfxDrawRequest half(RKGfxRegion(RKRect(0, 0, 8, 8)), 128);
    ASSERT_TRUE(brush->FillTransformed(s.Get(), polygon.Get(), 1, nullptr, &half, nullptr, nullptr));
    // 255 x 128 >> 8 = 127: Blend(127) of white over black.
    EXPECT_EQ(PixelAt(s.Get(), 3, 3), uint32_t(((255 * 127) >> 8) * 0x010101));
    EXPECT_EQ(fill->GetOpacity(), 255);

    auto t = Make(RKRect(0, 0, 8, 8), 32);
    RKGfxDrawRequest faint(RKGfxRegion(RKRect(0, 0, 8, 8)), 1);
    ASSERT_TRUE(brush->FillTransformed(t.Get(), polygon.Get(), 1, nullptr, &faint, nullptr, nullptr));
    EXPECT_EQ(PixelAt(t.Get(), 3, 3), 0u);
    RKGfxDrawRequest two(RKGfxRegion(RKRect(0, 0, 8, 8)), 2);
    ASSERT_TRUE(brush->FillTransformed(t.Get(), polygon.Get(), 1, nullptr, &two, nullptr, nullptr));
    EXPECT_EQ(PixelAt(t.Get(), 3, 3), uint32_t(((255 * 1) >> 8) * 0x010101));

    // Mode value 3 selects the other half of the table, with the same result.
    auto u = Make(RKRect(0, 0, 8, 8), 32);
    int32_t three = 3;
    fill->SetModeValue(three);
    ASSERT_TRUE(brush->FillTransformed(u.Get(), polygon.Get(), 1, nullptr, &half, nullptr, nullptr));
    EXPECT_EQ(PixelAt(u.Get(), 3, 3), PixelAt(s.Get(), 3, 3));
}

TEST_F(ColourFillTest, AlphaPlanePolicies)
{
    auto polygon = RectPolygon(0, 0, 4, 4);
    RKGfxDrawRequest request(RKGfxRegion(RKRect(0, 0, 8, 8)), 128);
    Fill()->SetColour(0x000000FF);

    auto over = Make(RKRect(0, 0, 8, 8), 32, true);
    ASSERT_TRUE(Brush()->FillTransformed(over.Get(), polygon.Get(), 1, nullptr, &request, nullptr, nullptr));
    EXPECT_EQ(AlphaAt(over.Get(), 1, 1), 127); // over a clear plane: the weight
    EXPECT_EQ(AlphaAt(over.Get(), 5, 5), 0);

    int32_t one = 1;
    fill->SetModeValue(one);
    Fill()->SetAlphaPolicy(RK_ALPHA_POLICY_WRITE);
    auto write = Make(RKRect(0, 0, 8, 8), 32, true);
    ASSERT_TRUE(Brush()->FillTransformed(write.Get(), polygon.Get(), 1, nullptr, &request, nullptr, nullptr));
    EXPECT_EQ(AlphaAt(write.Get(), 1, 1), 127);
    EXPECT_EQ(PixelAt(write.Get(), 1, 1), 0x00FF0000u); // C unchanged

    Fill()->SetAlphaPolicy(RK_ALPHA_POLICY_IGNORE);
    auto ignore = Make(RKRect(0, 0, 8, 8), 32, true);
    RKInterfacePtr<IRKAlphaSurface> plane;
    ignore->GetAlphaSurface(plane);
    plane->FillRect(RKRect(0, 0, 8, 8), 33);
    ASSERT_TRUE(Brush()->FillTransformed(ignore.Get(), polygon.Get(), 1, nullptr, &request, nullptr, nullptr));
    EXPECT_EQ(AlphaAt(ignore.Get(), 1, 1), 33);
}

TEST_F(ColourFillTest, MasksAndFailures)
{
    auto s = Make(RKRect(0, 0, 8, 8), 32);
    Fill()->SetColour(0x00FFFFFF);
    auto mask = MakePlane(RKRect(0, 0, 4, 4), 255);
    PlaneAt(mask.Get(), 1, 1) = 0;
    RKPoint offset(2, 2);
    RKGfxDrawRequest request(RKGfxRegion(RKRect(0, 0, 8, 8)), 255);
    ASSERT_TRUE(Brush()->FillAt(s.Get(), mask.Get(), &offset, &request));
    EXPECT_EQ(PixelAt(s.Get(), 2, 2), 0x00FFFFFFu);
    EXPECT_EQ(PixelAt(s.Get(), 3, 3), 0u);
    EXPECT_EQ(PixelAt(s.Get(), 6, 6), 0u);

    // A target without pixels, and a brush bound to no colour fill.
    RKInterfacePtr<RKDIBSurface> empty;
    empty.Attach(new RKDIBSurface(nullptr, session.Get()));
    auto polygon = RectPolygon(0, 0, 4, 4);
    EXPECT_FALSE(Brush()->FillTransformed(empty.Get(), polygon.Get(), 1, nullptr, &request, nullptr, nullptr));
    RKInterfacePtr<IRKGfxBrush> brush = Brush();
    RKInterfacePtr<IRKGfxFill> none;
    brush->SetFill(none);
    EXPECT_FALSE(brush->FillTransformed(s.Get(), polygon.Get(), 1, nullptr, &request, nullptr, nullptr));

    // An 8-bit target has no colour routine.
    auto eight = Make(RKRect(0, 0, 8, 8), 8);
    EXPECT_FALSE(Brush()->FillTransformed(eight.Get(), polygon.Get(), 1, nullptr, &request, nullptr, nullptr));

    // A request wider than the target is cut to the locked pixels.
    RKGfxDrawRequest wide(RKGfxRegion(RKRect(-100, -100, 300, 300)), 255);
    auto big = RectPolygon(-50, -50, 250, 250);
    EXPECT_TRUE(Brush()->FillTransformed(s.Get(), big.Get(), 1, nullptr, &wide, nullptr, nullptr));
    EXPECT_EQ(PixelAt(s.Get(), 7, 7), 0x00FFFFFFu);
}

TEST_F(ColourFillTest, TheSameBrushServesEveryFillOfAThread)
{
    auto a = Brush();
    RKInterfacePtr<IRKGfxFill> other;
    other.Attach(new RKGfxFillColour());
    RKInterfacePtr<IRKGfxBrush> b;
    other->CreateBrush(b);
    EXPECT_EQ(a.Get(), b.Get());
    EXPECT_EQ(b->GetFill().Get(), other.Get());

    RKInterfacePtr<IRKGfxFill> created;
    EXPECT_TRUE(app.CreateInstance(CLSID_RKGfxFillColour, IID_IRKGfxFill, created));
    RKInterfacePtr<IRKGfxBrush> brush;
    EXPECT_TRUE(app.CreateInstance(CLSID_RKGfxBrushColour, IID_IRKGfxBrush, brush));
}

// A mask that reports itself inverted inverts the fill: coverage is 255 less
// the mask's bytes, and the fill keeps its invert flag afterwards.
TEST_F(ColourFillTest, AnInvertedMaskInvertsTheFill)
{
    auto s = Make(RKRect(0, 0, 8, 8), 32);
    Fill()->SetColour(0x00FFFFFF);
    auto mask = MakePlane(RKRect(0, 0, 4, 4), 255);
    PlaneAt(mask.Get(), 1, 1) = 0;
    mask->SetInverted(true);
    RKPoint offset(2, 2);
    RKGfxDrawRequest request(RKGfxRegion(RKRect(0, 0, 8, 8)), 255);
    ASSERT_EQ(Fill()->GetInvert(), 0);
    ASSERT_TRUE(Brush()->FillAt(s.Get(), mask.Get(), &offset, &request));
    EXPECT_EQ(PixelAt(s.Get(), 2, 2), 0u);
    EXPECT_EQ(PixelAt(s.Get(), 3, 3), 0x00FFFFFFu);
    EXPECT_EQ(Fill()->GetInvert(), 1);
}

// A rectangle on whole pixels skips the sweep: every depth, alpha handling,
// opacity, mode value, clip and transform gives the bytes (colour and alpha
// plane) of the same rectangle drawn with a fifth point on its top side,
// which the sweep renders (on a whole pixel, so that no row is cut).
TEST_F(ColourFillTest, WholePixelRectanglesEqualTheSweptShape)
{
    uint32_t seed = 77;
    auto next = [&seed](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
    };
    auto chainOf = [](int kind) {
        RKMatrix4x4 m;
        if (kind == 1) {
            m[3] = 3, m[7] = -2;
            m.SetFlags(RK_MATRIX_TRANSLATE_XY);
        } else if (kind == 2) {
            m[0] = 2, m[5] = 1;
            m.SetFlags(RK_MATRIX_LINEAR_XY);
        } else if (kind == 3) {
            m[0] = 0, m[1] = -1, m[4] = 1, m[5] = 0, m[3] = 30;
            m.SetFlags(RK_MATRIX_LINEAR_XY | RK_MATRIX_TRANSLATE_XY);
        } else {
            m[3] = 0.5f;
            m.SetFlags(RK_MATRIX_TRANSLATE_XY);
        }
        return RKGfxTransformChain(m);
    };
    struct Case {
        int depth;
        int width; // 32 puts rows end to end at every depth
        bool plane;
        int policy;
        int32_t modeValue;
        uint8_t opacity;
    };
    const Case cases[] = {
        {32, 32, false, RK_ALPHA_POLICY_COMPOSITE, 0, 255}, {32, 37, false, RK_ALPHA_POLICY_COMPOSITE, 0, 140},
        {16, 32, false, RK_ALPHA_POLICY_COMPOSITE, 3, 255}, {15, 37, false, RK_ALPHA_POLICY_COMPOSITE, 0, 255},
        {24, 32, false, RK_ALPHA_POLICY_COMPOSITE, 0, 90},  {24, 37, false, RK_ALPHA_POLICY_COMPOSITE, 0, 255},
        {32, 32, true, RK_ALPHA_POLICY_COMPOSITE, 0, 255},  {32, 32, true, RK_ALPHA_POLICY_COMPOSITE, 0, 100},
        {16, 37, true, RK_ALPHA_POLICY_WRITE, 1, 255}, {32, 32, true, RK_ALPHA_POLICY_WRITE, 1, 60},
        {15, 32, true, RK_ALPHA_POLICY_IGNORE, 0, 255}, {24, 37, true, RK_ALPHA_POLICY_COMPOSITE, 3, 200},
    };
    for (const Case& c : cases)
        for (int trial = 0; trial < 24; ++trial) {
            Fill()->SetColour(0x00A1B2C3 ^ (trial * 0x10305));
            Fill()->SetOpacity(c.opacity);
            Fill()->SetAlphaPolicy(c.policy);
            int32_t mode = c.modeValue;
            fill->SetModeValue(mode);
            const int H = 29;
            float l = float(int(next(40)) - 6), t = float(int(next(36)) - 5);
            float r = l + float(next(c.width + 4)), b = t + float(next(H + 4));
            if (trial % 6 == 0 || trial % 6 == 1) { // whole rows of the surface
                l = trial % 6 ? 0.0f : -3.0f;
                r = float(c.width) - l;
            }
            if (trial % 5 == 4)
                std::swap(l, r); // drawn the other way round
            RKGfxRegion clip;
            const int clipKind = trial % 4;
            if (clipKind == 0)
                clip.SetToRect(RKRect(0, 0, c.width, H));
            else if (clipKind == 1)
                clip.SetToRect(RKRect(int(next(9)), int(next(9)), c.width - int(next(9)), H - int(next(9))));
            else {
                clip.SetToRect(RKRect(0, 0, c.width, int(next(12))));
                clip.UnionRect(RKRect(int(next(10)), 14, 10 + int(next(20)), 20 + int(next(9))));
                clip.UnionRect(RKRect(2, 25, c.width - 3, H));
            }
            RKGfxDrawRequest request(clip, trial % 3 == 2 ? 200 : 255);
            const int transformKind = trial % 6 < 4 ? trial % 6 : 0;
            RKGfxTransformChain chain = chainOf(transformKind);
            const RKGfxTransformChain* transform = transformKind ? &chain : nullptr;
            std::vector<std::vector<uint8_t>> colours, planes;
            for (int way = 0; way < 2; ++way) {
                RKInterfacePtr<RKDIBSurface> s;
                s.Attach(new RKDIBSurface(nullptr, session.Get()));
                if (c.plane)
                    s->SetAlphaMode(1);
                RKGfxPixelFormat format;
                format.SetDepth(c.depth == 15 ? 16 : c.depth, c.depth == 16);
                ASSERT_TRUE(s->CreateWithPixelFormat(RKRect(0, 0, c.width, H), format));
                made.push_back(s);
                uint32_t fillSeed = uint32_t(trial) * 7919u + 1u;
                RKGfxPixelBuffer* bits = s->LockDib(s->GetRect(), 0);
                for (int y = 0; y < H; ++y)
                    for (int i = 0; i < std::abs(bits->pitch); ++i) {
                        fillSeed = fillSeed * 1103515245u + 12345u;
                        bits->GetPixelAddress(0, y)[i] = uint8_t(fillSeed >> 16);
                    }
                s->UnlockDib();
                RKInterfacePtr<IRKAlphaSurface> plane;
                s->GetAlphaSurface(plane);
                if (plane)
                    for (int y = 0; y < H; ++y)
                        plane->FillRect(RKRect(0, y, c.width, y + 1), uint8_t(y * 37 % 3 == 0 ? 0 : y * 41));
                auto polygon = way == 0 ? PolygonOf({{{l, t}, {r, t}, {r, b}, {l, b}}})
                                        : PolygonOf({{{l, t}, {std::floor((l + r) / 2), t}, {r, t}, {r, b}, {l, b}}});
                ASSERT_TRUE(Brush()->FillTransformed(s.Get(), polygon.Get(), 1, transform, &request, nullptr, nullptr));
                bits = s->LockDib(s->GetRect(), 1);
                std::vector<uint8_t> colour;
                for (int y = 0; y < H; ++y)
                    colour.insert(colour.end(), bits->GetPixelAddress(0, y),
                                  bits->GetPixelAddress(0, y) + c.width * (c.depth == 15 ? 2 : c.depth / 8));
                s->UnlockDib();
                colours.push_back(colour);
                std::vector<uint8_t> alpha;
                for (int y = 0; plane && y < H; ++y)
                    for (int x = 0; x < c.width; ++x)
                        alpha.push_back(plane->GetAlphaAt(RKPoint(x, y)));
                planes.push_back(alpha);
            }
            const int bytes = c.depth == 15 ? 2 : c.depth / 8;
            auto first = std::mismatch(colours[0].begin(), colours[0].end(), colours[1].begin()).first;
            const long at = long(first - colours[0].begin()) / bytes;
            ASSERT_TRUE(first == colours[0].end()) << c.depth << " width " << c.width << " trial " << trial
                                                    << " pixel " << at % c.width << "," << at / c.width << " of ("
                                                    << l << "," << t << ")-(" << r << "," << b << ") transform "
                                                    << transformKind << " clip " << clipKind << " bytes " << int(*first) << " / " << int(colours[1][size_t(first - colours[0].begin())]) << " before " << int(colours[0][size_t(first - colours[0].begin())] ^ 0);
            auto firstAlpha = std::mismatch(planes[0].begin(), planes[0].end(), planes[1].begin()).first;
            const long alphaAt = long(firstAlpha - planes[0].begin());
            ASSERT_TRUE(firstAlpha == planes[0].end()) << c.depth << " width " << c.width << " trial " << trial
                                                        << " alpha " << alphaAt % c.width << "," << alphaAt / c.width;
        }
}

// Masks painted straight into 32-bit pixels give the bytes of the mask walk
// through the colour routine: glyph-like masks (runs of none and full
// between mixed bytes) of many widths, plain and inverted, placed partly
// off the surface and cut by regions of several rectangles.
TEST_F(ColourFillTest, MasksPaintedStraightEqualTheMaskWalkByteForByte)
{
    uint32_t seed = 4242;
    auto next = [&seed](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
    };
    for (int trial = 0; trial < 120; ++trial) {
        const int w = 1 + int(next(70)), h = 1 + int(next(40));
        auto mask = MakePlane(RKRect(0, 0, w, h), 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w;) {
                const int run = 1 + int(next(trial % 2 ? 24 : 5));
                const uint32_t kind = next(3);
                for (int i = 0; i < run && x < w; ++i, ++x)
                    PlaneAt(mask.Get(), x, y) = uint8_t(kind == 0 ? 0 : kind == 1 ? 255 : 1 + next(254));
            }
        const RKPoint offset(int32_t(next(100)) - 20, int32_t(next(70)) - 15);
        RKGfxRegion region(RKRect(int32_t(next(30)), int32_t(next(20)), 60 + int32_t(next(60)), 40 + int32_t(next(40))));
        if (trial % 3 == 0)
            region.UnionRect(RKRect(int32_t(next(90)), int32_t(next(60)), 100, 80));
        const RKGfxDrawRequest request(region, 255);
        const bool inverted = trial % 4 == 1;
        std::vector<std::vector<uint8_t>> results;
        for (bool straight : {false, true}) {
            auto s = Make(RKRect(0, 0, 100, 80), 32);
            RKGfxPixelBuffer* b = s->LockDib(s->GetRect(), 0);
            uint32_t fillSeed = uint32_t(trial) * 2654435761u;
            for (int y = 0; y < 80; ++y)
                for (int x = 0; x < 100 * 4; ++x) {
                    fillSeed = fillSeed * 1103515245u + 12345u;
                    b->GetPixelAddress(0, y)[x] = uint8_t(fillSeed >> 16);
                }
            s->UnlockDib();
            fill.Attach(new RKGfxFillColour());
            Fill()->SetColour(0x00C08040u + uint32_t(trial));
            Fill()->SetInvert(inverted ? 1 : 0);
            RKGfxSetMaskPaint32(straight);
            ASSERT_TRUE(Brush()->FillAt(s.Get(), mask.Get(), &offset, trial % 9 == 0 ? nullptr : &request));
            RKGfxSetMaskPaint32(true);
            b = s->LockDib(s->GetRect(), 1);
            std::vector<uint8_t> bytes;
            for (int y = 0; y < 80; ++y)
                bytes.insert(bytes.end(), b->GetPixelAddress(0, y), b->GetPixelAddress(0, y) + 400);
            s->UnlockDib();
            results.push_back(bytes);
        }
        ASSERT_EQ(results[0], results[1]) << trial;
    }
}
